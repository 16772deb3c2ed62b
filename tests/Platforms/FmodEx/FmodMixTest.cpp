// Levels, pan, group trees, pauses, priorities and reverb as heard on the
// loopback device.
#include "tests/Platforms/FmodEx/FmodTestFixture.h"

namespace {

// Absolute tolerance on peak amplitudes measured by the loopback harness.
constexpr float TOLERANCE = 0.01f;

TEST_F(FmodTest, StereoToneKeepsItsLevelAndScalesWithEveryVolume)
{
    // The stereo tone is written with 0.5 on the left and half of that on the right, so the
    // unscaled peaks expected are 0.5 and 0.25. A loop count of -1 keeps it sounding through every
    // later Run.
    FMOD_CHANNEL* channel = Play(Load(Tone("tone.wav", 1000, 0.5f, 2)), -1);
    Run(100);
    EXPECT_NEAR(clock.PeakLeft(), 0.5f, TOLERANCE);
    EXPECT_NEAR(clock.PeakRight(), 0.25f, TOLERANCE);

    FMOD_CHANNELGROUP* parent = Group();
    FMOD_CHANNELGROUP* child = Group(parent);
    FMOD_Channel_SetChannelGroup(channel, child);
    FMOD_SOUNDGROUP* master = nullptr;
    FMOD_System_GetMasterSoundGroup(system, &master);

    // Four separate factors of 0.5 meet on this channel: its own volume, its group, that group's
    // parent and the master sound group.
    FMOD_Channel_SetVolume(channel, 0.5f);
    FMOD_ChannelGroup_SetVolume(child, 0.5f);
    FMOD_ChannelGroup_SetVolume(parent, 0.5f);
    FMOD_SoundGroup_SetVolume(master, 0.5f);
    Run(100);
    // The factors multiply: 0.5 × 0.5 × 0.5 × 0.5 × 0.5 = 0.03125, which is 0.5 / 16, and the
    // tolerance shrinks with the level.
    EXPECT_NEAR(clock.PeakLeft(), 0.5f / 16, TOLERANCE / 4);

    // Each object still answers only its own volume, not the product along the tree.
    float volume = 0;
    FMOD_Channel_GetVolume(channel, &volume);
    EXPECT_FLOAT_EQ(volume, 0.5f);
    FMOD_ChannelGroup_GetVolume(parent, &volume);
    EXPECT_FLOAT_EQ(volume, 0.5f);
}

TEST_F(FmodTest, PanMovesAMonoToneToOneSide)
{
    FMOD_CHANNEL* channel = Play(Load(Tone("tone.wav", 1000)), -1);
    Run(50);
    // A mono tone at the default pan lands equally on both sides.
    EXPECT_NEAR(clock.PeakLeft(), clock.PeakRight(), TOLERANCE);

    // Full left pan must leave the right side near silence; Run(50) lets the mix take the change
    // before peaks are read over the last 20 ms.
    FMOD_Channel_SetPan(channel, -1.0f);
    Run(50);
    EXPECT_GT(clock.PeakLeft(), 0.45f);
    EXPECT_LT(clock.PeakRight(), 0.02f);

    FMOD_Channel_SetPan(channel, 1.0f);
    Run(50);
    EXPECT_LT(clock.PeakLeft(), 0.02f);
    EXPECT_GT(clock.PeakRight(), 0.45f);

    // GetPan answers the last value set.
    float pan = 0;
    FMOD_Channel_GetPan(channel, &pan);
    EXPECT_FLOAT_EQ(pan, 1.0f);
}

TEST_F(FmodTest, PausingAGroupHoldsItsSubtreeWhileChannelsKeepTheirOwnFlag)
{
    FMOD_CHANNELGROUP* parent = Group();
    FMOD_CHANNELGROUP* child = Group(parent);
    FMOD_CHANNEL* channel = Play(Load(Tone("tone.wav", 1000)));
    FMOD_Channel_SetChannelGroup(channel, child);
    Run(100);

    // Pausing the parent must hold a channel two levels down: its position freezes and its output
    // falls silent.
    FMOD_ChannelGroup_SetPaused(parent, 1);
    unsigned int held = PositionMs(channel);
    Run(300);
    EXPECT_EQ(PositionMs(channel), held);
    EXPECT_LT(clock.PeakLeft(), 0.001f);
    // Preset to 1 so a read that leaves the value alone cannot pass; the channel's own flag stays
    // 0 because only the group was paused.
    FMOD_BOOL paused = 1;
    FMOD_Channel_GetPaused(channel, &paused);
    EXPECT_EQ(paused, 0);

    FMOD_ChannelGroup_SetPaused(parent, 0);
    Run(100);
    // After resuming, the position moves on from where it was held, within 2 ms.
    EXPECT_NEAR(PositionMs(channel), held + 100, 2);
    EXPECT_GT(clock.PeakLeft(), 0.2f);
}

TEST_F(FmodTest, StoppingAGroupStopsTheChannelsOfItsSubtreeOnly)
{
    FMOD_CHANNELGROUP* parent = Group();
    FMOD_CHANNELGROUP* child = Group(parent);
    FMOD_CHANNELGROUP* other = Group();
    FMOD_SOUND* sound = Load(Tone("tone.wav", 1000));
    FMOD_CHANNEL* inChild = Play(sound);
    FMOD_Channel_SetChannelGroup(inChild, child);
    FMOD_CHANNEL* inOther = Play(sound);
    FMOD_Channel_SetChannelGroup(inOther, other);

    // -1 so an output left untouched fails the check.
    int count = -1;
    FMOD_ChannelGroup_GetNumChannels(child, &count);
    EXPECT_EQ(count, 1);
    // A group counts only the channels directly in it, so the parent has none of its own even
    // though its child holds one.
    FMOD_ChannelGroup_GetNumChannels(parent, &count);
    EXPECT_EQ(count, 0);

    // Stop reaches down the tree: the child's channel stops, the one in the unrelated group plays
    // on, and the child's count drops to 0.
    FMOD_ChannelGroup_Stop(parent);
    EXPECT_FALSE(IsPlaying(inChild));
    EXPECT_TRUE(IsPlaying(inOther));
    FMOD_ChannelGroup_GetNumChannels(child, &count);
    EXPECT_EQ(count, 0);
}

TEST_F(FmodTest, AGroupCannotGoUnderItsOwnSubtree)
{
    FMOD_CHANNELGROUP* parent = Group();
    FMOD_CHANNELGROUP* child = Group(parent);
    // Putting a group under its own child, or under itself, would make a cycle and is refused.
    EXPECT_EQ(FMOD_ChannelGroup_AddGroup(child, parent), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(FMOD_ChannelGroup_AddGroup(child, child), FMOD_ERR_INVALID_PARAM);
}

TEST_F(FmodTest, AFullSystemStealsTheLeastImportantChannel)
{
    // The fixture's system has 16 channels, so sixteen endless plays fill it.
    FMOD_SOUND* sound = Load(Tone("tone.wav", 1000));
    std::vector<FMOD_CHANNEL*> channels;
    for (int i = 0; i < 16; ++i) {
        channels.push_back(Play(sound, -1));
        // Higher numbers mark less important channels here: 5 and 9 get 200 and the rest 100. The
        // expected indices assume the i-th play took channel index i.
        FMOD_Channel_SetPriority(channels.back(), i == 5 || i == 9 ? 200 : 100);
        // Any end callback from a stolen channel fails the test; the captureless lambda converts
        // to the plain callback pointer the library takes.
        FMOD_Channel_SetCallback(channels.back(), [](FMOD_CHANNEL*, FMOD_CHANNEL_CALLBACKTYPE, void*, void*) {
            ADD_FAILURE() << "a stolen channel reported an end";
            return FMOD_OK;
        });
    }
    int index = -1;
    // With no channel free, the play takes the oldest of the least important ones, index 5.
    FMOD_CHANNEL* first = Play(sound);
    FMOD_Channel_GetIndex(first, &index);
    EXPECT_EQ(index, 5) << "the oldest of the highest priority numbers";
    // Priority 0 makes the new channel the most important, so the next steal must pick 9 rather
    // than come back to 5.
    FMOD_Channel_SetPriority(first, 0);
    FMOD_CHANNEL* second = Play(sound);
    FMOD_Channel_GetIndex(second, &index);
    EXPECT_EQ(index, 9);
    // Updates run so that any end callback wrongly raised on a stolen channel would fire.
    Run(100);
}

TEST_F(FmodTest, ReverbAnswersItsStoredParametersAndTakesTheDryShareWhenEnabled)
{
    FMOD_DSP* reverb = nullptr;
    ASSERT_EQ(FMOD_System_CreateDSPByType(system, FMOD_DSP_TYPE_REVERB, &reverb), FMOD_OK);
    // Default values of reverb parameters 0 to 4, read by index.
    const float defaults[] = { 0.5f, 0.5f, 0.33f, 0.66f, 1.0f };
    for (int i = 0; i < 5; ++i) {
        float value = -1;
        EXPECT_EQ(FMOD_DSP_GetParameter(reverb, i, &value, nullptr, 0), FMOD_OK);
        EXPECT_FLOAT_EQ(value, defaults[i]) << i;
    }
    float ignored = 0;
    // Index 5 lies past the last parameter.
    EXPECT_EQ(FMOD_DSP_GetParameter(reverb, 5, &ignored, nullptr, 0), FMOD_ERR_INVALID_PARAM);

    FMOD_CHANNELGROUP* group = Group();
    FMOD_ChannelGroup_AddDSP(group, reverb, nullptr);
    // While bypassed, the active reverb leaves the signal at its full 0.5 peak.
    FMOD_DSP_SetBypass(reverb, 1);
    FMOD_DSP_SetActive(reverb, 1);
    FMOD_CHANNEL* channel = Play(Load(Tone("tone.wav", 1000, 0.5f, 2)), -1);
    FMOD_Channel_SetChannelGroup(channel, group);
    Run(100);
    EXPECT_NEAR(clock.PeakLeft(), 0.5f, TOLERANCE);

    // With no wet signal and a dry mix of 0.5, the output is the dry share alone: 0.5 × 0.5 =
    // 0.25.
    FMOD_DSP_SetParameter(reverb, FMOD_DSP_REVERB_WETMIX, 0.0f);
    FMOD_DSP_SetParameter(reverb, FMOD_DSP_REVERB_DRYMIX, 0.5f);
    FMOD_DSP_SetBypass(reverb, 0);
    Run(100);
    EXPECT_NEAR(clock.PeakLeft(), 0.25f, TOLERANCE);
    FMOD_BOOL bypass = 1;
    FMOD_DSP_GetBypass(reverb, &bypass);
    EXPECT_EQ(bypass, 0);

    // Removing the effect from the group and releasing it brings back the unprocessed 0.5 peak.
    EXPECT_EQ(FMOD_DSP_Remove(reverb), FMOD_OK);
    EXPECT_EQ(FMOD_DSP_Release(reverb), FMOD_OK);
    Run(100);
    EXPECT_NEAR(clock.PeakLeft(), 0.5f, TOLERANCE);
}

TEST_F(FmodTest, MemoryStatisticsFollowDecodedAudio)
{
    int before = 0;
    // Only the current allocation count is asked for; the other outputs are skipped with null and
    // 0.
    FMOD_Memory_GetStats(&before, nullptr, 0);
    FMOD_SOUND* sound = Load(Tone("tone.wav", 1000));
    int loaded = 0;
    FMOD_Memory_GetStats(&loaded, nullptr, 0);
    // A 1000 ms mono tone at 44100 Hz in 16 bits decodes to 44100 frames × 2 bytes = 88200 bytes,
    // the whole growth expected.
    EXPECT_EQ(loaded - before, 44100 * 2);
    FMOD_Sound_Release(sound);
    int after = 0;
    FMOD_Memory_GetStats(&after, nullptr, 0);
    // Releasing the sound must give back every byte it took.
    EXPECT_EQ(after, before);
}

TEST(FmodErrorString, AnswersTheLibraryTexts)
{
    // Each code's text must match exactly, trailing spaces included.
    const std::pair<FMOD_RESULT, const char*> texts[] = {
        { FMOD_ERR_FILE_BAD, "Error loading file. " },
        { FMOD_ERR_FILE_COULDNOTSEEK,
            "Couldn't perform seek operation.  This is a limitation of the medium (ie netstreams) or the "
            "file "
            "format. " },
        { FMOD_ERR_FILE_EOF,
            "End of file unexpectedly reached while trying to read essential data (truncated data?). " },
        { FMOD_ERR_FILE_NOTFOUND, "File not found. " },
        { FMOD_ERR_FORMAT, "Unsupported file or audio format. " },
        { FMOD_ERR_INVALID_PARAM, "An invalid parameter was passed to this function. " },
        // A code without a text, within the values the enumeration can hold.
        { static_cast<FMOD_RESULT>(61), "Unknown error." },
    };
    // The code is streamed after a failure so the message names it.
    for (const auto& [code, text] : texts)
        EXPECT_STREQ(FMOD_ErrorString(code), text) << code;
}

} // namespace
