#include "Common/Core/Strings.h"
#include "Common/Core/Utf16.h"

namespace Zobrel {

namespace {

    int SequenceLength(unsigned char lead)
    {
        if (lead < 0x80)
            return 1;
        if ((lead & 0xE0) == 0xC0)
            return 2;
        if ((lead & 0xF0) == 0xE0)
            return 3;
        if ((lead & 0xF8) == 0xF0)
            return 4;
        return 1; // a stray continuation or invalid lead stands for itself
    }

    unsigned LeadPayload(unsigned char lead, int length)
    {
        static const unsigned masks[] = { 0xFF, 0xFF, 0x1F, 0x0F, 0x07 };
        return lead & masks[length];
    }

} // namespace

void AppendUtf8(std::string& out, unsigned codePoint)
{
    auto put = [&out](unsigned byte) { out.push_back(static_cast<char>(byte & 0xFF)); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | codePoint >> 6);
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | codePoint >> 12);
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | codePoint >> 18);
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

std::size_t ByteOrderMarkLength(std::string_view text)
{
    return text.starts_with(UTF8_BYTE_ORDER_MARK) ? UTF8_BYTE_ORDER_MARK.size() : 0;
}

unsigned DecodeUtf8(const char*& cursor, const char* end)
{
    const unsigned char lead = static_cast<unsigned char>(*cursor);
    int length = SequenceLength(lead);
    // A sequence cut short by the end of the text: its lead stands for
    // itself, like any other stray byte.
    if (end - cursor < length)
        length = 1;
    unsigned codePoint = LeadPayload(lead, length);
    for (int i = 1; i < length; ++i)
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(cursor[i]) & 0x3F);
    cursor += length;
    return codePoint;
}

unsigned DecodeUtf8(const char*& cursor)
{
    // Find how far the text may be read without passing its terminator.
    const char* end = cursor;
    const int length = SequenceLength(static_cast<unsigned char>(*cursor));
    for (int i = 0; i < length && (i == 0 || *end); ++i)
        ++end;
    return DecodeUtf8(cursor, end);
}

std::u16string WidenString(const std::string& s)
{
    std::u16string result;
    result.reserve(s.size());
    for (char c : s)
        result.push_back(static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : u'?');
    return result;
}

std::u16string Utf8ToWide(const std::string& s)
{
    std::u16string result;
    result.reserve(s.size());
    const char* cursor = s.data();
    const char* end = cursor + s.size();
    while (cursor < end) {
        const unsigned codePoint = DecodeUtf8(cursor, end);
        if (codePoint <= 0xFFFF) {
            result.push_back(static_cast<char16_t>(codePoint));
        } else {
            result.push_back(static_cast<char16_t>((codePoint >> 10) + 0xD7C0));
            result.push_back(static_cast<char16_t>((codePoint & 0x3FF) + 0xDC00));
        }
    }
    return result;
}

std::string WideToUtf8(const std::u16string& s)
{
    std::string result;
    result.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned codePoint = s[i];
        // A lead surrogate without its trail partner stands for itself, as a
        // lone trail does, so the unit after it is never swallowed.
        if (IsLeadSurrogate(s[i]) && i + 1 < s.size() && IsTrailSurrogate(s[i + 1])) {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
            ++i;
        }
        AppendUtf8(result, codePoint);
    }
    return result;
}

} // namespace Zobrel
