/*
 * Registers this variant with an empty property list; its constructor sets usesTransformScale to
 * 1.
 */
#include "Common/Actors/ParticleEmitter2.h"

#include "Common/Objects/PropertyRegistration.h"
#include "Common/Scene/ClassMetadata.h"

namespace Zobrel {

void ParticleEmitter2::RegisterProperties() { SetClassMetadata<ParticleEmitter2>(MakeClassMetadata({})); }

ParticleEmitter2::ParticleEmitter2() { usesTransformScale = 1; }

} // namespace Zobrel
