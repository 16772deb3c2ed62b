/*
 * Runs the sound service on one library system. Initialize creates that system, falling back to no
 * output when needed, routes file access through the bundle callbacks and builds the group tree;
 * Shutdown tears it down. Playing a sound goes from CreateSuspendedChannel to GetSoundResource
 * (cache, recency list and eviction), then to SoundInstance::Play, then to the slot at the
 * library's channel index and a handle that later calls look up. Update steps the library, the
 * memory variable, every group and every slot. Each cached name is also in recentlyUsed_, and a
 * channel's end callback clears its slot.
 */
#include "Common/Sound/SoundSystem.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/Platform.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/Sound/ChannelGroup.h"
#include "Common/Sound/CheckFmodResult.h"
#include "Common/Sound/SoundFileCallbacks.h"
#include "Common/Sound/SoundInstance.h"
#include "Platforms/FmodEx/Loopback.h"

#include <algorithm>

namespace Zobrel {

namespace {

// A handle's low four bits select one of the 16 slots.
constexpr SoundHandle SLOT_MASK = 0xF;

// Parent and child of every link of the group tree, in wiring order.
constexpr std::pair<SoundGroupType, SoundGroupType> GROUP_TREE[] = {
    { SOUND_GROUP_MASTER, SOUND_GROUP_MUSIC },
    { SOUND_GROUP_MASTER, SOUND_GROUP_AMBIENT },
    { SOUND_GROUP_MASTER, SOUND_GROUP_SFX },
    { SOUND_GROUP_MASTER, SOUND_GROUP_UI },
    { SOUND_GROUP_MUSIC, SOUND_GROUP_MUSIC_SUB_0 },
    { SOUND_GROUP_MUSIC, SOUND_GROUP_MUSIC_SUB_1 },
    { SOUND_GROUP_AMBIENT, SOUND_GROUP_AMBIENT_SUB_0 },
    { SOUND_GROUP_AMBIENT, SOUND_GROUP_AMBIENT_SUB_1 },
    { SOUND_GROUP_SFX, SOUND_GROUP_SFX_SUB_0 },
    { SOUND_GROUP_SFX, SOUND_GROUP_SFX_SUB_1 },
    { SOUND_GROUP_SFX, SOUND_GROUP_SFX_SUB_2 },
    { SOUND_GROUP_SFX, SOUND_GROUP_SFX_SUB_3 },
    { SOUND_GROUP_SFX, SOUND_GROUP_SFX_SUB_4 },
    { SOUND_GROUP_SFX, SOUND_GROUP_SFX_SUB_5 },
    { SOUND_GROUP_UI, SOUND_GROUP_UI_SUB_0 },
    { SOUND_GROUP_UI, SOUND_GROUP_UI_SUB_1 },
};

// Platforms not listed get 0, which turns eviction off.
std::uint32_t DefaultMemoryLimitBytes()
{
    switch (GetCurrentPlatform()) {
    case PLATFORM_WIN32:
    case PLATFORM_MACOSX:
    case PLATFORM_LINUX:
        return SoundSystem::DESKTOP_MEMORY_LIMIT_BYTES;
    case PLATFORM_IPHONE:
    case PLATFORM_ANDROID:
        return SoundSystem::HANDHELD_MEMORY_LIMIT_BYTES;
    default:
        return 0;
    }
}

FMOD_VECTOR ToFmod(const Vector3& v) { return { v.x, v.y, v.z }; }

} // namespace

SoundSystem* SoundSystem::GetInstance() { return SubSystemSingleton<SoundSystem>::Instance(); }

SoundSystem::SoundSystem()
    : memoryLimitBytes_(DefaultMemoryLimitBytes())
{
    Initialize();
}

SoundSystem::~SoundSystem() { Shutdown(); }

bool SoundSystem::Initialize()
{
    outputEnabled_ = false;
    // Shutting down first releases any previous system, so Initialize can be called again; output
    // stays marked off until the real device initializes.
    Shutdown();
    CHECK_FMOD(FMOD_System_Create(&system_));
    unsigned int version = 0;
    CHECK_FMOD(FMOD_System_GetVersion(system_, &version));
    if (FMOD_System_Init(system_, CHANNEL_COUNT, FMOD_INIT_3D_RIGHTHANDED, nullptr) == FMOD_OK) {
        outputEnabled_ = true;
    } else {
        // No usable output device: the game runs on, silently.
        FMOD_System_SetOutput(system_, FMOD_OUTPUTTYPE_NOSOUND);
        // The fallback initializes in normal mode, without the right-handed 3D flag.
        CHECK_FMOD(FMOD_System_Init(system_, CHANNEL_COUNT, FMOD_INIT_NORMAL, nullptr));
    }
    CHECK_FMOD(FMOD_System_SetFileSystem(system_, Detail::OpenSoundFile, Detail::CloseSoundFile,
        Detail::ReadSoundFile, Detail::SeekSoundFile, FILE_BLOCK_ALIGN_BYTES));
    // Every group index gets its own ChannelGroup before wiring, since the tree links them by
    // index.
    for (ChannelGroup*& group : groups_)
        group = new ChannelGroup(system_);
    WireGroupTree();
    return true;
}

void SoundSystem::WireGroupTree()
{
    for (const auto& [parent, child] : GROUP_TREE)
        groups_[parent]->AddGroup(groups_[child]);
}

void SoundSystem::Shutdown()
{
    // Channels are stopped and sounds freed while the library system still exists; with no system
    // this runs over empty containers.
    ReleaseAllSoundResources();
    if (!system_)
        return;
    // Groups are released and deleted from the last index to the first, and each pointer is
    // nulled.
    for (auto group = groups_.rbegin(); group != groups_.rend(); ++group) {
        (*group)->Release();
        delete *group;
        *group = nullptr;
    }
    CHECK_FMOD(FMOD_System_Release(system_));
    system_ = nullptr;
}

void SoundSystem::Update(float elapsedSeconds)
{
    if (!system_)
        return;
    CHECK_FMOD(FMOD_System_Update(system_));
    RefreshMemoryUsageVariable();
    // All groups are updated before any channel, each frame.
    for (ChannelGroup* group : groups_)
        group->Update(elapsedSeconds);
    for (SoundChannel& channel : channels_)
        channel.Update(elapsedSeconds);
}

void SoundSystem::RefreshMemoryUsageVariable()
{
    // The variable shows what the library holds now.
    memoryUsageVariable_.Refresh(static_cast<std::int64_t>(GetMemoryUsage()), FmodEx::GetClockMilliseconds());
}

std::uint32_t SoundSystem::GetMemoryUsage() const
{
    if (!system_)
        return 0;
    int current = 0;
    // Only the current allocation is read; the peak is not requested.
    CHECK_FMOD(FMOD_Memory_GetStats(&current, nullptr, 0));
    return static_cast<std::uint32_t>(current);
}

float SoundSystem::GetMasterVolume() const
{
    if (!system_)
        return 0.0f;
    FMOD_SOUNDGROUP* master = nullptr;
    // Master volume lives on the library's master sound group, not on the master channel group.
    CHECK_FMOD(FMOD_System_GetMasterSoundGroup(system_, &master));
    float volume = 0.0f;
    CHECK_FMOD(FMOD_SoundGroup_GetVolume(master, &volume));
    return volume;
}

void SoundSystem::SetMasterVolume(float volume)
{
    if (!system_)
        return;
    FMOD_SOUNDGROUP* master = nullptr;
    CHECK_FMOD(FMOD_System_GetMasterSoundGroup(system_, &master));
    CHECK_FMOD(FMOD_SoundGroup_SetVolume(master, volume));
}

SoundHandle SoundSystem::CreateSuspendedSound(int group, const std::string& fileName, bool is3D)
{
    return CreateSuspendedChannel(group, fileName, false, is3D);
}

SoundHandle SoundSystem::CreateSuspendedMusic(int group, const std::string& fileName, bool is3D)
{
    return CreateSuspendedChannel(group, fileName, true, is3D);
}

SoundHandle SoundSystem::CreateSuspendedChannel(
    int group, const std::string& fileName, bool stream, bool is3D)
{
    ChannelGroup* channelGroup = FindGroup(group);
    // Answers 0 when there is no system, the group index is out of range or the group is at its
    // channel limit.
    if (!system_ || !channelGroup || channelGroup->IsFull())
        return 0;
    SoundInstance* sound = GetSoundResource(fileName, stream, is3D);
    if (!sound)
        return 0;
    FMOD_CHANNEL* fmodChannel = nullptr;
    sound->Play(system_, &fmodChannel);
    CHECK_FMOD(FMOD_Channel_SetCallback(fmodChannel, OnChannelEnded));
    int slot = 0;
    // The slot is the library's channel index, so channels_ mirrors the library's channel
    // numbering, which has 16 entries as initialized.
    CHECK_FMOD(FMOD_Channel_GetIndex(fmodChannel, &slot));
    SoundHandle handle = MakeSoundHandle(generation_, slot);
    SoundChannel& channel = channels_[static_cast<std::size_t>(slot)];
    channel.Init(sound, handle, fmodChannel);
    // New channels default to priority 0 (128 on a sample) and a loop count of 0.
    channel.SetPriority(0);
    channel.SetLoopCount(0);
    channelGroup->AssignChannel(channel);
    return handle;
}

SoundInstance* SoundSystem::GetSoundResource(const std::string& fileName, bool stream, bool is3D)
{
    // A cache hit returns the cached instance whatever stream and is3D are asked, and moves its
    // name to the back, the most recent end.
    auto cached = resources_.find(fileName);
    if (cached != resources_.end()) {
        auto used = std::find(recentlyUsed_.begin(), recentlyUsed_.end(), fileName);
        if (used != recentlyUsed_.end())
            recentlyUsed_.splice(recentlyUsed_.end(), recentlyUsed_, used);
        return cached->second;
    }
    SoundInstance* sound = SoundInstance::Create(system_, fileName, stream, is3D);
    if (!sound)
        return nullptr;
    resources_[fileName] = sound;
    // Eviction runs before the new name joins the list, so the sound just loaded cannot be
    // evicted.
    EvictUnusedSounds();
    recentlyUsed_.push_back(fileName);
    return sound;
}

void SoundSystem::EvictUnusedSounds()
{
    if (memoryLimitBytes_ == 0)
        return;
    // Example: the 33554432-byte desktop limit gives a threshold of about 28.5 million bytes.
    const auto threshold = static_cast<std::uint32_t>(static_cast<float>(memoryLimitBytes_) * EVICTION_THRESHOLD);
    auto name = recentlyUsed_.begin();
    // Walks from the least recent name, skipping names that a slot still plays. Memory is re-read
    // after each release, and the walk ends below the threshold or at the end of the list.
    while (name != recentlyUsed_.end() && GetMemoryUsage() >= threshold) {
        if (FindFirstHandle(*name) != 0) {
            ++name;
            continue;
        }
        // The name is copied because the release erases the list node it refers to; the walk then
        // restarts from the front.
        ReleaseSoundResource(std::string(*name));
        name = recentlyUsed_.begin();
    }
}

void SoundSystem::ReleaseSoundResource(const std::string& fileName)
{
    auto cached = resources_.find(fileName);
    // A name never loaded (its file missing, say) has nothing to release.
    if (cached == resources_.end())
        return;
    cached->second->Release();
    delete cached->second;
    resources_.erase(cached);
    auto used = std::find(recentlyUsed_.begin(), recentlyUsed_.end(), fileName);
    if (used == recentlyUsed_.end())
        PanicErrorString(__FILE__, __LINE__,
            "Zobrel::SoundSystem: sound \"" + fileName + "\" is missing from the recently used list");
    recentlyUsed_.erase(used);
    // Checking each occupied slot clears those whose channel has ended.
    for (SoundChannel& channel : channels_) {
        if (channel.GetHandle() != 0)
            channel.IsPlaying();
    }
}

void SoundSystem::ReleaseAllSoundResources()
{
    for (SoundChannel& channel : channels_) {
        // Every occupied slot is stopped at once, without a fade, before its sound is freed.
        if (channel.GetHandle() != 0)
            channel.Stop(0.0f);
    }
    for (auto& [name, sound] : resources_) {
        sound->Release();
        delete sound;
    }
    resources_.clear();
    recentlyUsed_.clear();
}

SoundHandle SoundSystem::FindFirstHandle(const std::string& fileName) const
{
    return FindNextHandle(fileName, 0);
}

// Slots are searched in index order, starting after the given handle, or from slot 0 when the
// handle is 0. Example: a sound playing in slots 2 and 7 gives slot 2's handle, then slot 7's,
// then 0. An unknown name or handle gives 0.
SoundHandle SoundSystem::FindNextHandle(const std::string& fileName, SoundHandle handle) const
{
    auto cached = resources_.find(fileName);
    if (cached == resources_.end())
        return 0;
    auto holdsSound
        = [&](const SoundChannel& channel) { return channel.GetSoundInstance() == cached->second; };
    auto from = channels_.begin();
    if (handle != 0) {
        from = std::find_if(channels_.begin(), channels_.end(),
            [&](const SoundChannel& channel) { return channel.GetHandle() == handle; });
        if (from == channels_.end())
            return 0;
        ++from;
    }
    auto found = std::find_if(from, channels_.end(), holdsSound);
    return found != channels_.end() ? found->GetHandle() : 0;
}

bool SoundSystem::IsHandleValid(SoundHandle handle) const { return FindChannel(handle) != nullptr; }

const SoundChannel* SoundSystem::FindChannel(SoundHandle handle) const
{
    if (!system_ || handle == 0)
        return nullptr;
    // The slot comes from the low bits, and the stored handle must match exactly, so an old handle
    // whose slot was cleared or reused is rejected.
    const SoundChannel& channel = channels_[handle & SLOT_MASK];
    return channel.GetHandle() == handle ? &channel : nullptr;
}

SoundChannel* SoundSystem::FindChannel(SoundHandle handle)
{
    return const_cast<SoundChannel*>(std::as_const(*this).FindChannel(handle));
}

ChannelGroup* SoundSystem::FindGroup(int group) const
{
    if (!system_ || group < 0 || group >= SOUND_GROUP_MAX)
        return nullptr;
    return groups_[static_cast<std::size_t>(group)];
}

FMOD_RESULT SoundSystem::OnChannelEnded(FMOD_CHANNEL* channel, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*)
{
    // Only end-of-playback events are handled; the slot is found by library index through the
    // singleton, because the callback is static.
    if (type != FMOD_CHANNEL_CALLBACKTYPE_END)
        return FMOD_OK;
    int index = 0;
    CHECK_FMOD(FMOD_Channel_GetIndex(channel, &index));
    if (index >= 0 && index < CHANNEL_COUNT)
        GetInstance()->channels_[static_cast<std::size_t>(index)].Clear();
    return FMOD_OK;
}

void SoundSystem::Set3DListenerAttributes(
    const Vector3& position, const Vector3& velocity, const Vector3& forward, const Vector3& up)
{
    if (!system_)
        return;
    const FMOD_VECTOR values[] = { ToFmod(position), ToFmod(velocity), ToFmod(forward), ToFmod(up) };
    CHECK_FMOD(
        FMOD_System_Set3DListenerAttributes(system_, 0, &values[0], &values[1], &values[2], &values[3]));
}

void SoundSystem::Set3DSettings(float distanceFactor, float rollOffScale, float dopplerScale)
{
    // The library takes the doppler scale first, then distance factor and roll-off scale, unlike
    // this method's order.
    if (system_)
        FMOD_System_Set3DSettings(system_, dopplerScale, distanceFactor, rollOffScale);
}

} // namespace Zobrel
