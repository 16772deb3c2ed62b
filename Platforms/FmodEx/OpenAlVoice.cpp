/*
 * Drives one OpenAL source. Sample buffers owned elsewhere are queued as they are, while streamed
 * PCM is copied into buffers the voice generates, keeps in ownBuffers_, and recycles through
 * freeBuffers_ once they are unqueued. Every call acts on the context current when it runs.
 */
#include "Platforms/FmodEx/OpenAlVoice.h"

#include <algorithm>

namespace Zobrel::FmodEx {

OpenAlVoice::OpenAlVoice()
{
    alGenSources(1, &source_);
    // The engine pans and mixes in two dimensions: positions are directions
    // around the listener, at no distance.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    // With rolloff 0, distance never attenuates; only the direction pans.
    alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
}

OpenAlVoice::~OpenAlVoice()
{
    // Detaching the queue first lets the owned buffers be deleted, since OpenAL refuses to delete
    // buffers still queued on a source.
    Clear();
    alDeleteSources(1, &source_);
    if (!ownBuffers_.empty())
        alDeleteBuffers(static_cast<ALsizei>(ownBuffers_.size()), ownBuffers_.data());
}

// The buffer is not added to ownBuffers_, so it is neither recycled nor deleted here.
void OpenAlVoice::QueueBuffer(ALuint buffer, std::int64_t, int) { alSourceQueueBuffers(source_, 1, &buffer); }

std::int64_t OpenAlVoice::QueueSamples(
    const std::int16_t* samples, std::int64_t frames, ALenum format, int rate)
{
    if (freeBuffers_.empty()) {
        ALuint made = 0;
        alGenBuffers(1, &made);
        ownBuffers_.push_back(made);
        freeBuffers_.push_back(made);
    }
    ALuint buffer = freeBuffers_.back();
    freeBuffers_.pop_back();
    const int channels = format == AL_FORMAT_STEREO16 ? 2 : 1;
    // Example: 1024 stereo frames take 1024 × 2 × 2 = 4096 bytes; any format other than STEREO16
    // is counted as mono.
    const std::int64_t bytes = frames * channels * static_cast<std::int64_t>(sizeof(std::int16_t));
    alBufferData(buffer, format, samples, static_cast<ALsizei>(bytes), rate);
    alSourceQueueBuffers(source_, 1, &buffer);
    return bytes;
}

int OpenAlVoice::ProcessedPieces()
{
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    return processed;
}

void OpenAlVoice::UnqueuePiece()
{
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source_, 1, &buffer);
    // A buffer the voice did not generate is only dropped from the queue.
    if (std::find(ownBuffers_.begin(), ownBuffers_.end(), buffer) != ownBuffers_.end())
        freeBuffers_.push_back(buffer);
}

void OpenAlVoice::Clear()
{
    // Rewinding stops the source so that its whole queue can be detached with buffer 0; every
    // owned buffer is then free again.
    alSourceRewind(source_);
    alSourcei(source_, AL_BUFFER, 0);
    freeBuffers_ = ownBuffers_;
}

void OpenAlVoice::Play() { alSourcePlay(source_); }

void OpenAlVoice::Pause() { alSourcePause(source_); }

Voice::State OpenAlVoice::CurrentState()
{
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    switch (state) {
    case AL_PLAYING:
        return State::Playing;
    case AL_PAUSED:
        return State::Paused;
    case AL_STOPPED:
        return State::Stopped;
    default:
        return State::Initial;
    }
}

std::int64_t OpenAlVoice::Offset()
{
    ALint offset = 0;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    // OpenAL counts this from the first buffer still queued, so unqueuing processed pieces moves
    // it back.
    return offset;
}

void OpenAlVoice::SetOffset(std::int64_t frame)
{
    alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
}

void OpenAlVoice::SetGain(float gain) { alSourcef(source_, AL_GAIN, gain); }

void OpenAlVoice::SetDirection(float x, float z) { alSource3f(source_, AL_POSITION, x, 0.0f, z); }

void OpenAlVoice::SetStereoAngles(float left, float right)
{
    const ALfloat angles[2] = { left, right };
    alSourcefv(source_, AL_STEREO_ANGLES, angles);
}

void OpenAlVoice::SetSends(ALuint directFilter, ALuint effectSlot)
{
    alSourcei(source_, AL_DIRECT_FILTER, static_cast<ALint>(directFilter));
    alSource3i(source_, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(effectSlot), 0, AL_FILTER_NULL);
}

} // namespace Zobrel::FmodEx
