#pragma once

#include "Platforms/FmodEx/Voice.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Zobrel::FmodEx {

class Sound;

// The voice of one channel and the pieces queued on it. A sample is queued
// whole, once per pass; a stream is decoded into a few pieces at a time. A
// piece never spans the end of a pass, so each piece knows the position and
// the remaining loop count it stands for.
class SourceQueue {
public:
    explicit SourceQueue(std::unique_ptr<Voice> voice);
    ~SourceQueue();
    SourceQueue(const SourceQueue&) = delete;
    SourceQueue& operator=(const SourceQueue&) = delete;

    Voice& GetVoice() const { return *voice_; }

    // Queues `sound` from `frame`, with `loopsLeft` passes after this one
    // (-1 for ever); keeps the running state.
    void Start(Sound& sound, std::int64_t frame, int loopsLeft);
    void Clear();

    void SetRunning(bool running);
    bool IsRunning() const { return running_; }

    // Takes back the buffers played, queues more and restarts a source that
    // ran dry before its sound was over.
    void Feed();
    // A running source has played everything it will.
    bool Finished();

    std::int64_t PositionFrames();
    int LoopsLeft();

private:
    struct Piece {
        std::int64_t start;
        std::int64_t frames;
        int loopsLeft;
        bool streamed;
        // What the piece adds to the lead: a sample started part way counts
        // only what is left of it.
        std::int64_t leadFrames;
        std::int64_t bytes;
    };

    bool QueueNextPiece();
    bool BeginNextPass();
    bool QueueSamplePiece();
    bool QueueStreamPiece();
    void UnqueueProcessed();
    // The piece the source is playing and the offset into it.
    const Piece* CurrentPiece(std::int64_t& offset) const;
    void AddBufferedBytes(std::int64_t delta);

    std::unique_ptr<Voice> voice_;
    Sound* sound_ = nullptr;
    std::deque<Piece> pieces_;
    int streamedPieces_ = 0;
    std::vector<std::int16_t> decodeBuffer_;
    std::int64_t cursor_ = 0;
    std::int64_t passEnd_ = 0;
    std::int64_t initialOffset_ = 0;
    std::int64_t leadFrames_ = 0;
    std::int64_t bufferedBytes_ = 0;
    int feedLoops_ = 0;
    bool exhausted_ = true;
    bool running_ = false;
};

} // namespace Zobrel::FmodEx
