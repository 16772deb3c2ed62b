#pragma once

// Enumerations of the scene graph. Each is held in 32 bits and archived as
// its integer value, like the engine's other enumerations.

namespace Zobrel {

// How Graphic::HitTestInContext answers.
enum HitTestMethod : int {
    HIT_TEST_BOUNDING_RECT = 0,
    HIT_TEST_CONTENTS = 1,
    HIT_TEST_SKIP = 2,
};

// What a timeline does when it reaches a marker.
enum MarkerCommand : int {
    MARKER_PLAY = 0,
    MARKER_STOP = 1,
    MARKER_GOTO = 2,
    MARKER_DESTROY = 3,
};

// The shared render target a scene draws its children into: the textures
// "#a" to "#d".
enum RenderTargetNumber : int {
    RENDER_TARGET_NONE = 0,
    RENDER_TARGET_A = 1,
    RENDER_TARGET_B = 2,
    RENDER_TARGET_C = 3,
    RENDER_TARGET_D = 4,
};

// Bits of Graphic's "Anchors": which edges follow the parent's size.
enum AnchorBits : unsigned {
    ANCHOR_LEFT = 1,
    ANCHOR_RIGHT = 2,
    ANCHOR_TOP = 4,
    ANCHOR_BOTTOM = 8,
    ANCHOR_CENTER_H = 16,
    ANCHOR_CENTER_V = 32,
};

} // namespace Zobrel
