// The motion of one particle and the pull of the magnets: the part of the
// emitter that every step runs for every particle.

#include "Common/Actors/ParticleEmitter.h"
#include "Common/Actors/ParticleTemplate.h"
#include "Common/Actors/ParticlesMagnet.h"
#include "Common/Actors/RandomPairSampling.h"
#include "Common/Core/Interpolation.h"

#include <cmath>

namespace Zobrel {

namespace {

    struct SineCosine {
        float sine = 0.0f;
        float cosine = 1.0f;
    };

    // Particle angles take the fast approximation without refinement.
    SineCosine FastSineCosine(float degrees)
    {
        SineCosine result;
        result.sine = FastSinCos(DegreesToRadians(degrees), &result.cosine, false);
        return result;
    }

    // Repeats `frame -= period` while frame > top. Far beyond the range the
    // remainder is taken at once: the repeated subtraction would stop
    // changing a large float and never end.
    float WrapDown(float frame, float top, float period)
    {
        // NaN is returned unchanged, since the negated test is true for it.
        if (!(frame > top))
            return frame;
        frame -= period;
        if (frame > top) {
            // With top 11 and period 11, frame 25 becomes 14, rest is fmod(3, 11) = 3, and the
            // result is 3, just as two subtractions give.
            const float rest = std::fmod(frame - top, period);
            frame = rest == 0.0f ? top : top - period + rest;
        }
        return frame;
    }

    // Repeats `frame += period` while frame < bottom, the same way.
    float WrapUp(float frame, float bottom, float period)
    {
        if (!(frame < bottom))
            return frame;
        frame += period;
        if (frame < bottom) {
            // With bottom -1 and period 11, frame -25 becomes -14, rest is 2, and the result is -1
            // + 11 - 2 = 8.
            const float rest = std::fmod(bottom - frame, period);
            frame = rest == 0.0f ? bottom : bottom + period - rest;
        }
        return frame;
    }

} // namespace

void ParticleEmitter::UpdateParticle(Particle& p, float dt, const MagnetRecord* magnets, int count)
{
    // The snapshot uses the age from before this step; a life of 0 gives an infinite or NaN
    // fraction, which Evaluate treats as past the end.
    const ParticleTemplateSnapshot s = p.templ->Evaluate(p.age / p.life);
    p.age += dt;
    // The life check avoids fmod by zero; immortal ages cycle within [0, life), so the template
    // animation repeats.
    if (immortalParticles && p.life > 0.0f)
        p.age = std::fmod(p.age, p.life);
    AnimateFrame(p, s, dt);

    // Headings are read before direction turns, so this step moves along the old direction.
    const SineCosine wind = FastSineCosine(p.windDirection);
    const SineCosine gravity = FastSineCosine(p.gravityDirection);
    const SineCosine heading = FastSineCosine(p.direction);
    const float windStrength = p.windAmount * s.WindAmount;
    p.direction += p.angularVelocity * s.AngularVelocity * dt;
    // Gravity is integrated twice: with an effective amount of 10 and dt 1, gravitySpeed goes 10
    // then 30, and the particle moves that far each step.
    p.gravityAccumulator += p.gravityAmount * s.GravityAmount * dt;
    p.gravitySpeed += p.gravityAccumulator * dt;
    const float v = p.velocity * s.Velocity * dt;
    p.basePosition += Vector2(heading.cosine * v, heading.sine * v);
    p.basePosition += Vector2(wind.cosine * windStrength * dt, wind.sine * windStrength * dt);
    const float g = p.gravitySpeed * dt;
    p.basePosition += Vector2(gravity.cosine * g, gravity.sine * g);
    p.orientation += p.spin * s.Spin * dt;
    // Only the divisor is clamped, so a ratio of 0 or below cannot divide by zero; ratio 2 with
    // Scale 1 turns base scale (1, 1) into (2, 0.5).
    const float a = s.AspectRatio > 0.0001f ? s.AspectRatio : 0.0001f;
    p.scale = Vector2(s.AspectRatio * s.Scale * p.baseScale.x, p.baseScale.y * s.Scale / a);
    p.color = Color::Modulate(p.startColor, s.color);

    p.magnetEffect = p.magnetAmount * s.MagnetAmount;
    for (int i = 0; i < count; ++i)
        ApplyMagnet(p, magnets[i], dt);

    // The track angle includes the wandering offset; moves under 0.001 on both axes keep the last
    // angle.
    const Vector2 previous = p.position;
    UpdateWandering(p, dt);
    if (alongTrackOrientation) {
        const Vector2 moved = p.position - previous;
        if (std::fabs(moved.x) >= 0.001f || std::fabs(moved.y) >= 0.001f)
            p.trackAngle = RadiansToDegrees(std::atan2(moved.y, moved.x));
    }
}

void ParticleEmitter::AnimateFrame(Particle& p, const ParticleTemplateSnapshot& s, float dt) const
{
    const float first = static_cast<float>(s.FirstFrame);
    const float last = static_cast<float>(s.LastFrame);
    const float fps = std::max(s.AnimationFPS, 0.0f);
    // A frame of exactly 0 marks a fresh particle and starts it at FirstFrame.
    if (p.frame == 0.0f)
        p.frame = first;
    if (first == last) {
        p.frame = first;
        return;
    }
    const bool forward = first < last;
    p.frame += forward ? fps * dt : -fps * dt;
    // A non-finite frame, from an infinite rate or step, restarts at FirstFrame.
    if (!std::isfinite(p.frame)) {
        p.frame = first;
        return;
    }
    if (forward) {
        // Looping keeps the frame in [first, last + 1): with first 0 and last 3, frame 4.5 wraps
        // to 0.5; without looping it stops at last.
        p.frame = s.LoopedAnimation ? WrapDown(p.frame, last + 1.0f, last + 1.0f - first) : std::min(p.frame, last);
        p.frame = std::max(p.frame, first);
    } else {
        // The mirrored range is (last - 1, first]: with first 3 and last 0, frame -1.5 wraps to
        // 2.5.
        p.frame = s.LoopedAnimation ? WrapUp(p.frame, last - 1.0f, first - (last - 1.0f)) : std::max(p.frame, last);
        p.frame = std::min(p.frame, first);
    }
}

void ParticleEmitter::UpdateWandering(Particle& p, float dt) const
{
    Vector2 offset(0.0f, 0.0f);
    if (p.randomMotionSpeed > 0.0f) {
        p.randomMotionPhase += p.randomMotionSpeed * dt;
        if (p.randomMotionPhase >= 1.0f) {
            // The excess of the phase is dropped.
            p.randomMotionPoints[0] = p.randomMotionPoints[1];
            p.randomMotionPoints[1] = p.randomMotionPoints[2];
            p.randomMotionPoints[2] = p.randomMotionPoints[3];
            p.randomMotionPhase = 0.0f;
            // The control points slide by one and a new target is appended; the call also advances
            // the particle's wander rotation through the reference.
            p.randomMotionPoints[3] = RandomMotionTarget(p.randomMotionRotation);
        }
        const Vector2* points = p.randomMotionPoints;
        offset = CatmullRomVector2(p.randomMotionPhase, points[0], points[1], points[2], points[3]);
    }
    p.position = p.basePosition + offset;
}

Vector2 ParticleEmitter::RandomMotionTarget(float& rotation) const
{
    // Rotation accumulates, so each target turns from the previous one by a sample of
    // randMotionRotation.
    rotation += UniformSample(randMotionRotation);
    const SineCosine turn = FastSineCosine(rotation);
    // The spread falls back to the median when the variation is 0, so the radius still scatters;
    // fabs keeps it non-negative.
    const float k = randMotionRadius.variation != 0.0f ? randMotionRadius.variation : randMotionRadius.median;
    const float r = std::fabs(randMotionRadius.median + (SumOfTwelveRandomFloats() - 6.0f) * k);
    Vector2 point(turn.cosine * r, turn.sine * r);
    // Ratio 2 turns (10, 10) into (20, 5); ratios of 0 or below are ignored.
    if (randMotionAspectRatio != 1.0f && randMotionAspectRatio > 0.0f) {
        point.x *= randMotionAspectRatio;
        point.y /= randMotionAspectRatio;
    }
    return point;
}

int ParticleEmitter::CollectMagnets(MagnetRecord* records, int limit)
{
    Actor* parent = GetParent();
    const Actor* linkageActor = GetLinkageActor();
    const ActorCollection& siblings = parent->GetActors();
    int count = 0;
    for (int i = 0; i < siblings.GetCount() && count < limit; ++i) {
        auto* magnet = DynamicCast<ParticlesMagnet>(siblings.Get(i));
        if (!magnet)
            continue;
        MagnetRecord& record = records[count++];
        record.magnet = magnet;
        magnet->CalcTransformMatrix(record.transform);
        // Ancestors from the parent up to the linkage actor, exclusive, are folded in so the
        // transform ends in linkage space; if that actor is not among them the walk runs to the
        // root.
        for (Actor* ancestor = parent; ancestor && ancestor != linkageActor; ancestor = ancestor->GetParent()) {
            Matrix32 local;
            record.transform = record.transform.Multiply(ancestor->CalcTransformMatrix(local));
        }
        record.inverse = record.transform.CalcInversed();
    }
    return count;
}

void ParticleEmitter::ApplyMagnet(Particle& p, const MagnetRecord& record, float dt)
{
    // Without a pull nothing moves. Checked first: on the target with an
    // attenuation the strength is infinite, and 0 times it would make the
    // position NaN for the rest of the particle's life.
    const float pull = p.magnetEffect * dt;
    if (pull == 0.0f)
        return;
    const ParticlesMagnet& magnet = *record.magnet;
    // The target is computed in the magnet's space from the base position and brought back to
    // linkage space.
    const Vector2 target = magnet.CalcTarget(record.inverse.TransformVector(p.basePosition));
    Vector2 toTarget = record.transform.TransformVector(target) - p.basePosition;
    const float distanceSquared = toTarget.Normalize();
    float strength = magnet.GetStrength();
    if (magnet.GetAttenuation() > 0.0001f)
        strength /= std::pow(distanceSquared, magnet.GetAttenuation() * 0.5f);
    float stepLength = p.magnetEffect * strength * dt;
    // A particle lands on the target instead of passing it.
    if (stepLength * stepLength > distanceSquared)
        stepLength = std::sqrt(distanceSquared);
    p.basePosition += toTarget * stepLength;
}

} // namespace Zobrel
