#pragma once

#include <iosfwd>
#include <string>

namespace Zobrel {

// The engine's byte stream, with 32-bit sizes and positions. Readers and
// writers of engine data (lexer, archives, loaders) all take one.
class Stream {
public:
    static constexpr int COPY_CHUNK = 32768;

    virtual ~Stream() = default;

    virtual int GetSize() = 0;
    virtual void SetSize(int size) = 0;
    virtual int GetPosition() = 0;
    virtual bool IsEof() { return GetPosition() >= GetSize(); }
    // origin 0 from the start, 1 from the position, 2 from the end.
    virtual int Seek(int offset, int origin) = 0;
    // Copies up to `count` bytes; moves the position only when `advance`.
    virtual int Read(void* buffer, int count, bool advance = true) = 0;
    virtual bool ReadByte(char& out) { return Read(&out, 1, true) == 1; }
    virtual bool PeekByte(char& out) { return Read(&out, 1, false) == 1; }
    // The byte, or -1 when none is left (so 0xFF and the end look alike).
    virtual char ReadByte();
    virtual char PeekByte();
    virtual void Write(const void* buffer, int count) = 0;
    virtual void WriteByte(char byte) { Write(&byte, 1); }
    virtual void Flush() { }
    // The file the bytes come from, for messages; empty when there is none.
    virtual std::string GetSourceName() const { return std::string(); }
    // Appends up to `count` bytes from the source's position on; the
    // source's position is kept. With `rewind` this stream ends at 0.
    virtual void CopyFromStdStream(std::istream& input, unsigned count, bool rewind);
    virtual void CopyFrom(Stream& source, int count, bool rewind);

    void WriteCString(const char* text);
    void WriteString(const std::string& text);
};

} // namespace Zobrel
