/*
 * Gives the custom-shape corner an empty draw, so nothing of it appears while the scene plays.
 */
#include "Common/Actors/EmitterShapePoint.h"

namespace Zobrel {

EmitterShapePoint::EmitterShapePoint() = default;

EmitterShapePoint::~EmitterShapePoint() = default;

void EmitterShapePoint::RenderInContext(const RenderContext&) {}

} // namespace Zobrel
