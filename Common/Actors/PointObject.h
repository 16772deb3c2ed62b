#pragma once

#include "Common/Scene/Actor.h"
#include "Common/Scene/SkinningWeights.h"

namespace Zobrel {

class Graphic;

// One point inside a graphic: a spline's control point, a mesh vertex, a
// corner of an emitter's shape. Its place is a position in the parent
// graphic's space, plus an anchor scaled by the parent's size, optionally
// carried by the container's bones. It draws nothing and is never hit; its
// children see a context translated to the point.
class PointObject : public AnimableClass<PointObject, Actor> {
public:
    PointObject();
    ~PointObject() override;

    static void RegisterProperties();

    bool HitTestInContext(const RenderContext& context, const Vector2& point) override;
    RenderContext& TransformRenderContext(RenderContext& out, const RenderContext& parentContext) override;
    Matrix32& CalcTransformMatrix(Matrix32& out) override;
    void RenderInContext(const RenderContext& context) override;

    // The point in the parent graphic's local space, anchor and skinning
    // applied.
    Vector2 CalcPositionInContainer();

    Vector2 GetPosition() const { return position; }
    void SetPosition(Vector2 value) { position = value; }
    Vector2 GetAnchor() const { return anchor; }
    void SetAnchor(Vector2 value) { anchor = value; }
    SkinningWeights GetSkinningWeights() const { return skinningWeights; }
    void SetSkinningWeights(SkinningWeights value) { skinningWeights = value; }

private:
    Vector2 ApplyAnchor(const Graphic* owner) const;
    Vector2 ApplySkinning(Graphic& owner, const Vector2& point) const;

    Vector2 position { 0.0f, 0.0f };
    Vector2 anchor { 0.0f, 0.0f };
    SkinningWeights skinningWeights;
};

template <>
inline constexpr const char* RegisteredClassName<PointObject> = "Zobrel::PointObject";

} // namespace Zobrel
