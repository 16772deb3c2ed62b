#pragma once

#include "Platforms/FmodEx/Fmod.h"
#include "Platforms/FmodEx/SourceQueue.h"

#include <cstdint>

namespace Zobrel::FmodEx {

class ChannelGroup;
class Sound;
class System;

// One of a system's channels, by index. A channel is active from the play
// call that takes it until its sound ends, it is stopped or another sound
// takes it over; an inactive channel takes settings and ignores them.
class Channel {
public:
    Channel(System& system, int index);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    static constexpr int DEFAULT_PRIORITY = 128;

    System& OwnerSystem() const { return system_; }
    int Index() const { return index_; }
    bool IsActive() const { return sound_ != nullptr; }
    Sound* CurrentSound() const { return sound_; }
    std::uint64_t StartSerial() const { return startSerial_; }

    void Begin(Sound& sound, ChannelGroup& group, bool paused, std::uint64_t startSerial);
    // Silences the channel without an end notification.
    void End();

    ChannelGroup* Group() const { return group_; }
    void SetGroup(ChannelGroup& group);

    float Volume() const { return volume_; }
    void SetVolume(float volume);
    float Pan() const { return pan_; }
    void SetPan(float pan);
    bool Paused() const { return paused_; }
    void SetPaused(bool paused);
    int Priority() const { return priority_; }
    void SetPriority(int priority);
    int LoopCount();
    void SetLoopCount(int loopCount);
    std::uint32_t PositionMilliseconds();
    void SetPositionMilliseconds(std::uint32_t position);
    FMOD_CHANNEL_CALLBACK Callback() const { return callback_; }
    void SetCallback(FMOD_CHANNEL_CALLBACK callback) { callback_ = callback; }

    // Applies the gain, pause and reverb sends that the channel's groups,
    // the master sound group and its own settings add up to.
    void ApplyMix();
    void Feed() { queue_.Feed(); }
    bool Finished() { return IsActive() && queue_.Finished(); }

private:
    void ApplyPan();
    void ApplyReverbSends(ALuint slot, float dry);

    System& system_;
    const int index_;
    SourceQueue queue_;
    ALuint dryFilter_ = 0;
    Sound* sound_ = nullptr;
    ChannelGroup* group_ = nullptr;
    FMOD_CHANNEL_CALLBACK callback_ = nullptr;
    std::uint64_t startSerial_ = 0;
    float volume_ = 1.0f;
    float pan_ = 0.0f;
    bool paused_ = false;
    int priority_ = DEFAULT_PRIORITY;
};

} // namespace Zobrel::FmodEx
