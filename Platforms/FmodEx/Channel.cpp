/*
 * Plays one sound through a SourceQueue voice and turns the channel's settings into OpenAL state.
 * ApplyMix multiplies the channel volume, the master sound-group volume and every ancestor group's
 * volume, ORs the pauses, and works out reverb sends. ApplyPan turns pan into source directions.
 * Both do nothing while no sound is set, so Begin sets the sound before calling them.
 */
#include "Platforms/FmodEx/Channel.h"

#include "Platforms/FmodEx/ChannelGroup.h"
#include "Platforms/FmodEx/Dsp.h"
#include "Platforms/FmodEx/Sound.h"
#include "Platforms/FmodEx/System.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Zobrel::FmodEx {

namespace {

// OpenAL Soft's stereo panning reaches one speaker alone at about 60
// degrees off centre; full pan maps there.
constexpr float FULL_PAN_ANGLE = std::numbers::pi_v<float> / 3.0f;
// A stereo source's channels sit 30 degrees either side of centre.
constexpr float STEREO_SPEAKER_ANGLE = std::numbers::pi_v<float> / 6.0f;

} // namespace

Channel::Channel(System& system, int index)
    : system_(system)
    , index_(index)
    , queue_(system.GetOutput().CreateVoice())
{
    // The dry filter exists only when the output has effects. Without it, ApplyReverbSends returns
    // at once.
    if (system_.GetOutput().HasEffects())
        alGenFilters(1, &dryFilter_);
    if (dryFilter_)
        alFilteri(dryFilter_, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
}

Channel::~Channel()
{
    End();
    if (dryFilter_) {
        // The sends are detached before the filter is deleted, so the voice never points at a
        // deleted filter.
        queue_.GetVoice().SetSends(AL_FILTER_NULL, AL_EFFECTSLOT_NULL);
        alDeleteFilters(1, &dryFilter_);
    }
}

void Channel::Begin(Sound& sound, ChannelGroup& group, bool paused, std::uint64_t startSerial)
{
    // Ending first releases the old sound's stream claim. A stream then plays on one channel only,
    // because its previous channel is ended.
    End();
    if (sound.IsStream()) {
        if (Channel* previous = sound.StreamChannel())
            previous->End();
        sound.SetStreamChannel(this);
    }
    sound_ = &sound;
    group_ = &group;
    startSerial_ = startSerial;
    callback_ = nullptr;
    volume_ = 1.0f;
    pan_ = 0.0f;
    paused_ = paused;
    priority_ = DEFAULT_PRIORITY;
    // Looping sounds start with a count of -1 and others with 0, from frame 0.
    queue_.Start(sound, 0, sound.Loops() ? -1 : 0);
    ApplyPan();
    ApplyMix();
}

void Channel::End()
{
    if (!sound_)
        return;
    if (sound_->StreamChannel() == this)
        sound_->SetStreamChannel(nullptr);
    queue_.Clear();
    sound_ = nullptr;
}

void Channel::SetGroup(ChannelGroup& group)
{
    group_ = &group;
    ApplyMix();
}

void Channel::SetVolume(float volume)
{
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    ApplyMix();
}

void Channel::SetPan(float pan)
{
    pan_ = std::clamp(pan, -1.0f, 1.0f);
    ApplyPan();
}

void Channel::SetPaused(bool paused)
{
    paused_ = paused;
    ApplyMix();
}

void Channel::SetPriority(int priority) { priority_ = std::clamp(priority, 0, 255); }

int Channel::LoopCount() { return IsActive() ? queue_.LoopsLeft() : 0; }

void Channel::SetLoopCount(int loopCount)
{
    if (!IsActive())
        return;
    // Restarts at the current frame with the new count. Counts below -1 become -1.
    queue_.Start(*sound_, queue_.PositionFrames(), std::max(loopCount, -1));
}

std::uint32_t Channel::PositionMilliseconds()
{
    if (!IsActive())
        return 0;
    // Frames are turned into milliseconds: 66150 frames at 44100 Hz gives 1500.
    return static_cast<std::uint32_t>(queue_.PositionFrames() * 1000 / sound_->Rate());
}

void Channel::SetPositionMilliseconds(std::uint32_t position)
{
    if (!IsActive())
        return;
    // The 64-bit product keeps milliseconds times rate from overflowing 32 bits. 1500 ms at 44100
    // Hz gives frame 66150, and the remaining loop count is kept.
    std::int64_t frame = static_cast<std::int64_t>(position) * sound_->Rate() / 1000;
    queue_.Start(*sound_, frame, queue_.LoopsLeft());
}

void Channel::ApplyMix()
{
    if (!IsActive())
        return;
    // With channel volume 0.5 and groups at 0.8 and 0.5, the gain is 0.2 times the master volume.
    float gain = volume_ * system_.MasterSoundGroupVolume();
    bool paused = paused_;
    ALuint reverbSlot = AL_EFFECTSLOT_NULL;
    float dry = 1.0f;
    for (const ChannelGroup* group = group_; group; group = group->Parent()) {
        gain *= group->Volume();
        paused = paused || group->Paused();
        // Units in series: the nearest enabled one takes the send, and each
        // enabled one passes on only its dry share.
        const Dsp* reverb = group->Reverb();
        if (reverb && reverb->Enabled()) {
            if (reverbSlot == AL_EFFECTSLOT_NULL)
                reverbSlot = reverb->Slot();
            // Two enabled units with dry shares 0.5 and 0.6 leave 0.3 dry, and the send goes to
            // the nearer unit's slot.
            dry *= reverb->DryMix();
        }
    }
    queue_.GetVoice().SetGain(gain);
    ApplyReverbSends(reverbSlot, dry);
    queue_.SetRunning(!paused);
}

void Channel::ApplyReverbSends(ALuint slot, float dry)
{
    if (!dryFilter_)
        return;
    // With the high-frequency gain at 1, the low-pass acts as a plain dry gain. It is attached
    // only when that gain is below 1.
    alFilterf(dryFilter_, AL_LOWPASS_GAIN, std::clamp(dry, 0.0f, 1.0f));
    alFilterf(dryFilter_, AL_LOWPASS_GAINHF, 1.0f);
    queue_.GetVoice().SetSends(dry < 1.0f ? dryFilter_ : AL_FILTER_NULL, slot);
}

void Channel::ApplyPan()
{
    if (!IsActive())
        return;
    if (sound_->Channels() == 1) {
        // Full right pan (1) gives a 60-degree angle, so the direction is (0.866, -0.5). Centre
        // gives (0, -1).
        float angle = pan_ * FULL_PAN_ANGLE;
        queue_.GetVoice().SetDirection(std::sin(angle), -std::cos(angle));
        return;
    }
    // Panning a stereo sound swings the far channel over to the near side.
    float left = STEREO_SPEAKER_ANGLE;
    float right = -STEREO_SPEAKER_ANGLE;
    // At pan 0.5 the left channel moves from 30 to 0 degrees. At pan 1 both channels sit at -30
    // degrees, and negative pans mirror this on the right channel.
    if (pan_ > 0.0f)
        left = STEREO_SPEAKER_ANGLE - 2.0f * STEREO_SPEAKER_ANGLE * pan_;
    else
        right = -STEREO_SPEAKER_ANGLE - 2.0f * STEREO_SPEAKER_ANGLE * pan_;
    queue_.GetVoice().SetStereoAngles(left, right);
}

} // namespace Zobrel::FmodEx
