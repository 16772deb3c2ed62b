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

    float GetVolume() const { return volume_; }
    void SetVolume(float volume) { volume_ = volume; }
    void FadeTo(float target, float fadeTime);
    void StartResume(float fadeTime) { resume_.Start(fadeTime); }
    void StartPause(float fadeTime) { pause_.Start(fadeTime); }
    void StartStop(float fadeTime) { stop_.Start(fadeTime); }

    // One update: a finished timer is reset (ending a pause or stop),
    // running ones advance. The volume moves by the fade's progress of its
    // remaining distance, so it lands on the target when the fade ends.
    Step Advance(float dt, float& factor);

private:
    float volume_ = 1.0f;
    float target_ = 0.0f;
    FadeTimer volumeFade_;
    FadeTimer resume_;
    FadeTimer pause_;
    FadeTimer stop_;
};

} // namespace Zobrel
