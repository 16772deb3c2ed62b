/*
 * Simulates a particle emitter. Update runs one Step per frame, or on the first frame a run of
 * short steps to pre-warm. Each Step refreshes the custom shape, adds the frame's share of Number
 * to a fractional count owed, spawns one particle per whole unit, then moves all particles and
 * drops those past their life. A spawn draws from the emitter's random pairs in a fixed order and
 * places the particle through the transforms up to its linkage actor, in whose space particles
 * live. Each change to particles is paired with AddToTotalParticles, keeping the shared total
 * equal to the live count.
 */
#include "Common/Actors/ParticleEmitter.h"

#include "Common/Actors/ActorServices.h"
#include "Common/Actors/ParticleTemplate.h"
#include "Common/Actors/RandomPairSampling.h"
#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/App/ScriptUtilities.h"
#include "Common/Scene/ClassMetadata.h"

#include <algorithm>
#include <cmath>

namespace Zobrel {

// When false, owed particles are still paid off but none is created, so switching it back on
// releases no backlog.
bool ParticleEmitter::globalEnabled = true;

namespace {

    // Below this measured rate an emitter that is not frame-rate
    // independent emits a fifth of its particles.
    constexpr int kLowFrameRate = 25;
    // From here on subtracting 1 no longer changes a float, so an owed
    // count this large could never be paid off one particle at a time.
    constexpr float kLargestPayableCount = 16777216.0f;

    // Truncates toward zero; values beyond the int range stop at its ends
    // and NaN counts as 0.
    int TruncateToInt(float value)
    {
        if (!(value == value))
            return 0;
        // 2147483520 is the largest float below 2^31, so the cast never overflows.
        return static_cast<int>(std::clamp(value, -2147483520.0f, 2147483520.0f));
    }

} // namespace

// The two obsolete names alias the accessors of TimeShift and Number, so either name loads into
// the same member.
void ParticleEmitter::RegisterProperties()
{
    using E = ParticleEmitter;
    RegisterAnimatableProperty<E, EmitterShape>("Shape", &E::GetShape, &E::SetShape);
    RegisterAnimatableProperty<E, EmissionType>("EmissionType", &E::GetEmissionType, &E::SetEmissionType);
    RegisterProperty<E, ParticlesLinkage>("ParticlesLinkage", &E::GetParticlesLinkage, &E::SetParticlesLinkage);
    RegisterProperty<E, std::string>("LinkageActorName", &E::GetLinkageActorName, &E::SetLinkageActorName);
    RegisterAnimatableProperty<E, float>("Number", &E::GetNumber, &E::SetNumber);
    RegisterProperty<E, float>("TimeShift", &E::GetTimeShift, &E::SetTimeShift);
    // Old archives name TimeShift and Number by these.
    RegisterProperty<E, float>("InitialPhase", &E::GetTimeShift, &E::SetTimeShift, PROPERTY_OBSOLETE);
    RegisterProperty<E, bool>("ImmortalParticles", &E::GetImmortalParticles, &E::SetImmortalParticles);
    RegisterProperty<E, float>("ParticlesLimit", &E::GetNumber, &E::SetNumber, PROPERTY_OBSOLETE);
    RegisterAnimatableProperty<E, float>("Speed", &E::GetSpeed, &E::SetSpeed);
    RegisterAnimatableProperty<E, RandomPair>("Life", &E::GetLife, &E::SetLife);
    RegisterAnimatableProperty<E, RandomPair>("Velocity", &E::GetVelocity, &E::SetVelocity);
    RegisterAnimatableProperty<E, RandomPair>("Zoom", &E::GetZoom, &E::SetZoom);
    RegisterAnimatableProperty<E, RandomPair>("AspectRatio", &E::GetAspectRatio, &E::SetAspectRatio);
    RegisterAnimatableProperty<E, RandomPair>("Spin", &E::GetSpin, &E::SetSpin);
    RegisterAnimatableProperty<E, RandomPair>("AngularVelocity", &E::GetAngularVelocity, &E::SetAngularVelocity);
    RegisterAnimatableProperty<E, RandomPair>("Orientation", &E::GetOrientation, &E::SetOrientation);
    RegisterAnimatableProperty<E, bool>("AlongTrackOrientation", &E::GetAlongTrackOrientation,
        &E::SetAlongTrackOrientation);
    RegisterAnimatableProperty<E, RandomPair>("Direction", &E::GetDirection, &E::SetDirection);
    RegisterAnimatableProperty<E, RandomPair>("WindDirection", &E::GetWindDirection, &E::SetWindDirection);
    RegisterAnimatableProperty<E, RandomPair>("WindAmount", &E::GetWindAmount, &E::SetWindAmount);
    RegisterAnimatableProperty<E, RandomPair>("GravityDirection", &E::GetGravityDirection, &E::SetGravityDirection);
    RegisterAnimatableProperty<E, RandomPair>("GravityAmount", &E::GetGravityAmount, &E::SetGravityAmount);
    RegisterAnimatableProperty<E, RandomPair>("MagnetAmount", &E::GetMagnetAmount, &E::SetMagnetAmount);
    RegisterAnimatableProperty<E, RandomPair>("RandMotionRadius", &E::GetRandMotionRadius, &E::SetRandMotionRadius);
    RegisterAnimatableProperty<E, RandomPair>("RandMotionRotation", &E::GetRandMotionRotation,
        &E::SetRandMotionRotation);
    RegisterAnimatableProperty<E, RandomPair>("RandMotionSpeed", &E::GetRandMotionSpeed, &E::SetRandMotionSpeed);
    RegisterAnimatableProperty<E, float>("RandMotionAspectRatio", &E::GetRandMotionAspectRatio,
        &E::SetRandMotionAspectRatio);
    RegisterProperty<E, bool>("FPSIndependent", &E::GetFPSIndependent, &E::SetFPSIndependent);
    SetClassMetadata<E>(MakeClassMetadata({
        "'Metadata::EnumProperty' { Name 'Shape' Values 'Point,Line,Ellipse,Area,Custom' }",
        "'Metadata::BoolProperty' { Name 'ImmortalParticles' }",
        "'Metadata::BoolProperty' { Name 'FPSIndependent' }",
        "'Metadata::EnumProperty' { Name 'ParticlesLinkage' Values 'Root,Parent,Other' }",
        "'Metadata::StringProperty' { Name 'LinkageActorName' }",
        "'Metadata::FloatProperty' { Name 'Number' }",
        "'Metadata::FloatProperty' { Name 'TimeShift' }",
        "'Metadata::FloatProperty' { Name 'Speed' Step 0.1 }",
        "'Metadata::BoolProperty' { Name 'AlongTrackOrientation' }",
        "'Metadata::BitMaskProperty' { Name 'EmissionType' BitNames 'Inner,Outer' }",
        "'Metadata::RandomPairProperty' { Name 'Direction' Step[ 1 1 ] }",
        "'Metadata::RandomPairProperty' { Name 'Orientation' Step[ 1 1 ] }",
        "'Metadata::RandomPairProperty' { Name 'WindDirection' Step[ 1 1 ] }",
        "'Metadata::RandomPairProperty' { Name 'WindAmount' Step[ 1 1 ] }",
        "'Metadata::RandomPairProperty' { Name 'GravityDirection' Step[ 1 1 ] }",
        "'Metadata::RandomPairProperty' { Name 'GravityAmount' Step[ 1 1 ] }",
        "'Metadata::RandomPairProperty' { Name 'MagnetAmount' Step[ 1 1 ] }",
        "'Metadata::RandomPairProperty' { Name 'Life' Step[ 0.1 0.1 ] }",
        "'Metadata::RandomPairProperty' { Name 'Zoom' Step[ 0.01 0.01 ] }",
        "'Metadata::RandomPairProperty' { Name 'AspectRatio' Step[ 0.01 0.01 ] }",
        "'Metadata::RandomPairProperty' { Name 'Velocity' Step[ 1 1 ] }",
        "'Metadata::RandomPairProperty' { Name 'Spin' Step[ 1 1 ] }",
        "'Metadata::RandomPairProperty' { Name 'AngularVelocity' Step[ 1 1 ] }",
        "'Metadata::RandomPairProperty' { Name 'RandMotionRadius' Step[ 0.1 0.1 ] }",
        "'Metadata::RandomPairProperty' { Name 'RandMotionSpeed' Step[ 0.1 0.1 ] }",
        "'Metadata::RandomPairProperty' { Name 'RandMotionRotation' Step[ 1 1 ] }",
        "'Metadata::FloatProperty' { Name 'RandMotionAspectRatio' Step 0.1 }",
    }));
}

ParticleEmitter::ParticleEmitter() { SetCompound(true); }

ParticleEmitter::~ParticleEmitter()
{
    // Clearing the vector leaves the shared total alone, so the live count is taken off first.
    AddToTotalParticles(-GetParticleCount());
    particles.clear();
    // The templates go while this emitter can still hear them leave.
    GetActors().Clear();
}

// Qualified so that it reaches the free function rather than calling this member again.
int ParticleEmitter::GetTotalParticles() { return Zobrel::GetTotalParticles(); }

// Without a template SpawnParticle always fails, so a new emitter starts with one default
// template.
void ParticleEmitter::InitializeDefaults()
{
    auto* templ = new ParticleTemplate();
    templ->InitializeDefaults();
    templ->SetName("ParticleTemplate1");
    GetActors().Add(templ);
}

void ParticleEmitter::Update(int timeDelta)
{
    Graphic::Update(timeDelta);
    if (!prewarmPending) {
        Step(timeDelta);
        return;
    }
    // The effect is already running when it is first drawn.
    prewarmPending = false;
    // A pre-warm longer than MAX_PREWARM_MS would hold the frame for as long
    // as a script or a scene asks: 1e30 s is 53 million steps.
    int remaining = std::max(timeDelta, std::min(TruncateToInt(timeShift * 1000.0f), MAX_PREWARM_MS));
    // TimeShift in milliseconds, capped at MAX_PREWARM_MS and never shorter than this frame's
    // delta; a negative or NaN TimeShift truncates to at most 0 and so gives just the delta. It
    // runs as whole PREWARM_STEP steps plus one step for the remainder: 2.5 steps' worth runs two
    // full steps, then a half one.
    for (int steps = remaining / PREWARM_STEP; steps > 0; --steps)
        Step(PREWARM_STEP);
    remaining %= PREWARM_STEP;
    // Skips a zero-length step when the time divides evenly.
    if (remaining >= 1)
        Step(remaining);
}

void ParticleEmitter::Step(int timeDelta)
{
    if (shape == EMITTER_CUSTOM)
        BuildCustomShape();
    // Emitter seconds: Speed 2 over a 16 ms frame gives 0.032.
    const float h = speed * static_cast<float>(timeDelta) * 0.001f;
    AccumulateEmission(timeDelta, h);
    SpawnOwedParticles();
    MagnetRecord magnets[MAX_MAGNETS];
    const int magnetCount = GetParent() ? CollectMagnets(magnets, MAX_MAGNETS) : 0;
    // Runs after spawning, so a new particle already moves by h in the step it appears.
    MoveAndRemoveParticles(h, magnets, magnetCount);
}

void ParticleEmitter::AccumulateEmission(int timeDelta, float h)
{
    // Number per emitter second: Number 50 with h = 0.02 owes 1. Below kLowFrameRate, unless
    // FPSIndependent, the factor 20 * 0.01 makes that 0.2.
    if (!immortalParticles) {
        const bool slow = !fpsIndependent && ActorServices::GetFrameRate() < kLowFrameRate;
        emissionAccumulator += slow ? number * h * 20.0f * 0.01f : number * h;
        return;
    }
    // Immortal particles: the population is brought to Number, over
    // TimeShift seconds when one is set.
    if (timeShift > 0.0f)
        emissionAccumulator += static_cast<float>(timeDelta) * 0.001f * number / timeShift;
    else
        emissionAccumulator = number;
    // The owed count never exceeds the gap to Number; above Number the gap is negative and
    // spawning waits. With TimeShift 2 and Number 100, a 16 ms frame adds 0.8 before this clamp.
    emissionAccumulator = std::min(emissionAccumulator, number - static_cast<float>(GetParticleCount()));
    const float excess = static_cast<float>(GetParticleCount()) - number;
    // Oldest first, rounded up: Number 10.5 with 12 alive removes ceil(1.5) = 2. The min caps
    // removal at the live count, e.g. Number -5 with 3 alive removes 3.
    if (excess > 0.0f)
        RemoveOldest(static_cast<int>(std::ceil(std::min(excess, static_cast<float>(GetParticleCount())))));
}

// Spawns append and removals keep order, so the front holds the oldest; count must not exceed the
// size.
void ParticleEmitter::RemoveOldest(int count)
{
    particles.erase(particles.begin(), particles.begin() + count);
    AddToTotalParticles(-count);
}

void ParticleEmitter::SpawnOwedParticles()
{
    // Content can owe a count that the loop below could never pay off.
    if (!std::isfinite(emissionAccumulator) || emissionAccumulator >= kLargestPayableCount) {
        emissionAccumulator = 0.0f;
        return;
    }
    // Each whole unit is consumed whether or not a particle results, so a failed or disabled spawn
    // is not retried; the fraction carries over, as 2.7 makes two attempts and leaves 0.7.
    for (; emissionAccumulator >= 1.0f; emissionAccumulator -= 1.0f) {
        Particle p;
        if (!globalEnabled || !SpawnParticle(p))
            continue;
        AddToTotalParticles(1);
        UpdateParticle(p, 0.0f, nullptr, 0);
        particles.push_back(p);
    }
}

void ParticleEmitter::MoveAndRemoveParticles(float h, const MagnetRecord* magnets, int count)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < particles.size(); ++i) {
        Particle& p = particles[i];
        UpdateParticle(p, h, magnets, count);
        // Immortal particles never age out; AccumulateEmission trims them instead.
        if (!immortalParticles && p.age > p.life)
            continue;
        if (kept != i)
            particles[kept] = p;
        ++kept;
    }
    AddToTotalParticles(-static_cast<int>(particles.size() - kept));
    particles.resize(kept);
}

// Root takes the parent's root actor; Other takes the nearest ancestor, from the parent up, with a
// matching name, and falls back to the parent when none matches.
Actor* ParticleEmitter::GetLinkageActor() const
{
    Actor* parent = GetParent();
    if (!parent)
        return nullptr;
    if (linkage == LINKAGE_ROOT)
        return parent->GetRootActor();
    if (linkage == LINKAGE_OTHER) {
        for (Actor* ancestor = parent; ancestor; ancestor = ancestor->GetParent())
            if (ancestor->GetName() == linkageActorName)
                return ancestor;
    }
    return parent;
}

ParticleEmitter::SpawnFrame ParticleEmitter::CalcSpawnFrame()
{
    SpawnFrame frame;
    CalcTransformMatrix(frame.transform);
    frame.color = GetColor();
    const Actor* linkageActor = GetLinkageActor();
    // Composes the emitter's matrix with each ancestor's below the linkage actor, mapping
    // emitter-local points into linkage space, and multiplies in each Graphic ancestor's colour.
    for (Actor* ancestor = GetParent(); ancestor && ancestor != linkageActor; ancestor = ancestor->GetParent()) {
        Matrix32 local;
        frame.transform = frame.transform.Multiply(ancestor->CalcTransformMatrix(local));
        if (const auto* graphic = DynamicCast<Graphic>(ancestor))
            frame.color.MultiplyAssign(graphic->GetColor());
    }
    const Matrix32& m = frame.transform;
    // The angle of the transformed x axis, in degrees.
    frame.rotationAngle = RadiansToDegrees(std::atan2(m._12, m._11));
    if (usesTransformScale == 0) {
        frame.color.MultiplyAssign(GetColor());
        return frame;
    }
    const float det = m._11 * m._22 - m._12 * m._21;
    // Each scale is a matrix row's length; a mirroring transform, with negative determinant, makes
    // y negative.
    frame.scale.x = std::sqrt(m._11 * m._11 + m._12 * m._12);
    frame.scale.y = std::sqrt(m._21 * m._21 + m._22 * m._22);
    if (det < 0.0f)
        frame.scale.y = -frame.scale.y;
    // The geometric mean of the two scales, applied to speeds and amounts: scales 2 and 3 give
    // sqrt(6), about 2.45.
    frame.scaleFactor = std::sqrt(std::fabs(det));
    return frame;
}

int ParticleEmitter::CollectEnabledTemplates(ParticleTemplate** templates) const
{
    // Attribute bit 1 switches a template off.
    constexpr unsigned kDisabled = 1;
    int count = 0;
    const ActorCollection& children = GetActors();
    // Children are taken in order, at most MAX_TEMPLATES, so the array must hold that many.
    for (int i = 0; i < children.GetCount() && count < MAX_TEMPLATES; ++i) {
        auto* templ = DynamicCast<ParticleTemplate>(children.Get(i));
        if (templ && !templ->GetAttribute(kDisabled))
            templates[count++] = templ;
    }
    return count;
}

bool ParticleEmitter::SpawnParticle(Particle& p)
{
    ParticleTemplate* templates[MAX_TEMPLATES];
    const int templateCount = CollectEnabledTemplates(templates);
    if (templateCount == 0)
        return false;
    const SpawnFrame frame = CalcSpawnFrame();

    // The draws happen in this order, so that a seeded spawn repeats.
    const float zoomValue = NormalSample(zoom);
    const float spread = std::max(aspectRatio.variation, 0.0f);
    const float g1 = (SumOfTwelveRandomFloats() - 6.0f) * spread;
    const float g2 = (SumOfTwelveRandomFloats() - 6.0f) * spread;
    // Median 1 with g1 = 0.5 and g2 = 0 gives 1.5; swapped it gives 1 / 1.5, so both sides of the
    // median are alike.
    float aspect = (std::fabs(g1) + 1.0f) * aspectRatio.median / (std::fabs(g2) + 1.0f);
    // A zero or negative median lands here too, keeping the division below finite and the scale
    // positive.
    if (aspect <= 0.00001f)
        aspect = 0.00001f;

    p.frame = 0.0f;
    p.velocity = NormalSample(velocity) * frame.scaleFactor;
    // x is scaled by the aspect and y divided by it, so their product stays zoom squared before
    // the frame's scale.
    p.baseScale = Vector2(aspect * zoomValue * frame.scale.x, zoomValue / aspect * frame.scale.y);
    p.scale = p.baseScale;
    p.windDirection = UniformSample(windDirection);
    p.windAmount = NormalSample(windAmount) * frame.scaleFactor;
    p.gravityAccumulator = 0.0f;
    p.gravitySpeed = 0.0f;
    p.gravityAmount = NormalSample(gravityAmount) * frame.scaleFactor;
    p.gravityDirection = NormalSample(gravityDirection);
    p.magnetAmount = NormalSample(magnetAmount);
    p.life = std::max(NormalSample(life), 0.1f);
    p.age = 0.0f;
    p.angularVelocity = NormalSample(angularVelocity);
    p.orientation = UniformSample(orientation) + frame.rotationAngle;
    p.spin = NormalSample(spin);
    p.startColor = frame.color;
    p.color = frame.color;

    p.randomMotionRotation = (RandomFloat(0) - 0.5f) * 360.0f;
    // Point 1 is the origin and the phase starts at 0, between points 1 and 2, so a new particle
    // begins at its base position.
    p.randomMotionPoints[0] = RandomMotionTarget(p.randomMotionRotation);
    p.randomMotionPoints[1] = Vector2(0.0f, 0.0f);
    p.randomMotionPoints[2] = RandomMotionTarget(p.randomMotionRotation);
    p.randomMotionPoints[3] = RandomMotionTarget(p.randomMotionRotation);
    p.randomMotionSpeed = NormalSample(randMotionSpeed);
    p.randomMotionPhase = 0.0f;

    float emissionDirection = 0.0f;
    const Vector2 local = SpawnPosition(emissionDirection, frame.rotationAngle);
    p.basePosition = frame.transform.TransformVector(local);
    p.templ = templates[RandomInt(templateCount, 0)];

    // 0 emits nothing; Inner alone turns the direction round; any other value with the lowest bit
    // set turns it on a random draw; the rest keep it. The draws above happen first either way.
    const int side = emissionType;
    if (side == 0)
        return false;
    if (side == EMISSION_INNER)
        emissionDirection += 180.0f;
    else if ((side & 1) != 0 && RandomInt(2, 0) == 0)
        emissionDirection += 180.0f;
    p.direction = emissionDirection;
    p.trackAngle = emissionDirection;
    p.position = p.basePosition;
    return true;
}

Vector2 ParticleEmitter::SpawnPosition(float& emissionDirection, float rotationAngle)
{
    const Vector2 size = GetSize();
    Vector2 position(size.x / 2.0f, size.y / 2.0f);
    float turn = 0.0f;
    switch (shape) {
    case EMITTER_LINE:
        position.x = RandomFloat(0) * size.x;
        break;
    case EMITTER_ELLIPSE: {
        turn = RandomFloat(0) * 360.0f;
        float c = 0.0f;
        const float s = FastSinCos(DegreesToRadians(turn), &c, false);
        // Turn 0 gives (size.x, size.y / 2), the middle of the right side; turn is added to the
        // direction below, so emission follows the point's angle.
        position = Vector2((c + 1.0f) * 0.5f * size.x, (s + 1.0f) * 0.5f * size.y);
        break;
    }
    case EMITTER_AREA: {
        const float x = RandomFloat(0) * size.x;
        position = Vector2(x, RandomFloat(0) * size.y);
        break;
    }
    case EMITTER_CUSTOM:
        position = RandomPointInCustomShape();
        break;
    default: // Point, and shapes only scripts can set, which spawn like it
        break;
    }
    emissionDirection = UniformSample(direction) + rotationAngle - 90.0f + turn;
    return position;
}

void ParticleEmitter::KillParticle(int index)
{
    // Scripts may pass any number; only a live particle's index acts.
    if (index < 0 || index >= GetParticleCount())
        return;
    // Erasing keeps the order, so higher indices shift down by one.
    particles.erase(particles.begin() + index);
    AddToTotalParticles(-1);
}

void ParticleEmitter::ForgetTemplate(const ParticleTemplate* templ)
{
    // Drops every particle drawn from the template, keeping the rest in order, so none keeps its
    // pointer once the template goes.
    const auto removed = std::remove_if(particles.begin(), particles.end(),
        [templ](const Particle& p) { return p.templ == templ; });
    AddToTotalParticles(-static_cast<int>(particles.end() - removed));
    particles.erase(removed, particles.end());
}

} // namespace Zobrel
