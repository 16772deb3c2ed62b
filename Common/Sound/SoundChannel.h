#pragma once

#include "Common/Core/Vector3.h"
#include "Common/Sound/SoundTypes.h"
#include "Common/Sound/VolumeFader.h"
#include "Platforms/FmodEx/Fmod.h"

namespace Zobrel {

class SoundInstance;

// One of the sound system's channel slots: the sound on one library channel
// and its timed fades, which advance in Update.
class SoundChannel {
public:
    SoundChannel() { Clear(); }

    void Init(SoundInstance* sound, SoundHandle handle, FMOD_CHANNEL* channel);
    void Clear();

    SoundInstance* GetSoundInstance() const { return sound_; }
    SoundHandle GetHandle() const { return handle_; }
    FMOD_CHANNEL* GetChannel() const { return channel_; }

    // A channel that no longer plays empties the slot.
    bool IsPlaying();
    void SetVolume(float volume, float fadeSeconds);
    float GetVolume() const;
    void SetPan(float pan, float fadeSeconds);
    float GetPan() const;
    void Pause(float fadeSeconds);
    void Resume(float fadeSeconds);
    void Stop(float fadeSeconds);
    bool IsPaused() const;
    void SetLoopCount(int loopCount);
    int GetLoopCount() const;
    float GetDuration() const;
    float GetPlayPosition() const;
    int GetPosition() const;
    void SetPosition(int milliseconds);
    void SetPriority(int priority);
    int GetPriority() const;
    void SetEndingFadeOut(float seconds) { endingFadeOut_ = seconds; }
    float GetEndingFadeOut() const { return endingFadeOut_; }
    void SetChannelGroup(FMOD_CHANNELGROUP* group);
    void Set3DAttributes(const Vector3& position, const Vector3& velocity);

    void Update(float dt);

private:
    void ApplyVolume(float volume);
    // The factor of the ending fade-out, or false outside its window.
    bool EndingFadeFactor(float& factor) const;

    SoundInstance* sound_;
    SoundHandle handle_;
    FMOD_CHANNEL* channel_;
    FadedValue pan_;
    float endingFadeOut_;
    VolumeFader fades_;
};

} // namespace Zobrel
