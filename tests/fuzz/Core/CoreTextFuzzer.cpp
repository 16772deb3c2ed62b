// Feeds arbitrary bytes to the text helpers that read outside input: the
// UTF-8 and UTF-16 conversions, the number parsers, the path functions and
// Base64. Round trips that must hold for every input are checked.
#include "Common/Core/Base64.h"
#include "Common/Core/Paths.h"
#include "Common/Core/Strings.h"
#include "tests/Common/Core/TextStream.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using Zobrel::Testing::TextStream;

void CheckUtf16RoundTrip(const std::string& bytes)
{
    // Each two bytes form one little-endian UTF-16 unit, so bytes 0x41 0x00 give u'A', and an odd
    // last byte is dropped; the units may hold unpaired surrogates.
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) | static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    // Any unit that does not come back unchanged aborts, so the fuzzer keeps that input as a
    // failure.
    if (Zobrel::Utf8ToWide(Zobrel::WideToUtf8(units)) != units)
        std::abort();
}

void CheckBase64RoundTrip(const std::string& bytes)
{
    TextStream plain { bytes };
    TextStream encoded;
    Zobrel::Base64Encode(plain, encoded, 72);
    TextStream decoded;
    Zobrel::Base64Decode(encoded, decoded);
    if (decoded.bytes != bytes)
        std::abort();
    // The raw input is also decoded as if it were Base64; only the absence of a crash is checked,
    // and the result is discarded.
    TextStream noise { bytes };
    TextStream ignored;
    Zobrel::Base64Decode(noise, ignored);
}

void ExercisePaths(const std::string& path)
{
    Zobrel::GetNormalizedPath(path);
    Zobrel::ConcatPaths(path, path);
    Zobrel::ExtractBranch(path);
    Zobrel::ExtractPathWithoutExtension(path);
    Zobrel::ExtractFileName(path);
    Zobrel::ExtractFileExtension(path);
    Zobrel::ExtractFilePath(path);
    Zobrel::IsPathAbsolute(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Zobrel::Utf8ToWide(bytes);
    CheckUtf16RoundTrip(bytes);
    CheckBase64RoundTrip(bytes);
    ExercisePaths(bytes);

    // The C-string parsers stop at the first NUL anyway, so the text is cut there; with no NUL,
    // find gives npos and the whole input is kept.
    const std::string text = bytes.substr(0, bytes.find('\0'));
    float f = 0;
    int i = 0;
    Zobrel::ParseFloat(text.c_str(), &f);
    Zobrel::ParseInt(text.c_str(), &i);
    const char* cursor = text.c_str();
    // The loop ends only if DecodeUtf8 moves the cursor forward on every call, invalid sequences
    // included.
    while (*cursor)
        Zobrel::DecodeUtf8(cursor);
    Zobrel::SplitStringBy(bytes, ",; ");
    return 0;
}
