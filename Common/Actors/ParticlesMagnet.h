#pragma once

#include "Common/Animation/AnimatedEnumerations.h"
#include "Common/Scene/Graphic.h"

namespace Zobrel {

// Pulls the particles of the emitters beside it (its siblings) toward its
// centre, its middle line, its ellipse or the edges of its rectangle. It is
// otherwise an ordinary graphic.
class ParticlesMagnet : public AnimableClass<ParticlesMagnet, Graphic> {
public:
    ParticlesMagnet();
    ~ParticlesMagnet() override;

    static void RegisterProperties();

    EmitterShape GetShape() const { return shape; }
    void SetShape(EmitterShape value) { shape = value; }
    float GetAttenuation() const { return attenuation; }
    void SetAttenuation(float value) { attenuation = value; }
    float GetStrength() const { return strength; }
    void SetStrength(float value) { strength = value; }

    // The point a particle at `local` (in the magnet's space) is pulled
    // toward; `local` itself for a shape that pulls nothing.
    Vector2 CalcTarget(const Vector2& local) const;

private:
    EmitterShape shape = EMITTER_AREA;
    float attenuation = 0.0f; // the pull falls with distance to this power
    float strength = 1000.0f;
};

template <>
inline constexpr const char* RegisteredClassName<ParticlesMagnet> = "Zobrel::ParticlesMagnet";

} // namespace Zobrel
