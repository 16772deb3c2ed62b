/*
 * Declares the singleton sound service. It owns one library system, one ChannelGroup per group
 * number, a fixed array of channel slots indexed by library channel, and a name-keyed cache of
 * loaded sounds kept with a recency list. Callers name groups by int and sounds by SoundHandle,
 * with 0 meaning no sound. Lookups turn a bad group index or a stale handle into null, and OnGroup
 * and OnSound turn that null into a zero answer.
 */
#pragma once

#include "Common/Core/Vector3.h"
#include "Common/Sound/MemoryUsageVariable.h"
#include "Common/Sound/SoundChannel.h"
#include "Common/Sound/SoundTypes.h"
#include "Platforms/FmodEx/Fmod.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>

namespace Zobrel {

class ChannelGroup;
class SoundInstance;

// The engine's sound service: sounds played by name on 16 channels, sorted
// into 17 channel groups, from a cache of loaded sounds with a memory limit.
class SoundSystem {
public:
    // Library channels and slots, matching the four-bit slot mask used for handles.
    static constexpr int CHANNEL_COUNT = 16;
    // Block alignment passed to the library with the bundle file callbacks.
    static constexpr unsigned int FILE_BLOCK_ALIGN_BYTES = 2048;
    // Eviction starts once memory reaches 85% of the limit.
    static constexpr float EVICTION_THRESHOLD = 0.85f;
    // The 32 MiB default on desktop platforms.
    static constexpr std::uint32_t DESKTOP_MEMORY_LIMIT_BYTES = 33554432;
    // The 6 MiB default on phone platforms.
    static constexpr std::uint32_t HANDHELD_MEMORY_LIMIT_BYTES = 6291456;

    static SoundSystem* GetInstance();

    SoundSystem();
    // The destructor shuts the system down, which frees cached sounds and groups.
    virtual ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Always answers true in this code; a failing library call goes to CHECK_FMOD instead.
    bool Initialize();
    void Shutdown();
    // False when no output device could be opened and the system runs silently.
    bool IsOutputEnabled() const { return outputEnabled_; }
    void Update(float elapsedSeconds);

    std::uint32_t GetMemoryUsage() const;
    std::uint32_t GetMemoryLimit() const { return memoryLimitBytes_; }
    // A limit of 0 turns eviction off; a change is only acted on when the next new sound loads.
    void SetMemoryLimit(std::uint32_t bytes) { memoryLimitBytes_ = bytes; }
    float GetMasterVolume() const;
    void SetMasterVolume(float volume);

    // Loads a compressed sample and starts it paused; returns 0 on any failure.
    SoundHandle CreateSuspendedSound(int group, const std::string& fileName, bool is3D);
    // Same as CreateSuspendedSound, but the file is opened as a stream.
    SoundHandle CreateSuspendedMusic(int group, const std::string& fileName, bool is3D);
    void ReleaseSoundResource(const std::string& fileName);
    void ReleaseAllSoundResources();
    // Used with FindNextHandle to visit every slot playing a cached sound.
    SoundHandle FindFirstHandle(const std::string& fileName) const;
    SoundHandle FindNextHandle(const std::string& fileName, SoundHandle handle) const;
    bool IsHandleValid(SoundHandle handle) const;

    void SetGroupVolume(int group, float volume, float fadeSeconds);
    float GetGroupVolume(int group) const;
    void PauseGroup(int group, float fadeSeconds);
    void ResumeGroup(int group, float fadeSeconds);
    void StopGroup(int group, float fadeSeconds);
    bool IsGroupPaused(int group) const;
    void SetReverbRoomSize(int group, float value);
    float GetReverbRoomSize(int group) const;
    void SetReverbDamp(int group, float value);
    float GetReverbDamp(int group) const;
    void SetReverbWetDryMix(int group, float value);
    float GetReverbWetDryMix(int group) const;
    void SetReverbWidth(int group, float value);
    float GetReverbWidth(int group) const;
    void SetReverbEnabled(int group, bool enabled);
    bool IsReverbEnabled(int group) const;
    void SetMaxAudibleChannels(int group, int count);
    int GetMaxAudibleChannels(int group) const;

    void SetSoundVolume(SoundHandle handle, float volume, float fadeSeconds);
    float GetSoundVolume(SoundHandle handle);
    void SetSoundPan(SoundHandle handle, float pan, float fadeSeconds);
    float GetSoundPan(SoundHandle handle);
    void PauseSound(SoundHandle handle, float fadeSeconds);
    void ResumeSound(SoundHandle handle, float fadeSeconds);
    void StopSound(SoundHandle handle, float fadeSeconds);
    bool IsSoundPlaying(SoundHandle handle);
    bool IsSoundPaused(SoundHandle handle);
    void LoopSound(SoundHandle handle, int loopCount);
    int GetLoopCount(SoundHandle handle);
    float GetSoundDuration(SoundHandle handle);
    float GetPlayPosition(SoundHandle handle);
    void SetSoundPriority(SoundHandle handle, int priority);
    int GetSoundPriority(SoundHandle handle);
    void SetEndingFadeOut(SoundHandle handle, float seconds);
    void RemoveEndingFadeOut(SoundHandle handle);
    void SetSoundPosition(SoundHandle handle, int milliseconds);
    int GetSoundPosition(SoundHandle handle);
    void SetSound3DAttributes(SoundHandle handle, const Vector3& position, const Vector3& velocity);
    void Set3DListenerAttributes(
        const Vector3& position, const Vector3& velocity, const Vector3& forward, const Vector3& up);
    void Set3DSettings(float distanceFactor, float rollOffScale, float dopplerScale);

private:
    // Static so it can be given to the library as a channel callback.
    static FMOD_RESULT OnChannelEnded(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*);

    SoundHandle CreateSuspendedChannel(int group, const std::string& fileName, bool stream, bool is3D);
    SoundInstance* GetSoundResource(const std::string& fileName, bool stream, bool is3D);
    void EvictUnusedSounds();
    // The slot a live handle names, or null for a stale or zero handle.
    SoundChannel* FindChannel(SoundHandle handle);
    const SoundChannel* FindChannel(SoundHandle handle) const;
    // The group of a script-given index, or null outside 0..16.
    ChannelGroup* FindGroup(int group) const;
    void WireGroupTree();

    // Runs `action` on the group or the live slot; without one, queries
    // answer the zero of their type.
    template <class Action>
    auto OnGroup(int group, Action action) const -> decltype(action(std::declval<ChannelGroup&>()))
    {
        ChannelGroup* found = FindGroup(group);
        // A value-initialized result, for example 0.0f for a float query on index 20, false for a
        // bool query, or nothing for a void action.
        return found ? action(*found) : decltype(action(*found))();
    }

    template <class Action>
    auto OnSound(SoundHandle handle, Action action) -> decltype(action(std::declval<SoundChannel&>()))
    {
        SoundChannel* found = FindChannel(handle);
        // Non-const, because the slot actions can change the channel.
        return found ? action(*found) : decltype(action(*found))();
    }

    void RefreshMemoryUsageVariable();

    FMOD_SYSTEM* system_ = nullptr;
    // Owns the instances; they are released and deleted on removal.
    std::map<std::string, SoundInstance*> resources_;
    // Owned pointers, null before Initialize and after Shutdown.
    std::array<ChannelGroup*, SOUND_GROUP_MAX> groups_ {};
    // Indexed by library channel index.
    std::array<SoundChannel, CHANNEL_COUNT> channels_;
    // Least recently used name at the front, most recent at the back.
    std::list<std::string> recentlyUsed_;
    // Combined with the slot into each new handle.
    std::uint32_t generation_ = 0;
    // 0 turns eviction off.
    std::uint32_t memoryLimitBytes_ = 0;
    Detail::MemoryUsageVariable memoryUsageVariable_;
    bool outputEnabled_ = false;
};

} // namespace Zobrel
