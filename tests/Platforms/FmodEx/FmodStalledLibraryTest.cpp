// A sound library whose own set-up waits on a sound server that never
// answers. The library stays so for the rest of the process, so these tests
// are a program of their own, each test a process of its own.
#include "Platforms/FmodEx/Output.h"
#include "tests/Platforms/FmodEx/FmodTestFixture.h"
#include "tests/Platforms/FmodEx/StalledSoundServer.h"

#include <cstdlib>
#include <optional>

namespace {

using VandrilTest::SoundFormat;

// The program's start with the sound server stalled: the device is opened
// ahead, from inside the stalled set-up. Systems are made once its time has
// passed, while the library still waits on the server; the end checks that
// it still does.
class StalledLibrary {
public:
    StalledLibrary()
    {
        for (const auto& [name, value] : server_.ClientEnvironment())
            setenv(name.c_str(), value.c_str(), 1);
        Zobrel::FmodEx::Output::BeginOpeningDefaultDevice();
    }

    ~StalledLibrary()
    {
        EXPECT_GT(server_.AcceptedConnections(), 0);
        EXPECT_FALSE(server_.AClientHungUp()) << "the library gave up on the server before the test ended";
    }

private:
    VandrilTest::StalledSoundServer server_;
};

TEST(FmodStalledLibrary, TheDefaultDeviceFailsAndASystemWithoutOutputStillStarts)
{
    StalledLibrary stalled;
    FMOD_SYSTEM* system = nullptr;
    ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
    EXPECT_EQ(FMOD_System_Init(system, 16, FMOD_INIT_3D_RIGHTHANDED, nullptr), FMOD_ERR_OUTPUT_INIT);
    EXPECT_EQ(FMOD_System_SetOutput(system, FMOD_OUTPUTTYPE_NOSOUND), FMOD_OK);
    EXPECT_EQ(FMOD_System_Init(system, 16, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    EXPECT_EQ(FMOD_System_Update(system), FMOD_OK);
    EXPECT_EQ(FMOD_System_Release(system), FMOD_OK);
}

// Channels of a system without the library, on the test clock.
class FmodStalledLibraryTest : public FmodTest {
protected:
    void SetUp() override
    {
        stalled.emplace();
        FmodTest::SetUp();
    }

    void TearDown() override
    {
        FmodTest::TearDown();
        stalled.reset();
    }

    std::optional<StalledLibrary> stalled;
};

TEST_F(FmodStalledLibraryTest, ChannelsWithoutTheLibraryKeepTimeLoopAndEnd)
{
    for (FMOD_MODE mode : { SAMPLE_MODE, STREAM_MODE }) {
        SCOPED_TRACE(mode);
        endedIndices.clear();
        FMOD_SOUND* sound = LoadTone(mode, 200);
        unsigned int length = 0;
        ASSERT_EQ(FMOD_Sound_GetLength(sound, &length, FMOD_TIMEUNIT_MS), FMOD_OK);
        EXPECT_EQ(length, 200u);
        // Paused a second in its second pass, a sound played three times
        // ends 600 ms of play after its start.
        FMOD_CHANNEL* channel = Play(sound, 2);
        FMOD_Channel_SetCallback(channel, RecordEnd);
        Run(300);
        FMOD_Channel_SetPaused(channel, 1);
        Run(1000);
        EXPECT_EQ(LoopCount(channel), 1);
        EXPECT_NEAR(PositionMs(channel), 100, 2);
        FMOD_Channel_SetPaused(channel, 0);
        Run(250);
        EXPECT_EQ(LoopCount(channel), 0);
        EXPECT_NEAR(PositionMs(channel), 150, 2);
        EXPECT_TRUE(endedIndices.empty());
        Run(100);
        EXPECT_FALSE(IsPlaying(channel));
        EXPECT_EQ(endedIndices, std::vector<int> { 0 });
        FMOD_Sound_Release(sound);
    }
}

TEST_F(FmodStalledLibraryTest, ChannelsWithoutTheLibrarySeekAndGiveWay)
{
    FMOD_SOUND* music = Load(Tone("music.flac", 1500, 0.5f, 2, SoundFormat::Flac), STREAM_MODE);
    FMOD_CHANNEL* channel = Play(music);
    Run(700);
    // Back, then to the end's last moments.
    ASSERT_EQ(FMOD_Channel_SetPosition(channel, 100, FMOD_TIMEUNIT_MS), FMOD_OK);
    Run(300);
    EXPECT_NEAR(PositionMs(channel), 400, 2);
    ASSERT_EQ(FMOD_Channel_SetPosition(channel, 1450, FMOD_TIMEUNIT_MS), FMOD_OK);
    Run(100);
    EXPECT_FALSE(IsPlaying(channel));
    FMOD_CHANNEL* first = Play(music);
    Run(100);
    FMOD_CHANNEL* second = Play(music);
    EXPECT_FALSE(IsPlaying(first));
    EXPECT_EQ(PositionMs(second), 0u);

    FMOD_CHANNELGROUP* group = Group();
    FMOD_Channel_SetChannelGroup(second, group);
    FMOD_ChannelGroup_SetPaused(group, 1);
    Run(300);
    EXPECT_EQ(PositionMs(second), 0u);
    FMOD_ChannelGroup_SetPaused(group, 0);
    Run(300);
    EXPECT_NEAR(PositionMs(second), 300, 2);
}

} // namespace
