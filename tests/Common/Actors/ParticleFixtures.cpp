/*
 * Implements the particle fixture. SetUp installs a frame-rate source that counts each query and
 * returns framesPerSecond, seeds the generator and records the process-wide particle total.
 * TearDown removes that source, turns global emission back on and checks the total after the base
 * teardown.
 */
#include "tests/Common/Actors/ParticleFixtures.h"

#include "Common/Actors/ActorServices.h"
#include "Common/Core/Random.h"

namespace ActorsTest {

using namespace Zobrel;

int ParticleTest::framesPerSecond = 60;
int ParticleTest::frameRateQueries = 0;

void ParticleTest::SetUp()
{
    ActorTest::SetUp();
    framesPerSecond = 60;
    frameRateQueries = 0;
    ActorServices::SetFrameRateSource([] {
        ++frameRateQueries;
        return framesPerSecond;
    });
    // Every test starts from the same random sequence.
    SetRand(1, 0);
    totalAtStart = ParticleEmitter::GetTotalParticles();
}

void ParticleTest::TearDown()
{
    ActorServices::SetFrameRateSource(nullptr);
    ParticleEmitter::globalEnabled = true;
    ActorTest::TearDown();
    EXPECT_EQ(ParticleEmitter::GetTotalParticles(), totalAtStart) << "deleted emitters left particles counted";
}

ParticleTemplate* ParticleTest::AddTemplate(ParticleEmitter& emitter)
{
    auto* templ = new ParticleTemplate();
    emitter.GetActors().Add(templ);
    return templ;
}

void ParticleTest::Prepare(ParticleEmitter& emitter, Actor* parent)
{
    (parent ? parent : Root())->GetActors().Add(&emitter);
    AddTemplate(emitter);
    emitter.SetVelocity({ 0.0f, 0.0f });
    emitter.SetOrientation({ 0.0f, 0.0f });
    emitter.SetDirection({ 0.0f, 0.0f });
    emitter.SetLife({ 10.0f, 0.0f });
    emitter.SetNumber(0.0f);
    // With Number at 0, this first update runs the pre-warm and spawns nothing. Only afterwards is
    // Number set to 100 per second, which gives 4 particles per 40 ms step.
    emitter.Update(0);
    emitter.SetNumber(100.0f);
}

} // namespace ActorsTest
