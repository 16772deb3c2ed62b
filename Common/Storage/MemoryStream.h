#pragma once

#include "Common/Storage/Stream.h"

#include <string>

namespace Zobrel {

// A growable byte buffer in memory.
class MemoryStream : public Stream {
public:
    enum Flags : int {
        AUTO_RESIZE = 0x01, // writes and seeks past the end grow the stream
        ZERO_INITIAL = 0x02, // the initial contents are zero bytes
        ZERO_GROWTH = 0x04, // every region that growth exposes is zeroed
    };

    explicit MemoryStream(int size = 0, int flags = AUTO_RESIZE);
    // A copy of `size` bytes.
    MemoryStream(const void* bytes, int size, int flags);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    int GetSize() override { return size_; }
    void SetSize(int size) override;
    int GetPosition() override { return position_; }
    bool IsEof() override { return position_ == size_; }
    int Seek(int offset, int origin) override;
    int Read(void* buffer, int count, bool advance = true) override;
    bool ReadByte(char& out) override;
    bool PeekByte(char& out) override;
    using Stream::PeekByte;
    using Stream::ReadByte;
    void Write(const void* buffer, int count) override;
    void WriteByte(char byte) override;

    std::string GetContentsAsString() const { return std::string(buffer_, static_cast<size_t>(size_)); }
    const char* GetData() const { return buffer_; }
    char* GetData() { return buffer_; }
    int GetCapacity() const { return capacity_; }

private:
    void Reserve(int needed, int zeroTo);
    void Reallocate(int capacity);

    int flags_;
    char* buffer_ = nullptr;
    int capacity_ = 0;
    int size_ = 0;
    int position_ = 0;
};

} // namespace Zobrel
