#pragma once

namespace Zobrel::ScriptConstants {

// Constants scripts see that no engine header names: the engine stores
// these settings as plain integers.

enum ParticlesLinkage {
    PARTICLES_LINKAGE_ROOT = 0,
    PARTICLES_LINKAGE_PARENT = 1,
};

enum ConeOrientation {
    CONE_ORIENTATION_TOP_LEFT = 0,
    CONE_ORIENTATION_TOP_RIGHT = 1,
    CONE_ORIENTATION_BOTTOM_RIGHT = 2,
    CONE_ORIENTATION_BOTTOM_LEFT = 3,
};

enum ModelNodeFlag {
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

enum ButtonKind {
    BUTTON_JOYPAD = 0,
    BUTTON_DOUBLETOUCH = 1,
};

} // namespace Zobrel::ScriptConstants
