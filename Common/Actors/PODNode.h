#pragma once

#include "Common/Core/Matrix44.h"

namespace Zobrel {

// What scripts switch per node of a model view.
enum NodeFlags : unsigned {
    NODE_FLAG_DISABLED = 1,
    NODE_FLAG_NO_LIGHTING = 2,
    NODE_FLAG_NO_DEPTH_TEST = 4,
    NODE_FLAG_NO_DEPTH_WRITE = 8,
    NODE_FLAG_NO_BLENDING = 16,
    NODE_FLAG_NO_HIT_TEST = 32,
    NODE_FLAG_ALWAYS_HIT_TEST = 64,
    NODE_FLAG_OVERRIDE_FRAME = 128,
    NODE_FLAG_OVERRIDE_FOV = 256,
    NODE_FLAG_SCALE_FOV = 512,
};

// A model view's handle on one mesh, light or camera node of its scene.
struct PODNode {
    Matrix44 transform;
    unsigned flags = 0;
    float frame = 0.0f;
    // Degrees with NODE_FLAG_OVERRIDE_FOV, a factor with NODE_FLAG_SCALE_FOV.
    float fov = 0.0f;
    // A BlendMode; 0 takes the context's.
    int blendMode = 0;
    // The node's index in the scene; scripts do not see it.
    int modelNodeIndex = 0;

    bool Has(unsigned flag) const { return (flags & flag) != 0; }
};

} // namespace Zobrel
