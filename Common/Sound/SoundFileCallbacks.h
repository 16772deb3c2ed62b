#pragma once

#include "Platforms/FmodEx/Fmod.h"

namespace Zobrel::Detail {

// The sound library's file access, through the bundle system. They touch
// nothing else, so the library may call them from any thread.
FMOD_RESULT OpenSoundFile(
    const char* name, int unicode, unsigned int* fileSize, void** handle, void** userData);
FMOD_RESULT CloseSoundFile(void* handle, void* userData);
FMOD_RESULT ReadSoundFile(
    void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void* userData);
FMOD_RESULT SeekSoundFile(void* handle, unsigned int position, void* userData);

} // namespace Zobrel::Detail
