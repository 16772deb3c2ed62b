// The group and handle operations of the sound system, each forwarded to
// the group of the index or the slot of the handle.
#include "Common/Sound/ChannelGroup.h"
#include "Common/Sound/SoundSystem.h"

namespace Zobrel {

void SoundSystem::SetGroupVolume(int group, float volume, float fadeSeconds)
{
    // Every group operation has this shape: the int picks the group, and a lambda capturing the
    // arguments by reference runs on that ChannelGroup.
    OnGroup(group, [&](ChannelGroup& g) { g.SetVolume(volume, fadeSeconds); });
}

float SoundSystem::GetGroupVolume(int group) const
{
    // Getters return whatever OnGroup gives back, so the result for a group index it cannot
    // resolve is decided there.
    return OnGroup(group, [](ChannelGroup& g) { return g.GetVolume(); });
}

void SoundSystem::PauseGroup(int group, float fadeSeconds)
{
    // fadeSeconds reaches the group unchanged; this layer neither clamps nor checks it.
    OnGroup(group, [&](ChannelGroup& g) { g.Pause(fadeSeconds); });
}

void SoundSystem::ResumeGroup(int group, float fadeSeconds)
{
    OnGroup(group, [&](ChannelGroup& g) { g.Resume(fadeSeconds); });
}

void SoundSystem::StopGroup(int group, float fadeSeconds)
{
    OnGroup(group, [&](ChannelGroup& g) { g.Stop(fadeSeconds); });
}

bool SoundSystem::IsGroupPaused(int group) const
{
    return OnGroup(group, [](ChannelGroup& g) { return g.IsPaused(); });
}

void SoundSystem::SetReverbRoomSize(int group, float value)
{
    // Reverb settings are kept per group, and each value passes through here with no range check.
    OnGroup(group, [&](ChannelGroup& g) { g.SetReverbRoomSize(value); });
}

float SoundSystem::GetReverbRoomSize(int group) const
{
    return OnGroup(group, [](ChannelGroup& g) { return g.GetReverbRoomSize(); });
}

void SoundSystem::SetReverbDamp(int group, float value)
{
    OnGroup(group, [&](ChannelGroup& g) { g.SetReverbDamp(value); });
}

float SoundSystem::GetReverbDamp(int group) const
{
    return OnGroup(group, [](ChannelGroup& g) { return g.GetReverbDamp(); });
}

void SoundSystem::SetReverbWetDryMix(int group, float value)
{
    OnGroup(group, [&](ChannelGroup& g) { g.SetReverbWetDryMix(value); });
}

float SoundSystem::GetReverbWetDryMix(int group) const
{
    return OnGroup(group, [](ChannelGroup& g) { return g.GetReverbWetDryMix(); });
}

void SoundSystem::SetReverbWidth(int group, float value)
{
    OnGroup(group, [&](ChannelGroup& g) { g.SetReverbWidth(value); });
}

float SoundSystem::GetReverbWidth(int group) const
{
    return OnGroup(group, [](ChannelGroup& g) { return g.GetReverbWidth(); });
}

void SoundSystem::SetReverbEnabled(int group, bool enabled)
{
    OnGroup(group, [&](ChannelGroup& g) { g.SetReverbEnabled(enabled); });
}

bool SoundSystem::IsReverbEnabled(int group) const
{
    return OnGroup(group, [](ChannelGroup& g) { return g.IsReverbEnabled(); });
}

void SoundSystem::SetMaxAudibleChannels(int group, int count)
{
    // The count is forwarded as given; any limit on it belongs to ChannelGroup.
    OnGroup(group, [&](ChannelGroup& g) { g.SetMaxAudibleChannels(count); });
}

int SoundSystem::GetMaxAudibleChannels(int group) const
{
    return OnGroup(group, [](ChannelGroup& g) { return g.GetMaxAudibleChannels(); });
}

void SoundSystem::SetSoundVolume(SoundHandle handle, float volume, float fadeSeconds)
{
    // OnSound resolves a SoundHandle (slot in bits 0-3, generation above) to its SoundChannel; the
    // lambdas mirror the group ones.
    OnSound(handle, [&](SoundChannel& c) { c.SetVolume(volume, fadeSeconds); });
}

float SoundSystem::GetSoundVolume(SoundHandle handle)
{
    return OnSound(handle, [](SoundChannel& c) { return c.GetVolume(); });
}

void SoundSystem::SetSoundPan(SoundHandle handle, float pan, float fadeSeconds)
{
    OnSound(handle, [&](SoundChannel& c) { c.SetPan(pan, fadeSeconds); });
}

float SoundSystem::GetSoundPan(SoundHandle handle)
{
    return OnSound(handle, [](SoundChannel& c) { return c.GetPan(); });
}

void SoundSystem::PauseSound(SoundHandle handle, float fadeSeconds)
{
    OnSound(handle, [&](SoundChannel& c) { c.Pause(fadeSeconds); });
}

void SoundSystem::ResumeSound(SoundHandle handle, float fadeSeconds)
{
    OnSound(handle, [&](SoundChannel& c) { c.Resume(fadeSeconds); });
}

void SoundSystem::StopSound(SoundHandle handle, float fadeSeconds)
{
    OnSound(handle, [&](SoundChannel& c) { c.Stop(fadeSeconds); });
}

bool SoundSystem::IsSoundPlaying(SoundHandle handle)
{
    // Asks the library directly: the slot stays as it is.
    return OnSound(handle, [](SoundChannel& c) {
        // playing starts at 0, so a call that does not write it reads as not playing.
        FMOD_BOOL playing = 0;
        // The FMOD channel from GetChannel is queried, so the answer reflects FMOD's state for it
        // rather than anything SoundChannel stores.
        FMOD_Channel_IsPlaying(c.GetChannel(), &playing);
        // FMOD_BOOL is an int; any non-zero value counts as playing.
        return playing != 0;
    });
}

bool SoundSystem::IsSoundPaused(SoundHandle handle)
{
    return OnSound(handle, [](SoundChannel& c) { return c.IsPaused(); });
}

void SoundSystem::LoopSound(SoundHandle handle, int loopCount)
{
    // loopCount goes to SetLoopCount as given; what zero or negative values mean is up to the
    // channel.
    OnSound(handle, [&](SoundChannel& c) { c.SetLoopCount(loopCount); });
}

int SoundSystem::GetLoopCount(SoundHandle handle)
{
    return OnSound(handle, [](SoundChannel& c) { return c.GetLoopCount(); });
}

float SoundSystem::GetSoundDuration(SoundHandle handle)
{
    return OnSound(handle, [](SoundChannel& c) { return c.GetDuration(); });
}

float SoundSystem::GetPlayPosition(SoundHandle handle)
{
    return OnSound(handle, [](SoundChannel& c) { return c.GetPlayPosition(); });
}

void SoundSystem::SetSoundPriority(SoundHandle handle, int priority)
{
    OnSound(handle, [&](SoundChannel& c) { c.SetPriority(priority); });
}

int SoundSystem::GetSoundPriority(SoundHandle handle)
{
    return OnSound(handle, [](SoundChannel& c) { return c.GetPriority(); });
}

void SoundSystem::SetEndingFadeOut(SoundHandle handle, float seconds)
{
    OnSound(handle, [&](SoundChannel& c) { c.SetEndingFadeOut(seconds); });
}

void SoundSystem::RemoveEndingFadeOut(SoundHandle handle)
{
    // Removal is an ending fade-out of zero seconds, so SetEndingFadeOut(handle, 0.0f) has the
    // same effect.
    OnSound(handle, [](SoundChannel& c) { c.SetEndingFadeOut(0.0f); });
}

void SoundSystem::SetSoundPosition(SoundHandle handle, int milliseconds)
{
    // The position is an int in milliseconds. GetSoundPosition reads an int back through
    // GetPosition, while GetPlayPosition returns a separate float.
    OnSound(handle, [&](SoundChannel& c) { c.SetPosition(milliseconds); });
}

int SoundSystem::GetSoundPosition(SoundHandle handle)
{
    return OnSound(handle, [](SoundChannel& c) { return c.GetPosition(); });
}

void SoundSystem::SetSound3DAttributes(SoundHandle handle, const Vector3& position, const Vector3& velocity)
{
    // Position and velocity are set together in one call.
    OnSound(handle, [&](SoundChannel& c) { c.Set3DAttributes(position, velocity); });
}

} // namespace Zobrel
