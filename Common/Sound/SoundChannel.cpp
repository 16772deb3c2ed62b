/*
 * Drives one library channel from a slot, where handle zero means the slot is empty. Init clears
 * old state and binds a sound, handle and channel; Clear empties the slot. Setters given a
 * positive fade only hand their target to pan_ or the VolumeFader and return, while setters with
 * no fade apply to the channel at once. Update, run each frame, advances the pan and volume fades
 * and carries out a fade that ends in a pause or stop. It also scales the volume down near the end
 * of a non-looping sound. IsPlaying clears the slot once the library reports that the channel has
 * stopped.
 */
#include "Common/Sound/SoundChannel.h"

#include "Common/Sound/CheckFmodResult.h"

#include <algorithm>

namespace Zobrel {

namespace {

// The stream bit of a channel's mode: streams take priorities 0-127 and
// samples 128-255, so that music outranks effects.
constexpr FMOD_MODE STREAM_BIT = FMOD_CREATESTREAM;
// Priority math, for example SetPriority(5) gives 5 on a stream and 5 + 128 = 133 on a sample, and
// SetPriority(200) is first masked to 72; GetPriority masks 133 back to 5.
constexpr int PRIORITY_MASK = 127;
constexpr int SAMPLE_PRIORITY_OFFSET = 128;

} // namespace

void SoundChannel::Init(SoundInstance* sound, SoundHandle handle, FMOD_CHANNEL* channel)
{
    Clear();
    sound_ = sound;
    handle_ = handle;
    channel_ = channel;
}

void SoundChannel::Clear()
{
    sound_ = nullptr;
    handle_ = 0;
    channel_ = nullptr;
    pan_.Reset(0.0f);
    endingFadeOut_ = 0.0f;
    fades_.Reset();
}

bool SoundChannel::IsPlaying()
{
    if (handle_ == 0)
        return false;
    FMOD_BOOL playing = 0;
    FMOD_Channel_IsPlaying(channel_, &playing);
    if (playing)
        return true;
    Clear();
    return false;
}

void SoundChannel::SetVolume(float volume, float fadeSeconds)
{
    if (fadeSeconds > 0.0f) {
        fades_.FadeTo(volume, fadeSeconds);
        return;
    }
    ApplyVolume(volume);
    // The fader keeps the volume so that later fades and Resume start from it.
    fades_.SetVolume(volume);
}

float SoundChannel::GetVolume() const
{
    // The answer is what the library channel holds, so it includes any ending fade factor that
    // Update multiplied in.
    float volume = fades_.GetVolume();
    CHECK_FMOD(FMOD_Channel_GetVolume(channel_, &volume));
    return volume;
}

void SoundChannel::SetPan(float pan, float fadeSeconds)
{
    if (fadeSeconds > 0.0f) {
        pan_.FadeTo(pan, fadeSeconds);
        return;
    }
    CHECK_FMOD(FMOD_Channel_SetPan(channel_, pan));
    pan_.Set(pan);
}

float SoundChannel::GetPan() const
{
    float pan = pan_.Get();
    CHECK_FMOD(FMOD_Channel_GetPan(channel_, &pan));
    return pan;
}

void SoundChannel::Pause(float fadeSeconds)
{
    if (fadeSeconds > 0.0f) {
        // The library channel keeps playing; Update pauses it when the fader reports PauseNow.
        fades_.StartPause(fadeSeconds);
        return;
    }
    CHECK_FMOD(FMOD_Channel_SetPaused(channel_, 1));
}

void SoundChannel::Resume(float fadeSeconds)
{
    // Unpausing comes first, so the channel is running while the fader brings its volume back.
    CHECK_FMOD(FMOD_Channel_SetPaused(channel_, 0));
    fades_.StartResume(fadeSeconds);
    // A faded pause left the channel silent; without a fade to bring it
    // back, the stored volume returns at once.
    if (fadeSeconds <= 0.0f)
        ApplyVolume(fades_.GetVolume());
}

void SoundChannel::Stop(float fadeSeconds)
{
    if (fadeSeconds > 0.0f) {
        // The channel is stopped and the slot cleared only once Update sees StopNow.
        fades_.StartStop(fadeSeconds);
        return;
    }
    CHECK_FMOD(FMOD_Channel_Stop(channel_));
    // Clearing zeroes the handle, so every later lookup of the old handle fails.
    Clear();
}

bool SoundChannel::IsPaused() const
{
    FMOD_BOOL paused = 0;
    CHECK_FMOD(FMOD_Channel_GetPaused(channel_, &paused));
    return paused == 1;
}

void SoundChannel::SetLoopCount(int loopCount) { CHECK_FMOD(FMOD_Channel_SetLoopCount(channel_, loopCount)); }

int SoundChannel::GetLoopCount() const
{
    int loopCount = 0;
    CHECK_FMOD(FMOD_Channel_GetLoopCount(channel_, &loopCount));
    return loopCount;
}

float SoundChannel::GetDuration() const
{
    FMOD_SOUND* sound = nullptr;
    unsigned int length = 0;
    // Unlike the other queries, a failure here or a missing sound answers 0 instead of going to
    // CHECK_FMOD.
    if (FMOD_Channel_GetCurrentSound(channel_, &sound) != FMOD_OK || !sound
        || FMOD_Sound_GetLength(sound, &length, FMOD_TIMEUNIT_MS) != FMOD_OK)
        return 0.0f;
    // Converts milliseconds to seconds, for example 2500 becomes 2.5.
    return static_cast<float>(length) * 0.001f;
}

float SoundChannel::GetPlayPosition() const { return static_cast<float>(GetPosition()) * 0.001f; }

int SoundChannel::GetPosition() const
{
    unsigned int position = 0;
    CHECK_FMOD(FMOD_Channel_GetPosition(channel_, &position, FMOD_TIMEUNIT_MS));
    return static_cast<int>(position);
}

void SoundChannel::SetPosition(int milliseconds)
{
    CHECK_FMOD(FMOD_Channel_SetPosition(channel_, static_cast<unsigned int>(milliseconds), FMOD_TIMEUNIT_MS));
}

void SoundChannel::SetPriority(int priority)
{
    FMOD_MODE mode = 0;
    CHECK_FMOD(FMOD_Channel_GetMode(channel_, &mode));
    int fmodPriority = priority & PRIORITY_MASK;
    if (!(mode & STREAM_BIT))
        fmodPriority += SAMPLE_PRIORITY_OFFSET;
    CHECK_FMOD(FMOD_Channel_SetPriority(channel_, fmodPriority));
}

int SoundChannel::GetPriority() const
{
    int priority = 0;
    CHECK_FMOD(FMOD_Channel_GetPriority(channel_, &priority));
    return priority & PRIORITY_MASK;
}

void SoundChannel::SetChannelGroup(FMOD_CHANNELGROUP* group)
{
    CHECK_FMOD(FMOD_Channel_SetChannelGroup(channel_, group));
}

void SoundChannel::Set3DAttributes(const Vector3& position, const Vector3& velocity)
{
    const FMOD_VECTOR fmodPosition { position.x, position.y, position.z };
    const FMOD_VECTOR fmodVelocity { velocity.x, velocity.y, velocity.z };
    CHECK_FMOD(FMOD_Channel_Set3DAttributes(channel_, &fmodPosition, &fmodVelocity));
}

void SoundChannel::ApplyVolume(float volume) { CHECK_FMOD(FMOD_Channel_SetVolume(channel_, volume)); }

void SoundChannel::Update(float dt)
{
    // IsPlaying may clear the slot here; a paused channel does not advance its fades.
    if (!IsPlaying() || IsPaused())
        return;

    if (pan_.Advance(dt))
        CHECK_FMOD(FMOD_Channel_SetPan(channel_, pan_.Get()));

    // The factor starts at 1 and is passed by reference to the fader, then to the ending fade.
    float factor = 1.0f;
    VolumeFader::Step step = fades_.Advance(dt, factor);
    if (step == VolumeFader::Step::PauseNow) {
        Pause(0.0f);
        return;
    }
    if (step == VolumeFader::Step::StopNow) {
        Stop(0.0f);
        return;
    }
    bool changed = step == VolumeFader::Step::Changed;
    // Inside the ending window the volume is reapplied every frame, even when the fader did not
    // move.
    if (EndingFadeFactor(factor))
        changed = true;
    if (changed)
        ApplyVolume(fades_.GetVolume() * factor);
}

bool SoundChannel::EndingFadeFactor(float& factor) const
{
    // A sound that loops has no end to fade out to.
    if (endingFadeOut_ <= 0.0f || GetLoopCount() != 0)
        return false;
    // Example: with a 2 s fade-out on a 10 s sound, a position of 9.5 s leaves 0.5 s, so the
    // factor becomes min(1, 0.25) = 0.25; a position of 7 s leaves 3 s and returns false. Past the
    // end, the factor is clamped to 0.
    float left = GetDuration() - GetPlayPosition();
    if (left >= endingFadeOut_)
        return false;
    factor = std::min(factor, std::max(left, 0.0f) / endingFadeOut_);
    return true;
}

} // namespace Zobrel
