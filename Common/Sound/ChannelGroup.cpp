/*
 * Wraps an FMOD channel group with a reverb DSP, which starts bypassed. Volume, pause and stop act
 * at once, or with a fade time they go to the fader in ramps_. Update advances that fader each
 * frame and turns its step into a volume change, a pause or a stop. The reverb accessors go
 * through two helpers keyed by FMOD's reverb parameter index. Release frees the DSP and then the
 * group, and nulls each one, so a second call does nothing.
 */
#include "Common/Sound/ChannelGroup.h"

#include "Common/Sound/CheckFmodResult.h"
#include "Common/Sound/SoundChannel.h"

#include <algorithm>

namespace Zobrel {

ChannelGroup::ChannelGroup(FMOD_SYSTEM* system)
{
    CHECK_FMOD(FMOD_System_CreateChannelGroup(system, nullptr, &group_));
    CHECK_FMOD(FMOD_System_CreateDSPByType(system, FMOD_DSP_TYPE_REVERB, &reverb_));
    CHECK_FMOD(FMOD_ChannelGroup_AddDSP(group_, reverb_, nullptr));
    // The reverb sits in the group's DSP chain but stays bypassed until SetReverbEnabled(true).
    CHECK_FMOD(FMOD_DSP_SetBypass(reverb_, 1));
    CHECK_FMOD(FMOD_DSP_SetActive(reverb_, 1));
}

void ChannelGroup::Release()
{
    if (reverb_) {
        // The DSP is removed from the chain before it is released, and both before the group is
        // freed.
        CHECK_FMOD(FMOD_DSP_Remove(reverb_));
        CHECK_FMOD(FMOD_DSP_Release(reverb_));
        reverb_ = nullptr;
    }
    if (group_) {
        CHECK_FMOD(FMOD_ChannelGroup_Release(group_));
        group_ = nullptr;
    }
}

void ChannelGroup::AddGroup(ChannelGroup* child)
{
    // The child becomes a subgroup, so this group's volume and pause also act on its mix.
    CHECK_FMOD(FMOD_ChannelGroup_AddGroup(group_, child->group_));
}

void ChannelGroup::AssignChannel(SoundChannel& channel) { channel.SetChannelGroup(group_); }

void ChannelGroup::SetVolume(float volume, float fadeSeconds)
{
    if (fadeSeconds > 0.0f) {
        ramps_.FadeTo(volume, fadeSeconds);
        return;
    }
    // The volume is applied and also stored, so that later fades and resumes start from it.
    ApplyVolume(volume);
    ramps_.SetVolume(volume);
}

float ChannelGroup::GetVolume() const
{
    float volume = ramps_.GetVolume();
    // The ramps' value is overwritten by the group's current FMOD volume, so during a fade this
    // returns the faded level rather than the target.
    CHECK_FMOD(FMOD_ChannelGroup_GetVolume(group_, &volume));
    return volume;
}

void ChannelGroup::Pause(float fadeSeconds)
{
    if (fadeSeconds > 0.0f) {
        // The fader ramps down; Update then gets PauseNow and calls Pause(0) to pause for real.
        ramps_.StartPause(fadeSeconds);
        return;
    }
    CHECK_FMOD(FMOD_ChannelGroup_SetPaused(group_, 1));
}

void ChannelGroup::Resume(float fadeSeconds)
{
    CHECK_FMOD(FMOD_ChannelGroup_SetPaused(group_, 0));
    // The group is unpaused at once, even when the resume is faded.
    ramps_.StartResume(fadeSeconds);
    // A faded pause left the group silent; without a ramp to bring it back,
    // the stored volume returns at once.
    if (fadeSeconds <= 0.0f)
        ApplyVolume(ramps_.GetVolume());
}

void ChannelGroup::Stop(float fadeSeconds)
{
    if (fadeSeconds > 0.0f) {
        // As with Pause, Update calls Stop(0) when the fader reports StopNow.
        ramps_.StartStop(fadeSeconds);
        return;
    }
    CHECK_FMOD(FMOD_ChannelGroup_Stop(group_));
}

bool ChannelGroup::IsPaused() const
{
    FMOD_BOOL paused = 0;
    CHECK_FMOD(FMOD_ChannelGroup_GetPaused(group_, &paused));
    return paused == 1;
}

bool ChannelGroup::IsFull() const
{
    // A negative limit means no cap. A limit of 8 with 8 channels playing counts as full.
    if (maxAudibleChannels_ < 0)
        return false;
    int channels = 0;
    CHECK_FMOD(FMOD_ChannelGroup_GetNumChannels(group_, &channels));
    return channels >= maxAudibleChannels_;
}

void ChannelGroup::SetReverbRoomSize(float value) { SetReverbParameter(FMOD_DSP_REVERB_ROOMSIZE, value); }

float ChannelGroup::GetReverbRoomSize() const { return GetReverbParameter(FMOD_DSP_REVERB_ROOMSIZE); }

void ChannelGroup::SetReverbDamp(float value) { SetReverbParameter(FMOD_DSP_REVERB_DAMP, value); }

float ChannelGroup::GetReverbDamp() const { return GetReverbParameter(FMOD_DSP_REVERB_DAMP); }

void ChannelGroup::SetReverbWetDryMix(float value)
{
    // The dry mix is the complement of the wet mix: 0.3 gives wet 0.3 and dry 0.7, and 1.5 is
    // clamped to wet 1 and dry 0. The getter reads back only the wet mix.
    float wet = std::clamp(value, 0.0f, 1.0f);
    SetReverbParameter(FMOD_DSP_REVERB_WETMIX, wet);
    SetReverbParameter(FMOD_DSP_REVERB_DRYMIX, 1.0f - wet);
}

float ChannelGroup::GetReverbWetDryMix() const { return GetReverbParameter(FMOD_DSP_REVERB_WETMIX); }

void ChannelGroup::SetReverbWidth(float value) { SetReverbParameter(FMOD_DSP_REVERB_WIDTH, value); }

float ChannelGroup::GetReverbWidth() const { return GetReverbParameter(FMOD_DSP_REVERB_WIDTH); }

void ChannelGroup::SetReverbEnabled(bool enabled)
{
    // Enabling clears the bypass; disabling sets it.
    CHECK_FMOD(FMOD_DSP_SetBypass(reverb_, enabled ? 0 : 1));
}

bool ChannelGroup::IsReverbEnabled() const
{
    FMOD_BOOL bypass = 0;
    CHECK_FMOD(FMOD_DSP_GetBypass(reverb_, &bypass));
    return !bypass;
}

void ChannelGroup::SetReverbParameter(int index, float value)
{
    CHECK_FMOD(FMOD_DSP_SetParameter(reverb_, index, value));
}

float ChannelGroup::GetReverbParameter(int index) const
{
    float value = 0.0f;
    CHECK_FMOD(FMOD_DSP_GetParameter(reverb_, index, &value, nullptr, 0));
    return value;
}

void ChannelGroup::ApplyVolume(float volume) { CHECK_FMOD(FMOD_ChannelGroup_SetVolume(group_, volume)); }

void ChannelGroup::Update(float dt)
{
    // A paused or released group skips Update, so its fade holds where it was until the group
    // resumes.
    if (!group_ || IsPaused())
        return;
    float factor = 1.0f;
    switch (ramps_.Advance(dt, factor)) {
    case VolumeFader::Step::Unchanged:
        break;
    case VolumeFader::Step::Changed:
        // The stored volume is scaled by the fader's factor: 0.8 with a factor of 0.5 applies 0.4.
        ApplyVolume(ramps_.GetVolume() * factor);
        break;
    case VolumeFader::Step::PauseNow:
        // A zero fade takes the immediate path, so no new ramp starts.
        Pause(0.0f);
        break;
    case VolumeFader::Step::StopNow:
        Stop(0.0f);
        break;
    }
}

} // namespace Zobrel
