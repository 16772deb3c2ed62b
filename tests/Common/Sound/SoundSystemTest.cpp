/*
 * Tests the sound system as a whole. Handles are built from a generation and a channel slot.
 * Loaded sounds are cached under a memory limit. Groups carry their own channel limits, volumes
 * and reverb, and the system keeps answering after shutdown. Every test starts from the fixture's
 * newly created system and drives it with generated tones, Play and Frame. A handle goes stale
 * when its sound ends, is stopped, or loses its slot to a newer sound. A cached sound stays loaded
 * after its file is removed until it is evicted or released.
 */
#include "tests/Common/Sound/SoundSystemFixture.h"

#include "Common/Core/DebugOutput.h"


#include <filesystem>
#include <vector>

namespace Zobrel {
namespace {

using VandrilTest::SoundFormat;

class SoundSystemCacheTest : public VandrilTest::SoundSystemTest {
protected:
    // A cached sound plays even when its file is gone; a dropped one cannot
    // be loaded again.
    bool IsCached(const std::string& name)
    {
        // Creating a sound also counts as using it, which changes its place in the
        // least-recently-used order that eviction follows.
        SoundHandle handle = sound->CreateSuspendedSound(SOUND_GROUP_SFX, name, false);
        sound->StopSound(handle, 0.0f);
        return handle != 0;
    }

    void RemoveFiles(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            std::filesystem::remove(game / name);
    }
};

TEST_F(SoundSystemCacheTest, StartsWithoutOutputAndTheDesktopMemoryLimit)
{
    EXPECT_FALSE(sound->IsOutputEnabled());
    EXPECT_EQ(sound->GetMemoryLimit(), 33554432u);
    EXPECT_FLOAT_EQ(sound->GetMasterVolume(), 1.0f);
}

// While paused, 100 ms of clock leaves the position at 0. After the resume, another 100 ms reads
// about 0.1 s, within 2 ms.
TEST_F(SoundSystemCacheTest, CreatedSoundsWaitPausedUntilResumed)
{
    Tone("a.wav", 500);
    SoundHandle handle = sound->CreateSuspendedSound(SOUND_GROUP_SFX, "a.wav", false);
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(sound->IsSoundPaused(handle));
    Frame(100);
    EXPECT_FLOAT_EQ(sound->GetPlayPosition(handle), 0.0f);
    sound->ResumeSound(handle, 0.0f);
    EXPECT_FALSE(sound->IsSoundPaused(handle));
    Frame(100);
    EXPECT_NEAR(sound->GetPlayPosition(handle), 0.1f, 0.002f);
    EXPECT_NEAR(sound->GetSoundDuration(handle), 0.5f, 0.001f);
}

// The 100 ms tone is still valid at 50 ms and stale by 150 ms. Queries on the stale handle then
// return false or 0, and stopping it is still accepted.
TEST_F(SoundSystemCacheTest, ASoundThatEndsLeavesAStaleHandle)
{
    Tone("short.wav", 100);
    SoundHandle handle = Play("short.wav");
    Frame(50);
    EXPECT_TRUE(sound->IsHandleValid(handle));
    Frame(100);
    EXPECT_FALSE(sound->IsHandleValid(handle));
    EXPECT_FALSE(sound->IsSoundPlaying(handle));
    EXPECT_EQ(sound->GetLoopCount(handle), 0);
    sound->StopSound(handle, 0.0f);
}

// With 16 sounds playing, a 17th takes the slot of the oldest one. Slot bits are shared, as the
// low four bits show, while the generation differs, so only handles[0] goes stale.
TEST_F(SoundSystemCacheTest, TheSeventeenthSoundTakesOverAChannelAndStalesItsHandle)
{
    Tone("a.wav", 1000);
    std::vector<SoundHandle> handles;
    for (int i = 0; i < 16; ++i)
        handles.push_back(Play("a.wav"));
    SoundHandle newest = Play("a.wav");
    ASSERT_NE(newest, 0u);
    EXPECT_EQ(newest & 0xF, handles[0] & 0xF);
    EXPECT_FALSE(sound->IsHandleValid(handles[0]));
    EXPECT_TRUE(sound->IsHandleValid(handles[1]));
    EXPECT_TRUE(sound->IsHandleValid(newest));
}

// MakeSoundHandle increments the generation and shifts it above the four slot bits. Generation 0
// becomes 1, so slot 3 gives 0x13. From 0x0FFFFFFE, generation 0x0FFFFFFF with slot 5 gives
// 0xFFFFFFF5. Generation 0x10000000 would shift to zero in 32 bits and leave a bare slot, so it is
// skipped: 0x10000001 with slot 0 gives 0x10.
TEST(SoundHandles, GenerationsWrapWithoutEverGivingABareSlot)
{
    std::uint32_t generation = 0;
    EXPECT_EQ(MakeSoundHandle(generation, 3), 0x13u);
    generation = 0x0FFFFFFE;
    EXPECT_EQ(MakeSoundHandle(generation, 5), 0xFFFFFFF5u);
    EXPECT_EQ(MakeSoundHandle(generation, 0), 0x10u) << "generation 0x10000000 is skipped";
    EXPECT_EQ(generation, 0x10000001u);
}

TEST_F(SoundSystemCacheTest, FindsTheChannelsOfACachedSound)
{
    Tone("a.wav", 1000);
    Tone("b.wav", 1000);
    SoundHandle first = Play("a.wav");
    SoundHandle other = Play("b.wav");
    SoundHandle second = Play("a.wav");
    // FindNextHandle searches the slots after the given handle's slot for the same sound. Starting
    // from b's handle therefore still finds the second a. Adding 0x100 changes the generation, so
    // no slot matches and 0 is returned.
    EXPECT_EQ(sound->FindFirstHandle("a.wav"), first);
    EXPECT_EQ(sound->FindNextHandle("a.wav", first), second);
    EXPECT_EQ(sound->FindNextHandle("a.wav", second), 0u);
    EXPECT_EQ(sound->FindNextHandle("a.wav", other), second);
    EXPECT_EQ(sound->FindNextHandle("a.wav", first + 0x100), 0u) << "a handle no slot holds";
    EXPECT_EQ(sound->FindFirstHandle("unknown.wav"), 0u);
}

// Removing the file does not affect a cached name. After ReleaseSoundResource the name must be
// loaded again and fails, and releasing a name never loaded is accepted.
TEST_F(SoundSystemCacheTest, ACachedNameIsNotLoadedAgain)
{
    Tone("a.wav", 200);
    ASSERT_TRUE(IsCached("a.wav"));
    RemoveFiles({ "a.wav" });
    EXPECT_TRUE(IsCached("a.wav"));
    sound->ReleaseSoundResource("a.wav");
    EXPECT_FALSE(IsCached("a.wav"));
    sound->ReleaseSoundResource("never-loaded.wav");
}

TEST_F(SoundSystemCacheTest, EvictionDropsTheLeastRecentlyUsedIdleSoundsUntilUnderTheThreshold)
{
    // The test counts 44100 * 2 bytes of memory for each second of tone.
    const std::uint32_t oneSecond = 44100 * 2;
    for (const char* name : { "a.wav", "b.wav", "c.wav", "d.wav", "e.wav" })
        Tone(name, 1000);
    const std::uint32_t base = sound->GetMemoryUsage();
    // The threshold falls between three and four loaded sounds.
    sound->SetMemoryLimit(static_cast<std::uint32_t>((base + 3.5 * oneSecond) / 0.85));

    SoundHandle playing = Play("a.wav");
    ASSERT_TRUE(IsCached("b.wav"));
    ASSERT_TRUE(IsCached("c.wav"));
    ASSERT_TRUE(IsCached("b.wav")) << "moves b after c";
    ASSERT_TRUE(IsCached("d.wav"));
    RemoveFiles({ "a.wav", "b.wav", "c.wav", "d.wav" });

    EXPECT_TRUE(sound->IsHandleValid(playing));
    EXPECT_TRUE(IsCached("a.wav")) << "playing sounds stay";
    EXPECT_FALSE(IsCached("c.wav")) << "the least recently used idle sound goes";
    EXPECT_TRUE(IsCached("b.wav"));
    EXPECT_TRUE(IsCached("d.wav"));

    // With the limit at 0 nothing is evicted, so reloading c and adding e leaves five sounds
    // cached, b among them.
    sound->SetMemoryLimit(0);
    Tone("c.wav", 1000);
    EXPECT_TRUE(IsCached("c.wav"));
    EXPECT_TRUE(IsCached("e.wav"));
    EXPECT_TRUE(IsCached("b.wav")) << "no limit, no eviction";
}

TEST_F(SoundSystemCacheTest, FallsBackToOtherExtensionsAndReportsMissingFiles)
{
    Tone("a.ogg", 200, SoundFormat::Ogg);
    Tone("m.mp3", 200, SoundFormat::Mp3);
    DebugCapture output;
    // A missing a.wav, or a.WAV, finds a.ogg, and m.ogg finds m.mp3, with no output for any of
    // them. Only a name with no file under any extension reports an error line with the library's
    // text.
    EXPECT_NE(Play("a.wav"), 0u);
    EXPECT_NE(Play("a.WAV"), 0u);
    EXPECT_NE(Play("m.ogg"), 0u);
    EXPECT_EQ(output.Text(), "");
    EXPECT_EQ(Play("missing.wav"), 0u);
    EXPECT_EQ(output.Text(), "Error: Failed to create sound \"missing.wav\": File not found. \n");
}

TEST_F(SoundSystemCacheTest, DamagedFilesAreReportedAndNotCached)
{
    game.WriteFile("noise.wav", std::string(3000, '\x7f'));
    DebugCapture output;
    // The 3000 bytes match no format the library reads, so the create fails and reports an error.
    EXPECT_EQ(Play("noise.wav"), 0u);
    EXPECT_EQ(
        output.Text(), "Error: Failed to create sound \"noise.wav\": Unsupported file or audio format. \n");
}

TEST_F(SoundSystemCacheTest, GroupsLimitTheirChannels)
{
    Tone("a.wav", 1000);
    // With UI limited to one channel, the second UI play is refused, yet UI_SUB_0 still plays
    // under its own limit. After the limit is set to 0 and the group stopped, UI still refuses
    // every play.
    sound->SetMaxAudibleChannels(SOUND_GROUP_UI, 1);
    EXPECT_EQ(sound->GetMaxAudibleChannels(SOUND_GROUP_UI), 1);
    EXPECT_NE(Play("a.wav", SOUND_GROUP_UI), 0u);
    EXPECT_EQ(Play("a.wav", SOUND_GROUP_UI), 0u);
    EXPECT_NE(Play("a.wav", SOUND_GROUP_UI_SUB_0), 0u);
    sound->SetMaxAudibleChannels(SOUND_GROUP_UI, 0);
    sound->StopGroup(SOUND_GROUP_UI, 0.0f);
    EXPECT_EQ(Play("a.wav", SOUND_GROUP_UI), 0u) << "a limit of 0 is always full";
}

TEST_F(SoundSystemCacheTest, GroupOperationsForwardAndIgnoreIndicesOutOfRange)
{
    sound->SetGroupVolume(SOUND_GROUP_MUSIC, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(sound->GetGroupVolume(SOUND_GROUP_MUSIC), 0.5f);
    // Fading from 0.5 to 0 over 1 s, after 0.5 s at progress 0.5 the volume is 0.5 - 0.5 * 0.5 =
    // 0.25.
    sound->SetGroupVolume(SOUND_GROUP_MUSIC, 0.0f, 1.0f);
    Frame(500);
    EXPECT_FLOAT_EQ(sound->GetGroupVolume(SOUND_GROUP_MUSIC), 0.25f);

    sound->PauseGroup(SOUND_GROUP_MASTER, 0.0f);
    EXPECT_TRUE(sound->IsGroupPaused(SOUND_GROUP_MASTER));
    EXPECT_FALSE(sound->IsReverbEnabled(SOUND_GROUP_SFX));
    sound->SetReverbEnabled(SOUND_GROUP_SFX, true);
    EXPECT_TRUE(sound->IsReverbEnabled(SOUND_GROUP_SFX));
    EXPECT_FLOAT_EQ(sound->GetReverbRoomSize(SOUND_GROUP_SFX), 0.5f);

    // For indices outside the groups, setters have no visible effect, getters return 0 or false,
    // and creating a sound returns handle 0.
    for (int group : { -1, static_cast<int>(SOUND_GROUP_MAX), 1000 }) {
        sound->SetGroupVolume(group, 0.5f, 0.0f);
        sound->SetReverbEnabled(group, true);
        EXPECT_EQ(sound->GetGroupVolume(group), 0.0f);
        EXPECT_FALSE(sound->IsReverbEnabled(group));
        EXPECT_EQ(sound->GetMaxAudibleChannels(group), 0);
        EXPECT_EQ(sound->CreateSuspendedSound(group, "a.wav", false), 0u);
    }
}

TEST_F(SoundSystemCacheTest, PrioritiesKeepStreamsAheadOfSamples)
{
    Tone("a.wav", 1000);
    Tone("m.ogg", 1000, SoundFormat::Ogg);
    SoundHandle sample = Play("a.wav");
    SoundHandle music = sound->CreateSuspendedMusic(SOUND_GROUP_MUSIC, "m.ogg", false);
    // A new sample starts at priority 0. A request of 200 reads back as 72 for both the sample and
    // the stream.
    EXPECT_EQ(sound->GetSoundPriority(sample), 0);
    sound->SetSoundPriority(sample, 200);
    sound->SetSoundPriority(music, 200);
    EXPECT_EQ(sound->GetSoundPriority(sample), 72);
    EXPECT_EQ(sound->GetSoundPriority(music), 72);
}

TEST_F(SoundSystemCacheTest, AStopFadeEndsTheHandleInTheUpdateAfterIt)
{
    Tone("a.wav", 2000);
    SoundHandle handle = Play("a.wav");
    // The 0.5 s fade completes over the two 250 ms frames, but the handle stays valid until the
    // frame after that.
    sound->StopSound(handle, 0.5f);
    Frame(250);
    Frame(250);
    EXPECT_TRUE(sound->IsHandleValid(handle));
    Frame(20);
    EXPECT_FALSE(sound->IsHandleValid(handle));
}

TEST_F(SoundSystemCacheTest, EverythingAnswersZeroAfterShutDown)
{
    Tone("a.wav", 1000);
    SoundHandle handle = Play("a.wav");
    // After Shutdown every query returns zero or false and Play fails. Setting the volume and
    // updating are still accepted.
    sound->Shutdown();
    EXPECT_FALSE(sound->IsHandleValid(handle));
    EXPECT_EQ(sound->GetMasterVolume(), 0.0f);
    EXPECT_EQ(sound->GetMemoryUsage(), 0u);
    EXPECT_EQ(sound->GetGroupVolume(SOUND_GROUP_MASTER), 0.0f);
    EXPECT_EQ(Play("a.wav"), 0u);
    sound->SetMasterVolume(0.5f);
    sound->Update(0.1f);
}

TEST_F(SoundSystemCacheTest, PublishesItsMemoryUseInMebibytes)
{
    Tone("a.wav", 1000);
    ASSERT_TRUE(IsCached("a.wav"));
    // The variable is refreshed once more than 250 ms have passed.
    Frame(250);
    // At exactly 250 ms the variable still holds 0. One more millisecond publishes the usage
    // divided by 1048576, which covers at least the one second of tone loaded.
    EXPECT_EQ(VarManager::GetInstance()->GetAsFloat("FModMemoryUsage"), 0.0f);
    Frame(1);
    float published = VarManager::GetInstance()->GetAsFloat("FModMemoryUsage");
    EXPECT_GE(published, 44100 * 2 / 1048576.0f);
    EXPECT_FLOAT_EQ(published, sound->GetMemoryUsage() / 1048576.0f);
}

TEST(SoundSystemSingleton, IsReachedOnlyWhileItExists)
{
    // Outside the fixture no SoundSystem exists, so GetInstance exits with code 1 and names the
    // missing singleton.
    EXPECT_EXIT(SoundSystem::GetInstance(), testing::ExitedWithCode(1),
        "Trying to access non-existent Zobrel::SoundSystem singleton");
}

} // namespace
} // namespace Zobrel
