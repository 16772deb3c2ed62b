/*
 * Keeps five reverb parameters for a unit and mirrors them onto an OpenAL EFX reverb effect held
 * in an auxiliary slot. The effect and slot are created only when the output reports effect
 * support. Every setter and AttachTo store their change and then call Apply, which rewrites all
 * mapped values to the effect and slot and asks the system to refresh its mix. AttachTo keeps the
 * unit's group and the group's reverb pointer in step, and the destructor detaches before deleting
 * the OpenAL objects.
 */
#include "Platforms/FmodEx/Dsp.h"

#include "Platforms/FmodEx/ChannelGroup.h"
#include "Platforms/FmodEx/System.h"

#include <algorithm>

namespace Zobrel::FmodEx {

namespace {

// The unit's room size 0..1 spans EFX decay times of 0.1 s to 10 s.
constexpr float SHORTEST_DECAY = 0.1f;
constexpr float LONGEST_DECAY = 10.0f;

} // namespace

Dsp::Dsp(System& system)
    : system_(system)
{
    // Without effect support, effect_ and slot_ stay 0, and Apply and the destructor test them
    // before any EFX call; parameters are still stored and read back.
    if (!system_.GetOutput().HasEffects())
        return;
    alGenEffects(1, &effect_);
    alEffecti(effect_, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    alGenAuxiliaryEffectSlots(1, &slot_);
}

Dsp::~Dsp()
{
    // Detaching first clears the group's pointer to this unit, and the final Apply runs while the
    // slot still exists.
    AttachTo(nullptr);
    if (slot_)
        alDeleteAuxiliaryEffectSlots(1, &slot_);
    if (effect_)
        alDeleteEffects(1, &effect_);
}

bool Dsp::SetParameter(int index, float value)
{
    if (index < 0 || index >= PARAMETER_COUNT)
        return false;
    parameters_[static_cast<std::size_t>(index)] = value;
    Apply();
    return true;
}

bool Dsp::GetParameter(int index, float& value) const
{
    if (index < 0 || index >= PARAMETER_COUNT)
        return false;
    value = parameters_[static_cast<std::size_t>(index)];
    return true;
}

void Dsp::SetBypass(bool bypass)
{
    bypass_ = bypass;
    Apply();
}

void Dsp::SetActive(bool active)
{
    active_ = active;
    Apply();
}

void Dsp::AttachTo(ChannelGroup* group)
{
    // The old group is cleared only if it still names this unit, so a group that now holds another
    // unit keeps it.
    if (group_ && group_->Reverb() == this)
        group_->SetReverb(nullptr);
    group_ = group;
    if (group_)
        group_->SetReverb(this);
    Apply();
}

void Dsp::Apply()
{
    if (slot_) {
        auto clamped = [this](int index, float low, float high) {
            return std::clamp(parameters_[static_cast<std::size_t>(index)], low, high);
        };
        float room = clamped(FMOD_DSP_REVERB_ROOMSIZE, 0.0f, 1.0f);
        // A room size of 0.5 gives 0.1 + 0.5 × 9.9 = 5.05 s; a room size of 2 clamps to 1 and
        // gives 10 s.
        alEffectf(effect_, AL_REVERB_DECAY_TIME, SHORTEST_DECAY + room * (LONGEST_DECAY - SHORTEST_DECAY));
        // A damp of 0.3 gives a high-frequency gain of 0.7; a damp of 1 would give 0, so the gain
        // is floored at 0.01.
        alEffectf(
            effect_, AL_REVERB_GAINHF, std::max(1.0f - clamped(FMOD_DSP_REVERB_DAMP, 0.0f, 1.0f), 0.01f));
        alEffectf(effect_, AL_REVERB_DIFFUSION, clamped(FMOD_DSP_REVERB_WIDTH, 0.0f, 1.0f));
        // An idle slot costs no mixing time: the reverb is loaded only while
        // the unit is enabled.
        alAuxiliaryEffectSloti(
            slot_, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(Enabled() ? effect_ : AL_EFFECT_NULL));
        // Wet mix becomes the slot gain; dry mix is not sent here and is only read back through
        // DryMix.
        alAuxiliaryEffectSlotf(slot_, AL_EFFECTSLOT_GAIN, clamped(FMOD_DSP_REVERB_WETMIX, 0.0f, 1.0f));
    }
    // This runs even without a slot, so attaching, bypassing or activating still reaches the
    // system's mix.
    system_.RefreshMix();
}

} // namespace Zobrel::FmodEx
