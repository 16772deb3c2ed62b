#pragma once

#include "Common/Core/Color.h"
#include "Common/Core/Vector2.h"

namespace Zobrel {

class ParticleTemplate;

// One live particle of an emitter. Positions are in the space of the
// emitter's linkage actor; angles are degrees; times are seconds of emitter
// time (scaled by the emitter's Speed).
struct Particle {
    ParticleTemplate* templ = nullptr; // not owned; the emitter's child
    Vector2 position;                  // where it is drawn
    Vector2 basePosition;              // without the wandering offset
    float trackAngle = 0.0f;           // emission direction, then the direction of travel
    float direction = 0.0f;            // heading of its own velocity
    float velocity = 0.0f;
    float angularVelocity = 0.0f; // turns `direction`
    float windDirection = 0.0f;
    float windAmount = 0.0f;
    float gravityDirection = 0.0f;
    float gravityAmount = 0.0f;
    float gravityAccumulator = 0.0f;
    float gravitySpeed = 0.0f;
    float magnetAmount = 0.0f;
    float magnetEffect = 0.0f; // magnetAmount times the template's multiplier
    Vector2 baseScale;
    Vector2 scale; // of the frame's pixel size
    float orientation = 0.0f;
    float spin = 0.0f;
    float age = 0.0f;
    float life = 0.0f;
    Color startColor;
    Color color;
    float randomMotionSpeed = 0.0f; // cycles per second
    Vector2 randomMotionPoints[4];  // control points of the wandering curve
    float randomMotionRotation = 0.0f;
    float randomMotionPhase = 0.0f; // 0 .. 1 between points 1 and 2
    float frame = 0.0f;             // 1-based; 0 until the first update
};

} // namespace Zobrel
