#pragma once

#include "Common/Render/RenderSystem.h"
#include "Platforms/Direct3D8/D3DX8.h"

#include <deque>
#include <string>
#include <vector>

namespace Zobrel::wxWidgets {

// The render system on Direct3D 8. It holds no device of its own: every
// operation draws on the current canvas's device, from vertex arrays built
// per call, and every failed device call it checks is fatal with the name of
// the operation.
class RenderSystem : public Zobrel::RenderSystem {
public:
    RenderSystem();
    ~RenderSystem() override;

    void ResetRenderStates() override;
    void CleanupTextures() override;
    void SetProjection2d(float left, float top, float right, float bottom) override;
    using Zobrel::RenderSystem::SetProjection2d;
    void DrawAabb2d(const Vector2& min, const Vector2& max, Color color, bool filled) override;
    void DrawTurnablePageMesh(Texture* front, Texture* back, const Vector3* points, const Vector2* texCoords,
                              const unsigned short* frontIndices, const unsigned short* backIndices, int indexCount,
                              float depthDivisor, const Vector2& shadowOffset, float shadowDepth, Color shadowColor,
                              int gridRowLength) override;
    void DrawTexturedQuad2D(Texture* texture, const Vector2* corners, const Vector2* texCoords, const Color* colors,
                            int combineMode) override;
    void DrawTexturedQuad3D(Texture* texture, const Vector3* corners, const Vector2* texCoords, const Color* colors,
                            int combineMode) override;
    void DrawTexturedRect2d(Texture* texture, const Vector2& min, const Vector2& max, const Vector2& texMin,
                            const Vector2& texMax, float rotation, const Vector2& scale, Color color,
                            int combineMode) override;
    using Zobrel::RenderSystem::DrawTexturedRect2d;
    void DrawTexturedRects2d(
        Texture* texture, const TexturedRect* rects, int count, int combineMode) override;
    void DrawMaskedTriangleFans2d(Texture* content, Texture* mask, const Vector2* positions, const Vector2* texCoords,
                                  const Vector2* maskTexCoords, int vertexCount, Color color) override;
    void BeginFrame() override;
    void EndFrame() override;
    void GetViewport(IntVector2& position, IntVector2& size) override;
    void SetViewport(const IntVector2& position, const IntVector2& size) override;
    void SetClipRect(const IntVector2& position, const IntVector2& size) override;
    void ClearScreen(Color color) override;
    void SetPerspectiveCamera(const Vector3& eye, const Vector3& target, const Vector3& up, float fovX, float fovY,
                              float nearZ, float farZ, const Matrix32* placement) override;
    void MultiplyWorldTransform(const Matrix32& matrix) override;
    void PushTransform(bool withCamera) override;
    void PopTransform(bool withCamera) override;
    void SetCurrentTexture(Texture* texture, int stage) override;
    void ForgetTexture(const Texture* texture) override;
    void DrawVector2d(const Vector2& from, const Vector2& to, Color fromColor, Color toColor, float width) override;
    void DrawCircle2d(const Vector2& center, float radius, Color color, int segments = -1) override;
    void DrawGradientCircle2d(const Vector2& center, float radius, Color inner, Color outer,
                              int segments = -1) override;
    void EnableDepthTest(bool enable) override;
    void EnableDepthWrite(bool enable) override;
    void EnableBlending(bool enable) override;
    void SetBlendFunc(BlendFactor source, BlendFactor destination) override;
    void EnableLighting(bool enable) override;
    void SetAmbientColor(Color color) override;
    void SetTextureCombineMode(int mode) override;
    void SetDepthRange(float minZ, float maxZ) override;
    void PushRenderTargetTexture(Texture* texture) override;
    void PopRenderTargetTexture() override;
    void SetWorldTransform(const Matrix44& matrix) override;

    // One line (with a disc at each end) per pair of points.
    virtual void DrawLines2d(const Vector2* points, int pointCount, float width, Color color);

    void SetFVF(DWORD fvf);
    // The twelve texture-stage states of a combine mode.
    void ApplyTextureCombineMode(int mode);
    // Level 0 of the texture becomes the target without depth; null restores
    // the surfaces the frame began with.
    void SetRenderTargetTexture(Texture* texture);
    void SetFrustumClipPlanes(const Vector3& eye, const Vector3& target, const Vector3& up, float fovX, float fovY);
    void DisableClipPlanes();

    // True while the current camera mirrors the picture; models cull the
    // other way round then.
    bool IsMirrored() const { return mirrored_; }
    // Draws issued on the device directly, such as a model's, count as well.
    void CountDrawCall() { ++drawCallCount_; }

private:
    IDirect3DDevice8* Device() const;
    void SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    void SetStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value);
    D3DXMATRIX GetTransform(D3DTRANSFORMSTATETYPE state) const;
    void SetTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX& matrix);
    void Draw(const char* operation, D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride);
    void UnbindStage(int stage) { SetCurrentTexture(nullptr, stage); }
    bool IsBound(const Texture* texture) const
    {
        return currentTextures_[0] == texture || currentTextures_[1] == texture;
    }
    // Position-and-colour vertices, with no texture bound.
    void DrawPlain(const char* operation, D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices);
    // Two triangles of four textured vertices under the combine mode, which
    // then returns to modulation.
    void DrawTexturedFan(const char* operation, Texture* texture, int combineMode, const void* vertices);

    std::vector<D3DXMATRIX> worldStack_;
    std::vector<D3DXMATRIX> cameraStack_;
    std::vector<bool> mirrorStack_;
    Texture* currentTextures_[2] = {nullptr, nullptr};
    std::deque<Texture*> renderTargets_;
    IDirect3DSurface8* savedColor_ = nullptr;
    IDirect3DSurface8* savedDepth_ = nullptr;
    D3DXMATRIX projection2d_;
    D3DCAPS8 caps_ {};
    bool mirrored_ = false;
};

} // namespace Zobrel::wxWidgets
