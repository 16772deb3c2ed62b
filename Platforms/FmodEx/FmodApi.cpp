// The library's call interface: checks its arguments and forwards to the
// system's objects.
#include "Platforms/FmodEx/Fmod.h"

#include "Platforms/FmodEx/MemoryStats.h"
#include "Platforms/FmodEx/System.h"

#include <algorithm>
#include <limits>

using namespace Zobrel::FmodEx;

namespace {

// Negative values become 0, and values above the int range saturate; for example, 3,000,000,000
// bytes reports 2,147,483,647.
int ClampToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

// Calls that touch a system's OpenAL objects make its context current
// first: several systems may live in one process.
template <class Object> Object& Current(Object* object)
{
    // The object must be non-null, so every caller checks its pointer before calling this.
    object->OwnerSystem().GetOutput().MakeCurrent();
    return *object;
}

} // namespace

// Either pointer may be null to skip that figure, and the blocking flag is ignored.
FMOD_RESULT FMOD_Memory_GetStats(int* currentAllocated, int* maxAllocated, FMOD_BOOL)
{
    if (currentAllocated)
        *currentAllocated = ClampToInt(Zobrel::FmodEx::Detail::CurrentAudioBytes());
    if (maxAllocated)
        *maxAllocated = ClampToInt(Zobrel::FmodEx::Detail::PeakAudioBytes());
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_Create(FMOD_SYSTEM** system)
{
    if (!system)
        return FMOD_ERR_INVALID_PARAM;
    *system = new System;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_Release(FMOD_SYSTEM* system)
{
    if (!system)
        return FMOD_ERR_INVALID_PARAM;
    // The handle must not be used after this.
    delete system;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_GetVersion(FMOD_SYSTEM* system, unsigned int* version)
{
    if (!system || !version)
        return FMOD_ERR_INVALID_PARAM;
    *version = System::VERSION;
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_SetOutput(FMOD_SYSTEM* system, FMOD_OUTPUTTYPE output)
{
    if (!system)
        return FMOD_ERR_INVALID_PARAM;
    return system->SetOutput(output);
}

FMOD_RESULT FMOD_System_Init(FMOD_SYSTEM* system, int maxChannels, FMOD_INITFLAGS, void*)
{
    if (!system)
        return FMOD_ERR_INVALID_PARAM;
    // Only maxChannels reaches the system; the flags and driver data are dropped.
    return system->Init(maxChannels);
}

FMOD_RESULT FMOD_System_SetFileSystem(FMOD_SYSTEM* system, FMOD_FILE_OPENCALLBACK open,
    FMOD_FILE_CLOSECALLBACK close, FMOD_FILE_READCALLBACK read, FMOD_FILE_SEEKCALLBACK seek, int blockAlign)
{
    if (!system || blockAlign < 0)
        return FMOD_ERR_INVALID_PARAM;
    // This starts from the stdio defaults, including a block alignment of 2048.
    FileSystem fileSystem = FileSystem::OperatingSystemFiles();
    // The library's own files stand in unless all four callbacks are given.
    if (open && close && read && seek)
        fileSystem = { open, close, read, seek, fileSystem.blockAlign };
    // A blockAlign of 4096 with no callbacks gives stdio reads in 4096-byte blocks, and 0 with all
    // four callbacks gives the callbacks with 2048.
    if (blockAlign > 0)
        fileSystem.blockAlign = static_cast<unsigned int>(blockAlign);
    system->SetFileSystem(fileSystem);
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_Update(FMOD_SYSTEM* system)
{
    // Update before Init is rejected rather than ignored.
    if (!system || !system->IsInitialised())
        return FMOD_ERR_INVALID_PARAM;
    system->Update();
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_CreateSound(
    FMOD_SYSTEM* system, const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO*, FMOD_SOUND** sound)
{
    if (!system || !name || !sound)
        return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    // The system fills *sound through a reference; it was cleared above, so a failure leaves it
    // null.
    return system->CreateSound(name, mode, *sound);
}

FMOD_RESULT FMOD_System_PlaySound(FMOD_SYSTEM* system, FMOD_CHANNELINDEX channelId, FMOD_SOUND* sound,
    FMOD_BOOL paused, FMOD_CHANNEL** channel)
{
    if (!system || !sound || !system->IsInitialised())
        return FMOD_ERR_INVALID_PARAM;
    // A local receives the channel so that the caller's out-pointer may be null.
    FMOD_CHANNEL* played = nullptr;
    FMOD_RESULT result = system->PlaySound(channelId, *sound, paused != 0, played);
    if (channel)
        *channel = played;
    return result;
}

FMOD_RESULT FMOD_System_GetChannel(FMOD_SYSTEM* system, int channelId, FMOD_CHANNEL** channel)
{
    if (!system || !channel)
        return FMOD_ERR_INVALID_PARAM;
    *channel = system->GetChannel(channelId);
    // A null channel from the system becomes FMOD_ERR_INVALID_PARAM.
    return *channel ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT FMOD_System_CreateChannelGroup(FMOD_SYSTEM* system, const char*, FMOD_CHANNELGROUP** group)
{
    // The group name is not used.
    if (!system || !group || !system->IsInitialised())
        return FMOD_ERR_INVALID_PARAM;
    *group = system->CreateChannelGroup();
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_GetMasterChannelGroup(FMOD_SYSTEM* system, FMOD_CHANNELGROUP** group)
{
    if (!system || !group || !system->IsInitialised())
        return FMOD_ERR_INVALID_PARAM;
    *group = &system->MasterChannelGroup();
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_CreateDSPByType(FMOD_SYSTEM* system, FMOD_DSP_TYPE type, FMOD_DSP** dsp)
{
    // Only a reverb unit can be created.
    if (!system || !dsp || type != FMOD_DSP_TYPE_REVERB || !system->IsInitialised())
        return FMOD_ERR_INVALID_PARAM;
    *dsp = system->CreateReverb();
    return FMOD_OK;
}

FMOD_RESULT FMOD_System_GetMasterSoundGroup(FMOD_SYSTEM* system, FMOD_SOUNDGROUP** soundGroup)
{
    // Unlike the master channel group, the master sound group is returned before Init.
    if (!system || !soundGroup)
        return FMOD_ERR_INVALID_PARAM;
    *soundGroup = &system->MasterSoundGroup();
    return FMOD_OK;
}

// Every sound plays 2-D; the listener and the 3-D settings are taken and
// have no effect.
FMOD_RESULT FMOD_System_Set3DListenerAttributes(FMOD_SYSTEM* system, int listener, const FMOD_VECTOR*,
    const FMOD_VECTOR*, const FMOD_VECTOR*, const FMOD_VECTOR*)
{
    // Any listener index other than 0 fails; the vectors may be null.
    return system && listener == 0 ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT FMOD_System_Set3DSettings(FMOD_SYSTEM* system, float, float, float)
{
    return system ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT FMOD_Sound_Release(FMOD_SOUND* sound)
{
    if (!sound)
        return FMOD_ERR_INVALID_PARAM;
    // The sound is released by its owning system while that system's context is current.
    Current(sound).OwnerSystem().ReleaseSound(*sound);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Sound_GetLength(FMOD_SOUND* sound, unsigned int* length, FMOD_TIMEUNIT unit)
{
    if (!sound || !length)
        return FMOD_ERR_INVALID_PARAM;
    // Units other than milliseconds and PCM frames are rejected.
    if (unit == FMOD_TIMEUNIT_MS)
        *length = sound->LengthMilliseconds();
    else if (unit == FMOD_TIMEUNIT_PCM)
        *length = static_cast<unsigned int>(
            std::min<std::int64_t>(sound->Frames(), std::numeric_limits<unsigned>::max()));
    else
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Sound_GetMode(FMOD_SOUND* sound, FMOD_MODE* mode)
{
    if (!sound || !mode)
        return FMOD_ERR_INVALID_PARAM;
    *mode = sound->Mode();
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_SetCallback(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACK callback)
{
    if (!channel)
        return FMOD_ERR_INVALID_PARAM;
    channel->SetCallback(callback);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetIndex(FMOD_CHANNEL* channel, int* index)
{
    if (!channel || !index)
        return FMOD_ERR_INVALID_PARAM;
    *index = channel->Index();
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_SetChannelGroup(FMOD_CHANNEL* channel, FMOD_CHANNELGROUP* group)
{
    // A null group puts the channel back in the master group, and a group from another system is
    // rejected.
    if (!channel || (group && &group->OwnerSystem() != &channel->OwnerSystem()))
        return FMOD_ERR_INVALID_PARAM;
    Current(channel).SetGroup(group ? *group : channel->OwnerSystem().MasterChannelGroup());
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetChannelGroup(FMOD_CHANNEL* channel, FMOD_CHANNELGROUP** group)
{
    if (!channel || !group)
        return FMOD_ERR_INVALID_PARAM;
    *group = channel->Group();
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_SetVolume(FMOD_CHANNEL* channel, float volume)
{
    if (!channel)
        return FMOD_ERR_INVALID_PARAM;
    Current(channel).SetVolume(volume);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetVolume(FMOD_CHANNEL* channel, float* volume)
{
    if (!channel || !volume)
        return FMOD_ERR_INVALID_PARAM;
    *volume = channel->Volume();
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_SetPan(FMOD_CHANNEL* channel, float pan)
{
    if (!channel)
        return FMOD_ERR_INVALID_PARAM;
    Current(channel).SetPan(pan);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetPan(FMOD_CHANNEL* channel, float* pan)
{
    if (!channel || !pan)
        return FMOD_ERR_INVALID_PARAM;
    *pan = channel->Pan();
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_SetPaused(FMOD_CHANNEL* channel, FMOD_BOOL paused)
{
    if (!channel)
        return FMOD_ERR_INVALID_PARAM;
    Current(channel).SetPaused(paused != 0);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetPaused(FMOD_CHANNEL* channel, FMOD_BOOL* paused)
{
    if (!channel || !paused)
        return FMOD_ERR_INVALID_PARAM;
    *paused = channel->Paused() ? 1 : 0;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_Stop(FMOD_CHANNEL* channel)
{
    if (!channel)
        return FMOD_ERR_INVALID_PARAM;
    // Stopping ends the channel through End.
    Current(channel).End();
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_IsPlaying(FMOD_CHANNEL* channel, FMOD_BOOL* isPlaying)
{
    if (!channel || !isPlaying)
        return FMOD_ERR_INVALID_PARAM;
    *isPlaying = channel->IsActive() ? 1 : 0;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_SetLoopCount(FMOD_CHANNEL* channel, int loopCount)
{
    // -1 passes this check; anything lower is rejected.
    if (!channel || loopCount < -1)
        return FMOD_ERR_INVALID_PARAM;
    Current(channel).SetLoopCount(loopCount);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetLoopCount(FMOD_CHANNEL* channel, int* loopCount)
{
    if (!channel || !loopCount)
        return FMOD_ERR_INVALID_PARAM;
    *loopCount = Current(channel).LoopCount();
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetCurrentSound(FMOD_CHANNEL* channel, FMOD_SOUND** sound)
{
    if (!channel || !sound)
        return FMOD_ERR_INVALID_PARAM;
    *sound = channel->CurrentSound();
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_SetPosition(FMOD_CHANNEL* channel, unsigned int position, FMOD_TIMEUNIT unit)
{
    // Positions are taken only in milliseconds.
    if (!channel || unit != FMOD_TIMEUNIT_MS)
        return FMOD_ERR_INVALID_PARAM;
    Current(channel).SetPositionMilliseconds(position);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetPosition(FMOD_CHANNEL* channel, unsigned int* position, FMOD_TIMEUNIT unit)
{
    if (!channel || !position || unit != FMOD_TIMEUNIT_MS)
        return FMOD_ERR_INVALID_PARAM;
    *position = Current(channel).PositionMilliseconds();
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetMode(FMOD_CHANNEL* channel, FMOD_MODE* mode)
{
    if (!channel || !mode)
        return FMOD_ERR_INVALID_PARAM;
    *mode = channel->CurrentSound() ? channel->CurrentSound()->Mode() : 0;
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_SetPriority(FMOD_CHANNEL* channel, int priority)
{
    // Priorities outside 0 to 255 are rejected before they are stored.
    if (!channel || priority < 0 || priority > 255)
        return FMOD_ERR_INVALID_PARAM;
    channel->SetPriority(priority);
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_GetPriority(FMOD_CHANNEL* channel, int* priority)
{
    if (!channel || !priority)
        return FMOD_ERR_INVALID_PARAM;
    *priority = channel->Priority();
    return FMOD_OK;
}

FMOD_RESULT FMOD_Channel_Set3DAttributes(FMOD_CHANNEL* channel, const FMOD_VECTOR*, const FMOD_VECTOR*)
{
    // Channel 3-D attributes are accepted and ignored.
    return channel ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT FMOD_ChannelGroup_Release(FMOD_CHANNELGROUP* group)
{
    if (!group)
        return FMOD_ERR_INVALID_PARAM;
    // A false result from the system becomes FMOD_ERR_INVALID_PARAM.
    return Current(group).OwnerSystem().ReleaseChannelGroup(*group) ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT FMOD_ChannelGroup_AddGroup(FMOD_CHANNELGROUP* group, FMOD_CHANNELGROUP* child)
{
    if (!group || !child || &group->OwnerSystem() != &child->OwnerSystem())
        return FMOD_ERR_INVALID_PARAM;
    // Both groups must share a system, and a refusal by AddGroup becomes FMOD_ERR_INVALID_PARAM.
    return Current(group).AddGroup(*child) ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT FMOD_ChannelGroup_SetVolume(FMOD_CHANNELGROUP* group, float volume)
{
    if (!group)
        return FMOD_ERR_INVALID_PARAM;
    Current(group).SetVolume(volume);
    return FMOD_OK;
}

FMOD_RESULT FMOD_ChannelGroup_GetVolume(FMOD_CHANNELGROUP* group, float* volume)
{
    if (!group || !volume)
        return FMOD_ERR_INVALID_PARAM;
    *volume = group->Volume();
    return FMOD_OK;
}

FMOD_RESULT FMOD_ChannelGroup_SetPaused(FMOD_CHANNELGROUP* group, FMOD_BOOL paused)
{
    if (!group)
        return FMOD_ERR_INVALID_PARAM;
    Current(group).SetPaused(paused != 0);
    return FMOD_OK;
}

FMOD_RESULT FMOD_ChannelGroup_GetPaused(FMOD_CHANNELGROUP* group, FMOD_BOOL* paused)
{
    if (!group || !paused)
        return FMOD_ERR_INVALID_PARAM;
    *paused = group->Paused() ? 1 : 0;
    return FMOD_OK;
}

FMOD_RESULT FMOD_ChannelGroup_Stop(FMOD_CHANNELGROUP* group)
{
    if (!group)
        return FMOD_ERR_INVALID_PARAM;
    // The system stops each channel it finds within the group.
    Current(group).OwnerSystem().StopChannelsWithin(*group);
    return FMOD_OK;
}

FMOD_RESULT FMOD_ChannelGroup_GetNumChannels(FMOD_CHANNELGROUP* group, int* numChannels)
{
    if (!group || !numChannels)
        return FMOD_ERR_INVALID_PARAM;
    *numChannels = group->OwnerSystem().CountChannelsIn(*group);
    return FMOD_OK;
}

FMOD_RESULT FMOD_ChannelGroup_AddDSP(FMOD_CHANNELGROUP* group, FMOD_DSP* dsp, FMOD_DSPCONNECTION** connection)
{
    // A group may hold one unit; adding the unit it already holds passes and re-runs the
    // attachment.
    if (!group || !dsp || &group->OwnerSystem() != &dsp->OwnerSystem()
        || (group->Reverb() && group->Reverb() != dsp))
        return FMOD_ERR_INVALID_PARAM;
    // AttachTo first detaches the unit from any previous group.
    Current(dsp).AttachTo(group);
    if (connection)
        *connection = nullptr;
    return FMOD_OK;
}

FMOD_RESULT FMOD_SoundGroup_SetVolume(FMOD_SOUNDGROUP* soundGroup, float volume)
{
    if (!soundGroup)
        return FMOD_ERR_INVALID_PARAM;
    Current(soundGroup).SetVolume(volume);
    return FMOD_OK;
}

FMOD_RESULT FMOD_SoundGroup_GetVolume(FMOD_SOUNDGROUP* soundGroup, float* volume)
{
    if (!soundGroup || !volume)
        return FMOD_ERR_INVALID_PARAM;
    *volume = soundGroup->Volume();
    return FMOD_OK;
}

FMOD_RESULT FMOD_DSP_Release(FMOD_DSP* dsp)
{
    if (!dsp)
        return FMOD_ERR_INVALID_PARAM;
    // The unit is released by its owning system with that system's context current.
    Current(dsp).OwnerSystem().ReleaseDsp(*dsp);
    return FMOD_OK;
}

FMOD_RESULT FMOD_DSP_Remove(FMOD_DSP* dsp)
{
    if (!dsp)
        return FMOD_ERR_INVALID_PARAM;
    // After Remove, the unit keeps its parameters and can be added to a group again.
    Current(dsp).AttachTo(nullptr);
    return FMOD_OK;
}

FMOD_RESULT FMOD_DSP_SetBypass(FMOD_DSP* dsp, FMOD_BOOL bypass)
{
    if (!dsp)
        return FMOD_ERR_INVALID_PARAM;
    Current(dsp).SetBypass(bypass != 0);
    return FMOD_OK;
}

FMOD_RESULT FMOD_DSP_GetBypass(FMOD_DSP* dsp, FMOD_BOOL* bypass)
{
    if (!dsp || !bypass)
        return FMOD_ERR_INVALID_PARAM;
    *bypass = dsp->Bypass() ? 1 : 0;
    return FMOD_OK;
}

FMOD_RESULT FMOD_DSP_SetActive(FMOD_DSP* dsp, FMOD_BOOL active)
{
    if (!dsp)
        return FMOD_ERR_INVALID_PARAM;
    Current(dsp).SetActive(active != 0);
    return FMOD_OK;
}

FMOD_RESULT FMOD_DSP_GetActive(FMOD_DSP* dsp, FMOD_BOOL* active)
{
    if (!dsp || !active)
        return FMOD_ERR_INVALID_PARAM;
    *active = dsp->Active() ? 1 : 0;
    return FMOD_OK;
}

FMOD_RESULT FMOD_DSP_SetParameter(FMOD_DSP* dsp, int index, float value)
{
    if (!dsp)
        return FMOD_ERR_INVALID_PARAM;
    return Current(dsp).SetParameter(index, value) ? FMOD_OK : FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT FMOD_DSP_GetParameter(
    FMOD_DSP* dsp, int index, float* value, char* valueText, int valueTextLength)
{
    // A text buffer is allowed only with a positive length.
    if (!dsp || !value || (valueText && valueTextLength <= 0))
        return FMOD_ERR_INVALID_PARAM;
    if (!dsp->GetParameter(index, *value))
        return FMOD_ERR_INVALID_PARAM;
    // Only the first byte is written, which leaves an empty string.
    if (valueText)
        valueText[0] = '\0';
    return FMOD_OK;
}
