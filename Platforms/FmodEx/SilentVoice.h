#pragma once

#include "Platforms/FmodEx/Voice.h"

#include <deque>

namespace Zobrel::FmodEx {

// A voice that makes no sound and needs no library: it keeps the time its
// pieces would take to play on the sound layer's clock, so that channels
// advance, loop and end as on a device.
class SilentVoice final : public Voice {
public:
    void QueueBuffer(ALuint buffer, std::int64_t frames, int rate) override;
    std::int64_t QueueSamples(
        const std::int16_t* samples, std::int64_t frames, ALenum format, int rate) override;
    int ProcessedPieces() override;
    void UnqueuePiece() override;
    void Clear() override;

    void Play() override;
    void Pause() override;
    State CurrentState() override;
    std::int64_t Offset() override;
    void SetOffset(std::int64_t frame) override;

    void SetGain(float) override { }
    void SetDirection(float, float) override { }
    void SetStereoAngles(float, float) override { }
    void SetSends(ALuint, ALuint) override { }

private:
    void Queue(std::int64_t frames, int rate);
    // Moves the play position on by the time since the last advance.
    void Advance();
    // Counts the pieces the play position has passed.
    void SettleProcessed();

    std::deque<std::int64_t> pieceFrames_;
    std::size_t processed_ = 0;
    std::int64_t processedFrames_ = 0;
    std::int64_t offset_ = 0;
    int rate_ = 1;
    State state_ = State::Initial;
    std::int64_t lastAdvance_ = 0;
    std::int64_t pendingNanoFrames_ = 0;
};

} // namespace Zobrel::FmodEx
