#pragma once

#include "Common/Core/Aabb2.h"
#include "Common/Core/Color.h"
#include "Common/Core/IntVector2.h"
#include "Common/Core/Matrix32.h"
#include "Common/Core/Matrix44.h"
#include "Common/Core/RenderContext.h"
#include "Common/Core/Vector2.h"
#include "Common/Core/Vector3.h"

#include <string>
#include <vector>

namespace Zobrel {

class Texture;
class Font;

// Blend factors of SetBlendFunc.
enum BlendFactor {
    BlendFactor_Zero = 0,
    BlendFactor_One = 1,
    BlendFactor_SrcColor = 2,
    BlendFactor_InvSrcColor = 3,
    BlendFactor_SrcAlpha = 4,
    BlendFactor_InvSrcAlpha = 5,
    BlendFactor_DstColor = 6,
    BlendFactor_InvDstColor = 7,
    BlendFactor_DstAlpha = 8,
    BlendFactor_InvDstAlpha = 9,
};

// How a textured draw combines texture and vertex colour. Values other than
// these behave as TextureCombine_Modulate.
enum TextureCombineMode {
    TextureCombine_Modulate = 0,       // texture x vertex colour and alpha
    TextureCombine_VertexColor = 2,    // vertex colour, texture x vertex alpha
    TextureCombine_ModulateSecond = 4, // as 0, then x the second stage's texture
    TextureCombine_VertexAlpha = 5,    // texture x vertex colour, vertex alpha
    TextureCombine_AddSecond = 6,      // as 0, plus the second stage's colour
};

// One rectangle of DrawTexturedRects2d, with the arguments DrawTexturedRect2d
// takes for it.
struct TexturedRect {
    Vector2 min, max;
    Vector2 texMin, texMax;
    float rotation = 0.0f;
    Vector2 scale { 1.0f, 1.0f };
    Color color;
};

// Set between BeginFrame and EndFrame: texture files must be loaded while
// updating, not while drawing.
bool IsFrameOpen();
void SetFrameOpen(bool open);

// The engine's drawing interface. Points and sizes are in the units of the
// current projection, angles in degrees unless said otherwise. The one
// implementation draws through the current canvas's device.
class RenderSystem {
public:
    RenderSystem() = default;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;
    virtual ~RenderSystem() = default;

    static RenderSystem* GetInstance();

    virtual void ResetRenderStates() = 0;
    virtual void CleanupTextures() = 0;
    virtual void SetProjection2d(float left, float top, float right, float bottom) = 0;
    virtual void DrawAabb2d(const Vector2& min, const Vector2& max, Color color, bool filled) = 0;
    virtual void DrawTurnablePageMesh(Texture* front, Texture* back, const Vector3* points,
                                      const Vector2* texCoords, const unsigned short* frontIndices,
                                      const unsigned short* backIndices, int indexCount,
                                      float depthDivisor, const Vector2& shadowOffset,
                                      float shadowDepth, Color shadowColor, int gridRowLength) = 0;
    virtual void DrawTexturedQuad2D(Texture* texture, const Vector2* corners, const Vector2* texCoords,
                                    const Color* colors, int combineMode) = 0;
    virtual void DrawTexturedQuad3D(Texture* texture, const Vector3* corners, const Vector2* texCoords,
                                    const Color* colors, int combineMode) = 0;
    virtual void DrawTexturedRect2d(Texture* texture, const Vector2& min, const Vector2& max,
                                    const Vector2& texMin, const Vector2& texMax, float rotation,
                                    const Vector2& scale, Color color, int combineMode) = 0;
    // The rectangles in order, each as DrawTexturedRect2d draws it, with one
    // texture and combine mode; an implementation may draw them all at once.
    virtual void DrawTexturedRects2d(Texture* texture, const TexturedRect* rects, int count, int combineMode);
    virtual void DrawMaskedTriangleFans2d(Texture* content, Texture* mask, const Vector2* positions,
                                          const Vector2* texCoords, const Vector2* maskTexCoords,
                                          int vertexCount, Color color) = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void GetViewport(IntVector2& position, IntVector2& size) = 0;
    virtual void SetViewport(const IntVector2& position, const IntVector2& size) = 0;
    virtual void SetClipRect(const IntVector2& position, const IntVector2& size) = 0;
    virtual void ClearScreen(Color color) = 0;
    virtual void SetPerspectiveCamera(const Vector3& eye, const Vector3& target, const Vector3& up,
                                      float fovX, float fovY, float nearZ, float farZ,
                                      const Matrix32* placement) = 0;
    virtual void MultiplyWorldTransform(const Matrix32& matrix) = 0;
    virtual void PushTransform(bool withCamera) = 0;
    virtual void PopTransform(bool withCamera) = 0;
    virtual void SetCurrentTexture(Texture* texture, int stage) = 0;
    // The texture is being destroyed: where it is bound, nothing is now
    // (Texture's destructor, for the textures SetCurrentTexture marks).
    virtual void ForgetTexture(const Texture* texture) { (void)texture; }
    virtual void DrawVector2d(const Vector2& from, const Vector2& to, Color fromColor, Color toColor,
                              float width) = 0;
    virtual void DrawCircle2d(const Vector2& center, float radius, Color color, int segments = -1) = 0;
    virtual void DrawGradientCircle2d(const Vector2& center, float radius, Color inner, Color outer,
                                      int segments = -1) = 0;
    virtual void EnableDepthTest(bool enable) = 0;
    virtual void EnableDepthWrite(bool enable) = 0;
    virtual void EnableBlending(bool enable) = 0;
    virtual void SetBlendFunc(BlendFactor source, BlendFactor destination) = 0;
    virtual void EnableLighting(bool enable) = 0;
    virtual void SetAmbientColor(Color color) = 0;
    virtual void SetTextureCombineMode(int mode) = 0;
    virtual void SetDepthRange(float minZ, float maxZ) = 0;
    virtual void PushRenderTargetTexture(Texture* texture) = 0;
    virtual void PopRenderTargetTexture() = 0;
    virtual void SetWorldTransform(const Matrix44& matrix) = 0;

    void SetProjection2d(const Vector2& min, const Vector2& max);
    void DrawTexturedRect2d(Texture* texture, const Vector2& min, const Vector2& max, float rotation,
                            const Vector2& scale, Color color, int combineMode);
    void DrawTexturedRectCentered(Texture* texture, const Vector2& center, const Vector2& size,
                                  const Vector2& texMin, const Vector2& texMax, float rotation,
                                  const Vector2& scale, Color color, int combineMode);
    void DrawTexturedRectCentered(Texture* texture, const Vector2& center, const Vector2& size,
                                  float rotation, const Vector2& scale, Color color, int combineMode);

    static int GetTextureCombineMode(BlendMode mode);
    void SetBlendMode(BlendMode mode);

    void DrawString(const Vector2& start, const std::u16string& text, const Font* font, Color color,
                    float size, float angle);
    // Alignments: horizontal 0 left, 1 centre, 2 right; vertical 0 top,
    // 1 centre, 2 bottom.
    void DrawTextInRect(const Aabb2& rect, const std::u16string& text, Color color, float size,
                        const Font* font, int horizontal, int vertical, float lineSpacing);
    void DrawTextWithDefaultFont(const Aabb2& rect, const std::u16string& text, Color color,
                                 float size, int horizontal, int vertical, float lineSpacing);
    void DrawStringWithDefaultFont(const Vector2& start, const std::u16string& text, Color color,
                                   float size, float angle);

    // Primitive draws issued since the frame began.
    int GetDrawCallCount() const { return drawCallCount_; }
    // The z of every 2-D vertex.
    float GetVertexDepth() const { return vertexDepth_; }
    // While set, scenes draw their children directly instead of through their
    // render targets. Nothing in the engine sets it.
    bool IsOverdrawEnabled() const { return overdraw_; }

protected:
    int drawCallCount_ = 0;
    float vertexDepth_ = 0.0f;
    bool overdraw_ = false;
};

} // namespace Zobrel
