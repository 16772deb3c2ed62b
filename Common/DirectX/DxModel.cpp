/*
 * Draws loaded scene models with the Direct3D 8 fixed-function pipeline. Load lets the base class
 * read the scene, empties a scene whose vertex blocks are too short, and reorders colour bytes. No
 * device buffers are made there; the next BeginRender makes them, because its count check sees an
 * empty buffers_ on first use, after Load, and after a device reset (OnDeviceLost). DrawMesh is
 * valid only between BeginRender and EndRender of the same model, and the file-wide rendering
 * record carries the device, the render system and the saved world transform across that bracket.
 */
#include "Common/DirectX/DxModel.h"

#include "Common/Core/DebugOutput.h"
#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"
#include "Common/DirectX/DxCanvas.h"
#include "Common/DirectX/DxRenderSystem.h"
#include "Common/DirectX/DxResult.h"
#include "Common/Render/TextureManager.h"
#include "Platforms/PowerVR/PodScene.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Zobrel::wxWidgets {

using PowerVR::PodMesh;
using PowerVR::PodNode;

namespace {

constexpr DWORD FVF_RESERVED_FIELDS = 0x1000;
// The device has no cut-off for lights: a range no scene reaches.
constexpr float LIGHT_RANGE = 99999.0f;
constexpr float SPOT_INNER_CONE = 0.8f;
constexpr float SHININESS_TO_POWER = 128.0f;

// What every model shares while one renders: only one renders at a time.
struct RenderingState {
    Model* current = nullptr;
    IDirect3DDevice8* device = nullptr;
    RenderSystem* render = nullptr;
    // World transform found on entry to BeginRender, which EndRender puts back.
    D3DMATRIX savedWorld {};
    // Identity texture transform that EndRender leaves on stage 0 after BindTexture has changed
    // it.
    D3DMATRIX identity {};
} rendering;

D3DMATRIX ToD3D(const Matrix44& matrix)
{
    // The byte copy relies on both matrices holding sixteen floats in the same order; the
    // assertion checks only the size.
    static_assert(sizeof(Matrix44) == sizeof(D3DMATRIX));
    D3DMATRIX converted;
    std::memcpy(&converted, &matrix, sizeof converted);
    return converted;
}

D3DVECTOR ToD3D(const Vector3& v)
{
    return { v.x, v.y, v.z };
}

D3DCOLORVALUE Colour(float red, float green, float blue, float alpha)
{
    return { red, green, blue, alpha };
}

// Size code of a texture set of n coordinates, at bit 16 + 2 i.
DWORD TexCoordSizeCode(std::uint32_t components)
{
    // These are Direct3D's texture-coordinate size codes. Two coordinates fall to the default 0,
    // so a two-float set adds no bits to the format. Example: three coordinates give code 1, which
    // TexCoordBytes turns back into 12 bytes.
    switch (components) {
    case 1: return 3;
    case 3: return 1;
    case 4: return 2;
    default: return 0;
    }
}

int TexCoordBytes(DWORD sizeCode)
{
    // Indexed by size code: 0 is two floats, 1 three, 2 four, 3 one. Only the low two bits of the
    // shifted format are read.
    static constexpr int BYTES[] = { 8, 12, 16, 4 };
    return BYTES[sizeCode & 3];
}

D3DLIGHTTYPE LightType(std::uint32_t sceneType)
{
    switch (sceneType) {
    case PowerVR::PodLight::POINT: return D3DLIGHT_POINT;
    case PowerVR::PodLight::DIRECTIONAL: return D3DLIGHT_DIRECTIONAL;
    case PowerVR::PodLight::SPOT: return D3DLIGHT_SPOT;
    default: return D3DLIGHTTYPE(0);
    }
}

} // namespace

DWORD GetMeshFVF(const PodMesh& mesh)
{
    // Example: a mesh with positions, normals and one two-coordinate set gives XYZ | NORMAL | one
    // texture set with size code 0. CalcVertexSize turns that into 12 + 12 + 8 = 32 bytes.
    DWORD fvf = 0;
    if (mesh.positions.components != 0)
        fvf |= D3DFVF_XYZ;
    if (mesh.normals.components != 0)
        fvf |= D3DFVF_NORMAL;
    if (mesh.colours.components != 0)
        fvf |= D3DFVF_DIFFUSE;
    fvf |= DWORD(mesh.uvSetCount) << D3DFVF_TEXCOUNT_SHIFT;
    for (std::size_t i = 0; i < mesh.uvSets.size(); ++i)
        fvf |= TexCoordSizeCode(mesh.uvSets[i].components) << (16 + 2 * i);
    return fvf;
}

int CalcVertexSize(DWORD fvf)
{
    int size = 0;
    // Only untransformed and pre-transformed positions are sized; any other position format stops
    // the program.
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: size = 12; break;
    case D3DFVF_XYZRHW: size = 16; break;
    default: PanicError(__FILE__, __LINE__, "CalcVertexSize: Unsupported position format in FVF");
    }
    if (fvf & D3DFVF_NORMAL)
        size += 12;
    if (fvf & D3DFVF_PSIZE)
        size += 4;
    if (fvf & D3DFVF_DIFFUSE)
        size += 4;
    if (fvf & D3DFVF_SPECULAR)
        size += 4;
    // Each texture set's size code sits in two bits starting at bit 16, so shifting by 16 + 2 i
    // brings set i's code down to the low bits TexCoordBytes reads.
    const int sets = int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    for (int i = 0; i < sets; ++i)
        size += TexCoordBytes(fvf >> (16 + 2 * i));
    if (fvf & FVF_RESERVED_FIELDS)
        PanicError(__FILE__, __LINE__, "CalcVertexSize: Unsupported fields in FVF");
    return size;
}

std::unique_ptr<Zobrel::Model> MakeDeviceModel()
{
    return std::make_unique<Model>();
}

Model::Model()
{
    // Registered so that the canvas releases this model's buffers before a reset. A model made
    // while no canvas is current is never told of resets.
    if (DxCanvas* canvas = GetCurrentCanvas())
        canvas->AddResource(this);
}

Model::~Model()
{
    // Taken off the list first, so the canvas never calls OnDeviceLost on a destroyed model.
    if (DxCanvas* canvas = GetCurrentCanvas())
        canvas->RemoveResource(this);
    ReleaseBuffers();
    // Clears the shared record, so a model destroyed mid-render does not make later BeginRender
    // calls panic.
    if (rendering.current == this)
        rendering.current = nullptr;
}

int Model::GetMeshNodeCount() const
{
    return scene ? int(scene->meshNodeCount) : 0;
}

void Model::Load(const std::string& path)
{
    Zobrel::Model::Load(path);
    // Buffers of the previous scene are dropped. An empty buffers_ never matches the new node
    // count, so BeginRender builds the buffers again.
    ReleaseBuffers();
    CheckVertexBlocks(path);
    SwapColourBytes();
}

void Model::CheckVertexBlocks(const std::string& path)
{
    // Meshes without interleaved data, positions or vertices are skipped here; CreateMeshBuffers
    // panics later on non-interleaved ones.
    for (const PodMesh& mesh : scene->meshes) {
        if (!mesh.IsInterleaved() || mesh.positions.components == 0 || mesh.vertexCount == 0)
            continue;
        const std::uint64_t size = std::uint64_t(CalcVertexSize(GetMeshFVF(mesh)));
        // Skinned meshes copy each vertex's tail from its position stride;
        // others copy the block as a whole.
        const std::uint64_t needed = mesh.IsSkinned()
            ? std::uint64_t(mesh.vertexCount - 1) * mesh.positions.stride + size
            : std::uint64_t(mesh.vertexCount) * size;
        // Example: 100 plain vertices of 32 bytes need 3200 bytes. Skinned ones with a stride of
        // 36 need 99 × 36 + 32 = 3596, since only the last vertex is read short of its stride. The
        // 64-bit arithmetic cannot overflow for 32-bit counts.
        if (needed > mesh.interleaved.size()) {
            DebugPrintString(Sprintf("Model %s not loaded: vertex data shorter than its format\n", path.c_str()));
            // One short mesh empties the whole scene and its texture entries, leaving a model with
            // no mesh nodes to draw.
            scene->Clear();
            textureEntries.clear();
            return;
        }
    }
}

void Model::SwapColourBytes()
{
    for (PodMesh& mesh : scene->meshes) {
        if (mesh.colours.components == 0 || mesh.colours.type != PowerVR::POD_DATA_ARGB || !mesh.IsInterleaved())
            continue;
        // Steps from the first colour word by the colour stride and swaps each word's first and
        // third bytes. It runs once per Load on freshly read data, because a second pass would
        // swap them back.
        std::uint8_t* word = mesh.interleaved.data() + mesh.colours.offset;
        for (std::uint32_t v = 0; v < mesh.vertexCount; ++v, word += mesh.colours.stride)
            std::swap(word[0], word[2]);
    }
}

void Model::CreateBuffers()
{
    ReleaseBuffers();
    if (!scene)
        return;
    // One entry per mesh node, so the size checks in BeginRender and HitTestNode match only once
    // this loop has run.
    buffers_.resize(std::size_t(GetMeshNodeCount()));
    for (int i = 0; i < GetMeshNodeCount(); ++i)
        CreateMeshBuffers(i);
}

void Model::CreateMeshBuffers(int meshNode)
{
    IDirect3DDevice8* device = GetCurrentDevice();
    const PodMesh& mesh = GetMesh(meshNode);
    MeshBuffers& buffers = buffers_[std::size_t(meshNode)];
    if (!mesh.IsInterleaved())
        PanicError(__FILE__, __LINE__, "Non-interleaved vertex formats are not supported!");
    const DWORD fvf = GetMeshFVF(mesh);
    const int size = CalcVertexSize(fvf);
    // Sized from the format, not the stride. SkinIntoBuffer packs skinned meshes into size bytes
    // per vertex, and other meshes must already have a stride equal to size so that their block
    // can be copied as it is.
    const UINT bytes = UINT(mesh.vertexCount) * UINT(size);
    if (!mesh.IsSkinned() && mesh.positions.stride != std::uint32_t(size))
        PanicError(__FILE__, __LINE__,
            "Zobrel::DirectX::Model: the vertex stride does not match the mesh's vertex format");
    // D3DPOOL_DEFAULT buffers live in device memory and are lost at a reset, which OnDeviceLost
    // answers. Unlike the index buffer, this one is made without D3DUSAGE_WRITEONLY; HitTestNode
    // locks it to read vertices back.
    CheckD3DResult("create vertex buffer", device->CreateVertexBuffer(bytes, 0, fvf, D3DPOOL_DEFAULT, &buffers.vertices));
    BYTE* data = nullptr;
    CheckD3DResult("lock vertex buffer", buffers.vertices->Lock(0, bytes, &data, 0));
    // SkinIntoBuffer writes skinned vertices on every draw, so zeroing only gives the buffer
    // defined contents until then.
    if (mesh.IsSkinned())
        std::memset(data, 0, bytes);
    else
        std::memcpy(data, mesh.interleaved.data(), bytes);
    buffers.vertices->Unlock();

    // A mesh without faces gets no index buffer, and DrawMesh then draws its vertices in order.
    if (mesh.faces.array.empty())
        return;
    if (mesh.faces.type != PowerVR::POD_DATA_UNSIGNED_SHORT)
        PanicError(__FILE__, __LINE__, "Zobrel::DirectX::Model: faces must be 16-bit indices");
    // Two bytes per 16-bit index; for example, 300 indices take 600 bytes.
    const UINT indexBytes = UINT(mesh.GetIndexCount()) * 2;
    CheckD3DResult("create index buffer",
        device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &buffers.indices));
    CheckD3DResult("lock index buffer", buffers.indices->Lock(0, indexBytes, &data, 0));
    std::memcpy(data, mesh.faces.array.data(), indexBytes);
    buffers.indices->Unlock();
}

void Model::ReleaseBuffers()
{
    for (MeshBuffers& buffers : buffers_) {
        if (buffers.vertices)
            buffers.vertices->Release();
        if (buffers.indices)
            buffers.indices->Release();
    }
    // An empty list makes BeginRender rebuild every buffer, and HitTestNode refuses to test until
    // then.
    buffers_.clear();
}

void Model::BeginRender()
{
    // Only one model may be between BeginRender and EndRender at any time, because the rendering
    // record is shared.
    if (rendering.current)
        PanicError(
            __FILE__, __LINE__, "Zobrel::DirectX::Model.BeginRender(): a model is being rendered already");
    rendering.current = this;
    // Builds buffers lazily: on first render, after Load, and after a device reset has emptied the
    // list.
    if (int(buffers_.size()) != GetMeshNodeCount())
        CreateBuffers();
    rendering.device = GetCurrentDevice();
    // Must be the Direct3D render system, because the drawing helpers call its texture binding,
    // FVF setting and draw counting.
    rendering.render = dynamic_cast<RenderSystem*>(Zobrel::RenderSystem::GetInstance());
    if (!rendering.render)
        PanicError(__FILE__, __LINE__,
            "Zobrel::DirectX::Model.BeginRender(): the render system is not the Direct3D one");
    IDirect3DDevice8* device = rendering.device;
    // Turns on the two-coordinate texture transform that BindTexture fills with each texture's
    // atlas mapping.
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    // A placement that mirrors the image (IsMirrored) reverses the winding on screen, so the
    // culled winding is reversed with it.
    device->SetRenderState(D3DRS_CULLMODE, rendering.render->IsMirrored() ? D3DCULL_CCW : D3DCULL_CW);
    device->GetTransform(D3DTS_WORLD, &rendering.savedWorld);
    rendering.identity = ToD3D(Matrix44());
}

void Model::EndRender()
{
    if (rendering.current != this)
        PanicError(
            __FILE__, __LINE__, "Zobrel::DirectX::Model.EndRender(): this model is not being rendered");
    rendering.current = nullptr;
    IDirect3DDevice8* device = rendering.device;
    // Undoes what BeginRender and the draws changed: no texture transform, no culling, the saved
    // world transform, no bound buffers, clamped addressing and an identity texture matrix.
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTransform(D3DTS_WORLD, &rendering.savedWorld);
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetTransform(D3DTS_TEXTURE0, &rendering.identity);
}

void Model::SetLight(int deviceLight, int sceneLight, const Matrix44* matrix)
{
    const PodNode& node = scene->GetLightNode(sceneLight);
    const PowerVR::PodLight& source = scene->lights[std::size_t(node.index)];
    D3DLIGHT8 light {};
    light.Type = LightType(source.type);
    // The light colour gets alpha 0, and the scene colour serves as both diffuse and specular.
    light.Diffuse = light.Specular = Colour(source.colour[0], source.colour[1], source.colour[2], 0.0f);
    Vector3 position = scene->GetLightPosition(sceneLight);
    Vector3 direction = scene->GetLightDirection(sceneLight);
    if (matrix) {
        position = matrix->TransformVector(position);
        direction = matrix->TransformDirection(direction);
    }
    light.Position = ToD3D(position);
    light.Direction = ToD3D(direction);
    light.Range = LIGHT_RANGE;
    light.Falloff = 1.0f;
    light.Attenuation0 = source.constantAttenuation;
    light.Attenuation1 = source.linearAttenuation;
    light.Attenuation2 = source.quadraticAttenuation;
    light.Phi = source.falloffAngle;
    // The inner cone is 0.8 of the outer one: a falloffAngle of 1.0 gives Phi 1.0 and Theta 0.8.
    light.Theta = source.falloffAngle * SPOT_INNER_CONE;
    IDirect3DDevice8* device = GetCurrentDevice();
    CheckD3DResult("set light attributes", device->SetLight(DWORD(deviceLight), &light));
    CheckD3DResult("enable light", device->LightEnable(DWORD(deviceLight), TRUE));
}

void Model::DisableLight(int deviceLight)
{
    CheckD3DResult("disable light", GetCurrentDevice()->LightEnable(DWORD(deviceLight), FALSE));
}

void Model::BindTexture(int textureIndex)
{
    // A released slot draws untextured rather than reading through null.
    ManagedTexture* texture = GetTexture(textureIndex);
    rendering.render->SetCurrentTexture(texture, 0);
    if (!texture)
        return;
    // The share of the padded texture that the image covers; for example, an image 300 wide in a
    // 512-wide texture gives 0.586.
    const float sx = float(texture->GetWidth()) / float(texture->GetTextureWidth());
    const float sy = float(texture->GetHeight()) / float(texture->GetTextureHeight());
    const TextureAtlasEntry& entry = textureEntries[std::size_t(textureIndex)];
    // With a two-coordinate transform the third row is the translation, so u' = u (u1 − u0) sx +
    // u0 sx. Example: u0 0.5, u1 1.0 and sx 0.586 map u = 0 to 0.293 and u = 1 to 0.586.
    D3DMATRIX mapping {};
    mapping._11 = (entry.u1 - entry.u0) * sx;
    mapping._22 = (entry.v1 - entry.v0) * sy;
    mapping._31 = entry.u0 * sx;
    mapping._32 = entry.v0 * sy;
    mapping._33 = 1.0f;
    mapping._44 = 1.0f;
    IDirect3DDevice8* device = rendering.device;
    device->SetTransform(D3DTS_TEXTURE0, &mapping);
    // Only an image that fills its texture may repeat.
    const bool fills = texture->GetWidth() == texture->GetHeight() && texture->GetWidth() == texture->GetTextureWidth()
        && texture->GetHeight() == texture->GetTextureHeight();
    const DWORD address = fills ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, address);
}

void Model::SetMaterial(const PodNode& node, const ModelColor& color)
{
    D3DMATERIAL8 material {};
    // A node without a material draws untextured in the caller's colour, fully opaque, and its
    // zero specular keeps highlights off.
    if (node.material < 0) {
        rendering.render->SetCurrentTexture(nullptr, 0);
        material.Diffuse = material.Ambient = Colour(color.red, color.green, color.blue, 1.0f);
    } else {
        const PowerVR::PodMaterial& source = scene->materials[std::size_t(node.material)];
        BindTexture(source.diffuseTexture);
        // Each scene colour is tinted by the caller's colour; only the diffuse colour takes the
        // caller's alpha.
        material.Ambient = Colour(source.ambient[0] * color.red, source.ambient[1] * color.green,
            source.ambient[2] * color.blue, 1.0f);
        material.Diffuse = Colour(source.diffuse[0] * color.red, source.diffuse[1] * color.green,
            source.diffuse[2] * color.blue, color.alpha);
        material.Specular = Colour(source.specular[0] * color.red, source.specular[1] * color.green,
            source.specular[2] * color.blue, 1.0f);
        // Example: a shininess of 0.25 gives a specular power of 32.
        material.Power = source.shininess * SHININESS_TO_POWER;
    }
    IDirect3DDevice8* device = rendering.device;
    CheckD3DResult("setup material", device->SetMaterial(&material));
    // Specular is enabled only when some specular channel is positive, and otherwise switched off
    // so that the previous material's setting does not carry over.
    const bool specular = material.Specular.r > 0.0f || material.Specular.g > 0.0f || material.Specular.b > 0.0f;
    device->SetRenderState(D3DRS_SPECULARENABLE, specular ? TRUE : FALSE);
}

void Model::SetWorld(const Matrix44& world)
{
    const D3DMATRIX converted = ToD3D(world);
    rendering.device->SetTransform(D3DTS_WORLD, &converted);
}

void Model::SkinIntoBuffer(int meshNode, const PodMesh& mesh, DWORD fvf, int vertexSize)
{
    IDirect3DVertexBuffer8* buffer = buffers_[std::size_t(meshNode)].vertices;
    BYTE* data = nullptr;
    // Locks the packed buffer of size bytes per vertex that CreateMeshBuffers made. SkinMesh
    // writes the skinned position, and the normal when the format has one, at the start of each
    // vertex.
    CheckD3DResult("lock vertex buffer", buffer->Lock(0, UINT(mesh.vertexCount) * UINT(vertexSize), &data, 0));
    const bool withNormals = fvf & D3DFVF_NORMAL;
    SkinMesh(mesh, meshNode, data, vertexSize, withNormals);
    if (!mesh.IsInterleaved())
        PanicError(__FILE__, __LINE__, "Zobrel::DirectX::Model: a skinned mesh must be interleaved");
    // Colours and texture coordinates follow the skinned position and normal.
    const int skip = withNormals ? 24 : 12;
    if (vertexSize > skip) {
        for (std::uint32_t v = 0; v < mesh.vertexCount; ++v)
            std::memcpy(data + std::size_t(v) * std::size_t(vertexSize) + std::size_t(skip),
                mesh.interleaved.data() + std::size_t(v) * mesh.positions.stride + std::size_t(skip),
                std::size_t(vertexSize - skip));
    }
    buffer->Unlock();
}

void Model::DrawMesh(int meshNode, const ModelColor& color, int combineMode, const Matrix44* matrix)
{
    if (rendering.current != this)
        PanicError(__FILE__, __LINE__, "Zobrel::DirectX::Model.DrawMesh(): this model is not being rendered");
    const PodNode& node = scene->nodes[std::size_t(meshNode)];
    const PodMesh& mesh = GetMesh(meshNode);
    rendering.render->SetTextureCombineMode(combineMode);
    SetMaterial(node, color);
    const DWORD fvf = GetMeshFVF(mesh);
    const int size = CalcVertexSize(fvf);
    if (mesh.IsSkinned()) {
        // Skinned vertices are already in scene space.
        SetWorld(matrix ? *matrix : Matrix44());
        SkinIntoBuffer(meshNode, mesh, fvf, size);
    } else {
        const Matrix44 world = scene->GetWorldMatrix(meshNode);
        // The node's world matrix is applied first, then the caller's matrix.
        SetWorld(matrix ? world.Multiply(*matrix) : world);
    }
    const MeshBuffers& buffers = buffers_[std::size_t(meshNode)];
    IDirect3DDevice8* device = rendering.device;
    rendering.render->SetFVF(fvf);
    // The stride is the packed vertex size, which matches both the copied buffers and the skinned
    // ones.
    CheckD3DResult("set vertex buffer", device->SetStreamSource(0, buffers.vertices, UINT(size)));
    CheckD3DResult("set index buffer", device->SetIndices(buffers.indices, 0));
    if (mesh.stripCount != 0)
        PanicError(
            __FILE__, __LINE__, "Zobrel::DirectX::Model.DrawMesh(): triangle strips are not supported");
    // Either way faceCount triangles are drawn: indexed meshes read 3 × faceCount indices,
    // unindexed ones read 3 × faceCount vertices in order.
    const HRESULT drawn = buffers.indices
        ? device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, mesh.vertexCount, 0, mesh.faceCount)
        : device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, mesh.faceCount);
    CheckD3DResult("draw model", drawn);
    // Added to the render system's tally, which BeginFrame resets.
    rendering.render->CountDrawCall();
}

bool Model::HitTestNode(int meshNode, Vector3 origin, Vector3 direction)
{
    // Without buffers there is nothing to test against: before the first BeginRender, after Load,
    // or after a device reset.
    if (int(buffers_.size()) != GetMeshNodeCount() || meshNode < 0 || meshNode >= int(buffers_.size()))
        return false;
    IDirect3DVertexBuffer8* buffer = buffers_[std::size_t(meshNode)].vertices;
    if (!buffer)
        return false;
    const PodMesh& mesh = GetMesh(meshNode);
    const int size = CalcVertexSize(GetMeshFVF(mesh));
    BYTE* data = nullptr;
    // Reads back the device copy, so a skinned mesh is tested in the pose of its last draw.
    CheckD3DResult("lock vertex buffer", buffer->Lock(0, UINT(mesh.vertexCount) * UINT(size), &data, D3DLOCK_READONLY));
    const bool hit = HitTest(origin, direction, mesh, meshNode, data, size);
    buffer->Unlock();
    return hit;
}

} // namespace Zobrel::wxWidgets
