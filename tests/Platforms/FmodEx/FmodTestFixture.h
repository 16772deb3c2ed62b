/*
 * Shared fixture for the FMOD tests. Each test gets a temporary folder for generated tone files, a
 * loopback harness that replaces the output clock, and a system made in SetUp through
 * CreateLoopbackSystem and released in TearDown. A test writes a tone with Tone, creates a sound
 * with Load and starts it with Play. It then calls Run, which moves the test clock and updates the
 * system so mixing, positions and end callbacks advance. RecordEnd stores ended channel indices in
 * the process-wide endedIndices, which SetUp empties.
 */
#pragma once

#include "Platforms/FmodEx/Fmod.h"
#include "tests/Platforms/FmodEx/LoopbackHarness.h"
#include "tests/Platforms/FmodEx/SoundFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Creation modes passed to CreateSound and compared against what a channel reports back.
constexpr FMOD_MODE SAMPLE_MODE = 0x0800024A;
constexpr FMOD_MODE STREAM_MODE = 0x080000CA;

// The indices of the channels whose end RecordEnd was told of, in order.
inline std::vector<int> endedIndices;

inline FMOD_RESULT RecordEnd(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*)
{
    int index = -1;
    // The index is looked up for every callback type but stored only for an end.
    FMOD_Channel_GetIndex(channel, &index);
    if (type == FMOD_CHANNEL_CALLBACKTYPE_END)
        endedIndices.push_back(index);
    return FMOD_OK;
}

// A loopback system with sound files in a temporary folder.
class FmodTest : public testing::Test {
protected:
    void SetUp() override
    {
        system = VandrilTest::CreateLoopbackSystem();
        endedIndices.clear();
    }
    // TearDown runs before members are destroyed, so the system is released while the harness and
    // folder still exist.
    void TearDown() override { EXPECT_EQ(FMOD_System_Release(system), FMOD_OK); }

    std::string Tone(const std::string& name, int milliseconds, float amplitude = 0.5f, int channels = 1,
        VandrilTest::SoundFormat format = VandrilTest::SoundFormat::Wav)
    {
        std::string path = files / name;
        VandrilTest::WriteTone(path, format, milliseconds, amplitude, channels);
        return path;
    }

    // A mono tone loaded as a sample (from WAV) or as a stream (from Ogg).
    FMOD_SOUND* LoadTone(FMOD_MODE mode, int milliseconds)
    {
        const bool sample = mode == SAMPLE_MODE;
        return Load(Tone(sample ? "sample.wav" : "stream.ogg", milliseconds, 0.5f, 1,
                        sample ? VandrilTest::SoundFormat::Wav : VandrilTest::SoundFormat::Ogg),
            mode);
    }

    FMOD_SOUND* Load(const std::string& path, FMOD_MODE mode = SAMPLE_MODE)
    {
        FMOD_SOUND* sound = nullptr;
        EXPECT_EQ(FMOD_System_CreateSound(system, path.c_str(), mode, nullptr, &sound), FMOD_OK) << path;
        return sound;
    }

    FMOD_CHANNEL* Play(FMOD_SOUND* sound, int loopCount = 0, bool paused = false)
    {
        FMOD_CHANNEL* channel = nullptr;
        // The channel starts paused so its loop count and pause state are set before any audio
        // advances; the last call unpauses unless asked not to.
        EXPECT_EQ(FMOD_System_PlaySound(system, FMOD_CHANNEL_FREE, sound, 1, &channel), FMOD_OK);
        EXPECT_EQ(FMOD_Channel_SetLoopCount(channel, loopCount), FMOD_OK);
        EXPECT_EQ(FMOD_Channel_SetPaused(channel, paused), FMOD_OK);
        return channel;
    }

    // Lets `milliseconds` pass in steps of at most 50 ms, updating after each.
    void Run(int milliseconds)
    {
        while (milliseconds > 0) {
            // For example, Run(120) advances 50, 50 and then 20, with an update after each step.
            int step = std::min(milliseconds, 50);
            clock.AdvanceClock(step);
            // ASSERT returns from Run at the first failing update.
            ASSERT_EQ(FMOD_System_Update(system), FMOD_OK);
            milliseconds -= step;
        }
    }

    FMOD_CHANNELGROUP* Group(FMOD_CHANNELGROUP* parent = nullptr)
    {
        FMOD_CHANNELGROUP* group = nullptr;
        EXPECT_EQ(FMOD_System_CreateChannelGroup(system, nullptr, &group), FMOD_OK);
        // Without a parent, the group stays where CreateChannelGroup puts it.
        if (parent) {
            EXPECT_EQ(FMOD_ChannelGroup_AddGroup(parent, group), FMOD_OK);
        }
        return group;
    }

    bool IsPlaying(FMOD_CHANNEL* channel)
    {
        FMOD_BOOL playing = 0;
        FMOD_Channel_IsPlaying(channel, &playing);
        return playing != 0;
    }

    int LoopCount(FMOD_CHANNEL* channel)
    {
        // -2 so a failed read cannot look like -1, the endless count.
        int count = -2;
        EXPECT_EQ(FMOD_Channel_GetLoopCount(channel, &count), FMOD_OK);
        return count;
    }

    unsigned int PositionMs(FMOD_CHANNEL* channel)
    {
        unsigned int position = 0;
        EXPECT_EQ(FMOD_Channel_GetPosition(channel, &position, FMOD_TIMEUNIT_MS), FMOD_OK);
        return position;
    }

    VandrilTest::TempDir files;
    VandrilTest::LoopbackHarness clock;
    FMOD_SYSTEM* system = nullptr;
};
