/*
 * Runs one update of a channel's or group's volume: the stored volume fades toward its target, a
 * resume fade sets the applied factor to its progress, and pause and stop fades can only lower the
 * factor. The caller passes in its current factor and acts on the returned Step.
 */
#include "Common/Sound/VolumeFader.h"

#include <algorithm>

namespace Zobrel {

void VolumeFader::Reset()
{
    // Reset returns to full volume with no fade of any kind running.
    volume_.Reset(1.0f);
    resume_.Reset();
    pause_.Reset();
    stop_.Reset();
}

VolumeFader::Step VolumeFader::Advance(float dt, float& factor)
{
    bool changed = volume_.Advance(dt);
    if (resume_.IsActive()) {
        if (resume_.IsFinished()) {
            resume_.Reset();
        } else {
            resume_.Advance(dt);
            factor = resume_.GetProgress();
            changed = true;
        }
    }
    // A fade-out lowers the factor while it runs; true once it is over.
    auto fadeOutEnded = [&](FadeTimer& fade) {
        if (!fade.IsActive())
            return false;
        if (fade.IsFinished()) {
            fade.Reset();
            return true;
        }
        fade.Advance(dt);
        factor = std::min(factor, 1.0f - fade.GetProgress());
        changed = true;
        return false;
    };
    // Pause is checked first, so in an update where the pause fade ends, the stop fade does not
    // advance.
    if (fadeOutEnded(pause_))
        return Step::PauseNow;
    if (fadeOutEnded(stop_))
        return Step::StopNow;
    return changed ? Step::Changed : Step::Unchanged;
}

} // namespace Zobrel
