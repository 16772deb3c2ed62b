// The motion of particles: velocity, gravity, frames, magnets.

#include "tests/Common/Actors/ParticleFixtures.h"

#include "Common/Actors/ParticlesMagnet.h"

#include <cmath>
#include <memory>

using namespace Zobrel;
using namespace ActorsTest;

namespace {

class ParticleMotionTest : public ParticleTest {
protected:
    // One particle, spawned at the emitter's centre and settled by the
    // spawn's zero step.
    Particle SpawnOne(ParticleEmitter& emitter)
    {
        Particle p;
        EXPECT_TRUE(emitter.SpawnParticle(p));
        emitter.UpdateParticle(p, 0.0f, nullptr, 0);
        return p;
    }
};

// Prepare leaves the direction at 0, which moves along -y. One particle per second appears in the
// 1 s step and ends 100 units above the emitter's centre, which is half its size.
TEST_F(ParticleMotionTest, VelocityMovesAlongTheEmissionDirection)
{
    ParticleEmitter* emitter = AddEmitter();
    emitter->SetVelocity({ 100.0f, 0.0f });
    emitter->SetNumber(1.0f);
    emitter->Step(1000);
    ASSERT_EQ(emitter->GetParticleCount(), 1);
    const Vector2 start = emitter->GetSize() * 0.5f;
    const Vector2 moved = emitter->GetParticle(0).position - start;
    EXPECT_NEAR(moved.x, 0.0f, 0.1f);
    EXPECT_NEAR(moved.y, -100.0f, 0.1f);
}

// One 0.04 s step under an amount of 1000 moves the particle 1000 × 0.04³ = 0.064 along +y, and a
// second step brings it to 0.256, four times as far. x stays at the spawn's 50.
TEST_F(ParticleMotionTest, GravityIntegratesTwice)
{
    ParticleEmitter* emitter = AddEmitter();
    emitter->SetGravityAmount({ 1000.0f, 0.0f });
    Particle p = SpawnOne(*emitter);
    const float g = 1000.0f * 0.04f * 0.04f * 0.04f;
    const float y0 = p.position.y;
    emitter->UpdateParticle(p, 0.04f, nullptr, 0);
    EXPECT_NEAR(p.position.y - y0, g, 1e-4);
    emitter->UpdateParticle(p, 0.04f, nullptr, 0);
    EXPECT_NEAR(p.position.y - y0, 4.0f * g, 1e-4); // a further 3 g
    EXPECT_NEAR(p.position.x, 50.0f, 1e-3);
}

// Each 0.05 s step advances one frame at the template's default rate. Looped ranges wrap back near
// the first frame, unlooped ones hold the end frame, and a first frame above the last counts down.
// A single 1e7 s step must still leave the frame inside (1, 5]. A life of 1e9 s keeps the particle
// alive throughout.
TEST_F(ParticleMotionTest, FramesRunAtTheirRateAndWrapOrStop)
{
    struct Case {
        const char* name;
        int first, last;
        bool looped;
        float step; // seconds
        std::vector<float> frames;
    } cases[] = {
        { "looped", 1, 4, true, 0.05f, { 2, 3, 4, 5, 2, 3 } },
        { "not looped", 1, 4, false, 0.05f, { 2, 3, 4, 4, 4 } },
        { "backwards", 4, 1, true, 0.05f, { 3, 2, 1, 0, 3, 2 } },
        { "backwards, not looped", 4, 1, false, 0.05f, { 3, 2, 1, 1 } },
        { "one frame", 3, 3, true, 0.05f, { 3, 3 } },
        { "far beyond the range", 1, 4, true, 1.0e7f, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleEmitter* emitter = AddEmitter();
        auto* templ = static_cast<ParticleTemplate*>(emitter->GetActors().Get(0));
        templ->SetFirstFrame(c.first);
        templ->SetLastFrame(c.last);
        templ->SetLoopedAnimation(c.looped);
        emitter->SetLife({ 1.0e9f, 0.0f });
        Particle p = SpawnOne(*emitter);
        EXPECT_EQ(p.frame, float(c.first));
        for (float expected : c.frames) {
            emitter->UpdateParticle(p, c.step, nullptr, 0);
            EXPECT_NEAR(p.frame, expected, 1e-3);
        }
        if (c.frames.empty()) {
            emitter->UpdateParticle(p, c.step, nullptr, 0);
            EXPECT_GT(p.frame, 1.0f);
            EXPECT_LE(p.frame, 5.0f);
        }
        delete emitter;
    }
}

// With an infinite AnimationFPS, a step sets the frame back to the first frame, 2, rather than to
// a value off the range.
TEST_F(ParticleMotionTest, UnboundedFrameRatesRestartAtTheFirstFrame)
{
    ParticleEmitter* emitter = AddEmitter();
    auto* templ = static_cast<ParticleTemplate*>(emitter->GetActors().Get(0));
    templ->SetFirstFrame(2);
    templ->SetLastFrame(6);
    templ->SetAnimationFPS(INFINITY);
    Particle p = SpawnOne(*emitter);
    emitter->UpdateParticle(p, 0.04f, nullptr, 0);
    EXPECT_EQ(p.frame, 2.0f);
}

// ---- magnets ----

class MagnetTest : public ParticleMotionTest {
protected:
    void TearDown() override
    {
        magnet.reset();
        ParticleMotionTest::TearDown();
    }
    // A magnet of 100 x 50 at the origin, its record in a space where it is
    // not moved.
    ParticleEmitter::MagnetRecord Record(EmitterShape shape, float strength = 1000.0f, float attenuation = 0.0f)
    {
        magnet->SetShape(shape);
        magnet->SetSize(Vector2(100.0f, 50.0f));
        magnet->SetStrength(strength);
        magnet->SetAttenuation(attenuation);
        ParticleEmitter::MagnetRecord record;
        record.magnet = magnet.get();
        return record;
    }
    // This builds a bare particle with only its base position and magnet effect set.
    static Particle At(const Vector2& position, float effect)
    {
        Particle p;
        p.basePosition = position;
        p.magnetEffect = effect;
        return p;
    }
    std::unique_ptr<ParticlesMagnet> magnet = std::make_unique<ParticlesMagnet>();
};

// The magnet covers (0, 0) to (100, 50). With strength 1000 and no attenuation, effect × 1000
// gives the step length. From (53, 29), the point target (50, 25) is 5 away, so a step of 8, or a
// push of 50, lands exactly on it. From (50, 35), a step of 4 stops at (50, 31). Line targets the
// nearest point on y = 25, clamped to the line's ends. Ellipse targets the edge at (50, 50). Area
// targets the nearest side from inside and the nearest corner from outside. Custom leaves the
// particle where it is.
TEST_F(MagnetTest, ParticlesLandOnTheTargetOfEachShape)
{
    struct Case {
        const char* name;
        EmitterShape shape;
        Vector2 from;
        float effect;
        Vector2 to;
    } cases[] = {
        { "point, distance 5, step 8", EMITTER_POINT, { 53, 29 }, 0.008f, { 50, 25 } },
        { "point, pushed further than the distance", EMITTER_POINT, { 53, 29 }, -0.05f, { 50, 25 } },
        { "point, short step", EMITTER_POINT, { 50, 35 }, 0.004f, { 50, 31 } },
        { "line", EMITTER_LINE, { 30, 40 }, 1.0f, { 30, 25 } },
        { "line beyond its end", EMITTER_LINE, { 130, 40 }, 1.0f, { 100, 25 } },
        { "ellipse", EMITTER_ELLIPSE, { 50, 30 }, 1.0f, { 50, 50 } },
        { "area, inside near the left", EMITTER_AREA, { 10, 20 }, 1.0f, { 0, 20 } },
        { "area, inside near the top", EMITTER_AREA, { 40, 5 }, 1.0f, { 40, 0 } },
        { "area, inside near the right", EMITTER_AREA, { 95, 20 }, 1.0f, { 100, 20 } },
        { "area, inside near the bottom", EMITTER_AREA, { 40, 45 }, 1.0f, { 40, 50 } },
        { "area, outside", EMITTER_AREA, { 150, 80 }, 1.0f, { 100, 50 } },
        { "custom pulls nothing", EMITTER_CUSTOM, { 10, 20 }, 1.0f, { 10, 20 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Particle p = At(c.from, c.effect);
        ParticleEmitter::ApplyMagnet(p, Record(c.shape), 1.0f);
        EXPECT_NEAR(p.basePosition.x, c.to.x, 1e-3);
        EXPECT_NEAR(p.basePosition.y, c.to.y, 1e-3);
    }
}

// A particle already on the point target stays there whatever the effect and dt, including a dt of
// 0.
TEST_F(MagnetTest, NoPullLeavesAParticleOnItsTargetWhereItIs)
{
    for (float effect : { 0.0f, 1.0f }) {
        for (float dt : { 0.0f, 0.04f }) {
            Particle p = At(Vector2(50.0f, 25.0f), effect);
            ParticleEmitter::ApplyMagnet(p, Record(EMITTER_POINT, 1000.0f, 1.0f), dt);
            EXPECT_EQ(p.basePosition.x, 50.0f) << effect << " " << dt;
            EXPECT_EQ(p.basePosition.y, 25.0f) << effect << " " << dt;
        }
    }
    Particle p = At(Vector2(60.0f, 25.0f), 1.0f);
    ParticleEmitter::ApplyMagnet(p, Record(EMITTER_POINT, 100.0f, 2.0f), 1.0f);
    EXPECT_NEAR(p.basePosition.x, 59.0f, 1e-3) << "strength 100 over a squared distance of 100";
}

// The sibling magnet's centre is (210, 110) in the group's space, and the group's offset of 300
// puts it at (510, 110) in the root's space. With the parent linkage the particle lands on the
// first point; with the root linkage it lands on the second.
TEST_F(MagnetTest, SiblingMagnetsPullInTheLinkageSpace)
{
    auto* group = new Graphic();
    group->SetCompound(true);
    group->SetPosition(Vector2(300.0f, 0.0f));
    Root()->GetActors().Add(group);
    group->Update(0);
    auto* sibling = new ParticlesMagnet();
    sibling->SetShape(EMITTER_POINT);
    sibling->SetPosition(Vector2(200.0f, 100.0f));
    sibling->SetSize(Vector2(20.0f, 20.0f));
    group->GetActors().Add(sibling);
    struct Case {
        ParticlesLinkage linkage;
        Vector2 target;
    } cases[] = { { LINKAGE_PARENT, { 210.0f, 110.0f } }, { LINKAGE_ROOT, { 510.0f, 110.0f } } };
    for (const Case& c : cases) {
        ParticleEmitter* emitter = AddEmitter(group);
        emitter->SetParticlesLinkage(c.linkage);
        emitter->SetMagnetAmount({ 1.0f, 0.0f });
        emitter->SetNumber(1.0f);
        emitter->Step(1000); // a pull of 1000 units: onto the target
        ASSERT_EQ(emitter->GetParticleCount(), 1);
        EXPECT_NEAR(emitter->GetParticle(0).position.x, c.target.x, 1e-3) << c.linkage;
        EXPECT_NEAR(emitter->GetParticle(0).position.y, c.target.y, 1e-3) << c.linkage;
        delete emitter;
    }
}

} // namespace
