/*
 * Reads a file through a FileSystem's callbacks into a one-block cache. Read finds the aligned
 * block that holds the position, loads it if it is not cached, and copies from it, moving across
 * blocks as needed. The first callback failure sticks, and every later load refuses.
 */
#include "Platforms/FmodEx/CallbackFile.h"

#include <algorithm>
#include <cstring>

namespace Zobrel::FmodEx {

// Block size is the file system's alignment, at least 1 byte, so a zero alignment still gives a
// working cache.
CallbackFile::CallbackFile(const FileSystem& fileSystem)
    : fileSystem_(fileSystem)
    , block_(std::max(fileSystem.blockAlign, 1u))
{
}

CallbackFile::~CallbackFile()
{
    if (handle_)
        fileSystem_.close(handle_, nullptr);
}

// If the open fails, the handle is cleared so the destructor never closes a file that was not
// opened.
FMOD_RESULT CallbackFile::Open(const char* name)
{
    unsigned int size = 0;
    void* userData = nullptr;
    FMOD_RESULT result = fileSystem_.open(name, 0, &size, &handle_, &userData);
    if (result != FMOD_OK) {
        handle_ = nullptr;
        return result;
    }
    size_ = size;
    return FMOD_OK;
}

bool CallbackFile::Seek(std::int64_t position)
{
    if (position < 0)
        return false;
    position_ = position;
    return true;
}

std::int64_t CallbackFile::Read(void* buffer, std::int64_t bytes)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::int64_t done = 0;
    const auto blockSize = static_cast<std::int64_t>(block_.size());
    while (done < bytes && position_ < size_) {
        // Rounds down to the block start. With 2048-byte blocks, position 5000 gives start 4096
        // and offset 904.
        std::int64_t blockStart = position_ / blockSize * blockSize;
        if (blockStart != blockStart_ && !LoadBlock(blockStart))
            break;
        std::int64_t offset = position_ - blockStart_;
        std::int64_t available = blockLength_ - offset;
        // A zero or negative count means the cached block ends before the position.
        if (available <= 0)
            break;
        std::int64_t n = std::min(available, bytes - done);
        std::memcpy(out + done, block_.data() + offset, static_cast<std::size_t>(n));
        done += n;
        position_ += n;
    }
    return done;
}

bool CallbackFile::LoadBlock(std::int64_t blockStart)
{
    if (failure_ != FMOD_OK)
        return false;
    // Clears the cache before any I/O, so a failed load never leaves old bytes marked as the new
    // block.
    blockStart_ = -1;
    FMOD_RESULT result = fileSystem_.seek(handle_, static_cast<unsigned int>(blockStart), nullptr);
    if (result != FMOD_OK) {
        failure_ = result;
        return false;
    }
    // The last block is shortened to the announced size. A 5000-byte file with 2048-byte blocks
    // reads 904 bytes at 4096.
    auto wanted = static_cast<unsigned int>(std::min<std::int64_t>(block_.size(), size_ - blockStart));
    unsigned int got = 0;
    result = fileSystem_.read(handle_, block_.data(), wanted, &got, nullptr);
    // Blocks never reach past the size the file announced, so a short read
    // means the file is shorter than it claims: truncated data.
    if (result == FMOD_OK && got < wanted)
        result = FMOD_ERR_FILE_EOF;
    else if (result == FMOD_ERR_FILE_EOF && got == wanted)
        result = FMOD_OK;
    // A callback that reports more bytes than were asked for is counted as a bad file.
    if (result != FMOD_OK || got > wanted) {
        failure_ = result != FMOD_OK ? result : FMOD_ERR_FILE_BAD;
        return false;
    }
    blockStart_ = blockStart;
    blockLength_ = got;
    return true;
}

} // namespace Zobrel::FmodEx
