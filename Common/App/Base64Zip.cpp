/*
 * Packs text into Base64 and back: ZipToBase64 writes the text's byte length as a 4-byte
 * little-endian word, follows it with zlib's compressed data and Base64-encodes the whole blob in
 * lines of BASE64_LINE_LENGTH; UnzipFromBase64 decodes, reads the word back to size its output and
 * inflates the rest. Any failure either way ends in PanicError.
 */
#include "Common/App/ScriptUtilities.h"

#include "Common/Core/Base64.h"
#include "Common/Core/Fatal.h"
#include "Common/Storage/LittleEndian.h"
#include "Common/Storage/MemoryStream.h"

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Zobrel {

namespace {

    constexpr int BASE64_LINE_LENGTH = 72;
    constexpr size_t LENGTH_WORD_SIZE = 4;
    // zlib cannot expand one compressed byte into more than about 1032 bytes,
    // so a length word above that says the blob is damaged; trusting it
    // would let a short text ask for gigabytes.
    constexpr std::uint64_t LARGEST_EXPANSION = 1032;

    [[noreturn]] void UncompressFailed() { PanicError(__FILE__, __LINE__, "Uncompress error!"); }

} // namespace

std::string ZipToBase64(const std::string& text)
{
    // compressBound gives the worst case, so the blob always has room; compress then lowers
    // compressedSize to the bytes it wrote.
    uLongf compressedSize = compressBound(static_cast<uLong>(text.size()));
    std::vector<unsigned char> blob(LENGTH_WORD_SIZE + compressedSize);
    WriteLittleEndian32(blob.data(), static_cast<std::uint32_t>(text.size()));
    if (compress(blob.data() + LENGTH_WORD_SIZE, &compressedSize, reinterpret_cast<const Bytef*>(text.data()),
            static_cast<uLong>(text.size()))
        != Z_OK)
        PanicError(__FILE__, __LINE__, "Compress error!");
    // Only the length word and the bytes compress actually wrote are encoded, not the rest of the
    // worst-case buffer.
    MemoryStream input(blob.data(), static_cast<int>(LENGTH_WORD_SIZE + compressedSize), 0);
    MemoryStream output;
    Base64Encode(input, output, BASE64_LINE_LENGTH);
    return output.GetContentsAsString();
}

std::string UnzipFromBase64(const std::string& text)
{
    MemoryStream input(text.data(), static_cast<int>(text.size()), 0);
    MemoryStream blob;
    Base64Decode(input, blob);
    const size_t blobSize = static_cast<size_t>(blob.GetSize());
    // A blob shorter than four bytes cannot even hold the length word.
    if (blobSize < LENGTH_WORD_SIZE)
        UncompressFailed();
    const auto* bytes = reinterpret_cast<const unsigned char*>(blob.GetData());
    const std::uint32_t length = ReadLittleEndian32(bytes);
    const uLong compressedSize = static_cast<uLong>(blobSize - LENGTH_WORD_SIZE);
    // For example, 10 compressed bytes allow at most 10,320 bytes of text; a larger word fails
    // before anything is allocated.
    if (length > LARGEST_EXPANSION * compressedSize)
        UncompressFailed();
    std::string result(length, '\0');
    uLongf produced = length;
    if (uncompress(reinterpret_cast<Bytef*>(result.data()), &produced, bytes + LENGTH_WORD_SIZE, compressedSize) != Z_OK)
        UncompressFailed();
    // Trims the result to the length uncompress reports it produced.
    result.resize(produced);
    return result;
}

} // namespace Zobrel
