#pragma once

#include "Platforms/FmodEx/FileSystem.h"

#include <cstdint>
#include <vector>

namespace Zobrel::FmodEx {

// One file opened through a system's file access, read in whole aligned
// blocks. The first failure of the file access is kept: a damaged or
// unreadable file ends decoding with that code rather than with partial audio.
class CallbackFile {
public:
    explicit CallbackFile(const FileSystem& fileSystem);
    ~CallbackFile();
    CallbackFile(const CallbackFile&) = delete;
    CallbackFile& operator=(const CallbackFile&) = delete;

    FMOD_RESULT Open(const char* name);

    std::int64_t Size() const { return size_; }
    std::int64_t Tell() const { return position_; }
    // Positions past the end are allowed; reads there answer nothing.
    bool Seek(std::int64_t position);
    std::int64_t Read(void* buffer, std::int64_t bytes);

    FMOD_RESULT Failure() const { return failure_; }

private:
    bool LoadBlock(std::int64_t blockStart);

    FileSystem fileSystem_;
    void* handle_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
    std::vector<unsigned char> block_;
    std::int64_t blockStart_ = -1;
    std::int64_t blockLength_ = 0;
    FMOD_RESULT failure_ = FMOD_OK;
};

} // namespace Zobrel::FmodEx
