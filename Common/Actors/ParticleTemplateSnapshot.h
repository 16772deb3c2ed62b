#pragma once

#include "Common/Core/Color.h"

namespace Zobrel {

// A template's per-life values at one moment of a particle's life line: the
// multipliers of the emitter's motion values, the colour and the frame
// animation.
struct ParticleTemplateSnapshot {
    int time = 0; // milliseconds on the template's own time line
    float Scale = 1.0f;
    float AspectRatio = 1.0f;
    float Velocity = 1.0f;
    float Spin = 1.0f;
    float AngularVelocity = 1.0f;
    float GravityAmount = 1.0f;
    float WindAmount = 1.0f;
    float MagnetAmount = 1.0f;
    Color color { 0xFFFFFFFF };
    int FirstFrame = 1;
    int LastFrame = 1;
    float AnimationFPS = 20.0f;
    bool LoopedAnimation = true;

    // Straight-line blend of the multipliers and the colour from a to b;
    // the frame animation is a's. Keys between two key times are therefore
    // always blended linearly, whatever interpolation they carry.
    static ParticleTemplateSnapshot Lerp(const ParticleTemplateSnapshot& a, const ParticleTemplateSnapshot& b,
        float t);
};

} // namespace Zobrel
