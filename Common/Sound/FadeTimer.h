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

// A value moved to a target over a timed fade. Each update moves it by the
// fade's progress of its remaining distance, so it lands on the target when
// the fade ends.
class FadedValue {
public:
    explicit FadedValue(float value = 0.0f)
        : value_(value)
    {
    }

    void Reset(float value)
    {
        value_ = value;
        target_ = 0.0f;
        fade_.Reset();
    }

    float Get() const { return value_; }
    void Set(float value) { value_ = value; }

    void FadeTo(float target, float fadeSeconds)
    {
        target_ = target;
        fade_.Start(fadeSeconds);
    }

    // One update: a finished fade is reset, a running one advances. True
    // when the value moved.
    bool Advance(float dt)
    {
        if (!fade_.IsActive())
            return false;
        if (fade_.IsFinished()) {
            fade_.Reset();
            return false;
        }
        fade_.Advance(dt);
        value_ += (target_ - value_) * fade_.GetProgress();
        return true;
    }

private:
    float value_;
    float target_ = 0.0f;
    FadeTimer fade_;
};

} // namespace Zobrel
