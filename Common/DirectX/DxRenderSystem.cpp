/*
 * Implements the engine's render system on a Direct3D 8 device. Every call fetches the current
 * canvas's device through Device(), sets render and texture-stage states, and draws vertices from
 * client memory with DrawPrimitiveUP. BeginFrame keeps the frame's colour and depth surfaces, and
 * SetRenderTargetTexture with null and the render-target stack return to them. Textures bound to
 * the two stages are tracked with references and a bound-by mark, and world and camera transforms
 * have push and pop stacks. projection2d_ and mirrored_ carry the 2-D placement into
 * SetPerspectiveCamera and into the model's choice of cull mode.
 */
#include "Common/DirectX/DxRenderSystem.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxCanvas.h"
#include "Common/DirectX/DxResult.h"
#include "Common/DirectX/DxTexture.h"
#include "Common/DirectX/TextureReferences.h"
#include "Common/Render/Texture.h"
#include "Common/Storage/VarManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Zobrel {

Zobrel::RenderSystem* Zobrel::RenderSystem::GetInstance()
{
    // Callers of the base GetInstance get this Direct3D class from SubSystemSingleton;
    // Model::BeginRender depends on that through its dynamic_cast.
    return SubSystemSingleton<Zobrel::RenderSystem, wxWidgets::RenderSystem>::Instance();
}

} // namespace Zobrel

namespace Zobrel::wxWidgets {

namespace {

// These formats match PlainVertex, TexturedVertex and TwoTextureVertex field by field; any
// mismatch would make the device read the arrays with the wrong layout.
constexpr DWORD PLAIN_FORMAT = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr DWORD TEXTURED_FORMAT = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD TWO_TEXTURE_FORMAT = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;
// Bounds of the fixed arrays in DrawTurnablePageMesh and DrawMaskedTriangleFans2d; larger inputs
// stop the program.
constexpr int MAX_PAGE_MESH_VERTICES = 2500;
constexpr int MAX_FAN_VERTICES = 100;
// Rectangles per device draw of a batch; bounds the vertex array.
constexpr int MAX_BATCH_RECTS = 4096;
constexpr float TWO_PI = 6.2831855f;

struct PlainVertex {
    float x, y, z;
    D3DCOLOR color;
};

struct TexturedVertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

// The page mesh keeps a second coordinate pair that its format leaves unread.
struct PageVertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v, u2, v2;
};

struct TwoTextureVertex {
    float x, y, z;
    D3DCOLOR color;
    float u0, v0, u1, v1;
};

std::string OperationName(const char* operation)
{
    return std::string("Zobrel::wxWidgets::RenderSystem::") + operation;
}

// The name is built only for a failure: draws pass through here thousands of
// times a frame.
void CheckOperation(const char* operation, HRESULT result)
{
    if (FAILED(result))
        CheckD3DResult(OperationName(operation).c_str(), result);
}

D3DBLEND GetD3DBlendFactor(BlendFactor factor)
{
    switch (factor) {
    case BlendFactor_Zero: return D3DBLEND_ZERO;
    case BlendFactor_One: return D3DBLEND_ONE;
    case BlendFactor_SrcColor: return D3DBLEND_SRCCOLOR;
    case BlendFactor_InvSrcColor: return D3DBLEND_INVSRCCOLOR;
    case BlendFactor_SrcAlpha: return D3DBLEND_SRCALPHA;
    case BlendFactor_InvSrcAlpha: return D3DBLEND_INVSRCALPHA;
    case BlendFactor_DstColor: return D3DBLEND_DESTCOLOR;
    case BlendFactor_InvDstColor: return D3DBLEND_INVDESTCOLOR;
    case BlendFactor_DstAlpha: return D3DBLEND_DESTALPHA;
    case BlendFactor_InvDstAlpha: return D3DBLEND_INVDESTALPHA;
    }
    // Reached only for a value outside the enumeration, and it stops the program.
    PanicErrorString(__FILE__, __LINE__,
                     Sprintf("Zobrel::GetD3DBlendFactor: Invalid blend factor %d", static_cast<int>(factor)));
}

// (1, 1) reaches the image's corner inside a padded power-of-two texture.
Vector2 TexCoordScale(const Texture* texture)
{
    if (!texture || texture->GetTextureWidth() == 0 || texture->GetTextureHeight() == 0)
        return {1.0f, 1.0f};
    // Example: a 300 × 200 image in a 512 × 256 texture gives (0.586, 0.781). A missing texture or
    // a zero texture size gives (1, 1), which leaves coordinates unchanged.
    return {static_cast<float>(texture->GetWidth()) / texture->GetTextureWidth(),
            static_cast<float>(texture->GetHeight()) / texture->GetTextureHeight()};
}

// The corners of a rectangle in fan order, turned and scaled about its
// centre. The corners are turned here rather than by a world matrix per
// rectangle, which is the slow path of the OpenGL device when thousands of
// particles draw.
void RectCorners(const TexturedRect& rect, const Vector2& texScale, float depth, TexturedVertex* corners)
{
    const Vector2& min = rect.min;
    const Vector2& max = rect.max;
    const float u0 = rect.texMin.x * texScale.x, v0 = rect.texMin.y * texScale.y;
    const float u1 = rect.texMax.x * texScale.x, v1 = rect.texMax.y * texScale.y;
    corners[0] = { min.x, min.y, depth, rect.color, u0, v0 };
    corners[1] = { max.x, min.y, depth, rect.color, u1, v0 };
    corners[2] = { max.x, max.y, depth, rect.color, u1, v1 };
    corners[3] = { min.x, max.y, depth, rect.color, u0, v1 };
    // The common unrotated, unscaled case keeps the axis-aligned corners and skips the
    // trigonometry.
    if (rect.rotation == 0.0f && rect.scale.x == 1.0f && rect.scale.y == 1.0f)
        return;
    const Vector2 center = (min + max) * 0.5f;
    const float radians = DegreesToRadians(rect.rotation);
    const float c = std::cos(radians), s = std::sin(radians);
    // Each corner is scaled about the centre, then turned. Example: turning the rectangle
    // (0,0)-(2,2) by 90 degrees moves corner (0,0) to (2,0).
    for (int i = 0; i < 4; ++i) {
        TexturedVertex& vertex = corners[i];
        const float x = (vertex.x - center.x) * rect.scale.x, y = (vertex.y - center.y) * rect.scale.y;
        vertex.x = center.x + x * c - y * s;
        vertex.y = center.y + x * s + y * c;
    }
}

IDirect3DBaseTexture8* HandleOf(Texture* texture)
{
    // The texture's system handle is used as its Direct3D texture, and null unbinds the stage.
    return texture ? static_cast<IDirect3DBaseTexture8*>(texture->GetSystemHandle()) : nullptr;
}

int AutomaticSegments(float radius)
{
    // The cast truncates toward zero, so this is 8 plus a fifth of the radius, but at least 12:
    // radius 50 gives 18 and radius 10 gives 12.
    return std::max(8 - static_cast<int>(radius * -0.2f), 12);
}

// The segments + 1 points of a closed rim, the first repeated at the end.
void AppendRim(std::vector<PlainVertex>& vertices, const Vector2& center, float radius, int segments, float depth,
               Color color)
{
    for (int i = 0; i <= segments; ++i) {
        Vector2 offset;
        // Taking i modulo segments turns the last point's angle back to 0, so the rim closes on
        // exactly the first point.
        offset.SetPolar(radius, TWO_PI * static_cast<float>(i % segments) / static_cast<float>(segments));
        const Vector2 point = center + offset;
        vertices.push_back({point.x, point.y, depth, color});
    }
}

D3DXMATRIX FromMatrix32(const Matrix32& m)
{
    // Places the 2-D affine matrix into a 4 × 4 one, with the 2 × 2 part at the top left and the
    // translation in the fourth row, as Direct3D's row-vector convention expects; z passes through
    // unchanged.
    D3DXMATRIX result;
    D3DXMatrixIdentity(&result);
    result._11 = m._11;
    result._12 = m._12;
    result._21 = m._21;
    result._22 = m._22;
    result._41 = m._31;
    result._42 = m._32;
    return result;
}

D3DXVECTOR3 ToD3DX(const Vector3& v)
{
    return D3DXVECTOR3(v.x, v.y, v.z);
}

} // namespace

RenderSystem::RenderSystem()
{
    D3DXMatrixIdentity(&projection2d_);
}

// Destroyed inside a frame (a test, or a fatal error unwinding), the render
// system still holds the frame's surfaces, which keep the device alive, and
// references on its bound textures and pushed render targets.
RenderSystem::~RenderSystem()
{
    // Each stage is unbound before its reference is let go, for the same reason as in
    // SetCurrentTexture.
    for (Texture*& texture : currentTextures_) {
        if (texture)
            texture->SetBoundBy(nullptr);
        ReleaseTextureReference(texture);
        texture = nullptr;
    }
    for (Texture* target : renderTargets_)
        ReleaseTextureReference(target);
    renderTargets_.clear();
    for (IDirect3DSurface8** surface : {&savedColor_, &savedDepth_}) {
        if (*surface)
            (*surface)->Release();
        *surface = nullptr;
    }
}

IDirect3DDevice8* RenderSystem::Device() const
{
    // Every device call in this class passes through here, so drawing without a current canvas
    // stops with a message instead of calling through null.
    IDirect3DDevice8* device = GetCurrentDevice();
    if (!device)
        PanicError(__FILE__, __LINE__, "Drawing needs a canvas with a Direct3D device");
    return device;
}

void RenderSystem::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    Device()->SetRenderState(state, value);
}

void RenderSystem::SetStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value)
{
    Device()->SetTextureStageState(stage, state, value);
}

D3DXMATRIX RenderSystem::GetTransform(D3DTRANSFORMSTATETYPE state) const
{
    D3DXMATRIX matrix;
    Device()->GetTransform(state, &matrix);
    return matrix;
}

void RenderSystem::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX& matrix)
{
    Device()->SetTransform(state, &matrix);
}

void RenderSystem::SetFVF(DWORD fvf)
{
    CheckOperation("SetFVF", Device()->SetVertexShader(fvf));
}

void RenderSystem::Draw(const char* operation, D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                        UINT stride)
{
    const HRESULT result = Device()->DrawPrimitiveUP(type, primitiveCount, vertices, stride);
    // Counts each device draw. BeginFrame resets the tally, and Model::DrawMesh adds its own draws
    // through CountDrawCall.
    ++drawCallCount_;
    CheckOperation(operation, result);
}

void RenderSystem::DrawPlain(const char* operation, D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices)
{
    // Stage 0 is unbound first, so that a texture left over from an earlier draw takes no part in
    // the plain colours.
    UnbindStage(0);
    SetFVF(PLAIN_FORMAT);
    Draw(operation, type, primitiveCount, vertices, sizeof(PlainVertex));
}

void RenderSystem::DrawTexturedFan(const char* operation, Texture* texture, int combineMode, const void* vertices)
{
    SetCurrentTexture(texture, 0);
    ApplyTextureCombineMode(combineMode);
    SetFVF(TEXTURED_FORMAT);
    Draw(operation, D3DPT_TRIANGLEFAN, 2, vertices, sizeof(TexturedVertex));
    // The combine mode goes back to modulate, the state that the other draws start from.
    ApplyTextureCombineMode(TextureCombine_Modulate);
}

void RenderSystem::ResetRenderStates()
{
    IDirect3DDevice8* device = Device();
    CheckD3DResult("disable lighting", device->SetRenderState(D3DRS_LIGHTING, FALSE));
    CheckD3DResult("enable alpha blending", device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE));
    CheckD3DResult("disable depth test", device->SetRenderState(D3DRS_ZENABLE, FALSE));
    // The depth test is set to less-or-equal even though depth stays off; SetClipRect and the page
    // mesh turn depth on and change it.
    CheckD3DResult("set depth func to lequal", device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL));
    CheckD3DResult("disable depth writing", device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE));
    CheckD3DResult("set alpha modulation on texture stage 0",
                   device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE));
    CheckD3DResult("disable culling", device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE));
    CheckD3DResult("enable normalization", device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE));
    for (DWORD stage = 0; stage < 2; ++stage) {
        CheckD3DResult("set minfilter", device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_LINEAR));
        CheckD3DResult("set magfilter", device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_LINEAR));
        CheckD3DResult("set mipfilter", device->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_LINEAR));
        CheckD3DResult("set addressU", device->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP));
        CheckD3DResult("set addressV", device->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP));
    }
    // Standard alpha blending: the source weighted by its alpha, the destination by one minus that
    // alpha.
    SetBlendFunc(BlendFactor_SrcAlpha, BlendFactor_InvSrcAlpha);
    // Asked of the device rather than assumed: a driver without S3TC takes
    // compressed images only by converting them to 32-bit colour.
    VarManager::GetInstance()->SetInteger("Supports_S3TC_Compression",
                                          IsTextureFormatSupported(TEXTURE_FORMAT_DXT1) ? 1 : 0);
    // The capabilities are fetched last; SetFrustumClipPlanes later reads its clip plane count
    // from them.
    device->GetDeviceCaps(&caps_);
}

void RenderSystem::CleanupTextures()
{
    CleanupManagedTextures();
}

void RenderSystem::BeginFrame()
{
    // Frames cannot nest.
    if (IsFrameOpen())
        PanicError(__FILE__, __LINE__, "Zobrel::DirectX::RenderSystem.BeginFrame(): a frame is open already");
    SetFrameOpen(true);
    drawCallCount_ = 0;

    IDirect3DDevice8* device = Device();
    // A device made without a depth buffer has no depth surface; the saved pointer is then null
    // and targets are set without depth.
    if (FAILED(device->GetDepthStencilSurface(&savedDepth_)))
        savedDepth_ = nullptr;
    // Both Get calls add a reference to their surface, which EndFrame or the destructor releases.
    CheckD3DResult("GetRenderTarget()", device->GetRenderTarget(&savedColor_));
    device->BeginScene();
    UnbindStage(0);
    UnbindStage(1);
    // Sets the target back to the frame's own surfaces, so the frame does not draw into a target
    // left by an earlier frame.
    CheckOperation("SetRenderTargetTexture", device->SetRenderTarget(savedColor_, savedDepth_));
}

void RenderSystem::EndFrame()
{
    if (!IsFrameOpen())
        PanicError(__FILE__, __LINE__, "Zobrel::DirectX::RenderSystem.EndFrame(): no frame is open");
    SetFrameOpen(false);

    IDirect3DDevice8* device = Device();
    if (savedColor_) {
        savedColor_->Release();
        savedColor_ = nullptr;
    }
    UnbindStage(0);
    UnbindStage(1);
    CheckOperation("SetRenderTargetTexture", device->SetRenderTarget(nullptr, savedDepth_));
    if (savedDepth_) {
        savedDepth_->Release();
        savedDepth_ = nullptr;
    }
    device->EndScene();
}

void RenderSystem::GetViewport(IntVector2& position, IntVector2& size)
{
    D3DVIEWPORT8 viewport {};
    Device()->GetViewport(&viewport);
    position = IntVector2(static_cast<int>(viewport.X), static_cast<int>(viewport.Y));
    size = IntVector2(static_cast<int>(viewport.Width), static_cast<int>(viewport.Height));
}

void RenderSystem::SetViewport(const IntVector2& position, const IntVector2& size)
{
    // Any change of rectangle resets the depth range to 0–1; SetDepthRange can alter it
    // afterwards.
    const D3DVIEWPORT8 viewport {static_cast<DWORD>(position.x), static_cast<DWORD>(position.y),
                                 static_cast<DWORD>(size.x), static_cast<DWORD>(size.y), 0.0f, 1.0f};
    Device()->SetViewport(&viewport);
}

void RenderSystem::SetDepthRange(float minZ, float maxZ)
{
    D3DVIEWPORT8 viewport {};
    Device()->GetViewport(&viewport);
    viewport.MinZ = minZ;
    viewport.MaxZ = maxZ;
    Device()->SetViewport(&viewport);
}

void RenderSystem::ClearScreen(Color color)
{
    IDirect3DDevice8* device = Device();
    IDirect3DSurface8* depth = nullptr;
    HRESULT result;
    // Depth is cleared only when a depth surface exists. The reference GetDepthStencilSurface
    // added is dropped at once, because only the check is needed.
    if (SUCCEEDED(device->GetDepthStencilSurface(&depth)) && depth) {
        depth->Release();
        result = device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0);
    } else {
        result = device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
    }
    if (FAILED(result))
        result = device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 0.0f, 0);
    CheckOperation("ClearScreen", result);
}

// 2-D drawing lands at depth 0.5, so after this only the rectangle, whose
// depth is 1, lets it through.
void RenderSystem::SetClipRect(const IntVector2& position, const IntVector2& size)
{
    IDirect3DDevice8* device = Device();
    // Depth writes stay off so that the mask survives every draw until depth is cleared or
    // disabled.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
    const D3DRECT rect {position.x, position.y, position.x + size.x, position.y + size.y};
    device->Clear(1, &rect, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}

void RenderSystem::SetProjection2d(float left, float top, float right, float bottom)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    SetTransform(D3DTS_WORLD, identity);
    SetTransform(D3DTS_VIEW, identity);

    D3DVIEWPORT8 viewport {};
    Device()->GetViewport(&viewport);
    // Pixel centres lie half a pixel off the integer coordinates.
    const float e = (right - left) / (2.0f * static_cast<float>(viewport.Width));
    const float f = (bottom - top) / (2.0f * static_cast<float>(viewport.Height));
    D3DXMATRIX projection;
    // Bottom and top are passed in that order so that the y axis runs down the screen, as in 2-D
    // coordinates.
    D3DXMatrixOrthoOffCenterRH(&projection, left + e, right + e, bottom + f, top + f, 1.0f, -1.0f);
    SetTransform(D3DTS_PROJECTION, projection);

    // projection2d_ is the same mapping without the half-pixel shift and with z passed through
    // unchanged (_33 = 1, _43 = 0). SetPerspectiveCamera uses it to place a 3-D view inside the
    // 2-D scene.
    D3DXMatrixOrthoOffCenterRH(&projection2d_, left, right, bottom, top, 1.0f, -1.0f);
    projection2d_._33 = 1.0f;
    projection2d_._43 = 0.0f;
    // A plain 2-D projection never mirrors, so models drawn after it cull in the usual way.
    mirrored_ = false;
}

void RenderSystem::SetPerspectiveCamera(const Vector3& eye, const Vector3& target, const Vector3& up, float fovX,
                                        float fovY, float nearZ, float farZ, const Matrix32* placement)
{
    const D3DXVECTOR3 eyeVector = ToD3DX(eye), targetVector = ToD3DX(target), upVector = ToD3DX(up);
    D3DXMATRIX view;
    D3DXMatrixLookAtRH(&view, &eyeVector, &targetVector, &upVector);
    // Half-extents of the near plane: a fovX of 90 at a nearZ of 1 gives a halfWidth of 1.
    const float halfWidth = std::tan(DegreesToRadians(fovX) * 0.5f) * nearZ;
    const float halfHeight = nearZ * std::tan(DegreesToRadians(fovY) * 0.5f);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveOffCenterRH(&projection, -halfWidth, halfWidth, -halfHeight, halfHeight, nearZ, farZ);

    mirrored_ = false;
    if (placement) {
        // The 3-D view lands inside the 2-D scene through the actor's placement.
        D3DXMATRIX place = FromMatrix32(*placement);
        // Negating the second row flips the placed view's y axis.
        place._21 = -placement->_21;
        place._22 = -placement->_22;
        const D3DXMATRIX world = GetTransform(D3DTS_WORLD);
        D3DXMATRIX placed;
        D3DXMatrixMultiply(&placed, &place, &world);
        D3DXMatrixMultiply(&placed, &placed, &projection2d_);
        // The perspective result then passes through the placement, the current world and the 2-D
        // projection, in that order, and the whole chain becomes the new projection.
        D3DXMatrixMultiply(&projection, &projection, &placed);
        // A negative determinant of the 2 × 2 part means the chain flips the image, and
        // Model::BeginRender answers with the opposite cull mode.
        mirrored_ = placed._11 * placed._22 - placed._12 * placed._21 < 0.0f;
    }
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The world transform is reset to identity because the placement's world is now folded into
    // the projection.
    SetTransform(D3DTS_WORLD, identity);
    SetTransform(D3DTS_VIEW, view);
    SetTransform(D3DTS_PROJECTION, projection);
}

void RenderSystem::MultiplyWorldTransform(const Matrix32& matrix)
{
    const D3DXMATRIX local = FromMatrix32(matrix);
    const D3DXMATRIX world = GetTransform(D3DTS_WORLD);
    D3DXMATRIX result;
    // The local matrix goes on the left, so with row vectors it acts first and the existing world
    // after it.
    D3DXMatrixMultiply(&result, &local, &world);
    SetTransform(D3DTS_WORLD, result);
}

void RenderSystem::SetWorldTransform(const Matrix44& matrix)
{
    D3DMATRIX world;
    static_assert(sizeof(Matrix44) == sizeof(D3DMATRIX));
    // A byte copy that relies on Matrix44 holding its sixteen floats in Direct3D's order; the
    // assertion checks only the size.
    std::memcpy(world.m, &matrix, sizeof world.m);
    SetTransform(D3DTS_WORLD, D3DXMATRIX(world));
}

void RenderSystem::PushTransform(bool withCamera)
{
    if (!withCamera) {
        worldStack_.push_back(GetTransform(D3DTS_WORLD));
        return;
    }
    // A camera push stores three matrices and one mirror flag, and PopTransform takes the last
    // three back in the same order.
    cameraStack_.push_back(GetTransform(D3DTS_VIEW));
    cameraStack_.push_back(GetTransform(D3DTS_PROJECTION));
    cameraStack_.push_back(projection2d_);
    mirrorStack_.push_back(mirrored_);
}

void RenderSystem::PopTransform(bool withCamera)
{
    if (!withCamera) {
        if (worldStack_.empty())
            PanicError(__FILE__, __LINE__, "PopTransform without a matching PushTransform");
        SetTransform(D3DTS_WORLD, worldStack_.back());
        worldStack_.pop_back();
        return;
    }
    // Only the mirror stack is checked; it holds one entry for every three camera matrices.
    if (mirrorStack_.empty())
        PanicError(__FILE__, __LINE__, "PopTransform without a matching PushTransform");
    const size_t last = cameraStack_.size();
    SetTransform(D3DTS_VIEW, cameraStack_[last - 3]);
    SetTransform(D3DTS_PROJECTION, cameraStack_[last - 2]);
    projection2d_ = cameraStack_[last - 1];
    cameraStack_.resize(last - 3);
    mirrored_ = mirrorStack_.back();
    mirrorStack_.pop_back();
}

void RenderSystem::SetFrustumClipPlanes(const Vector3& eye, const Vector3& target, const Vector3& up, float fovX,
                                        float fovY)
{
    // Needs four user clip planes, as reported in caps_ from ResetRenderStates. With fewer, no
    // plane is set and clipping stays as it was.
    if (caps_.MaxUserClipPlanes < 4)
        return;
    Vector3 forward = target - eye;
    forward.Normalize();
    Vector3 right = up.CrossProduct(forward);
    right.Normalize();
    Vector3 trueUp = forward.CrossProduct(right);
    trueUp.Normalize();
    const float a = DegreesToRadians(fovY) * 0.5f;
    const float b = DegreesToRadians(fovX) * 0.5f;
    // Each normal mixes the forward vector with an edge axis by half the field of view: the first
    // two use fovY with the up axis, the last two use fovX with the right axis.
    const Vector3 normals[4] = {forward * std::sin(a) - trueUp * std::cos(a), forward * std::sin(a) + trueUp * std::cos(a),
                                forward * std::sin(b) - right * std::cos(b), forward * std::sin(b) + right * std::cos(b)};
    for (DWORD i = 0; i < 4; ++i) {
        // With d = −n·eye, every plane passes through the eye.
        const float plane[4] = {normals[i].x, normals[i].y, normals[i].z, -normals[i].DotProduct(eye)};
        Device()->SetClipPlane(i, plane);
    }
    // The value 15 sets the enable bits of planes 0 to 3.
    SetRenderState(D3DRS_CLIPPLANEENABLE, 15);
}

void RenderSystem::DisableClipPlanes()
{
    SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
}

void RenderSystem::SetCurrentTexture(Texture* texture, int stage)
{
    // Rebinding the same texture does nothing, so repeated draws with one texture make no device
    // call.
    if (currentTextures_[stage] == texture)
        return;
    // Unbound first: letting go of a managed texture may free it.
    Texture* previous = currentTextures_[stage];
    currentTextures_[stage] = texture;
    // The old texture keeps its bound-by mark only while IsBound still reports it bound.
    if (previous && !IsBound(previous))
        previous->SetBoundBy(nullptr);
    ReleaseTextureReference(previous);
    if (texture)
        texture->SetBoundBy(this);
    // The reference is held until this stage changes again or the render system is destroyed.
    AddTextureReference(texture);
    CheckOperation("SetCurrentTexture", Device()->SetTexture(stage, HandleOf(texture)));
}

void RenderSystem::ForgetTexture(const Texture* texture)
{
    // A managed texture is held while bound, so only a texture of some
    // other owner ends up here; it held no reference to let go of.
    for (DWORD stage = 0; stage < 2; ++stage) {
        if (currentTextures_[stage] != texture)
            continue;
        currentTextures_[stage] = nullptr;
        // May run without a current canvas; in that case only the record is cleared.
        if (IDirect3DDevice8* device = GetCurrentDevice())
            device->SetTexture(stage, nullptr);
    }
}

void RenderSystem::SetTextureCombineMode(int mode)
{
    ApplyTextureCombineMode(mode);
}

void RenderSystem::ApplyTextureCombineMode(int mode)
{
    // VertexColor takes colour from the vertices alone and VertexAlpha takes alpha from them
    // alone; every other mode modulates the texture by the vertex colour on stage 0.
    SetStageState(0, D3DTSS_COLOROP, mode == TextureCombine_VertexColor ? D3DTOP_SELECTARG2 : D3DTOP_MODULATE);
    SetStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    SetStageState(0, D3DTSS_ALPHAOP, mode == TextureCombine_VertexAlpha ? D3DTOP_SELECTARG2 : D3DTOP_MODULATE);
    SetStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    DWORD colorOp = D3DTOP_DISABLE;
    DWORD alphaOp = D3DTOP_DISABLE;
    // Stage 1 joins in only for ModulateSecond, where colour and alpha are multiplied by the
    // second texture as the mask draw uses, and for AddSecond, where colour is added and alpha
    // passes through. Otherwise stage 1 is disabled.
    if (mode == TextureCombine_ModulateSecond) {
        colorOp = D3DTOP_MODULATE;
        alphaOp = D3DTOP_MODULATE;
    } else if (mode == TextureCombine_AddSecond) {
        colorOp = D3DTOP_ADD;
    }
    SetStageState(1, D3DTSS_COLOROP, colorOp);
    SetStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    SetStageState(1, D3DTSS_ALPHAOP, alphaOp);
    SetStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}

void RenderSystem::EnableDepthTest(bool enable)
{
    SetRenderState(D3DRS_ZENABLE, enable);
}

void RenderSystem::EnableDepthWrite(bool enable)
{
    SetRenderState(D3DRS_ZWRITEENABLE, enable);
}

void RenderSystem::EnableBlending(bool enable)
{
    SetRenderState(D3DRS_ALPHABLENDENABLE, enable);
}

void RenderSystem::EnableLighting(bool enable)
{
    SetRenderState(D3DRS_LIGHTING, enable);
}

void RenderSystem::SetAmbientColor(Color color)
{
    SetRenderState(D3DRS_AMBIENT, color.value & 0x00FFFFFFu);
}

void RenderSystem::SetBlendFunc(BlendFactor source, BlendFactor destination)
{
    const D3DBLEND sourceBlend = GetD3DBlendFactor(source);
    const D3DBLEND destinationBlend = GetD3DBlendFactor(destination);
    SetRenderState(D3DRS_SRCBLEND, sourceBlend);
    SetRenderState(D3DRS_DESTBLEND, destinationBlend);
}

void RenderSystem::DrawAabb2d(const Vector2& min, const Vector2& max, Color color, bool filled)
{
    // Five corners with the first repeated: a filled box is a fan of two triangles over the first
    // four, and an outline is a strip of four lines over all five.
    const PlainVertex vertices[5] = {{min.x, min.y, vertexDepth_, color},
                                     {max.x, min.y, vertexDepth_, color},
                                     {max.x, max.y, vertexDepth_, color},
                                     {min.x, max.y, vertexDepth_, color},
                                     {min.x, min.y, vertexDepth_, color}};
    if (filled)
        DrawPlain("DrawAabb2d", D3DPT_TRIANGLEFAN, 2, vertices);
    else
        DrawPlain("DrawAabb2d", D3DPT_LINESTRIP, 4, vertices);
}

void RenderSystem::DrawVector2d(const Vector2& from, const Vector2& to, Color fromColor, Color toColor, float width)
{
    // Uses the segment's perpendicular, so each end gets two vertices half the width to either
    // side and the strip is width wide.
    Vector2 normal(from.y - to.y, to.x - from.x);
    normal.Normalize();
    const Vector2 side = normal * (width * 0.5f);
    const PlainVertex vertices[4] = {{from.x - side.x, from.y - side.y, vertexDepth_, fromColor},
                                     {from.x + side.x, from.y + side.y, vertexDepth_, fromColor},
                                     {to.x - side.x, to.y - side.y, vertexDepth_, toColor},
                                     {to.x + side.x, to.y + side.y, vertexDepth_, toColor}};
    DrawPlain("DrawVector2d", D3DPT_TRIANGLESTRIP, 2, vertices);
    // Round caps: circles in the end colours with half the line's width as radius.
    DrawGradientCircle2d(from, width * 0.5f, fromColor, fromColor, -1);
    DrawGradientCircle2d(to, width * 0.5f, toColor, toColor, -1);
}

void RenderSystem::DrawLines2d(const Vector2* points, int pointCount, float width, Color color)
{
    // Points pair up into separate segments and an odd last point is ignored; for example, 5
    // points draw 2 segments.
    for (int i = 0; i + 1 < pointCount; i += 2)
        DrawVector2d(points[i], points[i + 1], color, color, width);
}

void RenderSystem::DrawCircle2d(const Vector2& center, float radius, Color color, int segments)
{
    if (segments == -1)
        segments = AutomaticSegments(radius);
    // Zero or negative counts draw nothing; AutomaticSegments never gives fewer than 12.
    if (segments < 1)
        return;
    std::vector<PlainVertex> vertices;
    vertices.reserve(segments + 1);
    AppendRim(vertices, center, radius, segments, vertexDepth_, color);
    // The segments + 1 rim points give segments lines, the last one ending on the first point.
    DrawPlain("DrawCircle2d", D3DPT_LINESTRIP, segments, vertices.data());
}

void RenderSystem::DrawGradientCircle2d(const Vector2& center, float radius, Color inner, Color outer, int segments)
{
    if (segments == -1)
        segments = std::min(AutomaticSegments(radius), 32);
    if (segments < 1)
        return;
    std::vector<PlainVertex> vertices;
    vertices.reserve(segments + 2);
    vertices.push_back({center.x, center.y, vertexDepth_, inner});
    AppendRim(vertices, center, radius, segments, vertexDepth_, outer);
    // The centre plus segments + 1 rim points make a fan of segments triangles, blending the inner
    // colour into the outer.
    DrawPlain("DrawGradientCircle2d", D3DPT_TRIANGLEFAN, segments, vertices.data());
}

void RenderSystem::DrawTexturedQuad2D(Texture* texture, const Vector2* corners, const Vector2* texCoords,
                                      const Color* colors, int combineMode)
{
    const Vector2 scale = TexCoordScale(texture);
    TexturedVertex vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i] = {corners[i].x, corners[i].y, vertexDepth_, colors[i], texCoords[i].x * scale.x,
                       texCoords[i].y * scale.y};
    DrawTexturedFan("DrawTexturedQuad2D", texture, combineMode, vertices);
}

void RenderSystem::DrawTexturedQuad3D(Texture* texture, const Vector3* corners, const Vector2* texCoords,
                                      const Color* colors, int combineMode)
{
    const Vector2 scale = TexCoordScale(texture);
    TexturedVertex vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i] = {corners[i].x, corners[i].y, corners[i].z, colors[i], texCoords[i].x * scale.x,
                       texCoords[i].y * scale.y};
    DrawTexturedFan("DrawTexturedQuad3D", texture, combineMode, vertices);
}

void RenderSystem::DrawTexturedRect2d(Texture* texture, const Vector2& min, const Vector2& max, const Vector2& texMin,
                                      const Vector2& texMax, float rotation, const Vector2& scale, Color color,
                                      int combineMode)
{
    TexturedVertex vertices[4];
    RectCorners(
        { min, max, texMin, texMax, rotation, scale, color }, TexCoordScale(texture), vertexDepth_, vertices);
    DrawTexturedFan("DrawTexturedRect2d", texture, combineMode, vertices);
}

void RenderSystem::DrawTexturedRects2d(
    Texture* texture, const TexturedRect* rects, int count, int combineMode)
{
    // With no rectangles, nothing is bound or drawn.
    if (count <= 0)
        return;
    const Vector2 texScale = TexCoordScale(texture);
    SetCurrentTexture(texture, 0);
    ApplyTextureCombineMode(combineMode);
    SetFVF(TEXTURED_FORMAT);
    // Each rectangle is the two triangles its fan would make, in the fan's
    // order, so that a batch covers exactly the pixels of separate draws.
    static std::vector<TexturedVertex> batch;
    for (int first = 0; first < count; first += MAX_BATCH_RECTS) {
        // Example: 5000 rectangles draw in two batches of 4096 and 904, that is 8192 and 1808
        // triangles.
        const int batchCount = std::min(count - first, MAX_BATCH_RECTS);
        batch.resize(static_cast<size_t>(batchCount) * 6);
        TexturedVertex* out = batch.data();
        for (int i = 0; i < batchCount; ++i, out += 6) {
            TexturedVertex corners[4];
            RectCorners(rects[first + i], texScale, vertexDepth_, corners);
            out[0] = corners[0];
            out[1] = corners[1];
            out[2] = corners[2];
            // The triangles are (0,1,2) and (0,2,3), the same two that a four-vertex fan gives.
            out[3] = corners[0];
            out[4] = corners[2];
            out[5] = corners[3];
        }
        Draw("DrawTexturedRects2d", D3DPT_TRIANGLELIST, static_cast<UINT>(batchCount) * 2, batch.data(),
            sizeof(TexturedVertex));
    }
    ApplyTextureCombineMode(TextureCombine_Modulate);
}

void RenderSystem::DrawMaskedTriangleFans2d(Texture* content, Texture* mask, const Vector2* positions,
                                            const Vector2* texCoords, const Vector2* maskTexCoords, int vertexCount,
                                            Color color)
{
    if (vertexCount > MAX_FAN_VERTICES)
        PanicErrorString(__FILE__, __LINE__,
                         Sprintf("A masked triangle fan holds at most %d vertices, not %d", MAX_FAN_VERTICES,
                                 vertexCount));
    // Fewer than three vertices make no triangle.
    if (vertexCount < 3)
        return;
    TwoTextureVertex vertices[MAX_FAN_VERTICES];
    for (int k = 0; k < vertexCount; ++k)
        vertices[k] = {positions[k].x, positions[k].y, vertexDepth_, color, texCoords[k].x, texCoords[k].y,
                       maskTexCoords[k].x, maskTexCoords[k].y};
    SetCurrentTexture(content, 0);
    SetCurrentTexture(mask, 1);
    ApplyTextureCombineMode(TextureCombine_ModulateSecond);
    SetFVF(TWO_TEXTURE_FORMAT);
    // A fan of n vertices has n − 2 triangles. Stage 0 holds the content, and stage 1 multiplies
    // in the mask.
    Draw("DrawMaskedTriangleFans2d", D3DPT_TRIANGLEFAN, vertexCount - 2, vertices, sizeof(TwoTextureVertex));
    // The mask is unbound so that later single-texture draws do not read it.
    UnbindStage(1);
    ApplyTextureCombineMode(TextureCombine_Modulate);
}

void RenderSystem::DrawTurnablePageMesh(Texture* front, Texture* back, const Vector3* points, const Vector2* texCoords,
                                        const unsigned short* frontIndices, const unsigned short* backIndices,
                                        int indexCount, float depthDivisor, const Vector2& shadowOffset,
                                        float shadowDepth, Color shadowColor, int gridRowLength)
{
    if (indexCount > MAX_PAGE_MESH_VERTICES)
        PanicErrorString(__FILE__, __LINE__,
                         Sprintf("A page mesh holds at most %d vertices, not %d", MAX_PAGE_MESH_VERTICES, indexCount));
    if (indexCount < 3)
        return;
    // Static storage that all three passes reuse, each overwriting the first indexCount entries.
    static PageVertex vertices[MAX_PAGE_MESH_VERTICES];
    // A strip of indexCount vertices has indexCount − 2 triangles.
    const UINT triangles = static_cast<UINT>(indexCount - 2);

    ApplyTextureCombineMode(TextureCombine_Modulate);
    EnableDepthTest(true);
    EnableDepthWrite(true);
    // With counter-clockwise culling, each side's pass draws only the triangles of its index list
    // whose winding is not culled.
    SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

    for (int k = 0; k < indexCount; ++k) {
        const Vector3& p = points[frontIndices[k]];
        const Vector2& uv = texCoords[frontIndices[k]];
        // z is divided by depthDivisor before depth testing. The second coordinate pair is filled
        // in, but TEXTURED_FORMAT does not read it.
        vertices[k] = {p.x, p.y, p.z / depthDivisor, 0xFFFFFFFFu, uv.x, uv.y, uv.x, uv.y};
    }
    const char* operation = "DrawTurnablePageMesh";
    SetCurrentTexture(front, 0);
    SetFVF(TEXTURED_FORMAT);
    // These two draws go to the device directly and are not counted; only the shadow draw below is
    // counted.
    CheckOperation(operation,
                   Device()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, triangles, vertices, sizeof(PageVertex)));

    for (int k = 0; k < indexCount; ++k) {
        const Vector3& p = points[backIndices[k]];
        const Vector2& uv = texCoords[backIndices[k]];
        vertices[k] = {p.x, p.y, p.z / depthDivisor, 0xFFFFFFFFu, 1.0f - uv.x, uv.y, 1.0f - uv.x, uv.y};
    }
    SetCurrentTexture(back, 0);
    CheckOperation(operation,
                   Device()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, triangles, vertices, sizeof(PageVertex)));

    // The shadow is drawn with both windings.
    SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const int rows = gridRowLength;
    for (int k = 0; k < indexCount; ++k) {
        const int index = frontIndices[k];
        const Vector3& p = points[index];
        // The shadow offset grows with the point's distance from z = 0: a point with spread s
        // moves by shadowOffset × s.
        const float spread = std::fabs(p.z / depthDivisor);
        // Points on the border of the grid fade the shadow out.
        const bool inside = index >= rows && index % rows != 0 && (index + 1) % rows != 0 && index < rows * (rows - 1);
        // Clearing the top byte of the packed ARGB colour sets alpha to 0 at border points.
        const D3DCOLOR color = inside ? shadowColor.value : (shadowColor.value & 0x00FFFFFFu);
        vertices[k] = {shadowOffset.x * spread + p.x, shadowOffset.y * spread + p.y,
                       p.z / depthDivisor + shadowDepth, color, 0, 0, 0, 0};
    }
    // The three draws of a page count as one.
    UnbindStage(0);
    SetFVF(TEXTURED_FORMAT);
    Draw("DrawTurnablePageMesh", D3DPT_TRIANGLESTRIP, triangles, vertices, sizeof(PageVertex));

    // Depth goes back to off, the default that ResetRenderStates sets; culling was already
    // switched off above.
    EnableDepthTest(false);
    EnableDepthWrite(false);
    ApplyTextureCombineMode(TextureCombine_Modulate);
}

void RenderSystem::SetRenderTargetTexture(Texture* texture)
{
    IDirect3DDevice8* device = Device();
    const char* operation = "SetRenderTargetTexture";
    if (!texture) {
        // Null returns to the frame's surfaces that BeginFrame kept.
        CheckOperation(operation, device->SetRenderTarget(savedColor_, savedDepth_));
        return;
    }
    auto* handle = static_cast<IDirect3DTexture8*>(texture->GetSystemHandle());
    IDirect3DSurface8* surface = nullptr;
    CheckOperation(operation, handle->GetSurfaceLevel(0, &surface));
    const HRESULT result = device->SetRenderTarget(surface, nullptr);
    // The reference from GetSurfaceLevel is released once the target is set. The result is checked
    // only afterwards, so the surface is released on failure too.
    surface->Release();
    CheckOperation(operation, result);
}

void RenderSystem::PushRenderTargetTexture(Texture* texture)
{
    // The texture is held from push to pop, so it outlives its time as a target.
    AddTextureReference(texture);
    SetRenderTargetTexture(texture);
    // Each pushed target starts cleared to transparent black (colour 0).
    CheckOperation("PushRenderTargetTexture", Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0.0f, 0));
    renderTargets_.push_back(texture);
}

void RenderSystem::PopRenderTargetTexture()
{
    if (renderTargets_.empty())
        PanicError(__FILE__, __LINE__, "PopRenderTargetTexture without a pushed target");
    ReleaseTextureReference(renderTargets_.back());
    renderTargets_.pop_back();
    // Drawing returns to the target below, or to the frame's own surfaces when the stack is empty.
    SetRenderTargetTexture(renderTargets_.empty() ? nullptr : renderTargets_.back());
}

} // namespace Zobrel::wxWidgets
