#pragma once

#include "Common/Actors/PointObject.h"

namespace Zobrel {

// A corner of an emitter's custom shape: three or more of them, in child
// order, form the polygon that an emitter with the Custom shape emits from.
class EmitterShapePoint : public AnimableClass<EmitterShapePoint, PointObject> {
public:
    EmitterShapePoint();
    ~EmitterShapePoint() override;

    // Only the editor shows the corners.
    void RenderInContext(const RenderContext& context) override;
};

template <>
inline constexpr const char* RegisteredClassName<EmitterShapePoint> = "Zobrel::EmitterShapePoint";

} // namespace Zobrel
