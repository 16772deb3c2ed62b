/*
 * Keeps one Voice supplied with pieces of a Sound so that about LEAD_MILLISECONDS of audio stays
 * queued ahead of playback. Start resets everything and queues the first pieces, and Feed must
 * then be called regularly to take back played pieces and queue more. pieces_ mirrors the voice's
 * queue in the same order, so the voice's offset can be walked through it to recover the sound
 * position and loop count. Every byte queued is added to bufferedBytes_ and to the shared count in
 * Detail, and is removed again on unqueue or Clear.
 */
#include "Platforms/FmodEx/SourceQueue.h"

#include "Platforms/FmodEx/MemoryStats.h"
#include "Platforms/FmodEx/Sound.h"

#include <algorithm>

namespace Zobrel::FmodEx {

namespace {

constexpr int STREAM_BUFFER_COUNT = 4;
constexpr std::int64_t STREAM_BUFFER_FRAMES = 4096;
// How far ahead of the playing position samples are queued: enough to
// cover a slow frame between two updates.
constexpr std::int64_t LEAD_MILLISECONDS = 400;

} // namespace

SourceQueue::SourceQueue(std::unique_ptr<Voice> voice)
    : voice_(std::move(voice))
{
}

SourceQueue::~SourceQueue() { Clear(); }

void SourceQueue::Start(Sound& sound, std::int64_t frame, int loopsLeft)
{
    // Clear sets running_ to false, so the caller's state is saved here and restored by SetRunning
    // at the end.
    bool running = running_;
    Clear();
    sound_ = &sound;
    // A non-looping sound gets no further passes whatever loopsLeft says; a negative count is
    // never decremented, so it loops for ever.
    feedLoops_ = sound.Loops() ? loopsLeft : 0;
    passEnd_ = sound.Frames();
    // A frame past the end, say 5000 on a 4000-frame sound, becomes 4000, so the first piece
    // request goes straight to the next pass.
    cursor_ = std::clamp<std::int64_t>(frame, 0, passEnd_);
    exhausted_ = false;
    if (sound.IsStream() && !sound.StreamDecoder().SeekToFrame(cursor_))
        exhausted_ = true;
    // A sample is queued whole from frame 0, so its start frame must become the voice offset; a
    // stream is decoded from cursor_ and needs none.
    initialOffset_ = sound.IsStream() ? 0 : cursor_;
    Feed();
    if (initialOffset_ > 0 && !pieces_.empty())
        voice_->SetOffset(initialOffset_);
    SetRunning(running);
}

void SourceQueue::Clear()
{
    voice_->Clear();
    pieces_.clear();
    streamedPieces_ = 0;
    // Subtracting the whole total zeroes bufferedBytes_ and takes the same amount off the shared
    // count.
    AddBufferedBytes(-bufferedBytes_);
    sound_ = nullptr;
    leadFrames_ = 0;
    initialOffset_ = 0;
    exhausted_ = true;
    running_ = false;
}

void SourceQueue::SetRunning(bool running)
{
    running_ = running;
    const Voice::State state = voice_->CurrentState();
    if (running && state != Voice::State::Playing && !pieces_.empty())
        voice_->Play();
    else if (!running && state == Voice::State::Playing)
        voice_->Pause();
}

void SourceQueue::Feed()
{
    if (!sound_)
        return;
    UnqueueProcessed();
    std::int64_t wanted = sound_->Rate() * LEAD_MILLISECONDS / 1000;
    // Stops once the lead is reached or nothing more can be queued. At 44100 Hz wanted is 17640
    // frames, but four 4096-frame stream pieces give only 16384, and STREAM_BUFFER_COUNT stops the
    // fifth.
    while (leadFrames_ < wanted && QueueNextPiece()) { }
    if (running_ && voice_->CurrentState() != Voice::State::Playing && !pieces_.empty())
        voice_->Play();
}

bool SourceQueue::Finished()
{
    if (!sound_)
        return true;
    UnqueueProcessed();
    return running_ && exhausted_ && pieces_.empty();
}

bool SourceQueue::QueueNextPiece()
{
    if (exhausted_)
        return false;
    if (cursor_ >= passEnd_ && !BeginNextPass()) {
        exhausted_ = true;
        return false;
    }
    return sound_->IsStream() ? QueueStreamPiece() : QueueSamplePiece();
}

bool SourceQueue::BeginNextPass()
{
    // An empty sound would loop without ever playing anything.
    if (feedLoops_ == 0 || passEnd_ == 0)
        return false;
    if (feedLoops_ > 0)
        --feedLoops_;
    cursor_ = 0;
    return !sound_->IsStream() || sound_->StreamDecoder().SeekToFrame(0);
}

bool SourceQueue::QueueSamplePiece()
{
    voice_->QueueBuffer(sound_->SampleBuffer(), passEnd_, sound_->Rate());
    // leadFrames counts only what is left: a 4000-frame sample started at 1000 adds 3000, while
    // later passes start at 0 and add all 4000.
    pieces_.push_back({ 0, passEnd_, feedLoops_, false, passEnd_ - cursor_, 0 });
    leadFrames_ += passEnd_ - cursor_;
    cursor_ = passEnd_;
    return true;
}

bool SourceQueue::QueueStreamPiece()
{
    if (streamedPieces_ == STREAM_BUFFER_COUNT)
        return false;
    const int channels = sound_->Channels();
    decodeBuffer_.resize(static_cast<std::size_t>(STREAM_BUFFER_FRAMES * channels));
    // The last piece of a pass is cut short, so passEnd_ 10000 and cursor_ 8192 give 1808 frames
    // and no piece spans the pass end.
    std::int64_t wanted = std::min(STREAM_BUFFER_FRAMES, passEnd_ - cursor_);
    std::int64_t got = sound_->StreamDecoder().Read(decodeBuffer_.data(), wanted);
    if (got <= 0) {
        // The data ended before the length the header announced.
        passEnd_ = cursor_;
        // The retry sees cursor_ at passEnd_ and starts the next pass or gives up. If nothing was
        // read in the whole pass, passEnd_ becomes 0, BeginNextPass refuses, and the recursion
        // ends.
        return QueueNextPiece();
    }
    const std::int64_t bytes
        = voice_->QueueSamples(decodeBuffer_.data(), got, sound_->Format(), sound_->Rate());
    pieces_.push_back({ cursor_, got, feedLoops_, true, got, bytes });
    ++streamedPieces_;
    AddBufferedBytes(bytes);
    leadFrames_ += got;
    cursor_ += got;
    return true;
}

void SourceQueue::UnqueueProcessed()
{
    // Pieces leave the voice in the order they were queued, so each one unqueued matches the front
    // of pieces_.
    for (int processed = voice_->ProcessedPieces(); processed > 0 && !pieces_.empty(); --processed) {
        voice_->UnqueuePiece();
        const Piece piece = pieces_.front();
        pieces_.pop_front();
        leadFrames_ -= piece.leadFrames;
        AddBufferedBytes(-piece.bytes);
        if (piece.streamed)
            --streamedPieces_;
    }
}

const SourceQueue::Piece* SourceQueue::CurrentPiece(std::int64_t& offset) const
{
    const Voice::State state = voice_->CurrentState();
    if (pieces_.empty() || state == Voice::State::Stopped)
        return nullptr;
    offset = state == Voice::State::Initial ? initialOffset_ : voice_->Offset();
    // The offset counts from the first queued piece: with two pieces of 4096 frames, offset 5000
    // lands in the second piece at 904.
    for (const Piece& piece : pieces_) {
        if (offset < piece.frames)
            return &piece;
        offset -= piece.frames;
    }
    return nullptr;
}

std::int64_t SourceQueue::PositionFrames()
{
    std::int64_t offset = 0;
    if (const Piece* piece = CurrentPiece(offset))
        return piece->start + offset;
    // With no piece playing, a started sound reports the end of its pass.
    return sound_ ? passEnd_ : 0;
}

int SourceQueue::LoopsLeft()
{
    std::int64_t offset = 0;
    if (const Piece* piece = CurrentPiece(offset))
        return piece->loopsLeft;
    return feedLoops_;
}

void SourceQueue::AddBufferedBytes(std::int64_t delta)
{
    bufferedBytes_ += delta;
    Detail::AddAudioBytes(delta);
}

} // namespace Zobrel::FmodEx
