#pragma once

#include "Common/Storage/FileOpenFlags.h"
#include "Common/Storage/Stream.h"

#include <string>
#include <vector>

namespace Zobrel {

struct FileHandle;

// A stream over one file opened by name through the bundle system: it reads
// from whichever mounted bundle has the file and writes into the bundle for
// writing. One buffer in front of the file lets readers and writers go byte
// by byte; transfers of at least a buffer's size go straight to the file.
// Every failure is fatal, naming the file and the file system's error.
class FileStream : public Stream {
public:
    static constexpr int READ_BUFFER = 4096;
    static constexpr int WRITE_BUFFER = 16384; // write-only streams
    static constexpr int MIN_BUFFER = 512;
    static constexpr int MAX_BUFFER = 32768;

    // `flags` are the file system's open flags.
    FileStream(const std::string& path, int flags);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    int GetSize() override;
    void SetSize(int size) override;
    int GetPosition() override { return position_; }
    bool IsEof() override;
    int Seek(int offset, int origin) override;
    int Read(void* buffer, int count, bool advance = true) override;
    bool ReadByte(char& out) override;
    bool PeekByte(char& out) override;
    using Stream::PeekByte;
    using Stream::ReadByte;
    void Write(const void* buffer, int count) override;
    void WriteByte(char byte) override;
    void Flush() override;
    virtual void SetBufferSize(int size);

    const std::string& GetPath() const { return path_; }
    std::string GetSourceName() const override { return path_; }
    int GetBufferSize() const { return capacity_; }

private:
    [[noreturn]] void RaiseError(const char* reason) const;
    void SyncPosition(std::int64_t position);
    std::int64_t FileSize() const;
    bool CanWrite() const;
    // Reads more of the file into the buffer after what it holds; returns
    // how many bytes came.
    int TopUp();
    // Refills the whole buffer from the stream position.
    int Refill();
    bool BufferHolds(std::int64_t offset) const { return offset >= 0 && offset < bufferLength_; }

    std::string path_;
    FileHandle* handle_ = nullptr;
    int position_ = 0;
    std::vector<char> buffer_;
    int capacity_ = 0;
    int bufferStart_ = 0;
    int bufferLength_ = 0;
    bool dirty_ = false;
};

} // namespace Zobrel
