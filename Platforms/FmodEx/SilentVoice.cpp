/*
 * Simulates a source's queue on the sound layer's clock: pieceFrames_ holds queued piece lengths,
 * offset_ the play position in frames from the first queued piece, and processed_ how many pieces
 * that position has passed. Each query first calls Advance, which moves the position by the time
 * elapsed while playing and recounts processed pieces.
 */
#include "Platforms/FmodEx/SilentVoice.h"

#include "Platforms/FmodEx/Loopback.h"

#include <algorithm>

namespace Zobrel::FmodEx {

namespace {

constexpr std::int64_t NANOS_PER_SECOND = 1'000'000'000;

} // namespace

void SilentVoice::QueueBuffer(ALuint, std::int64_t frames, int rate) { Queue(frames, rate); }

std::int64_t SilentVoice::QueueSamples(const std::int16_t*, std::int64_t frames, ALenum, int rate)
{
    Queue(frames, rate);
    // Returns 0 because no sample bytes are held.
    return 0;
}

void SilentVoice::Queue(std::int64_t frames, int rate)
{
    // A voice that ran dry before this piece came stays stopped.
    Advance();
    pieceFrames_.push_back(frames);
    // The latest piece's rate times the whole queue; a rate of zero or below becomes 1.
    rate_ = std::max(rate, 1);
}

int SilentVoice::ProcessedPieces()
{
    Advance();
    return static_cast<int>(processed_);
}

void SilentVoice::UnqueuePiece()
{
    if (processed_ == 0)
        return;
    const std::int64_t frames = pieceFrames_.front();
    pieceFrames_.pop_front();
    --processed_;
    processedFrames_ -= frames;
    // Mirrors a source: with pieces of 1000 frames and offset 1500, unqueuing the first leaves
    // offset 500.
    offset_ = std::max<std::int64_t>(offset_ - frames, 0);
}

void SilentVoice::Clear()
{
    pieceFrames_.clear();
    processed_ = 0;
    processedFrames_ = 0;
    offset_ = 0;
    state_ = State::Initial;
}

void SilentVoice::Play()
{
    Advance();
    if (state_ == State::Playing)
        return;
    if (state_ == State::Stopped)
        offset_ = 0;
    state_ = State::Playing;
    lastAdvance_ = Detail::LoopbackNow();
    pendingNanoFrames_ = 0;
    // With nothing queued the voice stops at once.
    SettleProcessed();
}

void SilentVoice::Pause()
{
    Advance();
    if (state_ == State::Playing)
        state_ = State::Paused;
}

Voice::State SilentVoice::CurrentState()
{
    Advance();
    return state_;
}

std::int64_t SilentVoice::Offset()
{
    Advance();
    return state_ == State::Playing || state_ == State::Paused ? offset_ : 0;
}

void SilentVoice::SetOffset(std::int64_t frame)
{
    Advance();
    offset_ = std::max<std::int64_t>(frame, 0);
    if (state_ == State::Playing || state_ == State::Paused)
        SettleProcessed();
}

void SilentVoice::Advance()
{
    if (state_ != State::Playing)
        return;
    const std::int64_t now = Detail::LoopbackNow();
    const std::int64_t elapsed = std::max<std::int64_t>(now - lastAdvance_, 0);
    lastAdvance_ = now;
    // Keeps the fraction of a frame, so that many short steps add up to
    // exactly the elapsed time.
    const std::int64_t nanoFrames = pendingNanoFrames_ + elapsed * rate_;
    // Example at 44100 Hz: 1 ms gives 44,100,000,000 nano-frames, so 44 frames now and 100,000,000
    // carried.
    offset_ += nanoFrames / NANOS_PER_SECOND;
    pendingNanoFrames_ = nanoFrames % NANOS_PER_SECOND;
    SettleProcessed();
}

void SilentVoice::SettleProcessed()
{
    processed_ = 0;
    processedFrames_ = 0;
    // A piece counts as processed once the position reaches its end; the count is rebuilt from the
    // front each time.
    while (processed_ < pieceFrames_.size() && offset_ >= processedFrames_ + pieceFrames_[processed_])
        processedFrames_ += pieceFrames_[processed_++];
    // Run dry: every piece counts as played, as after a stop.
    if (state_ == State::Playing && processed_ == pieceFrames_.size())
        state_ = State::Stopped;
}

} // namespace Zobrel::FmodEx
