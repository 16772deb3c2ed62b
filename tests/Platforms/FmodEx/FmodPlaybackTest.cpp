// Loop counts, end notifications, streams, positions and file handling.
#include "Platforms/FmodEx/Output.h"
#include "tests/Platforms/FmodEx/FmodTestFixture.h"

#include <vector>

namespace {

using VandrilTest::SoundFormat;

using FmodPlaybackTest = FmodTest;

TEST_F(FmodPlaybackTest, LoopCountCountsDownAndTheEndIsReportedFromAnUpdate)
{
    // Both modes run the same steps with the same timings, and SCOPED_TRACE tags any failure with
    // the mode.
    for (FMOD_MODE mode : { SAMPLE_MODE, STREAM_MODE }) {
        SCOPED_TRACE(mode);
        // A 200 ms tone with loop count 2 plays three times, 600 ms in all.
        FMOD_CHANNEL* channel = Play(LoadTone(mode, 200), 2);
        FMOD_Channel_SetCallback(channel, RecordEnd);
        EXPECT_EQ(LoopCount(channel), 2);
        // At 300 ms it is 100 ms into its second pass, so one loop remains.
        Run(300);
        EXPECT_EQ(LoopCount(channel), 1);
        EXPECT_NEAR(PositionMs(channel), 100, 2);
        // At 500 ms it is in its last pass: count 0, still playing, and no end reported yet.
        Run(200);
        EXPECT_EQ(LoopCount(channel), 0);
        EXPECT_TRUE(IsPlaying(channel));
        EXPECT_TRUE(endedIndices.empty());
        // At 650 ms the 600 ms of play are over, and the end arrives through an update inside Run,
        // for channel index 0.
        Run(150);
        EXPECT_FALSE(IsPlaying(channel));
        EXPECT_EQ(endedIndices, std::vector<int> { 0 });
        // The last 40 ms, from 610 to 650, must be silent.
        EXPECT_LT(clock.PeakLeft(40), 0.001f);
        // Cleared so the second mode's end is checked on its own.
        endedIndices.clear();
    }
}

TEST_F(FmodPlaybackTest, InfiniteLoopsNeverEnd)
{
    // A 30 ms tone loops about 66 times in 2000 ms, yet the count stays -1 and no end is reported.
    FMOD_CHANNEL* channel = Play(Load(Tone("short.wav", 30)), -1);
    FMOD_Channel_SetCallback(channel, RecordEnd);
    Run(2000);
    EXPECT_TRUE(IsPlaying(channel));
    EXPECT_EQ(LoopCount(channel), -1);
    EXPECT_GT(clock.PeakLeft(), 0.25f);
    EXPECT_TRUE(endedIndices.empty());
}

TEST_F(FmodPlaybackTest, ChannelsAdvanceOnlyWhileUnpaused)
{
    // Started paused: the position stays 0 through 200 ms, yet the channel still counts as
    // playing.
    FMOD_CHANNEL* channel = Play(Load(Tone("tone.wav", 500)), 0, true);
    Run(200);
    EXPECT_EQ(PositionMs(channel), 0u);
    EXPECT_TRUE(IsPlaying(channel));
    FMOD_Channel_SetPaused(channel, 0);
    Run(200);
    EXPECT_NEAR(PositionMs(channel), 200, 2);
}

TEST_F(FmodPlaybackTest, PositionAndLengthAreInMilliseconds)
{
    for (FMOD_MODE mode : { SAMPLE_MODE, STREAM_MODE }) {
        SCOPED_TRACE(mode);
        // Samples come from WAV and streams from FLAC, each 1500 ms and stereo.
        FMOD_SOUND* sound = Load(Tone(mode == SAMPLE_MODE ? "a.wav" : "a.flac", 1500, 0.5f, 2,
                                     mode == SAMPLE_MODE ? SoundFormat::Wav : SoundFormat::Flac),
            mode);
        unsigned int length = 0;
        ASSERT_EQ(FMOD_Sound_GetLength(sound, &length, FMOD_TIMEUNIT_MS), FMOD_OK);
        EXPECT_EQ(length, 1500u);
        FMOD_CHANNEL* channel = Play(sound);
        FMOD_MODE channelMode = 0;
        FMOD_Channel_GetMode(channel, &channelMode);
        // The channel reports the mode its sound was created with.
        EXPECT_EQ(channelMode, mode);
        Run(250);
        EXPECT_NEAR(PositionMs(channel), 250, 2);
        // A seek in milliseconds shows at once, before any update.
        ASSERT_EQ(FMOD_Channel_SetPosition(channel, 1200, FMOD_TIMEUNIT_MS), FMOD_OK);
        EXPECT_NEAR(PositionMs(channel), 1200, 2);
        Run(200);
        EXPECT_NEAR(PositionMs(channel), 1400, 2);
        // 1400 + 150 passes the 1500 ms end, so the channel has stopped.
        Run(150);
        EXPECT_FALSE(IsPlaying(channel));
        FMOD_Sound_Release(sound);
    }
}

TEST_F(FmodPlaybackTest, AStreamPlaysOnOneChannelAtATime)
{
    FMOD_SOUND* music = Load(Tone("music.ogg", 1000, 0.5f, 1, SoundFormat::Ogg), STREAM_MODE);
    FMOD_CHANNEL* first = Play(music);
    Run(100);
    // Playing a stream again takes it from the first channel, which stops, and the new channel
    // starts at 0.
    FMOD_CHANNEL* second = Play(music);
    EXPECT_FALSE(IsPlaying(first));
    EXPECT_TRUE(IsPlaying(second));
    EXPECT_EQ(PositionMs(second), 0u);
}

TEST_F(FmodPlaybackTest, ReleasingASoundStopsItsChannelsQuietly)
{
    FMOD_SOUND* sound = Load(Tone("tone.wav", 1000));
    FMOD_CHANNEL* channel = Play(sound);
    FMOD_Channel_SetCallback(channel, RecordEnd);
    // Release stops the channel at once; even after updates no end callback comes, and only
    // silence is rendered.
    EXPECT_EQ(FMOD_Sound_Release(sound), FMOD_OK);
    EXPECT_FALSE(IsPlaying(channel));
    Run(100);
    EXPECT_TRUE(endedIndices.empty());
    EXPECT_LT(clock.PeakLeft(), 0.001f);
}

TEST_F(FmodPlaybackTest, DecodesEveryFormatItNames)
{
    // Each format written through libsndfile here must be read back by the library.
    const std::pair<SoundFormat, const char*> formats[] = {
        { SoundFormat::Wav, "f.wav" },
        { SoundFormat::Ogg, "f.ogg" },
        { SoundFormat::Flac, "f.flac" },
        { SoundFormat::Mp3, "f.mp3" },
    };
    for (const auto& [format, name] : formats) {
        SCOPED_TRACE(name);
        FMOD_SOUND* sound = Load(Tone(name, 400, 0.5f, 1, format));
        unsigned int length = 0;
        FMOD_Sound_GetLength(sound, &length, FMOD_TIMEUNIT_MS);
        // A decoded length may differ from the written 400 ms by up to 60 ms.
        EXPECT_NEAR(length, 400, 60);
        Play(sound);
        Run(200);
        // The tone is mono, so both sides must match within 0.05, and a peak above 0.2 shows it
        // decoded to an audible signal.
        EXPECT_NEAR(clock.PeakLeft(), clock.PeakRight(), 0.05f);
        EXPECT_GT(clock.PeakLeft(), 0.2f);
        FMOD_Sound_Release(sound);
    }
}

TEST_F(FmodPlaybackTest, UnreadableFilesGiveTheirCodes)
{
    // 5000 bytes with no audio header.
    files.WriteFile("noise.wav", std::string(5000, 'x'));
    std::string tone = Tone("tone.wav", 100);
    // Only the first 30 bytes of a valid WAV file.
    files.WriteFile("cut.wav", VandrilTest::ReadWholeFile(tone).substr(0, 30));
    // The folder itself, given as a path, fails with FMOD_ERR_FILE_BAD.
    const std::pair<std::string, FMOD_RESULT> cases[] = {
        { files / "missing.wav", FMOD_ERR_FILE_NOTFOUND },
        { files / "noise.wav", FMOD_ERR_FORMAT },
        { files / "cut.wav", FMOD_ERR_FORMAT },
        { files.Path(), FMOD_ERR_FILE_BAD },
    };
    for (const auto& [path, code] : cases) {
        // Preset to a non-null value so the next check shows that a failed create clears the
        // output.
        FMOD_SOUND* sound = reinterpret_cast<FMOD_SOUND*>(1);
        EXPECT_EQ(FMOD_System_CreateSound(system, path.c_str(), SAMPLE_MODE, nullptr, &sound), code) << path;
        EXPECT_EQ(sound, nullptr);
    }
}

// File access that fails on purpose after a number of good reads.
int readsBeforeFailure = 0;
// The code FailingRead returns once its good reads are used up.
FMOD_RESULT failureCode = FMOD_OK;

// Post-decrement: with readsBeforeFailure at 3 the checks see 3, 2 and 1 and read, while the
// fourth call sees 0 and fails. The counter keeps falling, so every later call fails too.
FMOD_RESULT FailingRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
{
    if (readsBeforeFailure-- <= 0)
        return failureCode;
    auto* file = static_cast<std::FILE*>(handle);
    *read = static_cast<unsigned int>(std::fread(buffer, 1, size, file));
    // A short read is reported as the end of the file.
    return *read == size ? FMOD_OK : FMOD_ERR_FILE_EOF;
}

// The size is measured by seeking to the end and taking the offset; a missing file gives
// FMOD_ERR_FILE_NOTFOUND.
FMOD_RESULT FileOpen(const char* name, int, unsigned int* size, void** handle, void**)
{
    std::FILE* file = std::fopen(name, "rb");
    if (!file)
        return FMOD_ERR_FILE_NOTFOUND;
    std::fseek(file, 0, SEEK_END);
    *size = static_cast<unsigned int>(std::ftell(file));
    *handle = file;
    return FMOD_OK;
}

FMOD_RESULT FileClose(void* handle, void*)
{
    std::fclose(static_cast<std::FILE*>(handle));
    return FMOD_OK;
}

FMOD_RESULT FileSeek(void* handle, unsigned int position, void*)
{
    // Any nonzero result from fseek becomes FMOD_ERR_FILE_COULDNOTSEEK.
    return std::fseek(static_cast<std::FILE*>(handle), position, SEEK_SET) == 0 ? FMOD_OK
                                                                                : FMOD_ERR_FILE_COULDNOTSEEK;
}

TEST_F(FmodPlaybackTest, AFailingFileAccessFailsTheSoundWithItsCode)
{
    // Every file access of this system now goes through the four callbacks above.
    ASSERT_EQ(FMOD_System_SetFileSystem(system, FileOpen, FileClose, FailingRead, FileSeek, 2048), FMOD_OK);
    std::string tone = Tone("tone.wav", 500);
    // For each code, three reads succeed and the next returns that code; CreateSound must pass the
    // same code back and leave no sound.
    for (FMOD_RESULT code : { FMOD_ERR_FILE_BAD, FMOD_ERR_FILE_EOF }) {
        readsBeforeFailure = 3;
        failureCode = code;
        FMOD_SOUND* sound = nullptr;
        EXPECT_EQ(FMOD_System_CreateSound(system, tone.c_str(), SAMPLE_MODE, nullptr, &sound), code);
        EXPECT_EQ(sound, nullptr);
    }
    // With room for 1000 reads the same file loads, so the system still works after the failures.
    readsBeforeFailure = 1000;
    Load(tone);
}

TEST(FmodSystem, FindsNoDefaultDeviceUnderTheLoopbackClockAndStartsWithNoSound)
{
    // The harness comes first so the system is created under the replaced clock;
    // CreateLoopbackSystem throws if the default device opens anyway.
    VandrilTest::LoopbackHarness clock;
    FMOD_SYSTEM* system = VandrilTest::CreateLoopbackSystem();
    unsigned int version = 0;
    EXPECT_EQ(FMOD_System_GetVersion(system, &version), FMOD_OK);
    // Any nonzero version is accepted.
    EXPECT_NE(version, 0u);
    EXPECT_EQ(FMOD_System_Update(system), FMOD_OK);
    EXPECT_EQ(FMOD_System_Release(system), FMOD_OK);
}

// Opens a throwaway system on the default output and reports only Init's outcome; the system is
// released whatever that outcome is.
FMOD_RESULT InitWithTheDefaultDevice()
{
    FMOD_SYSTEM* system = nullptr;
    FMOD_System_Create(&system);
    const FMOD_RESULT result = FMOD_System_Init(system, 16, FMOD_INIT_3D_RIGHTHANDED, nullptr);
    EXPECT_EQ(FMOD_System_Release(system), FMOD_OK);
    return result;
}

TEST(FmodSystem, TheDefaultDeviceOpenedAheadGivesTheOutcomeOfOpeningItThen)
{
    // Whether this machine has an audio device or not, the early opening
    // changes nothing but the waiting; the next system opens its own.
    const FMOD_RESULT opened = InitWithTheDefaultDevice();
    // Starting the early opening must not change what a later Init returns, checked twice.
    Zobrel::FmodEx::Output::BeginOpeningDefaultDevice();
    EXPECT_EQ(opened, InitWithTheDefaultDevice());
    EXPECT_EQ(opened, InitWithTheDefaultDevice());

    // A machine without a device (the replaced clock) never gets the one
    // opened ahead: the system falls back to no sound output.
    Zobrel::FmodEx::Output::BeginOpeningDefaultDevice();
    // The clock is replaced after the early opening began, and CreateLoopbackSystem throws if the
    // default device still opens.
    VandrilTest::LoopbackHarness clock;
    FMOD_SYSTEM* system = VandrilTest::CreateLoopbackSystem();
    EXPECT_EQ(FMOD_System_Release(system), FMOD_OK);
}

// On a machine without an audio device the loopback device comes from the
// early opening too; a system on it mixes and keeps time as one that opened
// its own.
class FmodEarlyOpeningTest : public FmodTest {
protected:
    void SetUp() override
    {
        // The early opening starts before the fixture makes its system, so that system is created
        // after it.
        Zobrel::FmodEx::Output::BeginOpeningDefaultDevice();
        FmodTest::SetUp();
    }
};

TEST_F(FmodEarlyOpeningTest, TheFallbackSystemPlaysAndEndsSounds)
{
    FMOD_CHANNEL* channel = Play(Load(Tone("tone.wav", 200)));
    FMOD_Channel_SetCallback(channel, RecordEnd);
    Run(100);
    EXPECT_GT(clock.PeakLeft(), 0.25f);
    // 100 ms in, the position follows the test clock within 2 ms.
    EXPECT_NEAR(PositionMs(channel), 100, 2);
    Run(150);
    EXPECT_FALSE(IsPlaying(channel));
    // The channel ends within 250 ms and is reported once, for index 0.
    EXPECT_EQ(endedIndices, std::vector<int> { 0 });
}

} // namespace
