// Emission: pre-warm, owed particles, immortal populations, the spawn's
// draws and transform, linkage, removal and the process-wide count.

#include "tests/Common/Actors/ParticleFixtures.h"

#include "Common/Actors/ParticleEmitter2.h"
#include "Common/Core/Random.h"

#include <cmath>

using namespace Zobrel;
using namespace ActorsTest;

namespace {

using ParticleEmitterTest = ParticleTest;

// The first Update after attaching runs the pre-warm, which simulates the longer of TimeShift and
// the delta in steps of at most 40 ms. The fixture's frame-rate source counts one query per step.
// For 2.5 s, 62 steps cover 2.48 s and a 63rd covers the last 20 ms. For 45 ms with no shift, the
// steps are 40 ms and then 5 ms.
TEST_F(ParticleEmitterTest, FirstUpdatePreWarmsInFortyMillisecondSteps)
{
    struct Case {
        float timeShift;
        int firstDelta;
        int steps;
        float lastStepSeconds;
    } cases[] = {
        { 2.5f, 16, 63, 0.020f }, // 62 steps of 40 ms and one of 20
        { 0.0f, 16, 1, 0.016f },
        { 0.0f, 45, 2, 0.005f }, // the delta wins when longer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeShift);
        // The emitter is built by hand because AddEmitter's Prepare already runs the first Update,
        // which would use up the pre-warm.
        auto* emitter = new ParticleEmitter();
        Root()->GetActors().Add(emitter);
        AddTemplate(*emitter);
        emitter->SetLife({ 100.0f, 0.0f });
        // Lives of 100 s mean nothing dies during the pre-warm, and 1000 per second spawns in
        // every step, so the last particle is one born in the final step.
        emitter->SetNumber(1000.0f);
        emitter->SetTimeShift(c.timeShift);
        // The counter is reset so that it covers only this first update.
        frameRateQueries = 0;
        emitter->Update(c.firstDelta);
        EXPECT_EQ(frameRateQueries, c.steps);
        // The newest particles were spawned in the last step and moved by it.
        EXPECT_NEAR(emitter->GetParticle(emitter->GetParticleCount() - 1).age, c.lastStepSeconds, 1e-6);
        frameRateQueries = 0;
        // Once the pre-warm is done, a 16 ms update counts as a single step.
        emitter->Update(16);
        EXPECT_EQ(frameRateQueries, 1) << "later updates run one step";
        delete emitter;
    }
}

// A scene or a script may give any TimeShift: 1e30 s took 53 million steps.
TEST_F(ParticleEmitterTest, APreWarmSimulatesTenMinutesAtMost)
{
    // Every shift from 600 s upward, infinity included, is clamped to 600 s, so each case runs
    // exactly 600000 / 40 = 15000 steps.
    for (const float timeShift : { 600.0f, 1e7f, 1e30f, INFINITY }) {
        SCOPED_TRACE(timeShift);
        auto* emitter = new ParticleEmitter();
        Root()->GetActors().Add(emitter);
        AddTemplate(*emitter);
        emitter->SetLife({ 0.1f, 0.0f });
        emitter->SetNumber(1.0f);
        emitter->SetTimeShift(timeShift);
        frameRateQueries = 0;
        emitter->Update(16);
        EXPECT_EQ(frameRateQueries, 600'000 / 40);
        delete emitter;
    }
}

// Prepare sets 100 per second, so a 40 ms step owes 4 particles. At 24 fps, and at 0 fps, an
// emitter that is not frame-rate independent owes only a fifth of that, 0.8. The fraction carries
// over between steps: 0.8 gives 0 particles and 1.6 gives 1. At 25 fps, or when independent, the
// emitter owes the full 4.
TEST_F(ParticleEmitterTest, LowFrameRatesOweAFifthUnlessFrameRateIndependent)
{
    struct Case {
        int fps;
        bool independent;
        int afterOneStep;
        int afterTwoSteps;
    } cases[] = {
        { 24, false, 0, 1 }, // 0.8 owed per 40 ms step
        { 25, false, 4, 8 },
        { 24, true, 4, 8 },
        { 0, false, 0, 1 }, // the first second of a run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, independent " << c.independent);
        ParticleEmitter* emitter = AddEmitter();
        emitter->SetFPSIndependent(c.independent);
        // The emitter reads this value through the frame-rate source that the fixture installed.
        framesPerSecond = c.fps;
        emitter->Step(40);
        EXPECT_EQ(emitter->GetParticleCount(), c.afterOneStep);
        emitter->Step(40);
        EXPECT_EQ(emitter->GetParticleCount(), c.afterTwoSteps);
        delete emitter;
    }
}

// With immortal particles the population is held at Number, so after the pre-warm and 101 updates
// there are exactly 50. Lowering Number to 20 removes 30 from the front, and the particle that was
// at index 30 becomes index 0. A particle whose age passes its life wraps back instead of dying.
TEST_F(ParticleEmitterTest, ImmortalParticlesHoldTheNumberAndDropTheOldestWhenItFalls)
{
    auto* emitter = new ParticleEmitter();
    Root()->GetActors().Add(emitter);
    AddTemplate(*emitter);
    emitter->SetImmortalParticles(true);
    emitter->SetNumber(50.0f);
    emitter->SetTimeShift(2.0f);
    emitter->SetLife({ 1.0f, 0.5f });
    // This first update runs the 2 s pre-warm.
    emitter->Update(16);
    for (int i = 0; i < 100; ++i)
        emitter->Update(16);
    ASSERT_EQ(emitter->GetParticleCount(), 50);
    const float thirtyFirstLife = emitter->GetParticle(30).life;
    emitter->SetNumber(20.0f);
    emitter->Update(16);
    ASSERT_EQ(emitter->GetParticleCount(), 20);
    EXPECT_EQ(emitter->GetParticle(0).life, thirtyFirstLife);
    for (int i = 0; i < emitter->GetParticleCount(); ++i)
        EXPECT_LE(emitter->GetParticle(i).age, emitter->GetParticle(i).life) << "ages wrap by the life";
}

TEST_F(ParticleEmitterTest, NothingToEmitStillConsumesTheOwedParticles)
{
    // There are three ways to leave nothing to emit: emission type 0, the only template given
    // attributes 1, or the static global switch turned off.
    enum class Block { EmissionNone, AllTemplatesDisabled, GloballyDisabled };
    for (Block block : { Block::EmissionNone, Block::AllTemplatesDisabled, Block::GloballyDisabled }) {
        SCOPED_TRACE(static_cast<int>(block));
        ParticleEmitter* emitter = AddEmitter();
        if (block == Block::EmissionNone)
            emitter->SetEmissionType(EmissionType(0));
        if (block == Block::AllTemplatesDisabled)
            emitter->GetActors().Get(0)->SetAttributes(1);
        ParticleEmitter::globalEnabled = block != Block::GloballyDisabled;
        // A 100 ms step at 100 per second owes 10 particles, and none may appear while emission is
        // blocked.
        emitter->Step(100);
        EXPECT_EQ(emitter->GetParticleCount(), 0);
        // Unblocked, nothing owed from before comes out.
        emitter->SetEmissionType(EMISSION_OUTER);
        emitter->GetActors().Get(0)->SetAttributes(0);
        ParticleEmitter::globalEnabled = true;
        // A 0 ms step owes nothing new, so any particle here could only come from a balance kept
        // while emission was blocked.
        emitter->Step(0);
        EXPECT_EQ(emitter->GetParticleCount(), 0);
        delete emitter;
    }
}

// Template 0 has attributes 1 and the third template has attributes 3. Both are skipped, so all 50
// particles from 500 ms at 100 per second use the second template.
TEST_F(ParticleEmitterTest, DisabledTemplatesAreNeverChosen)
{
    ParticleEmitter* emitter = AddEmitter();
    ParticleTemplate* disabled = static_cast<ParticleTemplate*>(emitter->GetActors().Get(0));
    disabled->SetAttributes(1);
    ParticleTemplate* enabled = AddTemplate(*emitter);
    AddTemplate(*emitter)->SetAttributes(3);
    emitter->Step(500);
    ASSERT_EQ(emitter->GetParticleCount(), 50);
    for (int i = 0; i < emitter->GetParticleCount(); ++i)
        EXPECT_EQ(emitter->GetParticle(i).templ, enabled);
}

// A 4000 ms step at 100 per second gives 400 particles, all aimed the same way because Prepare
// sets a zero direction and spread. A particle whose direction is 90 was sent to the inward side.
// Type 1 sends all of them inward, types 2 and 6 send none, and types 3 and 5 send about half,
// within a tolerance of 40.
TEST_F(ParticleEmitterTest, EmissionSidesByType)
{
    struct Case {
        int type;
        int inward; // of 400 particles emitted toward -90 degrees
    } cases[] = { { 2, 0 }, { 1, 400 }, { 6, 0 }, { 5, 200 }, { 3, 200 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ParticleEmitter* emitter = AddEmitter();
        emitter->SetEmissionType(EmissionType(c.type));
        emitter->Step(4000);
        ASSERT_EQ(emitter->GetParticleCount(), 400);
        int inward = 0;
        for (int i = 0; i < 400; ++i)
            inward += emitter->GetParticle(i).direction == 90.0f ? 1 : 0;
        EXPECT_NEAR(inward, c.inward, 40);
        delete emitter;
    }
}

TEST_F(ParticleEmitterTest, SeededSpawnDrawsInItsOrder)
{
    // The expected values were worked out by hand (in single precision) from
    // the generator and the order of the draws.
    ParticleEmitter* emitter = AddEmitter();
    // This adds a second template; with the seed below, the spawn picks it (index 1).
    AddTemplate(*emitter);
    emitter->SetShape(EMITTER_AREA);
    emitter->SetSize(Vector2(200.0f, 100.0f));
    emitter->SetEmissionType(EmissionType(3));
    emitter->SetZoom({ 1.5f, 0.5f });
    emitter->SetAspectRatio({ 2.0f, 0.25f });
    emitter->SetVelocity({ 100.0f, 10.0f });
    emitter->SetWindDirection({ 30.0f, 20.0f });
    emitter->SetWindAmount({ 5.0f, 1.0f });
    emitter->SetGravityAmount({ 50.0f, 5.0f });
    emitter->SetGravityDirection({ 90.0f, 10.0f });
    emitter->SetMagnetAmount({ 2.0f, 0.5f });
    emitter->SetLife({ 3.0f, 1.0f });
    emitter->SetAngularVelocity({ 10.0f, 2.0f });
    emitter->SetOrientation({ 45.0f, 90.0f });
    emitter->SetSpin({ 20.0f, 4.0f });
    emitter->SetRandMotionRadius({ 0.0f, 0.0f });
    emitter->SetRandMotionSpeed({ 1.0f, 0.5f });
    emitter->SetDirection({ 0.0f, 360.0f });
    // Seeding just before the spawn fixes every draw, so adding, removing or reordering a draw in
    // SpawnParticle shifts every value checked below.
    SetRand(12345, 0);
    Particle p;
    ASSERT_TRUE(emitter->SpawnParticle(p));
    EXPECT_FLOAT_EQ(p.velocity, 110.34363555908203f);
    EXPECT_FLOAT_EQ(p.baseScale.x, 3.6285829544067383f);
    EXPECT_FLOAT_EQ(p.baseScale.y, 0.7695900797843933f);
    // The live scale and position start out equal to their base values, and trackAngle starts
    // equal to direction.
    EXPECT_EQ(p.scale.x, p.baseScale.x);
    EXPECT_FLOAT_EQ(p.windDirection, 20.89051628112793f);
    EXPECT_FLOAT_EQ(p.windAmount, 5.4222331047058105f);
    EXPECT_FLOAT_EQ(p.gravityAmount, 46.8846435546875f);
    EXPECT_FLOAT_EQ(p.gravityDirection, 84.85023498535156f);
    EXPECT_FLOAT_EQ(p.magnetAmount, 1.3721141815185547f);
    EXPECT_FLOAT_EQ(p.life, 4.008148193359375f);
    EXPECT_FLOAT_EQ(p.angularVelocity, 8.421697616577148f);
    EXPECT_FLOAT_EQ(p.orientation, 3.284961700439453f);
    EXPECT_FLOAT_EQ(p.spin, 15.09037971496582f);
    EXPECT_FLOAT_EQ(p.randomMotionRotation, -23.3463134765625f);
    EXPECT_FLOAT_EQ(p.randomMotionSpeed, 1.0794079303741455f);
    EXPECT_FLOAT_EQ(p.basePosition.x, 0.8178835511207581f);
    EXPECT_FLOAT_EQ(p.basePosition.y, 10.24948501586914f);
    EXPECT_EQ(p.position.x, p.basePosition.x);
    EXPECT_EQ(p.templ, emitter->GetActors().Get(1));
    EXPECT_FLOAT_EQ(p.direction, 107.99862670898438f);
    EXPECT_EQ(p.trackAngle, p.direction);
    EXPECT_EQ(p.age, 0.0f);
    EXPECT_EQ(p.frame, 0.0f);
    EXPECT_EQ(p.startColor, Color(0xFFFFFFFF));
    for (const Vector2& point : p.randomMotionPoints)
        EXPECT_EQ(point, Vector2(0.0f, 0.0f)); // radius 0
}

// With a 200 by 100 size the centre is (100, 50). ex and ey scale a spawn's offset so that a point
// on the ellipse edge has ex² + ey² = 1. Point, and the out-of-range shapes 9 and -1, spawn on the
// centre. Line spawns along y = 50, and Area spawns anywhere inside the box.
TEST_F(ParticleEmitterTest, ShapesPlaceTheSpawns)
{
    enum class Where { Centre, MiddleLine, Ellipse, Inside };
    struct Case {
        EmitterShape shape;
        Where where;
    } cases[] = {
        { EMITTER_POINT, Where::Centre },
        { EMITTER_LINE, Where::MiddleLine },
        { EMITTER_ELLIPSE, Where::Ellipse },
        { EMITTER_AREA, Where::Inside },
        { EmitterShape(9), Where::Centre }, // only scripts set it: as Point
        { EmitterShape(-1), Where::Centre },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        ParticleEmitter* emitter = AddEmitter();
        emitter->SetShape(c.shape);
        emitter->SetSize(Vector2(200.0f, 100.0f));
        for (int i = 0; i < 50; ++i) {
            Particle p;
            ASSERT_TRUE(emitter->SpawnParticle(p));
            const Vector2 q = p.basePosition;
            const float ex = (q.x - 100.0f) / 100.0f, ey = (q.y - 50.0f) / 50.0f;
            switch (c.where) {
            case Where::Centre:
                EXPECT_EQ(q, Vector2(100.0f, 50.0f));
                break;
            case Where::MiddleLine:
                EXPECT_TRUE(q.x >= 0.0f && q.x <= 200.0f && q.y == 50.0f) << q.x << "," << q.y;
                break;
            case Where::Ellipse: // the unrefined fast sine is off by up to 6 %
                EXPECT_NEAR(ex * ex + ey * ey, 1.0f, 0.15f) << q.x << "," << q.y;
                break;
            case Where::Inside:
                EXPECT_TRUE(q.x >= 0.0f && q.x <= 200.0f && q.y >= 0.0f && q.y <= 100.0f) << q.x << "," << q.y;
                break;
            }
        }
        delete emitter;
    }
}

// The group sits at (100, 0) with alpha 128 (0x80). An emitter at (10, 20) sized 10 by 10 inside
// it has its centre at (15, 25) in the group's space and at (115, 25) in the root's space, where
// the group's alpha also applies. An unknown linkage name and linkage value 7 both fall back to
// the parent.
TEST_F(ParticleEmitterTest, LinkageChoosesTheSpaceParticlesStartIn)
{
    auto* group = new Graphic();
    group->SetName("Group");
    group->SetCompound(true);
    group->SetPosition(Vector2(100.0f, 0.0f));
    group->SetColor(Color(0x80FFFFFF));
    Root()->SetName("Stage");
    Root()->GetActors().Add(group);
    group->Update(0);
    struct Case {
        ParticlesLinkage linkage;
        const char* name;
        Actor* expected;
        Vector2 start;
        int alpha;
    } cases[] = {
        { LINKAGE_PARENT, "", group, { 15.0f, 25.0f }, 255 },
        { LINKAGE_ROOT, "", Root(), { 115.0f, 25.0f }, 128 },
        { LINKAGE_OTHER, "Stage", Root(), { 115.0f, 25.0f }, 128 },
        { LINKAGE_OTHER, "Group", group, { 15.0f, 25.0f }, 255 },
        { LINKAGE_OTHER, "Nobody", group, { 15.0f, 25.0f }, 255 },
        { ParticlesLinkage(7), "", group, { 15.0f, 25.0f }, 255 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.linkage << " " << c.name);
        ParticleEmitter* emitter = AddEmitter(group);
        emitter->SetParticlesLinkage(c.linkage);
        emitter->SetLinkageActorName(c.name);
        emitter->SetPosition(Vector2(10.0f, 20.0f));
        emitter->SetSize(Vector2(10.0f, 10.0f));
        EXPECT_EQ(emitter->GetLinkageActor(), c.expected);
        Particle p;
        ASSERT_TRUE(emitter->SpawnParticle(p));
        EXPECT_EQ(p.basePosition, c.start);
        EXPECT_EQ(p.startColor.GetA(), c.alpha);
        delete emitter;
    }
    // An emitter that has no parent has no linkage actor under any linkage type.
    auto* orphan = new ParticleEmitter();
    for (ParticlesLinkage linkage : { LINKAGE_ROOT, LINKAGE_PARENT, LINKAGE_OTHER }) {
        orphan->SetParticlesLinkage(linkage);
        EXPECT_EQ(orphan->GetLinkageActor(), nullptr);
    }
    delete orphan;
}

// The plain emitter ignores its own scale, keeping base scale (1, 1) and velocity 100, and its
// 0x80 colour reaches the particle twice: 128 × 128 / 255 ≈ 64. ParticleEmitter2 copies the scale
// (2, -3), multiplies velocity by the square root of |2 × -3| = 6 (about 245), and applies the
// colour once, giving alpha 128.
TEST_F(ParticleEmitterTest, TheSecondEmitterTakesItsTransformsScaleAndItsColourOnce)
{
    struct Case {
        ParticleEmitter* emitter;
        Vector2 scale;
        float velocity;
        int alpha;
    } cases[] = {
        { AddEmitter(), { 1.0f, 1.0f }, 100.0f, 64 },
        { AddEmitter<ParticleEmitter2>(), { 2.0f, -3.0f }, std::sqrt(6.0f) * 100.0f, 128 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emitter->GetClassInfo()->GetClassName());
        c.emitter->SetScale(Vector2(2.0f, -3.0f));
        c.emitter->SetColor(Color(0x80FFFFFF));
        c.emitter->SetVelocity({ 100.0f, 0.0f });
        Particle p;
        ASSERT_TRUE(c.emitter->SpawnParticle(p));
        EXPECT_EQ(p.baseScale, c.scale);
        EXPECT_FLOAT_EQ(p.velocity, c.velocity);
        EXPECT_EQ(p.startColor.GetA(), c.alpha);
    }
}

// A life of 5 ± 4 keeps all 5 particles from 50 ms at 100 per second alive. Indexes outside 0 to 4
// change nothing. Removing index 1 shifts the later particles down, so the old third particle is
// now at index 1, and the process-wide total drops by one.
TEST_F(ParticleEmitterTest, KillParticleActsOnlyOnLiveIndexes)
{
    ParticleEmitter* emitter = AddEmitter();
    emitter->SetLife({ 5.0f, 4.0f });
    emitter->Step(50);
    ASSERT_EQ(emitter->GetParticleCount(), 5);
    const int total = ParticleEmitter::GetTotalParticles();
    // Index 5 equals the count, so it is the first index past the end.
    for (int index : { -1, 5, 6, 1 << 30 }) {
        emitter->KillParticle(index);
        EXPECT_EQ(emitter->GetParticleCount(), 5) << index;
    }
    const float third = emitter->GetParticle(2).life;
    emitter->KillParticle(1);
    ASSERT_EQ(emitter->GetParticleCount(), 4);
    EXPECT_EQ(emitter->GetParticle(1).life, third);
    EXPECT_EQ(ParticleEmitter::GetTotalParticles(), total - 1);
}

// This is random churn: Number is redrawn every 500 steps, immortality is toggled every 1500, a
// kill at an index that can fall outside the live range happens every 7 steps, and templates are
// added and removed. After each update, the global total minus the start must equal the two
// emitters' counts, and deleting both emitters must return the total to the start.
TEST_F(ParticleEmitterTest, TheProcessWideCountFollowsEveryBirthAndDeath)
{
    const int start = ParticleEmitter::GetTotalParticles();
    ParticleEmitter* emitter = AddEmitter();
    ParticleEmitter* other = AddEmitter();
    emitter->SetLife({ 0.3f, 0.5f });
    // Seeding makes every run draw the same Numbers and kill indexes.
    SetRand(99, 0);
    for (int step = 0; step < 10000; ++step) {
        if (step % 500 == 0)
            emitter->SetNumber(static_cast<float>(RandomInt(400)));
        if (step % 1500 == 0)
            emitter->SetImmortalParticles(!emitter->GetImmortalParticles());
        if (step % 7 == 0)
            emitter->KillParticle(RandomInt(emitter->GetParticleCount() + 2) - 1);
        if (step % 1000 == 999)
            emitter->GetActors().Add(new ParticleTemplate());
        if (step % 2000 == 1999)
            emitter->GetActors().Remove(0); // a template leaves with its particles
        emitter->Update(16);
        other->Update(16);
        ASSERT_EQ(ParticleEmitter::GetTotalParticles() - start,
            emitter->GetParticleCount() + other->GetParticleCount())
            << "step " << step;
    }
    delete emitter;
    delete other;
    EXPECT_EQ(ParticleEmitter::GetTotalParticles(), start);
}

// An infinite, NaN or 1e30 Number spawns nothing in a 40 ms step. Afterwards, 100 per second gives
// exactly 4, so the balance did not stay infinite or NaN.
TEST_F(ParticleEmitterTest, OwedCountsBeyondCountingSpawnNothing)
{
    for (float number : { INFINITY, NAN, 1.0e30f }) {
        SCOPED_TRACE(number);
        ParticleEmitter* emitter = AddEmitter();
        emitter->SetNumber(number);
        emitter->Step(40);
        EXPECT_EQ(emitter->GetParticleCount(), 0);
        emitter->SetNumber(100.0f);
        emitter->Step(40);
        EXPECT_EQ(emitter->GetParticleCount(), 4) << "the owed count started again from 0";
        delete emitter;
    }
}

// The emitter is built by hand because AddEmitter would already have given it a template. After
// InitializeDefaults, the emitter must hold exactly one ParticleTemplate named ParticleTemplate1,
// parented to it, white with alpha 0, and carrying a Color animator.
TEST_F(ParticleEmitterTest, InitializeDefaultsAddsAFadingTemplate)
{
    auto* emitter = new ParticleEmitter();
    Root()->GetActors().Add(emitter);
    emitter->InitializeDefaults();
    ASSERT_EQ(emitter->GetActors().GetCount(), 1);
    auto* templ = DynamicCast<ParticleTemplate>(emitter->GetActors().Get(0));
    ASSERT_NE(templ, nullptr);
    EXPECT_EQ(templ->GetName(), "ParticleTemplate1");
    EXPECT_EQ(templ->GetParent(), emitter);
    EXPECT_EQ(templ->GetColor(), Color(0x00FFFFFF));
    EXPECT_NE(templ->GetAnimators().Find("Color"), nullptr);
}

} // namespace
