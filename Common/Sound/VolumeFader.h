#pragma once

#include "Common/Sound/FadeTimer.h"

namespace Zobrel {

// The stored volume of a channel or group and the fades that act on it: a
// fade to a new volume, and the faded resume, pause and stop, which scale
// the applied volume without changing the stored one.
class VolumeFader {
public:
    enum class Step {
        Unchanged,
        Changed, // apply volume x factor
        PauseNow, // a faded pause is over
        StopNow, // a faded stop is over
    };

    void Reset();

    float GetVolume() const { return volume_.Get(); }
    void SetVolume(float volume) { volume_.Set(volume); }
    void FadeTo(float target, float fadeSeconds) { volume_.FadeTo(target, fadeSeconds); }
    void StartResume(float fadeSeconds) { resume_.Start(fadeSeconds); }
    void StartPause(float fadeSeconds) { pause_.Start(fadeSeconds); }
    void StartStop(float fadeSeconds) { stop_.Start(fadeSeconds); }

    // One update: a finished timer is reset (ending a pause or stop),
    // running ones advance.
    Step Advance(float dt, float& factor);

private:
    FadedValue volume_ { 1.0f };
    FadeTimer resume_;
    FadeTimer pause_;
    FadeTimer stop_;
};

} // namespace Zobrel
