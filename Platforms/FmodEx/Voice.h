#pragma once

#include "Platforms/FmodEx/OpenAl.h"

#include <cstdint>

namespace Zobrel::FmodEx {

// What a channel plays through: a queue of pieces of one sound, played one
// after the other, with the mix settings of an OpenAL source. Pieces count
// as processed once played through; a voice that runs out of pieces stops,
// and playing it again starts over from its first queued piece.
class Voice {
public:
    enum class State { Initial, Playing, Paused, Stopped };

    virtual ~Voice() = default;

    // A whole decoded sample, held by its sound.
    virtual void QueueBuffer(ALuint buffer, std::int64_t frames, int rate) = 0;
    // Decoded 16-bit samples, copied; answers the bytes of audio the voice
    // holds for them until the piece is unqueued.
    virtual std::int64_t QueueSamples(
        const std::int16_t* samples, std::int64_t frames, ALenum format, int rate)
        = 0;
    virtual int ProcessedPieces() = 0;
    // Takes the first queued piece, which must be processed.
    virtual void UnqueuePiece() = 0;
    // Back to the initial state with nothing queued.
    virtual void Clear() = 0;

    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual State CurrentState() = 0;
    // Frames from the start of the first queued piece while playing or
    // paused; set before playing, the frame to start from.
    virtual std::int64_t Offset() = 0;
    virtual void SetOffset(std::int64_t frame) = 0;

    virtual void SetGain(float gain) = 0;
    // A mono sound's direction: a point on the unit circle in front.
    virtual void SetDirection(float x, float z) = 0;
    // A stereo sound's channel directions, counter-clockwise from ahead.
    virtual void SetStereoAngles(float left, float right) = 0;
    // The filter on the direct path and the effect slot fed by the send.
    virtual void SetSends(ALuint directFilter, ALuint effectSlot) = 0;
};

} // namespace Zobrel::FmodEx
