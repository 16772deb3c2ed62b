/*
 * Folds names to a case-free form. Well-formed two- and three-byte UTF-8 sequences are decoded,
 * mapped through a sorted table of ranges and re-encoded. Every other byte goes through UpperChar
 * on its own. NamesEqualIgnoringCase compares bytes directly while both names are ASCII and folds
 * only from the first non-ASCII byte on.
 */
#include "Common/Core/NameCase.h"

#include "Common/Core/Strings.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace Zobrel {

namespace {

    struct UpperCaseRange {
        std::uint16_t first;
        std::uint16_t last;
        std::int32_t distance;
        std::uint8_t stride; // 2: only every other code point from `first` on
    };

    constexpr UpperCaseRange UPPER_CASE_RANGES[] = {
#include "Common/Core/UpperCaseRanges.inc"
    };

    unsigned SimpleUpperCase(unsigned code)
    {
        // lower_bound needs the table sorted by `last`. It returns the first range ending at or
        // after `code`, which is the range to test.
        const auto range = std::lower_bound(std::begin(UPPER_CASE_RANGES), std::end(UPPER_CASE_RANGES), code,
            [](const UpperCaseRange& r, unsigned wanted) { return r.last < wanted; });
        // Outside that range, or off its stride, the code is returned unchanged: with first 100
        // and stride 2, 102 is mapped and 101 is not.
        if (range == std::end(UPPER_CASE_RANGES) || code < range->first || (code - range->first) % range->stride != 0)
            return code;
        return static_cast<unsigned>(static_cast<std::int32_t>(code) + range->distance);
    }

    bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

    // The code point of the well-formed two- or three-byte sequence at
    // `at`, and its length; 0 for anything else (ASCII, four-byte
    // sequences, stray and overlong bytes, surrogates).
    int DecodeBmpSequence(std::string_view text, std::size_t at, unsigned& code)
    {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
        const std::size_t left = text.size() - at;
        // Leads 0xC0 and 0xC1 only start overlong forms, so they are refused. A sequence cut off
        // by the end of the text falls back to single bytes.
        if (byte(0) >= 0xC2 && byte(0) <= 0xDF && left >= 2 && IsContinuation(byte(1))) {
            code = (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
            return 2;
        }
        if ((byte(0) & 0xF0) == 0xE0 && left >= 3 && IsContinuation(byte(1)) && IsContinuation(byte(2))) {
            code = (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
            if (code >= 0x800 && (code < 0xD800 || code > 0xDFFF))
                return 3;
        }
        return 0;
    }

} // namespace

std::string FoldNameCase(std::string_view name)
{
    std::string folded;
    folded.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        unsigned code = 0;
        if (const int length = DecodeBmpSequence(name, at, code)) {
            AppendUtf8(folded, SimpleUpperCase(code));
            at += static_cast<std::size_t>(length);
        } else {
            folded += UpperChar(name[at++]);
        }
    }
    return folded;
}

bool NamesEqualIgnoringCase(std::string_view a, std::string_view b)
{
    std::size_t at = 0;
    for (; at < a.size() && at < b.size(); ++at) {
        const char x = a[at], y = b[at];
        // A non-ASCII byte on either side stops the fast loop, since different byte sequences can
        // fold to the same letter.
        if ((x | y) & 0x80)
            break;
        if (UpperChar(x) != UpperChar(y))
            return false;
    }
    if (at == a.size() || at == b.size())
        return a.size() == b.size();
    // Both names are ASCII up to here, so `at` starts a character in each.
    return FoldNameCase(a.substr(at)) == FoldNameCase(b.substr(at));
}

bool IsAsciiText(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
}

} // namespace Zobrel
