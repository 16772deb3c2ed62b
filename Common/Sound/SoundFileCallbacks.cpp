/*
 * Adapts the sound library's file callbacks to the bundle system. Open returns the bundle file
 * handle as the library's opaque handle, together with the file size; close, read and seek cast
 * that handle back.
 */
#include "Common/Sound/SoundFileCallbacks.h"

#include "Common/Storage/BundleSystem.h"

#include <cstdint>

namespace Zobrel::Detail {

namespace {

constexpr int READ_FLAGS = OPEN_READ | OPEN_THROUGH;

FileHandle* AsFile(void* handle) { return static_cast<FileHandle*>(handle); }

} // namespace

FMOD_RESULT OpenSoundFile(const char* name, int, unsigned int* fileSize, void** handle, void**)
{
    BundleSystem* bundles = BundleSystem::GetInstance();
    FileHandle* file = bundles->OpenFile(name, READ_FLAGS);
    if (!file)
        return FMOD_ERR_FILE_NOTFOUND;
    *fileSize = static_cast<unsigned int>(bundles->GetFileSize(file));
    *handle = file;
    return FMOD_OK;
}

FMOD_RESULT CloseSoundFile(void* handle, void*)
{
    // A null handle is refused with FMOD_ERR_INVALID_PARAM.
    if (!handle)
        return FMOD_ERR_INVALID_PARAM;
    BundleSystem::GetInstance()->CloseFile(AsFile(handle));
    return FMOD_OK;
}

FMOD_RESULT ReadSoundFile(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void*)
{
    if (!handle)
        return FMOD_ERR_INVALID_PARAM;
    int read = BundleSystem::GetInstance()->ReadFile(AsFile(handle), buffer, static_cast<int>(sizeBytes));
    if (read < 0)
        return FMOD_ERR_FILE_BAD;
    *bytesRead = static_cast<unsigned int>(read);
    // A short read still reports its byte count but returns FMOD_ERR_FILE_EOF; for example, asking
    // for 2048 bytes and getting 1000 gives bytesRead 1000.
    return static_cast<unsigned int>(read) != sizeBytes ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT SeekSoundFile(void* handle, unsigned int position, void*)
{
    if (!handle)
        return FMOD_ERR_INVALID_PARAM;
    std::int64_t target = position;
    // Succeeds only when the bundle reports that the file landed exactly on the requested
    // position.
    if (BundleSystem::GetInstance()->SeekFile(AsFile(handle), target, 0) != target)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    return FMOD_OK;
}

} // namespace Zobrel::Detail
