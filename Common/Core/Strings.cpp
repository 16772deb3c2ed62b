/*
 * Byte-wise string helpers over C strings and std::string: comparison, search, substrings, case,
 * trimming, editing and splitting. The public overloads funnel into a few file-local helpers. Text
 * wraps either kind of argument so that comparisons can tell a null C string (absent, ordered
 * before any text) from an empty one. Searches return int positions with -1 for no match, and the
 * C-string overloads answer -1 or an empty result for a null or empty argument before building a
 * std::string. Case folding covers ASCII letters only.
 */
#include "Common/Core/Strings.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace Zobrel {

namespace {

    // A string argument that may be absent (a null C string).
    struct Text {
        const char* data;
        // For a C string this is strlen, so it stops at the first NUL; a std::string keeps its
        // size, embedded NULs included.
        std::size_t size;

        // The constructors are implicit so that each public overload hands either argument kind
        // straight to the helpers.
        Text(const char* text)
            : data(text)
            , size(text ? std::strlen(text) : 0)
        {
        }
        Text(const std::string& text)
            : data(text.data())
            , size(text.size())
        {
        }
        bool Absent() const { return data == nullptr; }
        // Folded to lower case; past the end, the NUL of a C string.
        unsigned char FoldedAt(std::size_t i) const
        {
            return i < size ? static_cast<unsigned char>(LowerChar(data[i])) : 0;
        }
    };

    // Gives only -1, 0 or 1. An absent text sorts before a present one; on an equal prefix the
    // shorter text comes first, so "ab" against "abc" compares 2 equal bytes and then gives -1
    // from the sizes.
    int CompareTexts(Text a, Text b)
    {
        if (a.Absent() || b.Absent())
            return a.Absent() ? (b.Absent() ? 0 : -1) : 1;
        // memcmp compares bytes as unsigned, so bytes above 127 sort after ASCII.
        const int common = std::memcmp(a.data, b.data, std::min(a.size, b.size));
        if (common != 0)
            return common < 0 ? -1 : 1;
        return a.size == b.size ? 0 : (a.size < b.size ? -1 : 1);
    }

    // Unlike CompareTexts it returns the raw difference of the folded bytes: "abc" against "ABD"
    // gives 'c' - 'd' = -1, and "a" against "ab" gives 0 - 'b' = -98.
    int CompareTextsNoCase(Text a, Text b)
    {
        if (a.Absent() || b.Absent())
            return CompareTexts(a, b);
        // The shorter text ends in a NUL, as C strings do.
        const std::size_t length = std::max(a.size, b.size);
        // The loop runs to i == length inclusive, so the extra NUL step decides a text that is a
        // prefix of the other.
        for (std::size_t i = 0; i <= length; ++i) {
            const int difference = a.FoldedAt(i) - b.FoldedAt(i);
            if (difference != 0 || i == length)
                return difference;
        }
        return 0;
    }

    // Two absent texts are equal, but an absent text never equals an empty one.
    bool TextsEqual(Text a, Text b)
    {
        if (a.Absent() || b.Absent())
            return a.Absent() == b.Absent();
        return a.size == b.size && std::memcmp(a.data, b.data, a.size) == 0;
    }

    int ToPosition(std::size_t found) { return found == std::string::npos ? -1 : static_cast<int>(found); }
    // A negative start searches forward from the beginning; a negative start for a backward search
    // becomes npos, which std::string treats as the end.
    std::size_t ForwardStart(int from) { return from < 0 ? 0 : static_cast<std::size_t>(from); }
    std::size_t BackwardStart(int from) { return from < 0 ? std::string::npos : static_cast<std::size_t>(from); }

    bool IsMissing(const char* text) { return !text || !*text; }

    // Accepts a hit at `to` itself; the match may still run past `to`.
    int WithinForward(int hit, int from, int to) { return (hit >= from && hit <= to) ? hit : -1; }

    // Backward range searches start at min(from, length - 1) and stop at `to`.
    template <class Search>
    int SearchBackwardRange(const std::string& text, int from, int to, Search search)
    {
        if (from < to || text.empty())
            return -1;
        // With text "abcabc", searching 'a' from 10 down to 2 starts at 5, rfind finds 3, and 3 >=
        // 2 returns it; with to = 4 the result is -1.
        const int start = std::min(from, static_cast<int>(text.size()) - 1);
        const int hit = ToPosition(search(static_cast<std::size_t>(start)));
        return hit >= to ? hit : -1;
    }

    std::string TrimWith(const std::string& s, std::string_view set, bool left, bool right)
    {
        std::size_t first = 0;
        std::size_t last = s.size();
        if (left)
            first = std::min(s.find_first_not_of(set), s.size());
        if (right) {
            const std::size_t keep = s.find_last_not_of(set);
            last = keep == std::string::npos ? 0 : keep + 1;
        }
        return first < last ? s.substr(first, last - first) : std::string();
    }

    // Empty pieces between adjacent separators are kept, but a trailing separator adds none and an
    // empty string gives no pieces: "a,,b," split on ',' gives "a", "" and "b", and ",a" gives ""
    // and "a".
    template <class IsSeparator>
    std::vector<std::string> Split(const std::string& s, IsSeparator isSeparator)
    {
        std::vector<std::string> pieces;
        std::size_t start = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (isSeparator(s[i])) {
                pieces.push_back(s.substr(start, i - start));
                start = i + 1;
            }
        }
        if (start < s.size())
            pieces.push_back(s.substr(start));
        return pieces;
    }

} // namespace

// ---- Comparison ----

int StringCompare(const char* a, const char* b) { return CompareTexts(a, b); }
int StringCompare(const std::string& a, const char* b) { return CompareTexts(a, b); }
int StringCompare(const char* a, const std::string& b) { return CompareTexts(a, b); }
int StringCompare(const std::string& a, const std::string& b) { return CompareTexts(a, b); }

// These return the difference of the folded bytes, not just -1, 0 or 1.
int StringCompareNoCase(const char* a, const char* b) { return CompareTextsNoCase(a, b); }
int StringCompareNoCase(const std::string& a, const char* b) { return CompareTextsNoCase(a, b); }
int StringCompareNoCase(const char* a, const std::string& b) { return CompareTextsNoCase(a, b); }
int StringCompareNoCase(const std::string& a, const std::string& b) { return CompareTextsNoCase(a, b); }

bool StringEquals(const char* a, const char* b) { return TextsEqual(a, b); }
bool StringEquals(const std::string& a, const char* b) { return TextsEqual(a, b); }
bool StringEquals(const char* a, const std::string& b) { return TextsEqual(a, b); }
bool StringEquals(const std::string& a, const std::string& b) { return TextsEqual(a, b); }

// True for a null pointer as well as for "".
bool IsEmptyString(const char* text) { return IsMissing(text); }

// ---- Search ----

int StringFind(const std::string& text, char pattern, int from)
{
    // A start past the end gives npos from find and so -1.
    return ToPosition(text.find(pattern, ForwardStart(from)));
}

int StringFind(const std::string& text, const std::string& pattern, int from)
{
    return ToPosition(text.find(pattern, ForwardStart(from)));
}

// A null pattern is reported as found at position 0.
int StringFind(const std::string& text, const char* pattern, int from)
{
    return pattern ? ToPosition(text.find(pattern, ForwardStart(from))) : 0;
}

int StringFind(const char* text, char pattern, int from)
{
    return IsMissing(text) ? -1 : StringFind(std::string(text), pattern, from);
}

int StringFind(const char* text, const char* pattern, int from)
{
    // An empty text or pattern gives -1 here, whereas the std::string overload finds an empty
    // pattern at `from`: "abc" with "" from 1 gives 1.
    return (IsMissing(text) || IsMissing(pattern)) ? -1 : StringFind(std::string(text), std::string(pattern), from);
}

int StringFind(const std::string& text, const std::string& pattern, int from, int to)
{
    // Only the start of the match is bounded: "abcd" searched for "cd" from 0 to 2 gives 2
    // although the match ends at 3.
    return to < from ? -1 : WithinForward(StringFind(text, pattern, from), from, to);
}

int StringFind(const std::string& text, char pattern, int from, int to)
{
    return to < from ? -1 : WithinForward(StringFind(text, pattern, from), from, to);
}

int StringFindLast(const std::string& text, char pattern, int from)
{
    // rfind accepts a match that starts at `from`: "abca" searched for 'a' from 2 gives 0, and
    // from -1 gives 3.
    return ToPosition(text.rfind(pattern, BackwardStart(from)));
}

int StringFindLast(const std::string& text, const std::string& pattern, int from)
{
    return ToPosition(text.rfind(pattern, BackwardStart(from)));
}

int StringFindLast(const std::string& text, const char* pattern, int from)
{
    // A null pattern is answered as rfind answers an empty one, with min(from, length), or length
    // for a negative from: "abc" from 5 gives 3.
    if (!pattern) {
        const int length = static_cast<int>(text.size());
        return from < 0 ? length : std::min(from, length);
    }
    return ToPosition(text.rfind(pattern, BackwardStart(from)));
}

int StringFindLast(const char* text, char pattern, int from)
{
    return IsMissing(text) ? -1 : StringFindLast(std::string(text), pattern, from);
}

int StringFindLast(const char* text, const char* pattern, int from)
{
    return (IsMissing(text) || IsMissing(pattern)) ? -1
                                                   : StringFindLast(std::string(text), std::string(pattern), from);
}

int StringFindLast(const std::string& text, const std::string& pattern, int from, int to)
{
    // The pattern may start at any position from min(from, length - 1) down to `to`.
    return SearchBackwardRange(text, from, to, [&](std::size_t start) { return text.rfind(pattern, start); });
}

int StringFindLast(const std::string& text, char pattern, int from, int to)
{
    return SearchBackwardRange(text, from, to, [&](std::size_t start) { return text.rfind(pattern, start); });
}

int StringFindFirstOf(const std::string& text, const std::string& set, int from)
{
    return ToPosition(text.find_first_of(set, ForwardStart(from)));
}

int StringFindFirstOf(const char* text, const char* set, int from)
{
    return (IsMissing(text) || IsMissing(set)) ? -1 : StringFindFirstOf(std::string(text), std::string(set), from);
}

int StringFindFirstOf(const std::string& text, const std::string& set, int from, int to)
{
    return to < from ? -1 : WithinForward(StringFindFirstOf(text, set, from), from, to);
}

int StringFindLastOf(const std::string& text, const std::string& set, int from)
{
    return ToPosition(text.find_last_of(set, BackwardStart(from)));
}

int StringFindLastOf(const char* text, const char* set, int from)
{
    return (IsMissing(text) || IsMissing(set)) ? -1 : StringFindLastOf(std::string(text), std::string(set), from);
}

int StringFindLastOf(const std::string& text, const std::string& set, int from, int to)
{
    return SearchBackwardRange(text, from, to, [&](std::size_t start) { return text.find_last_of(set, start); });
}

int StringFindFirstNotOf(const std::string& text, const std::string& set, int from)
{
    // An empty set matches the first position at or after `from`.
    return ToPosition(text.find_first_not_of(set, ForwardStart(from)));
}

int StringFindLastNotOf(const std::string& text, const std::string& set, int from)
{
    return ToPosition(text.find_last_not_of(set, BackwardStart(from)));
}

// ---- Substrings, case and trimming ----

std::string LeftStr(const std::string& s, int count)
{
    // A count past the end gives the whole string, since substr clamps it.
    return count <= 0 ? std::string() : s.substr(0, static_cast<std::size_t>(count));
}

std::string LeftStr(const char* s, int count)
{
    return s ? LeftStr(std::string(s), count) : std::string();
}

std::string RightStr(const std::string& s, int count)
{
    if (count <= 0)
        return std::string();
    const std::size_t keep = std::min(s.size(), static_cast<std::size_t>(count));
    // "hello" with count 3 gives "llo"; a count of 10 gives all of "hello".
    return s.substr(s.size() - keep);
}

std::string RightStr(const char* s, int count)
{
    return s ? RightStr(std::string(s), count) : std::string();
}

std::string MidStr(const std::string& s, int start, int count)
{
    // A start at or past the end gives an empty string here, where substr alone would throw
    // out_of_range; a count past the end is clamped.
    if (start < 0 || count <= 0 || static_cast<std::size_t>(start) >= s.size())
        return std::string();
    return s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
}

std::string MidStr(const char* s, int start, int count)
{
    return s ? MidStr(std::string(s), start, count) : std::string();
}

// Overwrites in place and never grows the string: "abcdef" with "XYZ" at 4 has room for 2 and
// gives "abcdXY", and "XY" at 1 gives "aXYdef". A position at or past the end leaves the copy
// unchanged.
std::string Paste(const std::string& s, int position, const std::string& other)
{
    std::string result = s;
    if (position < 0 || static_cast<std::size_t>(position) >= s.size())
        return result;
    const std::size_t room = s.size() - static_cast<std::size_t>(position);
    result.replace(static_cast<std::size_t>(position), std::min(room, other.size()), other, 0, room);
    return result;
}

// Only ASCII letters change. Unlike std::tolower this takes any char, negative ones included, and
// ignores the locale.
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }

std::string LowerCase(const std::string& s)
{
    std::string result = s;
    std::transform(result.begin(), result.end(), result.begin(), LowerChar);
    return result;
}

std::string UpperCase(const std::string& s)
{
    std::string result = s;
    std::transform(result.begin(), result.end(), result.begin(), UpperChar);
    return result;
}

// These trim spaces only; tabs and line ends stay.
std::string Trim(const std::string& s) { return TrimWith(s, " ", true, true); }
std::string TrimLeft(const std::string& s) { return TrimWith(s, " ", true, false); }
std::string TrimRight(const std::string& s) { return TrimWith(s, " ", false, true); }
// A null or empty set returns the string unchanged.
std::string Trim(const std::string& s, const char* set) { return IsMissing(set) ? s : TrimWith(s, set, true, true); }
std::string TrimLeft(const std::string& s, const char* set) { return IsMissing(set) ? s : TrimWith(s, set, true, false); }
std::string TrimRight(const std::string& s, const char* set) { return IsMissing(set) ? s : TrimWith(s, set, false, true); }

// ---- Editing ----

void ReplaceAll(std::string& s, const std::string& pattern, const std::string& replacement)
{
    // An empty pattern would match everywhere and never end.
    if (pattern.empty())
        return;
    std::size_t position = s.find(pattern);
    while (position != std::string::npos) {
        s.replace(position, pattern.size(), replacement);
        // The search resumes past the inserted text, so a replacement that holds the pattern is
        // not rescanned: replacing "a" by "aa" in "aa" gives "aaaa" and ends.
        position = s.find(pattern, position + replacement.size());
    }
}

void ReplaceAll(std::string& s, const char* pattern, const char* replacement)
{
    if (IsMissing(pattern))
        return;
    // A null replacement erases every match.
    ReplaceAll(s, std::string(pattern), std::string(replacement ? replacement : ""));
}

void ReplaceChar(std::string& s, char from, char to)
{
    std::replace(s.begin(), s.end(), from, to);
}

void EraseChars(char* s, int position, int count)
{
    if (!s || position < 0 || count <= 0)
        return;
    const std::size_t length = std::strlen(s);
    if (static_cast<std::size_t>(position) >= length)
        return;
    const std::size_t erased = std::min(length - position, static_cast<std::size_t>(count));
    // The move includes the NUL: "abcdef" with position 2 and count 10 erases 4 characters and
    // moves only the NUL, leaving "ab".
    std::memmove(s + position, s + position + erased, length - position - erased + 1);
}

void EraseChars(std::string& s, int position, int count)
{
    if (position < 0 || count <= 0 || static_cast<std::size_t>(position) >= s.size())
        return;
    // A count past the end is clamped by erase.
    s.erase(static_cast<std::size_t>(position), static_cast<std::size_t>(count));
}

std::vector<std::string> SplitString(const std::string& s, char separator)
{
    return Split(s, [separator](char c) { return c == separator; });
}

std::vector<std::string> SplitStringBy(const std::string& s, const char* set)
{
    // A null set matches no character, so a nonempty string comes back as one piece.
    const std::string_view separators = set ? set : "";
    return Split(s, [separators](char c) { return separators.find(c) != std::string_view::npos; });
}

} // namespace Zobrel
