/*
 * Implements the Audio actor. An animator key on Action calls OnActionKey, which runs
 * ExecuteAction; that either starts a channel through Play or fades the current one out through
 * StopChannel. The channel handle is the only state shared with the sound system, and zero means
 * none. Every path that touches sound first asks RunningSoundSystem, so it still works in tests
 * and at shut-down. The volume and pan setters pass changes straight to a live channel through
 * UpdateChannel.
 */
#include "Common/Actors/Audio.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/Scene/ClassMetadata.h"
#include "Common/Sound/SoundSystem.h"

#include <algorithm>

namespace Zobrel {

// Shared by all Audio instances. ExecuteAction reads it only for Play, so Stop keys still silence
// sounds while it is false.
bool Audio::globalEnabled = true;

namespace {

    // Tests run without sound and actors may outlive the sound system at
    // shut-down: then there is nothing to play or stop.
    SoundSystem* RunningSoundSystem()
    {
        return SubSystemSingleton<SoundSystem>::Exists() ? SoundSystem::GetInstance() : nullptr;
    }

    // Priority is a fraction that Play clamps to 0..1 and scales onto 0..127; for example, 0.5
    // gives int(63.5) = 63.
    constexpr int kHighestPriority = 127;

} // namespace

void Audio::RegisterProperties()
{
    RegisterAnimatableProperty<Audio, Action>("Action", &Audio::GetAction, &Audio::SetAction, &Audio::OnActionKey);
    RegisterAnimatableProperty<Audio, std::string>("File", &Audio::GetFile, &Audio::SetFile);
    RegisterAnimatableProperty<Audio, unsigned>("Flags", &Audio::GetFlags, &Audio::SetFlags);
    RegisterAnimatableProperty<Audio, SoundGroupType>("Group", &Audio::GetGroup, &Audio::SetGroup);
    RegisterAnimatableProperty<Audio, float>("Priority", &Audio::GetPriority, &Audio::SetPriority);
    RegisterAnimatableProperty<Audio, float>("FadeTime", &Audio::GetFadeTime, &Audio::SetFadeTime);
    RegisterAnimatableProperty<Audio, float>("Volume", &Audio::GetVolume, &Audio::SetVolume);
    RegisterAnimatableProperty<Audio, float>("Pan", &Audio::GetPan, &Audio::SetPan);
    SetClassMetadata<Audio>(MakeClassMetadata({
        "'Metadata::EnumProperty' { Name 'Action' Group 1 Values 'Play,Stop' }",
        "'Metadata::PathProperty' { Name 'File' Group 2 Wildcard "
        "'Audio files (*.ogg, *.mp3, *.wav)|*.ogg;*.mp3;*.wav' }",
        "'Metadata::BitMaskProperty' { Name 'Flags' Group 3 BitNames 'Continual,Streamed,Looped' }",
        "'Metadata::EnumProperty' { Name 'Group' Group 4 Values "
        "'MASTER,MUSIC,MUSIC_SUB_0,MUSIC_SUB_1,AMBIENT,AMBIENT_SUB_0,AMBIENT_SUB_1,SFX,SFX_SUB_0,SFX_SUB_1,SFX_SUB_2,"
        "SFX_SUB_3,SFX_SUB_4,SFX_SUB_5,UI,UI_SUB_0,UI_SUB_1' }",
        "'Metadata::FloatProperty' { Name 'Priority' Group 6 Step 0.1 }",
        "'Metadata::FloatProperty' { Name 'FadeTime' Group 7 Step 0.1 }",
        "'Metadata::FloatProperty' { Name 'Volume' Group 8 Step 0.1 }",
        "'Metadata::FloatProperty' { Name 'Pan' Group 9 Step 0.1 }",
    }));
}

Audio::Audio() = default;

// A continual sound plays on after its actor is gone.
Audio::~Audio()
{
    if (!HasFlag(FLAG_CONTINUAL))
        StopChannel();
}

void Audio::OnActionKey(AnimableObject* target, Animator*, int)
{
    // Keys may fire on any animated object; one that is not an Audio is ignored.
    if (Audio* audio = DynamicCast<Audio>(target))
        audio->ExecuteAction();
}

void Audio::ExecuteAction()
{
    switch (action) {
    case PLAY:
        // An actor that is not presented in the hierarchy stays silent on Play keys.
        if (globalEnabled && IsPresentedInHierarchy())
            Play();
        break;
    case STOP:
        StopChannel();
        break;
    }
}

// A continual actor leaves its previous sound playing and only forgets it.
void Audio::Play()
{
    if (!HasFlag(FLAG_CONTINUAL))
        StopChannel();
    SoundSystem* sound = RunningSoundSystem();
    // These checks come after the stop, so a disabled actor or an empty File still ends its
    // previous non-continual sound.
    if (!sound || file.empty() || GetAttribute(ATTRIBUTE_DISABLED))
        return;
    const std::string path = GetCompletePath(file);
    // The channel is created suspended, so loop, priority, volume and pan are all in place before
    // ResumeSound makes it heard.
    channel = HasFlag(FLAG_STREAMED) ? sound->CreateSuspendedMusic(group, path, false)
                                     : sound->CreateSuspendedSound(group, path, false);
    if (HasFlag(FLAG_LOOPED))
        sound->LoopSound(channel, -1);
    sound->SetSoundPriority(channel, int(std::clamp(priority, 0.0f, 1.0f) * float(kHighestPriority)));
    UpdateChannel(0);
    sound->ResumeSound(channel, 0.0f);
}

void Audio::StopChannel()
{
    SoundSystem* sound = RunningSoundSystem();
    // The handle is cleared even without a sound system, so a later Play or UpdateChannel never
    // reuses a stale channel.
    if (channel != 0 && sound)
        sound->StopSound(channel, fadeTime);
    channel = 0;
}

void Audio::UpdateChannel(int)
{
    SoundSystem* sound = RunningSoundSystem();
    if (channel == 0 || !sound)
        return;
    sound->SetSoundVolume(channel, volume, 0.0f);
    sound->SetSoundPan(channel, pan, 0.0f);
}

void Audio::SetVolume(float value)
{
    // An unchanged value returns early, sparing a call into the sound system when an animator sets
    // the same value again.
    if (value == volume)
        return;
    volume = value;
    UpdateChannel(0);
}

void Audio::SetPan(float value)
{
    if (value == pan)
        return;
    pan = value;
    UpdateChannel(0);
}

} // namespace Zobrel
