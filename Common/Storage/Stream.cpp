/*
 * Builds Stream's byte and string helpers and its two bulk copies on top of the virtual size,
 * position, Seek, Read and Write calls, so a derived stream only has to supply those. Both copies
 * measure what the source has left, move it through a scratch buffer in pieces of at most
 * COPY_CHUNK bytes, then seek the source back to where it started. A short read is fatal.
 */
#include "Common/Storage/Stream.h"

#include "Common/Core/Fatal.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <vector>

namespace Zobrel {

char Stream::ReadByte()
{
    char byte;
    return ReadByte(byte) ? byte : char(-1);
}

char Stream::PeekByte()
{
    char byte;
    return PeekByte(byte) ? byte : char(-1);
}

void Stream::WriteCString(const char* text)
{
    // The terminating zero is not written, so a reader must learn the length some other way.
    Write(text, static_cast<int>(std::strlen(text)));
}

void Stream::WriteString(const std::string& text)
{
    Write(text.data(), static_cast<int>(text.size()));
}

void Stream::CopyFrom(Stream& source, int count, bool rewind)
{
    int start = source.GetPosition();
    // Clamps to what is left: with size 100 and position 90, a count of 50 becomes 10. A position
    // at or past the end gives 0 or less and skips the loop.
    count = std::min(count, source.GetSize() - start);
    if (count > 0) {
        std::vector<char> chunk(COPY_CHUNK);
        for (int done = 0; done < count;) {
            int piece = std::min(count - done, COPY_CHUNK);
            // Reads with advance so each piece follows the last.
            if (source.Read(chunk.data(), piece, true) != piece) {
                if (rewind)
                    Seek(0, 0);
                PanicError(__FILE__, __LINE__, "Failed to copy data from stream");
            }
            Write(chunk.data(), piece);
            done += piece;
        }
        source.Seek(start, 0);
    }
    if (rewind)
        Seek(0, 0);
}

void Stream::CopyFromStdStream(std::istream& input, unsigned count, bool rewind)
{
    std::streamoff start = input.tellg();
    if (start < 0)
        PanicError(__FILE__, __LINE__, "Failed to copy data from stream");
    // istream has no size query, so the length is found by seeking to the end and back.
    input.seekg(0, std::ios::end);
    std::streamoff length = input.tellg();
    input.seekg(start, std::ios::beg);
    if (!input || length < 0)
        PanicError(__FILE__, __LINE__, "Failed to copy data from stream");

    // With start 10 and length 4000, total is the smaller of count and 3990; each piece then fits
    // an int because it is at most COPY_CHUNK.
    std::streamoff total = std::min<std::streamoff>(count, length - start);
    if (total > 0) {
        std::vector<char> chunk(COPY_CHUNK);
        for (std::streamoff done = 0; done < total;) {
            int piece = static_cast<int>(std::min<std::streamoff>(total - done, COPY_CHUNK));
            if (!input.read(chunk.data(), piece)) {
                if (rewind)
                    Seek(0, 0);
                PanicError(__FILE__, __LINE__, "Failed to copy data from stream");
            }
            Write(chunk.data(), piece);
            done += piece;
        }
        input.seekg(start, std::ios::beg);
    }
    if (rewind)
        Seek(0, 0);
}

} // namespace Zobrel
