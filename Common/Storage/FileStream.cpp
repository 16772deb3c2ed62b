/*
 * Gives buffered, random-access reading and writing of one file through the bundle system's handle
 * calls. position_ is the stream's own offset, the buffer mirrors the file bytes from bufferStart_
 * for bufferLength_ bytes, and dirty_ marks bytes still to be written. Reads and writes are served
 * from the buffer when the position lies inside it or right after it. Otherwise Flush writes it
 * back, and Refill, TopUp or a direct transfer moves the data, with SyncPosition moving the handle
 * first.
 */
#include "Common/Storage/FileStream.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/FileSystem.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace Zobrel {

namespace {

BundleSystem* Bundles()
{
    return BundleSystem::GetInstance();
}

} // namespace

FileStream::FileStream(const std::string& path, int flags)
    : path_(path)
{
    handle_ = Bundles()->OpenFile(path, flags);
    if (!handle_)
        RaiseError("Failed to create file stream");
    // Offsets are kept in int, so a file longer than INT_MAX bytes is closed and refused.
    if (handle_->size > INT_MAX) {
        Bundles()->CloseFile(handle_);
        PanicError(__FILE__, __LINE__, "Failed to create file stream: files over 2Gb are not supported");
    }
    // The raw flags decide, not completed ones. OPEN_WRITE alone gives 16384 bytes, while
    // OPEN_READ | OPEN_WRITE (0x03, not 0x02) or a bare OPEN_CREATE_NEW gives 4096.
    capacity_ = (flags & (OPEN_READ | OPEN_WRITE)) == OPEN_WRITE ? WRITE_BUFFER : READ_BUFFER;
    try {
        buffer_.resize(static_cast<size_t>(capacity_));
    } catch (const std::bad_alloc&) {
        Bundles()->CloseFile(handle_);
        PanicError(__FILE__, __LINE__, "Failed to create file stream: insufficient memory for file buffer");
    }
}

FileStream::~FileStream()
{
    Flush();
    Bundles()->CloseFile(handle_);
}

void FileStream::RaiseError(const char* reason) const
{
    PanicErrorString(__FILE__, __LINE__,
        Sprintf("%s (\"%s\"). %s", reason, path_.c_str(), FileSystem::GetInstance()->GetErrorText().c_str()));
}

std::int64_t FileStream::FileSize() const
{
    return handle_->size;
}

bool FileStream::CanWrite() const
{
    return handle_->CanWrite();
}

void FileStream::SyncPosition(std::int64_t position)
{
    // The handle keeps its own position, so a seek is made only when it differs, and a seek that
    // lands elsewhere is fatal.
    if (handle_->position != position && Bundles()->SeekFile(handle_, position, 0) != position)
        RaiseError("Failed to synchronize FileStream position with file");
}

void FileStream::Flush()
{
    if (!dirty_)
        return;
    // Dirty bytes must exist and start no further than the file's current end, so the write at
    // bufferStart_ continues the file without a gap.
    if (bufferLength_ <= 0 || bufferStart_ > FileSize())
        PanicError(__FILE__, __LINE__, "Zobrel::FileStream: the write buffer lies outside the file");
    SyncPosition(bufferStart_);
    if (Bundles()->WriteFile(handle_, buffer_.data(), bufferLength_) != bufferLength_)
        RaiseError("Failed to flush FileStream buffer");
    dirty_ = false;
}

int FileStream::TopUp()
{
    std::int64_t end = std::int64_t(bufferStart_) + bufferLength_;
    // Returns 0 without reading when the buffered bytes already reach the end that the handle
    // records.
    if (end >= FileSize())
        return 0;
    SyncPosition(end);
    int got = Bundles()->ReadFile(handle_, buffer_.data() + bufferLength_, capacity_ - bufferLength_);
    if (got < 0)
        RaiseError("Failed to read FileStream");
    bufferLength_ += got;
    return got;
}

int FileStream::Refill()
{
    SyncPosition(position_);
    bufferLength_ = 0;
    int got = Bundles()->ReadFile(handle_, buffer_.data(), capacity_);
    if (got < 0)
        RaiseError("Failed to read FileStream");
    // The buffer now starts at the stream position and holds whatever the read returned, 0 bytes
    // at the file's end.
    bufferStart_ = position_;
    bufferLength_ = got;
    return got;
}

int FileStream::Read(void* destination, int count, bool advance)
{
    if (!destination)
        PanicError(__FILE__, __LINE__, "Zobrel::FileStream.Read(): buffer is NULL");
    if (count <= 0)
        return 0;
    auto* out = static_cast<char*>(destination);
    int n = -1;
    if (bufferLength_ > 0) {
        std::int64_t offset = std::int64_t(position_) - bufferStart_;
        // Fast path: every requested byte is already buffered.
        if (offset >= 0 && offset + count <= bufferLength_) {
            std::memcpy(out, buffer_.data() + offset, static_cast<size_t>(count));
            n = count;
        } else {
            Flush();
            // The request starts inside or right at the end of the buffer and fits within
            // capacity, so TopUp appends the following bytes and n may come out short at the
            // file's end. With capacity 4096, bufferStart_ 0, bufferLength_ 4000, position_ 3990
            // and count 50, the request ends at 4040: that passes 4000 but not 4096, so up to 96
            // more bytes are read.
            if (offset >= 0 && offset <= bufferLength_ && offset + count <= capacity_) {
                TopUp();
                n = std::min<int>(count, bufferLength_ - static_cast<int>(offset));
                std::memcpy(out, buffer_.data() + offset, static_cast<size_t>(n));
            }
        }
    }
    if (n < 0) {
        // Requests smaller than the buffer refill it from the position; larger ones read straight
        // into the destination.
        if (count < capacity_) {
            n = std::min(count, Refill());
            std::memcpy(out, buffer_.data(), static_cast<size_t>(n));
        } else {
            SyncPosition(position_);
            n = Bundles()->ReadFile(handle_, out, count);
            if (n < 0)
                RaiseError("Failed to read FileStream");
        }
    }
    // With advance false the bytes are only peeked, and position_ stays.
    if (advance)
        position_ += n;
    return n;
}

bool FileStream::PeekByte(char& out)
{
    if (bufferLength_ > 0) {
        std::int64_t offset = std::int64_t(position_) - bufferStart_;
        if (BufferHolds(offset)) {
            out = buffer_[static_cast<size_t>(offset)];
            return true;
        }
        Flush();
        // The position sits at the buffer's end. The result is false when the buffer already
        // reaches the file's end; otherwise a top-up must bring at least the byte at offset.
        if (offset >= 0 && offset <= bufferLength_ && offset < capacity_) {
            if (std::int64_t(bufferStart_) + bufferLength_ >= FileSize())
                return false;
            if (TopUp() <= 0)
                RaiseError("Failed to read FileStream");
            out = buffer_[static_cast<size_t>(offset)];
            return true;
        }
    }
    if (position_ >= FileSize())
        return false;
    if (Refill() <= 0)
        RaiseError("Failed to read FileStream");
    out = buffer_[0];
    return true;
}

bool FileStream::ReadByte(char& out)
{
    if (!PeekByte(out))
        return false;
    ++position_;
    return true;
}

void FileStream::Write(const void* source, int count)
{
    if (!source)
        PanicError(__FILE__, __LINE__, "Zobrel::FileStream.Write(): buffer is NULL");
    if (!CanWrite())
        PanicError(__FILE__, __LINE__, "Zobrel::FileStream.Write(): Trying to write data to read-only stream");
    if (count <= 0)
        return;
    // Positions and sizes are int, so no write may end past INT_MAX.
    if (std::int64_t(position_) + count > INT_MAX)
        PanicError(__FILE__, __LINE__, "FileStream does not support files over 2Gb");
    if (bufferLength_ > 0) {
        std::int64_t offset = std::int64_t(position_) - bufferStart_;
        // The write either overwrites inside the buffer or appends right after it. With
        // bufferStart_ 100, bufferLength_ 10, position_ 110 and count 5, offset is 10 and the
        // length grows to 15.
        if (offset >= 0 && offset <= bufferLength_ && offset + count <= capacity_) {
            std::memcpy(buffer_.data() + offset, source, static_cast<size_t>(count));
            bufferLength_ = std::max(bufferLength_, static_cast<int>(offset) + count);
            position_ += count;
            dirty_ = true;
            return;
        }
        Flush();
    }
    // After a flush, a small write starts a fresh dirty buffer at the position.
    if (count < capacity_) {
        std::memcpy(buffer_.data(), source, static_cast<size_t>(count));
        bufferStart_ = position_;
        bufferLength_ = count;
        position_ += count;
        dirty_ = true;
        return;
    }
    // What the buffer holds may overlap the bytes written straight to the
    // file; dropping it keeps later reads from serving the old bytes.
    bufferLength_ = 0;
    SyncPosition(position_);
    if (Bundles()->WriteFile(handle_, source, count) != count)
        RaiseError("Failed to write data to FileStream");
    position_ += count;
}

void FileStream::WriteByte(char byte)
{
    if (!CanWrite())
        PanicError(__FILE__, __LINE__, "Zobrel::FileStream.WriteByte(): Trying to write data to read-only stream");
    if (position_ == INT_MAX)
        PanicError(__FILE__, __LINE__, "FileStream does not support files over 2Gb");
    if (bufferLength_ > 0) {
        std::int64_t offset = std::int64_t(position_) - bufferStart_;
        // Same rule as Write for one byte; the length grows only when the byte lands just past the
        // buffered ones.
        if (offset >= 0 && offset <= bufferLength_ && offset < capacity_) {
            buffer_[static_cast<size_t>(offset)] = byte;
            if (offset == bufferLength_)
                ++bufferLength_;
            ++position_;
            dirty_ = true;
            return;
        }
        Flush();
    }
    buffer_[0] = byte;
    bufferStart_ = position_;
    bufferLength_ = 1;
    ++position_;
    dirty_ = true;
}

int FileStream::Seek(int offset, int origin)
{
    std::int64_t target = offset;
    // Origin 0 counts from the start, 1 from position_, and 2 from GetSize, which includes
    // unflushed bytes.
    if (origin == 1)
        target += position_;
    else if (origin == 2)
        target += GetSize();
    // Any target at or before the start lands on 0.
    if (target <= 0) {
        position_ = 0;
        return 0;
    }
    if (target > INT_MAX)
        PanicError(__FILE__, __LINE__, "FileStream does not support files over 2Gb");
    // Past the end, a writable stream moves the handle there, which the file system's seek makes
    // the file's length, so a buffer started there later passes Flush's check. A read-only stream
    // stops at the end: with a size of 100, Seek(50, 2) gives 100.
    if (target > FileSize()) {
        if (CanWrite())
            SyncPosition(target);
        else
            target = FileSize();
    }
    position_ = static_cast<int>(target);
    return position_;
}

int FileStream::GetSize()
{
    std::int64_t size = FileSize();
    // Unflushed bytes past the file's end count: a 100-byte file with bufferStart_ 90 and
    // bufferLength_ 30 reports 120.
    if (bufferLength_ > 0)
        size = std::max<std::int64_t>(size, std::int64_t(bufferStart_) + bufferLength_);
    return static_cast<int>(size);
}

bool FileStream::IsEof()
{
    if (position_ < FileSize())
        return false;
    return position_ >= GetSize();
}

void FileStream::SetSize(int size)
{
    if (!CanWrite())
        PanicError(__FILE__, __LINE__,
            "Zobrel::FileStream.SetSize(): failed to set FileStream size because it was created only for reading");
    size = std::max(size, 0);
    Flush();
    if (size == FileSize())
        return;
    bool shorter = size < FileSize();
    // Seeking to the size grows the file with zero bytes. Shrinking seeks there, drops the buffer
    // (which may hold bytes past the new end) and truncates at the handle's position.
    SyncPosition(size);
    position_ = std::min(position_, size);
    if (shorter) {
        bufferLength_ = 0;
        if (!Bundles()->SetEndOfFile(handle_))
            RaiseError("Failed to set size of FileStream");
    }
}

void FileStream::SetBufferSize(int size)
{
    if (size == capacity_)
        return;
    int capacity;
    // Shrinking flushes and drops the contents, and rounds down to a multiple of 512, at least
    // 512, so 1000 gives 512. Growing keeps the contents and rounds the same way, capped at 32768,
    // so 5000 gives 4608 and 40000 gives 32768.
    if (size < capacity_) {
        Flush();
        bufferLength_ = 0;
        capacity = size <= MIN_BUFFER ? MIN_BUFFER : size / MIN_BUFFER * MIN_BUFFER;
    } else {
        capacity = size >= MAX_BUFFER ? MAX_BUFFER : size / MIN_BUFFER * MIN_BUFFER;
    }
    try {
        buffer_.resize(static_cast<size_t>(capacity));
        buffer_.shrink_to_fit();
        capacity_ = capacity;
    } catch (const std::bad_alloc&) {
        // The old buffer serves on.
    }
}

} // namespace Zobrel
