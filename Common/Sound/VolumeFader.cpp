#include "Common/Sound/VolumeFader.h"

#include <algorithm>

namespace Zobrel {

void VolumeFader::Reset()
{
    volume_ = 1.0f;
    target_ = 0.0f;
    volumeFade_.Reset();
    resume_.Reset();
    pause_.Reset();
    stop_.Reset();
}

void VolumeFader::FadeTo(float target, float fadeTime)
{
    target_ = target;
    volumeFade_.Start(fadeTime);
}

VolumeFader::Step VolumeFader::Advance(float dt, float& factor)
{
    bool changed = false;
    if (volumeFade_.IsActive()) {
        if (volumeFade_.IsFinished()) {
            volumeFade_.Reset();
        } else {
            volumeFade_.Advance(dt);
            volume_ += (target_ - volume_) * volumeFade_.GetProgress();
            changed = true;
        }
    }
    if (resume_.IsActive()) {
        if (resume_.IsFinished()) {
            resume_.Reset();
        } else {
            resume_.Advance(dt);
            factor = resume_.GetProgress();
            changed = true;
        }
    }
    if (pause_.IsActive()) {
        if (pause_.IsFinished()) {
            pause_.Reset();
            return Step::PauseNow;
        }
        pause_.Advance(dt);
        factor = std::min(factor, 1.0f - pause_.GetProgress());
        changed = true;
    }
    if (stop_.IsActive()) {
        if (stop_.IsFinished()) {
            stop_.Reset();
            return Step::StopNow;
        }
        stop_.Advance(dt);
        factor = std::min(factor, 1.0f - stop_.GetProgress());
        changed = true;
    }
    return changed ? Step::Changed : Step::Unchanged;
}

} // namespace Zobrel
