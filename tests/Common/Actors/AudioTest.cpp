/*
 * Checks how audio actors drive a sound system: playing, stopping, fading, streaming, priority,
 * and volume or pan updates. The fixture registers the class families, writes the tone "long.wav"
 * and builds a compound parent updated once, under which MakeAudio adds actors. Run sets an
 * action, executes it and returns the actor's channel, with 0 meaning none. Frame, from the sound
 * fixture, advances time so that fades finish. TearDown resets the parent before shutting down the
 * sound system and restores the static enable switch, which one test turns off.
 */
#include "tests/Common/Sound/SoundSystemFixture.h"

#include "Common/Actors/ActorClasses.h"
#include "Common/Actors/Audio.h"
#include "Common/Animation/AnimationClasses.h"
#include "Common/Animation/TypedAnimator.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Scene/Graphic.h"
#include "Common/Scene/SceneClasses.h"

#include <memory>

using namespace Zobrel;

namespace {

class AudioTest : public VandrilTest::SoundSystemTest {
protected:
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        RegisterObjectClasses();
        RegisterAnimationClasses();
        RegisterSceneClasses();
        RegisterActorClasses();
        Tone("long.wav", 3000);
        parent = std::make_unique<Graphic>();
        parent->SetCompound(true);
        // Updated once so the parent is presented; Play needs presence, as the hidden-ancestor
        // case below shows.
        parent->Update(0);
    }
    void TearDown() override
    {
        // Reset while the sound system still exists, since destroying the actors fades their
        // sounds through it.
        parent.reset();
        // globalEnabled is static, so a case that turned it off would otherwise leave it off for
        // later tests.
        Audio::globalEnabled = true;
        SoundSystemTest::TearDown();
    }

    // An audio actor of "long.wav" under the presented parent.
    Audio* MakeAudio(unsigned flags = 0)
    {
        auto* audio = new Audio();
        audio->SetFile("long.wav");
        audio->SetFlags(flags);
        parent->GetActors().Add(audio);
        return audio;
    }

    static SoundHandle Run(Audio* audio, Audio::Action action)
    {
        audio->SetAction(action);
        audio->ExecuteAction();
        // The channel after the action: 0 after STOP or when nothing started.
        return audio->GetChannel();
    }

    std::unique_ptr<Graphic> parent;
};

TEST_F(AudioTest, PlayStartsTheFileAtOnceWithTheActorsSettings)
{
    Audio* audio = MakeAudio(Audio::FLAG_LOOPED);
    audio->SetVolume(0.8f);
    audio->SetPan(-0.5f);
    const SoundHandle channel = Run(audio, Audio::PLAY);
    ASSERT_NE(channel, 0u);
    EXPECT_TRUE(sound->IsSoundPlaying(channel));
    EXPECT_FALSE(sound->IsSoundPaused(channel));
    // Exactly the set volume right after Play means no fade-in; the looped flag gives loop count
    // -1, while the unflagged actor below plays once (0) at volume 0.5.
    EXPECT_EQ(sound->GetSoundVolume(channel), 0.8f); // no fade in
    EXPECT_EQ(sound->GetSoundPan(channel), -0.5f);
    EXPECT_EQ(sound->GetLoopCount(channel), -1);

    const SoundHandle once = Run(MakeAudio(), Audio::PLAY);
    EXPECT_EQ(sound->GetLoopCount(once), 0);
    EXPECT_EQ(sound->GetSoundVolume(once), 0.5f);
}

TEST_F(AudioTest, StreamedFilesPlayAsMusicWithoutLoadingTheWholeFile)
{
    Tone("music.wav", 3000);
    const std::uint32_t before = sound->GetMemoryUsage();
    Audio* music = MakeAudio(Audio::FLAG_STREAMED);
    music->SetFile("music.wav");
    ASSERT_NE(Run(music, Audio::PLAY), 0u);
    const std::uint32_t streamed = sound->GetMemoryUsage() - before;
    ASSERT_NE(Run(MakeAudio(), Audio::PLAY), 0u);
    const std::uint32_t loaded = sound->GetMemoryUsage() - before - streamed;
    // Both tones have the same length, so the streamed one must add under a quarter of the memory
    // the fully loaded one adds.
    EXPECT_LT(streamed * 4, loaded);
}

TEST_F(AudioTest, PriorityIsClampedAndScaledTo127)
{
    struct Case {
        float priority;
        int expected;
    } cases[] = { { 1.7f, 127 }, { -0.2f, 0 }, { 0.5f, 63 }, { 1.0f, 127 } };
    for (const Case& c : cases) {
        Audio* audio = MakeAudio();
        audio->SetPriority(c.priority);
        EXPECT_EQ(sound->GetSoundPriority(Run(audio, Audio::PLAY)), c.expected) << c.priority;
    }
}

TEST_F(AudioTest, ContinualSoundsOverlapAndStopFadesOnlyTheLast)
{
    Audio* audio = MakeAudio(Audio::FLAG_CONTINUAL);
    audio->SetFadeTime(0.2f);
    const SoundHandle first = Run(audio, Audio::PLAY);
    // A continual actor starts a new channel on each Play instead of replacing the last one.
    const SoundHandle second = Run(audio, Audio::PLAY);
    ASSERT_NE(second, first);
    EXPECT_TRUE(sound->IsSoundPlaying(first));
    // Stop returns 0 at once, yet the second sound fades over 0.2 s: it is still valid after 100
    // ms and gone by 260 ms, while the first keeps playing.
    EXPECT_EQ(Run(audio, Audio::STOP), 0u);
    Frame(100);
    EXPECT_TRUE(sound->IsHandleValid(second)); // fading
    Frame(150);
    Frame(10);
    EXPECT_FALSE(sound->IsHandleValid(second));
    EXPECT_TRUE(sound->IsSoundPlaying(first));

    Audio* single = MakeAudio();
    const SoundHandle replaced = Run(single, Audio::PLAY);
    // A second Play on an ordinary actor replaces its channel, and with no fade time the old one
    // ends within a 10 ms frame.
    Run(single, Audio::PLAY);
    Frame(10);
    EXPECT_FALSE(sound->IsHandleValid(replaced)); // without fade time it ends at once
}

TEST_F(AudioTest, PlayNeedsPresenceAndTheSwitchButStopDoesNot)
{
    struct Case {
        const char* name;
        void (*block)(Graphic& parent);
    } cases[] = {
        { "hidden ancestor", [](Graphic& parent) { parent.SetVisible(false); } },
        { "switched off", [](Graphic&) { Audio::globalEnabled = false; } },
    };
    for (const Case& c : cases) {
        // Both blockers are undone before every case, so each case runs alone.
        parent->SetVisible(true);
        Audio::globalEnabled = true;
        Audio* audio = MakeAudio();
        const SoundHandle playing = Run(audio, Audio::PLAY);
        ASSERT_NE(playing, 0u) << c.name;
        c.block(*parent);
        EXPECT_EQ(Run(audio, Audio::PLAY), playing) << c.name;
        EXPECT_EQ(Run(audio, Audio::STOP), 0u) << c.name;
        Frame(10);
        EXPECT_FALSE(sound->IsHandleValid(playing)) << c.name;
    }
}

TEST_F(AudioTest, NothingStartsWithoutAFileOrWithTheDisabledAttribute)
{
    Audio* unnamed = MakeAudio();
    unnamed->SetFile("");
    // No file name, the disabled attribute and a file absent from the folder each leave channel 0.
    EXPECT_EQ(Run(unnamed, Audio::PLAY), 0u);
    Audio* disabled = MakeAudio();
    disabled->SetAttributes(Audio::ATTRIBUTE_DISABLED);
    EXPECT_EQ(Run(disabled, Audio::PLAY), 0u);
    Audio* missing = MakeAudio();
    missing->SetFile("missing.wav");
    EXPECT_EQ(Run(missing, Audio::PLAY), 0u);
    missing->SetVolume(0.9f); // nothing to pass it to
    EXPECT_EQ(Run(missing, Audio::STOP), 0u);
}

TEST_F(AudioTest, OnlyAChangedVolumeOrPanReachesTheChannel)
{
    Audio* audio = MakeAudio();
    const SoundHandle channel = Run(audio, Audio::PLAY);
    // The channel is changed behind the actor's back; setting the actor to the values it already
    // holds (0.5, 0.0) pushes nothing.
    sound->SetSoundVolume(channel, 0.2f, 0.0f);
    sound->SetSoundPan(channel, 0.3f, 0.0f);
    audio->SetVolume(0.5f);
    audio->SetPan(0.0f);
    EXPECT_EQ(sound->GetSoundVolume(channel), 0.2f);
    EXPECT_EQ(sound->GetSoundPan(channel), 0.3f);
    audio->SetVolume(0.7f);
    // A changed volume pushes the pan as well: pan returns from 0.3 to the actor's 0.0.
    EXPECT_EQ(sound->GetSoundVolume(channel), 0.7f);
    EXPECT_EQ(sound->GetSoundPan(channel), 0.0f);
    audio->SetPan(-1.0f);
    EXPECT_EQ(sound->GetSoundPan(channel), -1.0f);
}

TEST_F(AudioTest, DestructionFadesOutAllButContinualSounds)
{
    Audio* fading = MakeAudio();
    fading->SetFadeTime(0.2f);
    const SoundHandle faded = Run(fading, Audio::PLAY);
    Audio* continual = MakeAudio(Audio::FLAG_CONTINUAL);
    const SoundHandle kept = Run(continual, Audio::PLAY);
    // Destroying the parent deletes both actors: the ordinary one fades out over 0.2 s and the
    // continual one keeps playing.
    parent.reset();
    Frame(100);
    EXPECT_TRUE(sound->IsHandleValid(faded));
    Frame(150);
    Frame(10);
    EXPECT_FALSE(sound->IsHandleValid(faded));
    EXPECT_TRUE(sound->IsSoundPlaying(kept));
}

TEST_F(AudioTest, ActionKeysOnTheTimelinePlayAndStop)
{
    Audio* audio = MakeAudio();
    auto* keys = static_cast<TypedAnimator<AudioAction>*>(audio->GetAnimators().Create("Action"));
    // Keys at frames 2 and 4 of the "Action" timeline play and then stop.
    keys->GetKeySequence().SetKey(2, Audio::PLAY, 0);
    keys->GetKeySequence().SetKey(4, Audio::STOP, 0);
    parent->PlayAnimation(0);
    parent->SafeUpdate(100); // frame 2 of 20 a second
    const SoundHandle channel = audio->GetChannel();
    EXPECT_TRUE(sound->IsSoundPlaying(channel));
    // Another 100 ms reaches frame 4, the Stop key, which clears the channel.
    parent->SafeUpdate(100);
    EXPECT_EQ(audio->GetChannel(), 0u);
}

// Tests and shut-down meet audio actors without a sound system.
TEST(AudioWithoutSound, PlaysNothingAndStopsQuietly)
{
    // The classes are registered so the actor can be built; Play without a sound system yields
    // channel 0, and SetVolume and Stop must return quietly.
    RegisterObjectClasses();
    RegisterAnimationClasses();
    RegisterSceneClasses();
    RegisterActorClasses();
    Audio audio;
    audio.SetFile("long.wav");
    audio.ExecuteAction();
    EXPECT_EQ(audio.GetChannel(), 0u);
    audio.SetVolume(0.1f);
    audio.SetAction(Audio::STOP);
    audio.ExecuteAction();
}

} // namespace
