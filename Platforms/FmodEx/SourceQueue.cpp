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

SourceQueue::SourceQueue() { alGenSources(1, &source_); }

SourceQueue::~SourceQueue()
{
    Clear();
    alDeleteSources(1, &source_);
    if (!streamBuffers_.empty())
        alDeleteBuffers(static_cast<ALsizei>(streamBuffers_.size()), streamBuffers_.data());
}

void SourceQueue::Start(Sound& sound, std::int64_t frame, int loopsLeft)
{
    bool running = running_;
    Clear();
    sound_ = &sound;
    feedLoops_ = sound.Loops() ? loopsLeft : 0;
    passEnd_ = sound.Frames();
    cursor_ = std::clamp<std::int64_t>(frame, 0, passEnd_);
    exhausted_ = false;
    if (sound.IsStream() && !sound.StreamDecoder().SeekToFrame(cursor_))
        exhausted_ = true;
    initialOffset_ = sound.IsStream() ? 0 : cursor_;
    Feed();
    if (initialOffset_ > 0 && !pieces_.empty())
        alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(initialOffset_));
    SetRunning(running);
}

void SourceQueue::Clear()
{
    alSourceRewind(source_);
    alSourcei(source_, AL_BUFFER, 0);
    for (const Piece& piece : pieces_) {
        if (piece.streamed)
            freeStreamBuffers_.push_back(piece.buffer);
    }
    pieces_.clear();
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
    ALint state = State();
    if (running && state != AL_PLAYING && !pieces_.empty())
        alSourcePlay(source_);
    else if (!running && state == AL_PLAYING)
        alSourcePause(source_);
}

void SourceQueue::Feed()
{
    if (!sound_)
        return;
    UnqueueProcessed();
    std::int64_t wanted = sound_->Rate() * LEAD_MILLISECONDS / 1000;
    while (leadFrames_ < wanted && QueueNextPiece()) { }
    if (running_ && State() != AL_PLAYING && !pieces_.empty())
        alSourcePlay(source_);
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
    ALuint buffer = sound_->SampleBuffer();
    alSourceQueueBuffers(source_, 1, &buffer);
    pieces_.push_back({ buffer, 0, passEnd_, feedLoops_, false, passEnd_ - cursor_, 0 });
    leadFrames_ += passEnd_ - cursor_;
    cursor_ = passEnd_;
    return true;
}

bool SourceQueue::QueueStreamPiece()
{
    if (streamBuffers_.empty()) {
        streamBuffers_.resize(STREAM_BUFFER_COUNT);
        alGenBuffers(STREAM_BUFFER_COUNT, streamBuffers_.data());
        freeStreamBuffers_ = streamBuffers_;
    }
    if (freeStreamBuffers_.empty())
        return false;
    const int channels = sound_->Channels();
    decodeBuffer_.resize(static_cast<std::size_t>(STREAM_BUFFER_FRAMES * channels));
    std::int64_t wanted = std::min(STREAM_BUFFER_FRAMES, passEnd_ - cursor_);
    std::int64_t got = sound_->StreamDecoder().Read(decodeBuffer_.data(), wanted);
    if (got <= 0) {
        // The data ended before the length the header announced.
        passEnd_ = cursor_;
        return QueueNextPiece();
    }
    ALuint buffer = freeStreamBuffers_.back();
    freeStreamBuffers_.pop_back();
    std::int64_t bytes = got * channels * static_cast<std::int64_t>(sizeof(std::int16_t));
    alBufferData(buffer, sound_->Format(), decodeBuffer_.data(), static_cast<ALsizei>(bytes), sound_->Rate());
    alSourceQueueBuffers(source_, 1, &buffer);
    pieces_.push_back({ buffer, cursor_, got, feedLoops_, true, got, bytes });
    AddBufferedBytes(bytes);
    leadFrames_ += got;
    cursor_ += got;
    return true;
}

void SourceQueue::UnqueueProcessed()
{
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && !pieces_.empty(); --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        Piece piece = pieces_.front();
        pieces_.pop_front();
        leadFrames_ -= piece.leadFrames;
        AddBufferedBytes(-piece.bytes);
        if (piece.streamed)
            freeStreamBuffers_.push_back(piece.buffer);
    }
}

ALint SourceQueue::State() const
{
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state;
}

const SourceQueue::Piece* SourceQueue::CurrentPiece(std::int64_t& offset) const
{
    ALint state = State();
    if (pieces_.empty() || state == AL_STOPPED)
        return nullptr;
    ALint sampleOffset = 0;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &sampleOffset);
    offset = state == AL_INITIAL ? initialOffset_ : sampleOffset;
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
