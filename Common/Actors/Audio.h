#pragma once

#include "Common/Animation/AnimatedEnumerations.h"
#include "Common/Scene/Actor.h"
#include "Common/Sound/SoundTypes.h"

#include <string>

namespace Zobrel {

// Plays a sound or music file when its timeline reaches a key of its Action
// property: Play starts the file on a new channel of the chosen group, Stop
// fades it out. Volume and pan follow the properties while it plays. The
// actor tracks at most one channel and has no update of its own.
class Audio : public AnimableClass<Audio, Actor> {
public:
    using Action = AudioAction;
    using enum AudioAction;

    // Bits of Flags.
    static constexpr unsigned FLAG_CONTINUAL = 1;
    static constexpr unsigned FLAG_STREAMED = 2;
    static constexpr unsigned FLAG_LOOPED = 4;
    // Bit of the actor's attributes that keeps Play keys silent.
    static constexpr unsigned ATTRIBUTE_DISABLED = 1;

    // While false, Play keys start nothing; scripts switch it.
    static bool globalEnabled;

    Audio();
    ~Audio() override;

    static void RegisterProperties();
    static void OnActionKey(AnimableObject* target, Animator* animator, int keyIndex);

    // Operation Audio adds, after the Actor ones: passes volume and pan to
    // the playing channel.
    virtual void UpdateChannel(int unused);

    // Carries out the current Action.
    void ExecuteAction();
    // Fades the tracked sound out over FadeTime and forgets it.
    void StopChannel();

    Action GetAction() const { return action; }
    void SetAction(Action value) { action = value; }
    std::string GetFile() const { return file; }
    void SetFile(std::string value) { file = std::move(value); }
    unsigned GetFlags() const { return flags; }
    void SetFlags(unsigned value) { flags = value; }
    SoundGroupType GetGroup() const { return group; }
    void SetGroup(SoundGroupType value) { group = value; }
    float GetPriority() const { return priority; }
    void SetPriority(float value) { priority = value; }
    float GetFadeTime() const { return fadeTime; }
    void SetFadeTime(float value) { fadeTime = value; }
    float GetVolume() const { return volume; }
    void SetVolume(float value);
    float GetPan() const { return pan; }
    void SetPan(float value);

    SoundHandle GetChannel() const { return channel; }

private:
    void Play();
    bool HasFlag(unsigned bit) const { return (flags & bit) != 0; }

    Action action = PLAY;
    std::string file;
    unsigned flags = 0;
    SoundGroupType group = SOUND_GROUP_SFX_SUB_0;
    float priority = 0.5f;
    float fadeTime = 0.0f;
    float volume = 0.5f;
    float pan = 0.0f;
    SoundHandle channel = 0;
};

template <>
inline constexpr const char* RegisteredClassName<Audio> = "Zobrel::Audio";

} // namespace Zobrel
