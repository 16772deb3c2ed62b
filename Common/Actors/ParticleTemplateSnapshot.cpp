/*
 * Blends two per-life snapshots at a fraction t, field by field, while the frame-animation fields
 * and everything else not listed stay as the first snapshot's.
 */
#include "Common/Actors/ParticleTemplateSnapshot.h"

namespace Zobrel {

namespace {

    // Equal values are kept exactly, so a constant multiplier never drifts
    // by rounding.
    float Blend(float a, float b, float t) { return a == b ? a : (1.0f - t) * a + t * b; }

} // namespace

ParticleTemplateSnapshot ParticleTemplateSnapshot::Lerp(const ParticleTemplateSnapshot& a,
    const ParticleTemplateSnapshot& b, float t)
{
    ParticleTemplateSnapshot result = a;
    // The blended snapshot lies between two key times and belongs to neither, so its time is
    // cleared rather than kept as a's.
    result.time = 0;
    result.Scale = Blend(a.Scale, b.Scale, t);
    result.AspectRatio = Blend(a.AspectRatio, b.AspectRatio, t);
    result.Velocity = Blend(a.Velocity, b.Velocity, t);
    result.Spin = Blend(a.Spin, b.Spin, t);
    result.AngularVelocity = Blend(a.AngularVelocity, b.AngularVelocity, t);
    result.GravityAmount = Blend(a.GravityAmount, b.GravityAmount, t);
    result.WindAmount = Blend(a.WindAmount, b.WindAmount, t);
    result.MagnetAmount = Blend(a.MagnetAmount, b.MagnetAmount, t);
    result.color = Color::Lerp(a.color, b.color, t);
    return result;
}

} // namespace Zobrel
