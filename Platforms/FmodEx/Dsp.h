#pragma once

#include "Platforms/FmodEx/Fmod.h"
#include "Platforms/FmodEx/OpenAl.h"

#include <array>

namespace Zobrel::FmodEx {

class ChannelGroup;
class System;

// A reverb unit. On a group, it feeds an EFX reverb in an auxiliary slot
// from the group's channels and lowers their direct path to its dry share,
// an approximation of a unit in series. The parameters read back are always
// the ones stored.
class Dsp {
public:
    static constexpr int PARAMETER_COUNT = 5;

    explicit Dsp(System& system);
    ~Dsp();
    Dsp(const Dsp&) = delete;
    Dsp& operator=(const Dsp&) = delete;

    System& OwnerSystem() const { return system_; }
    bool SetParameter(int index, float value);
    bool GetParameter(int index, float& value) const;
    bool Bypass() const { return bypass_; }
    void SetBypass(bool bypass);
    bool Active() const { return active_; }
    void SetActive(bool active);

    ChannelGroup* Group() const { return group_; }
    void AttachTo(ChannelGroup* group);

    bool Enabled() const { return group_ && active_ && !bypass_; }
    ALuint Slot() const { return slot_; }
    float DryMix() const { return parameters_[FMOD_DSP_REVERB_DRYMIX]; }

private:
    void Apply();

    System& system_;
    ChannelGroup* group_ = nullptr;
    std::array<float, PARAMETER_COUNT> parameters_ { 0.5f, 0.5f, 0.33f, 0.66f, 1.0f };
    bool bypass_ = false;
    bool active_ = false;
    ALuint effect_ = 0;
    ALuint slot_ = 0;
};

} // namespace Zobrel::FmodEx
