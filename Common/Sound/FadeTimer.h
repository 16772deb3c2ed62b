#pragma once

namespace Zobrel {

// The clock of one timed fade, in seconds. It advances only while it runs
// and has not reached its length.
class FadeTimer {
public:
    void Start(float duration)
    {
        elapsed_ = 0.0f;
        duration_ = duration;
    }

    void Reset()
    {
        elapsed_ = 0.0f;
        duration_ = 0.0f;
    }

    bool IsActive() const { return duration_ > 0.0f; }
    bool IsFinished() const { return elapsed_ >= duration_; }

    void Advance(float dt)
    {
        if (duration_ > 0.0f && elapsed_ < duration_)
            elapsed_ += dt;
    }

    float GetProgress() const
    {
        if (duration_ <= 0.0f)
            return 0.0f;
        if (elapsed_ >= duration_)
            return 1.0f;
        return elapsed_ / duration_;
    }

private:
    float elapsed_ = 0.0f;
    float duration_ = 0.0f;
};

} // namespace Zobrel
