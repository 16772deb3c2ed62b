#pragma once

#include "Platforms/FmodEx/Channel.h"
#include "Platforms/FmodEx/ChannelGroup.h"
#include "Platforms/FmodEx/Dsp.h"
#include "Platforms/FmodEx/FileSystem.h"
#include "Platforms/FmodEx/Output.h"
#include "Platforms/FmodEx/Sound.h"
#include "Platforms/FmodEx/SoundGroup.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zobrel::FmodEx {

// A sound system: its output, channels, groups, sounds and reverb units.
// Channels advance between updates (on the loopback device, inside them);
// an update delivers the end notifications of the channels that finished.
class System {
public:
    System();
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    static constexpr unsigned int VERSION = 0x00044400;

    FMOD_RESULT SetOutput(FMOD_OUTPUTTYPE output);
    FMOD_RESULT Init(int maxChannels);
    bool IsInitialised() const { return output_.IsOpen(); }
    void SetFileSystem(const FileSystem& fileSystem) { fileSystem_ = fileSystem; }
    void Update();

    FMOD_RESULT CreateSound(const char* name, FMOD_MODE mode, Sound*& sound);
    void ReleaseSound(Sound& sound);
    FMOD_RESULT PlaySound(int channelIndex, Sound& sound, bool paused, Channel*& channel);
    Channel* GetChannel(int index);

    ChannelGroup* CreateChannelGroup();
    // The master group cannot be released.
    bool ReleaseChannelGroup(ChannelGroup& group);
    ChannelGroup& MasterChannelGroup() { return *masterGroup_; }
    void StopChannelsWithin(const ChannelGroup& group);
    int CountChannelsIn(const ChannelGroup& group) const;

    Dsp* CreateReverb();
    void ReleaseDsp(Dsp& dsp);

    SoundGroup& MasterSoundGroup() { return masterSoundGroup_; }
    float MasterSoundGroupVolume() const { return masterSoundGroup_.Volume(); }

    Output& GetOutput() { return output_; }
    // Re-applies every active channel's mix after a group, reverb or master
    // change.
    void RefreshMix();

private:
    Channel* PickChannel(int channelIndex);
    void FeedChannels();
    void ReleaseEverything();

    Output output_;
    FMOD_OUTPUTTYPE outputType_ = FMOD_OUTPUTTYPE_AUTODETECT;
    FileSystem fileSystem_ = FileSystem::OperatingSystemFiles();
    SoundGroup masterSoundGroup_ { *this };
    std::vector<std::unique_ptr<Channel>> channels_;
    std::vector<std::unique_ptr<Sound>> sounds_;
    std::vector<std::unique_ptr<Dsp>> dsps_;
    std::vector<std::unique_ptr<ChannelGroup>> groups_;
    ChannelGroup* masterGroup_ = nullptr;
    std::uint64_t startSerial_ = 0;
    bool refreshing_ = false;
};

} // namespace Zobrel::FmodEx
