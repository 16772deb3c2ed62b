/*
 * Declares a C-style call interface in which each handle type is an alias of a class in
 * Zobrel::FmodEx, so callers hold plain pointers to those objects, and every call returns an
 * FMOD_RESULT. Modes, time units and init flags are bit values in unsigned ints, while results,
 * output types and DSP types are enums with fixed, non-consecutive numbers. A caller creates a
 * system, may set its output and file system, initialises it, and then creates sounds, channel
 * groups and reverb units from it; releasing each of these goes back through its owning system.
 */
#pragma once

// The sound library interface the engine is written against: systems,
// sounds, channels, channel groups, a sound group and reverb units, with the
// library's own numbers for results, modes and flags. Implemented on OpenAL
// Soft (output, mixing, effects) and libsndfile (decoding).

namespace Zobrel::FmodEx {
// These forward declarations let the aliases below name the classes without pulling in their
// headers.
class System;
class Sound;
class Channel;
class ChannelGroup;
class SoundGroup;
class Dsp;
} // namespace Zobrel::FmodEx

using FMOD_SYSTEM = Zobrel::FmodEx::System;
using FMOD_SOUND = Zobrel::FmodEx::Sound;
using FMOD_CHANNEL = Zobrel::FmodEx::Channel;
using FMOD_CHANNELGROUP = Zobrel::FmodEx::ChannelGroup;
using FMOD_SOUNDGROUP = Zobrel::FmodEx::SoundGroup;
using FMOD_DSP = Zobrel::FmodEx::Dsp;
// These two are only declared, so callers can pass pointers but never build one; AddDSP writes
// null for the connection and CreateSound ignores the extra info.
struct FMOD_DSPCONNECTION;
struct FMOD_CREATESOUNDEXINFO;

using FMOD_BOOL = int;
using FMOD_MODE = unsigned int;
using FMOD_TIMEUNIT = unsigned int;
using FMOD_INITFLAGS = unsigned int;

// The numbers have gaps, so compare against the names rather than indexing by them.
enum FMOD_RESULT {
    FMOD_OK = 0,
    FMOD_ERR_FILE_BAD = 19,
    FMOD_ERR_FILE_COULDNOTSEEK = 20,
    FMOD_ERR_FILE_EOF = 22,
    FMOD_ERR_FILE_NOTFOUND = 23,
    FMOD_ERR_FORMAT = 25,
    FMOD_ERR_INVALID_PARAM = 37,
    FMOD_ERR_OUTPUT_INIT = 60,
};

// The library's description of a result code.
const char* FMOD_ErrorString(FMOD_RESULT result);

// FMOD_System_SetOutput passes the chosen type on to the system.
enum FMOD_OUTPUTTYPE {
    FMOD_OUTPUTTYPE_AUTODETECT = 0,
    FMOD_OUTPUTTYPE_NOSOUND = 2,
};

// FMOD_System_Init takes these flags but does not pass them on.
constexpr FMOD_INITFLAGS FMOD_INIT_NORMAL = 0;
constexpr FMOD_INITFLAGS FMOD_INIT_3D_RIGHTHANDED = 0x2;

// Modes combine with bitwise or; for example, FMOD_LOOP_NORMAL | FMOD_2D is 0x0A.
constexpr FMOD_MODE FMOD_LOOP_OFF = 0x1;
constexpr FMOD_MODE FMOD_LOOP_NORMAL = 0x2;
constexpr FMOD_MODE FMOD_2D = 0x8;
constexpr FMOD_MODE FMOD_3D = 0x10;
constexpr FMOD_MODE FMOD_SOFTWARE = 0x40;
constexpr FMOD_MODE FMOD_CREATESTREAM = 0x80;
constexpr FMOD_MODE FMOD_CREATECOMPRESSEDSAMPLE = 0x200;
constexpr FMOD_MODE FMOD_LOWMEM = 0x08000000;

// FMOD_Sound_GetLength accepts both units, while the channel position calls accept only
// FMOD_TIMEUNIT_MS.
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_MS = 0x1;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_PCM = 0x2;

// PlaySound takes this enum type, so any other index must be cast to it.
enum FMOD_CHANNELINDEX {
    FMOD_CHANNEL_FREE = -1,
};

// FMOD_System_CreateDSPByType rejects every type but this one.
enum FMOD_DSP_TYPE {
    FMOD_DSP_TYPE_REVERB = 13,
};

// Parameters of the reverb unit.
enum FMOD_DSP_REVERB {
    // These are indices 0 to 4 into the unit's parameter array, whose defaults in this order are
    // 0.5, 0.5, 0.33, 0.66 and 1.0.
    FMOD_DSP_REVERB_ROOMSIZE = 0,
    FMOD_DSP_REVERB_DAMP = 1,
    FMOD_DSP_REVERB_WETMIX = 2,
    FMOD_DSP_REVERB_DRYMIX = 3,
    FMOD_DSP_REVERB_WIDTH = 4,
};

// This is the only callback type named here.
enum FMOD_CHANNEL_CALLBACKTYPE {
    FMOD_CHANNEL_CALLBACKTYPE_END = 0,
};

// The 3-D calls accept these vectors but do not read them.
struct FMOD_VECTOR {
    float x;
    float y;
    float z;
};

using FMOD_CHANNEL_CALLBACK = FMOD_RESULT (*)(
    FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type, void* commandData1, void* commandData2);

// File access for everything the library opens. Reads are asked in whole
// blocks of the alignment given to FMOD_System_SetFileSystem.
using FMOD_FILE_OPENCALLBACK
    = FMOD_RESULT (*)(const char* name, int unicode, unsigned int* fileSize, void** handle, void** userData);
using FMOD_FILE_CLOSECALLBACK = FMOD_RESULT (*)(void* handle, void* userData);
using FMOD_FILE_READCALLBACK = FMOD_RESULT (*)(
    void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void* userData);
using FMOD_FILE_SEEKCALLBACK = FMOD_RESULT (*)(void* handle, unsigned int position, void* userData);

// Global memory statistics: bytes of decoded and buffered audio held.
FMOD_RESULT FMOD_Memory_GetStats(int* currentAllocated, int* maxAllocated, FMOD_BOOL blocking);

// Create returns a system that is not yet initialised; Release deletes it, and the handle must not
// be used afterwards.
FMOD_RESULT FMOD_System_Create(FMOD_SYSTEM** system);
FMOD_RESULT FMOD_System_Release(FMOD_SYSTEM* system);
FMOD_RESULT FMOD_System_GetVersion(FMOD_SYSTEM* system, unsigned int* version);
FMOD_RESULT FMOD_System_SetOutput(FMOD_SYSTEM* system, FMOD_OUTPUTTYPE output);
// Init passes only maxChannels on; the flags and driver data are ignored.
FMOD_RESULT FMOD_System_Init(
    FMOD_SYSTEM* system, int maxChannels, FMOD_INITFLAGS flags, void* extraDriverData);
// A blockAlign of 0 keeps 2048 and a negative one fails; unless all four callbacks are given,
// stdio files are used.
FMOD_RESULT FMOD_System_SetFileSystem(FMOD_SYSTEM* system, FMOD_FILE_OPENCALLBACK open,
    FMOD_FILE_CLOSECALLBACK close, FMOD_FILE_READCALLBACK read, FMOD_FILE_SEEKCALLBACK seek, int blockAlign);
// Update fails with FMOD_ERR_INVALID_PARAM before Init.
FMOD_RESULT FMOD_System_Update(FMOD_SYSTEM* system);
// *sound is set to null before loading, so a failed load leaves it null.
FMOD_RESULT FMOD_System_CreateSound(FMOD_SYSTEM* system, const char* name, FMOD_MODE mode,
    FMOD_CREATESOUNDEXINFO* exInfo, FMOD_SOUND** sound);
// The channel out-pointer may be null, and it is written whatever the result.
FMOD_RESULT FMOD_System_PlaySound(FMOD_SYSTEM* system, FMOD_CHANNELINDEX channelId, FMOD_SOUND* sound,
    FMOD_BOOL paused, FMOD_CHANNEL** channel);
// An index that names no channel gives FMOD_ERR_INVALID_PARAM and a null *channel.
FMOD_RESULT FMOD_System_GetChannel(FMOD_SYSTEM* system, int channelId, FMOD_CHANNEL** channel);
FMOD_RESULT FMOD_System_CreateChannelGroup(FMOD_SYSTEM* system, const char* name, FMOD_CHANNELGROUP** group);
FMOD_RESULT FMOD_System_GetMasterChannelGroup(FMOD_SYSTEM* system, FMOD_CHANNELGROUP** group);
FMOD_RESULT FMOD_System_CreateDSPByType(FMOD_SYSTEM* system, FMOD_DSP_TYPE type, FMOD_DSP** dsp);
FMOD_RESULT FMOD_System_GetMasterSoundGroup(FMOD_SYSTEM* system, FMOD_SOUNDGROUP** soundGroup);
// Only listener 0 is accepted.
FMOD_RESULT FMOD_System_Set3DListenerAttributes(FMOD_SYSTEM* system, int listener,
    const FMOD_VECTOR* position, const FMOD_VECTOR* velocity, const FMOD_VECTOR* forward,
    const FMOD_VECTOR* up);
FMOD_RESULT FMOD_System_Set3DSettings(
    FMOD_SYSTEM* system, float dopplerScale, float distanceFactor, float rollOffScale);

FMOD_RESULT FMOD_Sound_Release(FMOD_SOUND* sound);
// In PCM units, the frame count is clamped to the largest unsigned int.
FMOD_RESULT FMOD_Sound_GetLength(FMOD_SOUND* sound, unsigned int* length, FMOD_TIMEUNIT unit);
FMOD_RESULT FMOD_Sound_GetMode(FMOD_SOUND* sound, FMOD_MODE* mode);

FMOD_RESULT FMOD_Channel_SetCallback(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACK callback);
FMOD_RESULT FMOD_Channel_GetIndex(FMOD_CHANNEL* channel, int* index);
FMOD_RESULT FMOD_Channel_SetChannelGroup(FMOD_CHANNEL* channel, FMOD_CHANNELGROUP* group);
FMOD_RESULT FMOD_Channel_GetChannelGroup(FMOD_CHANNEL* channel, FMOD_CHANNELGROUP** group);
FMOD_RESULT FMOD_Channel_SetVolume(FMOD_CHANNEL* channel, float volume);
FMOD_RESULT FMOD_Channel_GetVolume(FMOD_CHANNEL* channel, float* volume);
FMOD_RESULT FMOD_Channel_SetPan(FMOD_CHANNEL* channel, float pan);
FMOD_RESULT FMOD_Channel_GetPan(FMOD_CHANNEL* channel, float* pan);
FMOD_RESULT FMOD_Channel_SetPaused(FMOD_CHANNEL* channel, FMOD_BOOL paused);
FMOD_RESULT FMOD_Channel_GetPaused(FMOD_CHANNEL* channel, FMOD_BOOL* paused);
FMOD_RESULT FMOD_Channel_Stop(FMOD_CHANNEL* channel);
FMOD_RESULT FMOD_Channel_IsPlaying(FMOD_CHANNEL* channel, FMOD_BOOL* isPlaying);
// Values below -1 are rejected.
FMOD_RESULT FMOD_Channel_SetLoopCount(FMOD_CHANNEL* channel, int loopCount);
FMOD_RESULT FMOD_Channel_GetLoopCount(FMOD_CHANNEL* channel, int* loopCount);
FMOD_RESULT FMOD_Channel_GetCurrentSound(FMOD_CHANNEL* channel, FMOD_SOUND** sound);
FMOD_RESULT FMOD_Channel_SetPosition(FMOD_CHANNEL* channel, unsigned int position, FMOD_TIMEUNIT unit);
FMOD_RESULT FMOD_Channel_GetPosition(FMOD_CHANNEL* channel, unsigned int* position, FMOD_TIMEUNIT unit);
FMOD_RESULT FMOD_Channel_GetMode(FMOD_CHANNEL* channel, FMOD_MODE* mode);
// The priority must lie in 0 to 255 inclusive.
FMOD_RESULT FMOD_Channel_SetPriority(FMOD_CHANNEL* channel, int priority);
FMOD_RESULT FMOD_Channel_GetPriority(FMOD_CHANNEL* channel, int* priority);
FMOD_RESULT FMOD_Channel_Set3DAttributes(
    FMOD_CHANNEL* channel, const FMOD_VECTOR* position, const FMOD_VECTOR* velocity);

FMOD_RESULT FMOD_ChannelGroup_Release(FMOD_CHANNELGROUP* group);
FMOD_RESULT FMOD_ChannelGroup_AddGroup(FMOD_CHANNELGROUP* group, FMOD_CHANNELGROUP* child);
FMOD_RESULT FMOD_ChannelGroup_SetVolume(FMOD_CHANNELGROUP* group, float volume);
FMOD_RESULT FMOD_ChannelGroup_GetVolume(FMOD_CHANNELGROUP* group, float* volume);
FMOD_RESULT FMOD_ChannelGroup_SetPaused(FMOD_CHANNELGROUP* group, FMOD_BOOL paused);
FMOD_RESULT FMOD_ChannelGroup_GetPaused(FMOD_CHANNELGROUP* group, FMOD_BOOL* paused);
FMOD_RESULT FMOD_ChannelGroup_Stop(FMOD_CHANNELGROUP* group);
FMOD_RESULT FMOD_ChannelGroup_GetNumChannels(FMOD_CHANNELGROUP* group, int* numChannels);
// A group holds at most one reverb unit; adding a unit already on another group moves it.
FMOD_RESULT FMOD_ChannelGroup_AddDSP(
    FMOD_CHANNELGROUP* group, FMOD_DSP* dsp, FMOD_DSPCONNECTION** connection);

FMOD_RESULT FMOD_SoundGroup_SetVolume(FMOD_SOUNDGROUP* soundGroup, float volume);
FMOD_RESULT FMOD_SoundGroup_GetVolume(FMOD_SOUNDGROUP* soundGroup, float* volume);

FMOD_RESULT FMOD_DSP_Release(FMOD_DSP* dsp);
// Remove detaches a unit from its group but keeps it for reuse, while Release disposes of it.
FMOD_RESULT FMOD_DSP_Remove(FMOD_DSP* dsp);
FMOD_RESULT FMOD_DSP_SetBypass(FMOD_DSP* dsp, FMOD_BOOL bypass);
FMOD_RESULT FMOD_DSP_GetBypass(FMOD_DSP* dsp, FMOD_BOOL* bypass);
FMOD_RESULT FMOD_DSP_SetActive(FMOD_DSP* dsp, FMOD_BOOL active);
FMOD_RESULT FMOD_DSP_GetActive(FMOD_DSP* dsp, FMOD_BOOL* active);
FMOD_RESULT FMOD_DSP_SetParameter(FMOD_DSP* dsp, int index, float value);
// When valueText is given, it must have a positive length and receives an empty string.
FMOD_RESULT FMOD_DSP_GetParameter(
    FMOD_DSP* dsp, int index, float* value, char* valueText, int valueTextLength);
