// Fades, priorities and reverb settings of channels and groups, on a
// library system of their own.
#include "Common/Sound/SoundChannel.h"
#include "Common/Core/DebugOutput.h"
#include "Common/Sound/ChannelGroup.h"
#include "Common/Sound/CheckFmodResult.h"
#include "Common/Sound/SoundInstance.h"
#include "tests/Platforms/FmodEx/LoopbackHarness.h"
#include "tests/Platforms/FmodEx/SoundFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace Zobrel {
namespace {

using VandrilTest::SoundFormat;

class SoundChannelTest : public testing::Test {
protected:
    void SetUp() override { system = VandrilTest::CreateLoopbackSystem(); }

    void TearDown() override
    {
        if (instance)
            instance->Release();
        FMOD_System_Release(system);
    }

    SoundChannel& Start(const std::string& name, bool stream = false, int milliseconds = 2000,
        SoundFormat format = SoundFormat::Wav)
    {
        VandrilTest::WriteTone(files / name, format, milliseconds);
        instance.reset(SoundInstance::Create(system, files / name, stream, false));
        FMOD_CHANNEL* fmodChannel = nullptr;
        EXPECT_TRUE(instance->Play(system, &fmodChannel));
        channel.Init(instance.get(), 0x10, fmodChannel);
        channel.SetLoopCount(0);
        channel.Resume(0.0f);
        return channel;
    }

    float AppliedVolume()
    {
        float volume = -1.0f;
        FMOD_Channel_GetVolume(channel.GetChannel(), &volume);
        return volume;
    }

    void Step(float seconds)
    {
        clock.AdvanceClock(static_cast<int>(seconds * 1000));
        FMOD_System_Update(system);
        channel.Update(seconds);
    }

    VandrilTest::TempDir files;
    VandrilTest::LoopbackHarness clock;
    FMOD_SYSTEM* system = nullptr;
    std::unique_ptr<SoundInstance> instance;
    SoundChannel channel;
};

TEST(FadeTimer, ProgressesOnlyWhileRunning)
{
    FadeTimer timer;
    EXPECT_FALSE(timer.IsActive());
    EXPECT_EQ(timer.GetProgress(), 0.0f);
    timer.Advance(1.0f);
    EXPECT_EQ(timer.GetProgress(), 0.0f);
    timer.Start(2.0f);
    timer.Advance(0.5f);
    EXPECT_FLOAT_EQ(timer.GetProgress(), 0.25f);
    timer.Advance(2.0f);
    EXPECT_TRUE(timer.IsFinished());
    EXPECT_EQ(timer.GetProgress(), 1.0f);
    timer.Reset();
    EXPECT_FALSE(timer.IsActive());
}

TEST_F(SoundChannelTest, AVolumeFadeMovesByItsProgressOfTheRemainingDistance)
{
    Start("a.wav");
    channel.SetVolume(0.0f, 1.0f);
    for (float expected : { 0.75f, 0.375f, 0.09375f, 0.0f }) {
        Step(0.25f);
        EXPECT_FLOAT_EQ(AppliedVolume(), expected);
    }
    EXPECT_FLOAT_EQ(channel.GetVolume(), 0.0f);
}

TEST_F(SoundChannelTest, AFadedPauseSilencesThenPausesAndAnImmediateResumeRestoresTheVolume)
{
    Start("a.wav");
    channel.SetVolume(0.8f, 0.0f);
    channel.Pause(0.5f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(AppliedVolume(), 0.4f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(AppliedVolume(), 0.0f);
    EXPECT_FALSE(channel.IsPaused());
    Step(0.05f);
    EXPECT_TRUE(channel.IsPaused());

    channel.Resume(0.0f);
    EXPECT_FALSE(channel.IsPaused());
    EXPECT_FLOAT_EQ(AppliedVolume(), 0.8f);
}

TEST_F(SoundChannelTest, AFadedResumeRisesFromSilenceToTheStoredVolume)
{
    Start("a.wav");
    channel.Pause(0.0f);
    channel.Resume(2.0f);
    EXPECT_FALSE(channel.IsPaused());
    Step(0.5f);
    EXPECT_FLOAT_EQ(AppliedVolume(), 0.25f);
    Step(1.5f);
    EXPECT_FLOAT_EQ(AppliedVolume(), 1.0f);
}

TEST_F(SoundChannelTest, AStopFadeClearsTheSlotInTheUpdateAfterIt)
{
    Start("a.wav");
    FMOD_CHANNEL* fmodChannel = channel.GetChannel();
    channel.Stop(0.5f);
    Step(0.5f);
    EXPECT_EQ(channel.GetHandle(), 0x10u);
    Step(0.01f);
    EXPECT_EQ(channel.GetHandle(), 0u);
    FMOD_BOOL playing = 1;
    FMOD_Channel_IsPlaying(fmodChannel, &playing);
    EXPECT_EQ(playing, 0);
}

TEST_F(SoundChannelTest, APanFadeAppliesEachStepAtOnce)
{
    Start("a.wav");
    channel.SetPan(-1.0f, 1.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(channel.GetPan(), -0.5f);
}

TEST_F(SoundChannelTest, TheEndingFadeOutCoversTheLastSecondsOfASoundThatDoesNotLoop)
{
    Start("a.wav", false, 1000);
    channel.SetEndingFadeOut(0.5f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(AppliedVolume(), 1.0f);
    Step(0.5f);
    EXPECT_NEAR(AppliedVolume(), 0.5f, 0.01f);

    channel.SetLoopCount(-1);
    channel.SetVolume(1.0f, 0.0f);
    Step(0.1f);
    EXPECT_FLOAT_EQ(AppliedVolume(), 1.0f) << "a looping sound has no ending";
}

TEST_F(SoundChannelTest, PrioritiesSplitStreamsFromSamples)
{
    for (bool stream : { true, false }) {
        Start(stream ? "m.ogg" : "s.wav", stream, 500, stream ? SoundFormat::Ogg : SoundFormat::Wav);
        channel.SetPriority(200);
        int fmodPriority = 0;
        FMOD_Channel_GetPriority(channel.GetChannel(), &fmodPriority);
        EXPECT_EQ(fmodPriority, stream ? 72 : 200);
        EXPECT_EQ(channel.GetPriority(), 72);
        FMOD_Channel_Stop(channel.GetChannel());
        instance->Release();
    }
}

TEST_F(SoundChannelTest, SoundsAreCreatedInTheLibraryModes)
{
    VandrilTest::WriteTone(files / "a.wav", SoundFormat::Wav, 100);
    for (bool stream : { false, true }) {
        std::unique_ptr<SoundInstance> sound(SoundInstance::Create(system, files / "a.wav", stream, false));
        FMOD_MODE mode = 0;
        FMOD_Sound_GetMode(sound->GetSound(), &mode);
        EXPECT_EQ(mode, stream ? 0x080000CAu : 0x0800024Au);
        sound->Release();
        EXPECT_EQ(sound->GetSound(), nullptr);
    }
}

TEST_F(SoundChannelTest, TheFallbackNamesTheFileItFound)
{
    VandrilTest::WriteTone(files / "a.ogg", SoundFormat::Ogg, 100);
    std::unique_ptr<SoundInstance> sound(SoundInstance::Create(system, files / "a.wav", false, false));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetName(), files / "a.ogg");
    sound->Release();
}

class ChannelGroupTest : public SoundChannelTest {
protected:
    void SetUp() override
    {
        SoundChannelTest::SetUp();
        group = std::make_unique<ChannelGroup>(system);
    }

    void TearDown() override
    {
        group->Release();
        SoundChannelTest::TearDown();
    }

    std::unique_ptr<ChannelGroup> group;
};

TEST_F(ChannelGroupTest, AFreshGroupHasABypassedReverbWithItsDefaults)
{
    EXPECT_FALSE(group->IsReverbEnabled());
    EXPECT_FLOAT_EQ(group->GetReverbRoomSize(), 0.5f);
    EXPECT_FLOAT_EQ(group->GetReverbDamp(), 0.5f);
    EXPECT_FLOAT_EQ(group->GetReverbWetDryMix(), 0.33f);
    EXPECT_FLOAT_EQ(group->GetReverbWidth(), 1.0f);
    EXPECT_EQ(group->GetMaxAudibleChannels(), -1);
    EXPECT_FALSE(group->IsFull());

    group->SetReverbWetDryMix(1.5f);
    EXPECT_FLOAT_EQ(group->GetReverbWetDryMix(), 1.0f);
    group->SetReverbWetDryMix(-0.5f);
    EXPECT_FLOAT_EQ(group->GetReverbWetDryMix(), 0.0f);
    group->SetReverbEnabled(true);
    EXPECT_TRUE(group->IsReverbEnabled());
    group->SetMaxAudibleChannels(0);
    EXPECT_TRUE(group->IsFull());
}

TEST_F(ChannelGroupTest, RampsAdvanceOnlyWhileTheGroupPlays)
{
    group->SetVolume(0.0f, 1.0f);
    group->Update(0.25f);
    EXPECT_FLOAT_EQ(group->GetVolume(), 0.75f);
    group->Pause(0.0f);
    group->Update(0.25f);
    EXPECT_FLOAT_EQ(group->GetVolume(), 0.75f);
    group->Resume(0.0f);
    group->Update(0.25f);
    EXPECT_FLOAT_EQ(group->GetVolume(), 0.375f);
}

TEST_F(ChannelGroupTest, AnImmediateResumeAfterAFadedPauseRestoresTheVolume)
{
    group->SetVolume(0.6f, 0.0f);
    group->Pause(0.5f);
    group->Update(0.5f);
    EXPECT_FLOAT_EQ(group->GetVolume(), 0.0f);
    group->Update(0.01f);
    EXPECT_TRUE(group->IsPaused());
    group->Resume(0.0f);
    EXPECT_FALSE(group->IsPaused());
    EXPECT_FLOAT_EQ(group->GetVolume(), 0.6f);
}

TEST_F(ChannelGroupTest, AChannelAssignedToAPausedGroupIsHeld)
{
    Start("a.wav");
    group->AssignChannel(channel);
    group->Pause(0.0f);
    Step(0.2f);
    EXPECT_EQ(channel.GetPosition(), 0);
    EXPECT_FALSE(channel.IsPaused()) << "a channel reports its own flag";
}

TEST(CheckFmodResult, NamesTheCallAndTheLibraryText)
{
    EXPECT_TRUE(CheckFmodResult(FMOD_OK, "Common/Sound/Here", 7));
    EXPECT_EXIT(CheckFmodResult(FMOD_ERR_FILE_NOTFOUND, "Common/Sound/Here", 7), testing::ExitedWithCode(1),
        "FMOD Error \\(23\\) at file \"Common/Sound/Here\", line 7: File not found. ");
    EXPECT_EXIT(CheckFmodResult(static_cast<FMOD_RESULT>(77), "x", 1), testing::ExitedWithCode(1),
        "FMOD Error \\(77\\) at file \"x\", line 1: Unknown error.");
}

} // namespace
} // namespace Zobrel
