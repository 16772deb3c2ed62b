#pragma once

#include "Common/Core/Vector2.h"
#include "Common/Scene/Actor.h"

namespace Zobrel {

class Graphic;

// Draws one picture through another. Of the two siblings that follow the
// effect, the first (the content) is drawn only where it overlaps the second
// (the mask), with the mask's texture as a second texture stage. While the
// effect is enabled the two do not draw themselves; the effect draws them
// together, clipped to the overlap of their rectangles.
class MaskedEffect : public AnimableClass<MaskedEffect, Actor> {
public:
    // The longest polygon a clip step puts out.
    static constexpr int MAX_CLIP_VERTICES = 64;

    MaskedEffect();
    ~MaskedEffect() override;

    static void RegisterProperties();

    void Update(int timeDelta) override;
    void RenderInContext(const RenderContext& context) override;

    // One Sutherland-Hodgman step: keeps the part of the polygon (count
    // vertices, room for MAX_CLIP_VERTICES) on the inner side of the directed
    // line a -> b, the side that holds a rectangle's inside when its corners
    // are walked (0,0), (1,0), (1,1), (0,1) with y down. Vertices on the line
    // stay and never make a crossing. Returns the new count, 0 when fewer
    // than three vertices are left.
    static int ClipPolygonByLine(Vector2* polygon, int count, const Vector2& a, const Vector2& b);

    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }
    BlendMode GetBlendMode() const { return blendMode; }
    void SetBlendMode(BlendMode value) { blendMode = value; }

private:
    // The content and the mask: the two following siblings, when both are
    // graphics.
    bool FindPair(Graphic*& content, Graphic*& mask) const;
    void RenderMasked(const RenderContext& context, Graphic& content, Graphic& mask) const;

    bool enabled = true;
    BlendMode blendMode = BLEND_DEFAULT;
};

template <>
inline constexpr const char* RegisteredClassName<MaskedEffect> = "Zobrel::MaskedEffect";

} // namespace Zobrel
