/*
 * Implements the four file callbacks on C stdio and bundles them with a block alignment of 2048 as
 * the default file access. Each callback treats the handle as the FILE* that OpenFile stored, and
 * the unicode flag and user data are ignored.
 */
#include "Platforms/FmodEx/FileSystem.h"

#include <cstdio>

namespace Zobrel::FmodEx {

namespace {

FMOD_RESULT OpenFile(const char* name, int, unsigned int* fileSize, void** handle, void**)
{
    std::FILE* file = std::fopen(name, "rb");
    if (!file)
        return FMOD_ERR_FILE_NOTFOUND;
    // If seeking to the end fails, size stays at -1, so the check below rejects the file and
    // closes it.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    // Rewinds so the first read starts at byte 0.
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return FMOD_ERR_FILE_BAD;
    }
    *fileSize = static_cast<unsigned int>(size);
    *handle = file;
    return FMOD_OK;
}

FMOD_RESULT CloseFile(void* handle, void*)
{
    if (!handle)
        return FMOD_ERR_INVALID_PARAM;
    std::fclose(static_cast<std::FILE*>(handle));
    return FMOD_OK;
}

FMOD_RESULT ReadFile(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void*)
{
    if (!handle)
        return FMOD_ERR_INVALID_PARAM;
    auto* file = static_cast<std::FILE*>(handle);
    std::size_t n = std::fread(buffer, 1, sizeBytes, file);
    if (std::ferror(file))
        return FMOD_ERR_FILE_BAD;
    *bytesRead = static_cast<unsigned int>(n);
    // A short read without a stream error still reports the bytes read; for example, 2048 asked
    // with 500 left gives 500 and FMOD_ERR_FILE_EOF.
    return n == sizeBytes ? FMOD_OK : FMOD_ERR_FILE_EOF;
}

FMOD_RESULT SeekFile(void* handle, unsigned int position, void*)
{
    if (!handle)
        return FMOD_ERR_INVALID_PARAM;
    if (std::fseek(static_cast<std::FILE*>(handle), static_cast<long>(position), SEEK_SET) != 0)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    return FMOD_OK;
}

} // namespace

// Field order is open, close, read, seek, then blockAlign.
FileSystem FileSystem::OperatingSystemFiles() { return { OpenFile, CloseFile, ReadFile, SeekFile, 2048 }; }

} // namespace Zobrel::FmodEx
