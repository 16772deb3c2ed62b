#pragma once

#include "Common/Core/Color.h"
#include "Common/Core/Vector2.h"

namespace Zobrel {

// Where and how a particle is drawn, as scripts read it.
struct ParticleTransform {
    Vector2 position;
    Vector2 scale;
    float rotation = 0.0f; // degrees
    Color color { 0 };
};

} // namespace Zobrel
