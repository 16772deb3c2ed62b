#pragma once

#include "Common/Core/Color.h"
#include "Common/Core/Matrix32.h"

namespace Zobrel {

enum BlendMode : int {
    BLEND_DEFAULT = 0,
    BLEND_ALPHA = 1,
    BLEND_ADD = 2,
    BLEND_BURN = 3,
    BLEND_OVERLAY = 4,
    BLEND_MODULATE = 5,
    BLEND_MODULATE2X = 6,
    BLEND_SILHOUETTE = 7,
    BLEND_OPAQUE = 8,
};

// What a parent hands its children for rendering and hit testing.
struct RenderContext {
    Matrix32 transform;
    Color color { 0xFFFFFFFF };
    int blendMode = BLEND_DEFAULT;
};

} // namespace Zobrel
