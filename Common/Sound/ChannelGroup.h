#pragma once

#include "Common/Sound/VolumeFader.h"
#include "Platforms/FmodEx/Fmod.h"

namespace Zobrel {

class SoundChannel;

// One of the sound system's channel groups: a library channel group with a
// timed volume ramp, faded pause, resume and stop, a channel limit and its
// own reverb unit (present, bypassed until enabled).
class ChannelGroup {
public:
    explicit ChannelGroup(FMOD_SYSTEM* system);

    void Release();
    void AddGroup(ChannelGroup* child);
    void AssignChannel(SoundChannel& channel);

    void SetVolume(float volume, float fadeSeconds);
    float GetVolume() const;
    void Pause(float fadeSeconds);
    void Resume(float fadeSeconds);
    void Stop(float fadeSeconds);
    bool IsPaused() const;
    bool IsFull() const;
    int GetMaxAudibleChannels() const { return maxAudibleChannels_; }
    void SetMaxAudibleChannels(int count) { maxAudibleChannels_ = count; }

    void SetReverbRoomSize(float value);
    float GetReverbRoomSize() const;
    void SetReverbDamp(float value);
    float GetReverbDamp() const;
    void SetReverbWetDryMix(float value);
    float GetReverbWetDryMix() const;
    void SetReverbWidth(float value);
    float GetReverbWidth() const;
    void SetReverbEnabled(bool enabled);
    bool IsReverbEnabled() const;

    void Update(float dt);

private:
    void ApplyVolume(float volume);
    void SetReverbParameter(int index, float value);
    float GetReverbParameter(int index) const;

    FMOD_CHANNELGROUP* group_ = nullptr;
    FMOD_DSP* reverb_ = nullptr;
    VolumeFader ramps_;
    int maxAudibleChannels_ = -1;
};

} // namespace Zobrel
