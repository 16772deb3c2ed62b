#pragma once

#include "Platforms/FmodEx/Fmod.h"

namespace Zobrel::FmodEx {

// The file access a system reads sounds through: the callbacks given to
// FMOD_System_SetFileSystem, or the operating system's files.
struct FileSystem {
    FMOD_FILE_OPENCALLBACK open;
    FMOD_FILE_CLOSECALLBACK close;
    FMOD_FILE_READCALLBACK read;
    FMOD_FILE_SEEKCALLBACK seek;
    unsigned int blockAlign;

    static FileSystem OperatingSystemFiles();
};

} // namespace Zobrel::FmodEx
