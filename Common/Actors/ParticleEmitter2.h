#pragma once

#include "Common/Actors/ParticleEmitter.h"

namespace Zobrel {

// The particle emitter whose particles take the scale of its transform and
// whose own colour is applied once.
class ParticleEmitter2 : public RTTIClass<ParticleEmitter2, ParticleEmitter> {
public:
    ParticleEmitter2();

    static void RegisterProperties();
};

template <>
inline constexpr const char* RegisteredClassName<ParticleEmitter2> = "Zobrel::ParticleEmitter2";

} // namespace Zobrel
