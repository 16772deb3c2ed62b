#pragma once

#include "tests/Common/Actors/ActorFixtures.h"

#include "Common/Actors/ParticleEmitter.h"
#include "Common/Actors/ParticleTemplate.h"

namespace ActorsTest {

// The actor test world with a frame-rate source the test sets, the
// generator seeded, and helpers that build emitters under the root.
class ParticleTest : public ActorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A presented emitter under the root (or under `parent`) with one plain
    // template, no pre-warm pending (the first update has run) and no
    // particles yet. Its particles neither move nor turn unless a test says.
    template <class E = Zobrel::ParticleEmitter>
    E* AddEmitter(Zobrel::Actor* parent = nullptr)
    {
        E* emitter = new E();
        Prepare(*emitter, parent);
        return emitter;
    }
    Zobrel::ParticleTemplate* AddTemplate(Zobrel::ParticleEmitter& emitter);

    // Frames per second the emitters see, and how often they asked.
    static int framesPerSecond;
    static int frameRateQueries;

private:
    void Prepare(Zobrel::ParticleEmitter& emitter, Zobrel::Actor* parent);
    int totalAtStart = 0;
};

} // namespace ActorsTest
