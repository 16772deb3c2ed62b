/*
 * Turns a POD scene into what a platform subclass draws and hit-tests. Load reads the file into a
 * PodScene and maps each scene texture to an atlas entry, and LoadTextures later fills the
 * matching texture slots, so Load has to run first. Render brackets the draw with ModelRendering,
 * switches on up to MAX_LIGHTS scene lights and hands each mesh node to the platform's DrawMesh,
 * opaque nodes first. HitTest and SkinMesh work on vertex buffers the subclass passes in. SkinMesh
 * keeps its bone matrices and per-vertex marks in members between calls, sized only ever upward.
 */
#include "Common/Render/Model.h"

#include "Common/Core/DebugOutput.h"
#include "Common/Core/Fatal.h"
#include "Common/Core/Paths.h"
#include "Common/Core/Strings.h"
#include "Common/Render/ModelRendering.h"
#include "Common/Render/RenderSystem.h"
#include "Common/Render/TextureManager.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/FileStream.h"
#include "Platforms/PowerVR/PodScene.h"

#include <algorithm>
#include <cstring>

namespace Zobrel {

using PowerVR::PodData;
using PowerVR::PodMesh;
using PowerVR::PodNode;
using PowerVR::PodScene;

namespace {

// Scales a byte channel from 0..255 to 0..1: 255 gives about 1.0 and 128 about 0.502.
constexpr float BYTE_TO_UNIT = 0.003921569f;
constexpr int FILE_OPEN_READ = 1;

ModelMaker installedMaker = nullptr;

// Goes through memcpy because vertex data is a byte buffer whose floats need not be aligned.
Vector3 LoadVector3(const std::uint8_t* at)
{
    float values[3];
    std::memcpy(values, at, sizeof values);
    return { values[0], values[1], values[2] };
}

void StoreVector3(std::uint8_t* at, const Vector3& v)
{
    const float values[3] = { v.x, v.y, v.z };
    std::memcpy(at, values, sizeof values);
}

// The vertex at index position `position` of the mesh's faces; meshes
// without face data use consecutive vertices.
int FaceVertex(const PodMesh& mesh, std::size_t position)
{
    // Face indices are 16-bit values stored as two bytes, low byte first: position 5 reads bytes
    // 10 and 11, and bytes 0x34, 0x12 give vertex 0x1234.
    if (mesh.faces.array.empty())
        return int(position);
    return mesh.faces.array[position * 2] | mesh.faces.array[position * 2 + 1] << 8;
}

const std::uint8_t* VertexElement(const PodMesh& mesh, const PodData& record, int vertex)
{
    return mesh.GetElements(record) + std::size_t(vertex) * record.stride;
}

// Only triangles wound one way as seen from the origin count, only in front
// of it, and a ray through an edge or a corner misses.
bool RayHitsTriangle(const Vector3& origin, const Vector3& direction, const Vector3& cornerA, const Vector3& cornerB,
    const Vector3& cornerC)
{
    // With the corners taken relative to the origin, each edge and the origin span a plane; the
    // ray hits only when the third corner and the direction both lie on the negative side of all
    // three planes.
    const Vector3 a = cornerA - origin;
    const Vector3 b = cornerB - origin;
    const Vector3 c = cornerC - origin;
    const Vector3 ab = a.CrossProduct(b);
    // The negated comparisons make a zero (a ray on an edge plane) and a NaN both count as a miss.
    if (!(ab.DotProduct(c) < 0.0f) || !(ab.DotProduct(direction) < 0.0f))
        return false;
    const Vector3 bc = b.CrossProduct(c);
    if (!(bc.DotProduct(a) < 0.0f) || !(bc.DotProduct(direction) < 0.0f))
        return false;
    const Vector3 ca = c.CrossProduct(a);
    return ca.DotProduct(b) < 0.0f && ca.DotProduct(direction) < 0.0f;
}

// Clears the translation entries in both the fourth row and the fourth column, then takes the
// inverse transpose, which keeps normals perpendicular to surfaces under non-uniform scale.
Matrix44 NormalMatrix(Matrix44 bone)
{
    bone._14 = bone._24 = bone._34 = 0.0f;
    bone._41 = bone._42 = bone._43 = 0.0f;
    return bone.CalcInversed().CalcTransposed();
}

} // namespace

ModelColor ModelColor::FromColor(Color color)
{
    return { float(color.GetR()) * BYTE_TO_UNIT, float(color.GetG()) * BYTE_TO_UNIT,
        float(color.GetB()) * BYTE_TO_UNIT, float(color.GetA()) * BYTE_TO_UNIT };
}

ModelMaker SetModelMaker(ModelMaker maker)
{
    // The previous maker is returned so that a caller can put it back.
    const ModelMaker previous = installedMaker;
    installedMaker = maker;
    return previous;
}

std::unique_ptr<Model> Model::Create()
{
    if (!installedMaker)
        PanicError(__FILE__, __LINE__, "No platform model is available");
    return installedMaker();
}

Model::Model() = default;

// Texture references are the owner's to release (ReleaseTextures).
Model::~Model() = default;

void Model::Load(const std::string& path)
{
    // The old scene is freed before the new file is read, so two scenes are never held at once.
    scene.reset();
    baseDirectory = ExtractFilePath(path);
    ReadScene(path);
    FindTextureEntries();
}

void Model::ReadScene(const std::string& path)
{
    FileStream stream(path, FILE_OPEN_READ);
    // A negative size is read as an empty file.
    const int size = std::max(stream.GetSize(), 0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // An empty file has no buffer to read into; the reader calls it damaged.
    if (size > 0 && stream.Read(bytes.data(), size) < size)
        PanicErrorString(__FILE__, __LINE__, Sprintf("Stream read error (%s)", path.c_str()));
    scene = std::make_unique<PodScene>();
    std::string error;
    // A refused file only prints a message; the scene object stays, so GetScene is not null
    // afterwards.
    if (!scene->ReadFromMemory(bytes.data(), bytes.size(), error))
        DebugPrintString(Sprintf("Model %s not loaded: %s\n", path.c_str(), error.c_str()));
}

void Model::FindTextureEntries()
{
    // One atlas entry per scene texture, in the scene's order; texture slots and material texture
    // indices share that order.
    textureEntries.resize(scene->textures.size());
    BundleSystem* bundles = BundleSystem::GetInstance();
    for (std::size_t i = 0; i < textureEntries.size(); ++i) {
        // Each key is built from the model's folder and the texture name without its extension,
        // with .png added, whatever extension the scene stored.
        const std::string key = ConcatPaths(baseDirectory, ExtractPathWithoutExtension(scene->textures[i].name)) + ".png";
        textureEntries[i] = bundles->FindAtlasEntry(key);
    }
}

void Model::LoadTextures()
{
    // Existing slots are kept and only null ones are fetched, so a second call takes no second
    // texture for a slot that already has one.
    textures.resize(textureEntries.size(), nullptr);
    for (std::size_t i = 0; i < textures.size(); ++i)
        if (!textures[i])
            textures[i] = TextureManager::GetInstance().GetTexture(textureEntries[i].textureFile);
}

void Model::ReleaseTextures()
{
    for (ManagedTexture*& texture : textures) {
        if (texture)
            texture->Release();
        texture = nullptr;
    }
}

bool Model::IsTextureMissing() const
{
    ManagedTexture* stub = TextureManager::GetInstance().GetStubTexture();
    // True when any slot holds the manager's stub texture.
    return std::find(textures.begin(), textures.end(), stub) != textures.end();
}

bool Model::AreTexturesLoaded() const
{
    return std::any_of(textures.begin(), textures.end(), [](const ManagedTexture* texture) { return texture; });
}

ManagedTexture* Model::GetTexture(int index) const
{
    return index >= 0 && index < int(textures.size()) ? textures[std::size_t(index)] : nullptr;
}

const PodMesh& Model::GetMesh(int meshNode) const
{
    // The node's index picks the mesh; meshNode must be a valid node index, since nothing here
    // checks it.
    return scene->meshes[std::size_t(scene->nodes[std::size_t(meshNode)].index)];
}

bool Model::IsOpaqueNode(const PodNode& node) const
{
    // A node without a material, or whose material has no opacity texture (a negative index),
    // counts as opaque.
    return node.material < 0 || scene->materials[std::size_t(node.material)].opacityTexture < 0;
}

bool Model::NodeHasNoTexture(int meshNode) const
{
    const PodNode& node = scene->nodes[std::size_t(meshNode)];
    if (node.material < 0)
        return true;
    const int texture = scene->materials[std::size_t(node.material)].diffuseTexture;
    // A diffuse index past the scene's texture list counts as no texture, the same as a negative
    // one.
    return texture < 0 || texture >= int(scene->textures.size());
}

void Model::Render(int combineMode, Color color, Color ambient)
{
    // Lives until the end of the method, so EndRender runs after the lights are switched off
    // again.
    const ModelRendering rendering(*this);
    RenderSystem* render = RenderSystem::GetInstance();
    // A scene with 10 lights uses the first 8; device light i takes scene light i.
    const int lightCount = scene ? std::min(int(scene->lights.size()), MAX_LIGHTS) : 0;
    if (lightCount > 0) {
        render->EnableLighting(true);
        render->SetAmbientColor(ambient);
        for (int i = 0; i < lightCount; ++i)
            SetLight(i, i, nullptr);
    }
    const ModelColor drawColor = ModelColor::FromColor(color);
    const int meshNodes = scene ? int(scene->meshNodeCount) : 0;
    // Two passes over the same nodes, opaque first, so see-through meshes are drawn over what is
    // behind them; node order is kept within each pass.
    for (bool opaquePass : { true, false })
        for (int i = 0; i < meshNodes; ++i)
            if (IsOpaqueNode(scene->nodes[std::size_t(i)]) == opaquePass)
                DrawMesh(i, drawColor, combineMode, nullptr);
    // Device lights are switched off in the same count they were switched on.
    if (lightCount > 0) {
        render->EnableLighting(false);
        for (int i = 0; i < lightCount; ++i)
            DisableLight(i);
    }
}

bool Model::HitTestAll(Vector3 origin, Vector3 direction)
{
    const int meshNodes = scene ? int(scene->meshNodeCount) : 0;
    for (int i = 0; i < meshNodes; ++i)
        if (HitTestNode(i, origin, direction))
            return true;
    return false;
}

bool Model::HitTest(Vector3 origin, Vector3 direction, const PodMesh& mesh, int meshNode,
    const std::uint8_t* vertices, int vertexSize)
{
    if (mesh.stripCount != 0) {
        DebugPrint("Warning: Triangle strips are not supported for Model::HitTest!\n");
        return false;
    }
    // Skinned vertices are already in scene space.
    if (!mesh.IsSkinned()) {
        // A ray in scene space is moved into the mesh's own space, the origin as a point and the
        // direction without translation.
        const Matrix44 toMesh = scene->GetWorldMatrix(meshNode).CalcInversed();
        origin = toMesh.TransformVector(origin);
        direction = toMesh.TransformDirection(direction);
    }
    // The mesh's faces form a triangle list: face f uses index positions 3f, 3f+1 and 3f+2.
    auto corner = [&](std::size_t position) {
        return LoadVector3(vertices + std::size_t(vertexSize) * std::size_t(FaceVertex(mesh, position)));
    };
    // Stops at the first triangle hit; a mesh with no faces never hits.
    for (std::size_t face = 0; face < mesh.faceCount; ++face)
        if (RayHitsTriangle(origin, direction, corner(face * 3), corner(face * 3 + 1), corner(face * 3 + 2)))
            return true;
    return false;
}

void Model::ReserveSkinning(const PodMesh& mesh)
{
    // The buffers only grow, so later meshes with fewer bones reuse them.
    if (mesh.maxBatchBones > boneMatrices.size()) {
        boneMatrices.resize(mesh.maxBatchBones);
        normalMatrices.resize(mesh.maxBatchBones);
    }
    if (mesh.vertexCount > vertexMarks.size())
        vertexMarks.resize(mesh.vertexCount);
    // Only this mesh's marks are cleared; without this, marks left by an earlier call would skip
    // vertices.
    std::fill_n(vertexMarks.begin(), mesh.vertexCount, std::uint8_t(0));
}

void Model::SetBatchBones(const PodMesh& mesh, int meshNode, std::uint32_t batch, bool withNormals)
{
    for (std::uint32_t k = 0; k < mesh.batchBoneCounts[batch]; ++k) {
        // Bone lists are stored as rows of maxBatchBones entries per batch: with 8 per row, batch
        // 2 slot 1 reads entry 17. Slot k then holds that bone's matrix, and vertex bone indices
        // refer to these slots.
        const int bone = int(mesh.batchBones[std::size_t(batch) * mesh.maxBatchBones + k]);
        boneMatrices[k] = scene->GetBoneWorldMatrix(meshNode, bone);
        if (withNormals)
            normalMatrices[k] = NormalMatrix(boneMatrices[k]);
    }
}

void Model::SkinVertex(const PodMesh& mesh, int vertex, std::uint8_t* destination, bool withNormals)
{
    // The count of bone indices per vertex gives the number of influences.
    const std::uint32_t influences = mesh.boneIndices.components;
    const std::uint8_t* weights = VertexElement(mesh, mesh.boneWeights, vertex);
    const std::uint8_t* bones = VertexElement(mesh, mesh.boneIndices, vertex);
    const Vector3 position = LoadVector3(VertexElement(mesh, mesh.positions, vertex));
    const Vector3 normal = withNormals ? LoadVector3(VertexElement(mesh, mesh.normals, vertex)) : Vector3();
    Vector3 skinnedPosition;
    Vector3 skinnedNormal;
    for (std::uint32_t k = 0; k < influences; ++k) {
        float weight;
        // Byte weights are normalized: 200 becomes about 0.784.
        if (mesh.boneWeights.type == PowerVR::POD_DATA_FLOAT)
            std::memcpy(&weight, weights + k * sizeof(float), sizeof weight);
        else
            weight = float(weights[k]) * BYTE_TO_UNIT;
        // The skinned position is the weighted sum of the position moved by each influencing bone.
        skinnedPosition += boneMatrices[bones[k]].TransformVector(position) * weight;
        if (withNormals)
            skinnedNormal += normalMatrices[bones[k]].TransformDirection(normal) * weight;
    }
    StoreVector3(destination, skinnedPosition);
    // The normal goes right after the three position floats, 12 bytes on.
    if (withNormals)
        StoreVector3(destination + 12, skinnedNormal);
}

void Model::SkinMesh(const PodMesh& mesh, int meshNode, std::uint8_t* destination, int vertexSize, bool withNormals)
{
    ReserveSkinning(mesh);
    // Checked once for the whole mesh, before any batch is skinned.
    if (mesh.boneWeights.type != PowerVR::POD_DATA_FLOAT && mesh.boneWeights.type != PowerVR::POD_DATA_UNSIGNED_BYTE_NORM)
        PanicError(__FILE__, __LINE__, "Zobrel::Model: bone weights must be floats or normalized bytes");
    for (std::uint32_t batch = 0; batch < mesh.batchCount; ++batch) {
        SetBatchBones(mesh, meshNode, batch, withNormals);
        // A mesh with no batches never reaches this check.
        if (mesh.stripCount != 0)
            PanicError(__FILE__, __LINE__, "Triangle strips are not supported!");
        const std::size_t first = mesh.batchFirstFaces[batch];
        // A batch runs from its first face to the next batch's first face, the last one to
        // faceCount: with first faces {0, 40} and 100 faces, batch 1 covers faces 40..99, index
        // positions 120..299.
        const std::size_t end = batch + 1 < mesh.batchCount ? mesh.batchFirstFaces[batch + 1] : mesh.faceCount;
        // A vertex shared by several batches takes the bones of the first.
        for (std::size_t position = first * 3; position < end * 3; ++position) {
            const int vertex = FaceVertex(mesh, position);
            // Vertices used by no face are never visited and are left as they were in the
            // destination.
            if (vertexMarks[std::size_t(vertex)])
                continue;
            // Each vertex is written at vertex times vertexSize bytes, so the destination must
            // hold vertexCount strides.
            SkinVertex(mesh, vertex, destination + std::size_t(vertex) * std::size_t(vertexSize), withNormals);
            vertexMarks[std::size_t(vertex)] = 1;
        }
    }
}

} // namespace Zobrel
