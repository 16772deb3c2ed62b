/*
 * Normalizes and takes apart file paths written with '/' or '\'. GetNormalizedPath sets aside a
 * drive prefix or a leading "./" and hands the rest to NormalizeSegments. In one pass, that merges
 * separator runs into one '/', drops "." segments, and lets ".." remove the previous segment or
 * stack onto leading ones. The Extract functions search backwards and treat ':' as a boundary too.
 */
#include "Common/Core/Paths.h"

#include "Common/Core/Strings.h"

#include <algorithm>

namespace Zobrel {

namespace {

    bool IsSeparator(char c) { return c == '/' || c == '\\'; }

    // Resolves a ".." segment against what was written so far.
    void ApplyParentSegment(std::string& buffer, bool& afterSeparator)
    {
        // With nothing before it, the ".." is kept, as the path now climbs above its start.
        if (buffer.empty()) {
            buffer = "..";
            return;
        }
        const std::size_t kept = buffer.back() == '/' ? buffer.size() - 1 : buffer.size();
        if (kept == 0) {
            buffer = "..";
        } else if (kept >= 2 && buffer.compare(kept - 2, 2, "..") == 0) {
            // Appended in place: a copy per ".." made a long climb quadratic.
            buffer.resize(kept);
            buffer += "/..";
        } else {
            // Drops the last segment but keeps the '/' before it: "a/b/" becomes "a/", and "a/"
            // becomes empty. afterSeparator stops the next separator from doubling.
            const std::size_t slash = buffer.rfind('/', kept - 1);
            buffer.resize(slash == std::string::npos ? 0 : slash + 1);
            afterSeparator = true;
        }
    }

    std::string NormalizeSegments(const std::string& rest)
    {
        std::string buffer;
        bool afterSeparator = false;
        std::size_t i = 0;
        while (i < rest.size()) {
            const char c = rest[i];
            if (IsSeparator(c)) {
                if (!afterSeparator)
                    buffer.push_back('/');
                afterSeparator = true;
                ++i;
                continue;
            }
            afterSeparator = false;
            // A dot counts only at a segment's start, so "a.b" keeps its dot and "..x" is copied
            // as a name.
            const bool startsSegment = i == 0 || IsSeparator(rest[i - 1]);
            if (c != '.' || !startsSegment) {
                buffer.push_back(c);
                ++i;
                continue;
            }
            const bool atEnd = i + 1 == rest.size();
            if (!atEnd && rest[i + 1] == '.' && (i + 2 == rest.size() || IsSeparator(rest[i + 2]))) {
                ApplyParentSegment(buffer, afterSeparator);
                i += 2;
            } else if (!atEnd && IsSeparator(rest[i + 1])) {
                // A "." segment leaves the buffer as it was, separator state
                // included, so "a/.//b" still collapses to "a/b".
                afterSeparator = !buffer.empty() && buffer.back() == '/';
                i += 2;
            } else if (atEnd) {
                ++i;
            } else {
                buffer.push_back('.');
                ++i;
            }
        }
        return buffer;
    }

    // Length of the root: "C:/" gives 3, "C:x" 2, "/x" 1 and "x" 0.
    std::size_t RootLength(const std::string& slashed)
    {
        const std::size_t colon = slashed.find(':');
        if (colon == std::string::npos)
            return (!slashed.empty() && slashed[0] == '/') ? 1 : 0;
        std::size_t root = colon + 1;
        if (root < slashed.size() && slashed[root] == '/')
            ++root;
        return root;
    }

    // Index one past the name, trailing separators left out.
    std::size_t NameEnd(const std::string& path)
    {
        std::size_t end = path.size();
        while (end > 0 && IsSeparator(path[end - 1]))
            --end;
        return end;
    }

} // namespace

std::string GetNormalizedPath(const std::string& path)
{
    const std::size_t colon = path.find(':');
    // The part through the colon goes to UpperCase, and only the rest is normalized: for
    // "c:\x\..\y" the rest becomes "/y".
    if (colon != std::string::npos)
        return UpperCase(path.substr(0, colon + 1)) + NormalizeSegments(path.substr(colon + 1));
    // A leading "./" is restored, since NormalizeSegments would drop it as a "." segment.
    if (path.size() >= 2 && path[0] == '.' && IsSeparator(path[1]))
        return "./" + NormalizeSegments(path.substr(2));
    return NormalizeSegments(path);
}

std::string GetCorrectlySlashedPath(const std::string& path)
{
    std::string result;
    result.reserve(path.size());
    for (char c : path) {
        if (!IsSeparator(c))
            result.push_back(c);
        else if (result.empty() || result.back() != '/')
            result.push_back('/');
    }
    return result;
}

std::string ConcatPaths(const std::string& first, const std::string& second)
{
    // An empty first part adds no '/', so a relative second path stays relative.
    if (first.empty())
        return GetNormalizedPath(second);
    return GetNormalizedPath(first + "/" + second);
}

bool IsPathAbsolute(const std::string& path)
{
    const std::size_t separator = path.find_first_of("\\/");
    if (separator == std::string::npos)
        return false;
    // "/x" and "C:\x" are absolute; "C:x" and "x/y" are not.
    return separator == 0 || path[separator - 1] == ':';
}

std::string ExtractFileFullName(const std::string& path)
{
    const std::size_t end = NameEnd(path);
    // Trailing separators are skipped, and the name starts after the last separator or colon:
    // "a/b/" gives "b", and "C:x" gives "x".
    const std::size_t boundary = end == 0 ? std::string::npos : path.find_last_of("\\/:", end - 1);
    const std::size_t start = boundary == std::string::npos ? 0 : boundary + 1;
    return path.substr(start, end - start);
}

std::string ExtractFileName(const std::string& path)
{
    const std::string name = ExtractFileFullName(path);
    // Only the last dot goes: "a.tar.gz" gives "a.tar", and ".cfg" gives an empty name.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ExtractFileExtension(const std::string& path)
{
    const std::size_t end = NameEnd(path);
    if (end == 0)
        return std::string();
    const std::size_t mark = path.find_last_of(".\\/:", end - 1);
    // A separator or colon after the last dot means there is no extension: "a.b/c" gives an empty
    // string.
    if (mark == std::string::npos || path[mark] != '.')
        return std::string();
    return path.substr(mark + 1, end - mark - 1);
}

std::string ExtractFilePath(const std::string& path)
{
    const std::size_t boundary = path.find_last_of("\\/:");
    // Unlike the functions above, this one does not skip trailing separators: "a/b/" gives "a/b".
    // A path whose only separator is at index 0 gives an empty string.
    if (boundary == std::string::npos || boundary == 0)
        return std::string();
    return path.substr(0, boundary);
}

std::string ExtractBranch(const std::string& path)
{
    if (path.empty())
        return std::string();
    const std::string slashed = GetCorrectlySlashedPath(path);
    const std::size_t root = RootLength(slashed);
    std::size_t last = slashed.size() - 1;
    // A trailing '/' belongs to the last segment: "a/b/" gives "a/", and "/" alone gives its root
    // "/".
    if (slashed.back() == '/') {
        if (last == 0)
            return slashed.substr(0, root);
        --last;
    }
    for (std::size_t i = last + 1; i-- > root;) {
        if (slashed[i] == '/')
            return slashed.substr(0, i + 1);
    }
    // When no separator follows the root, "C:/x" gives "C:/" and "x" gives an empty string.
    return slashed.substr(0, root);
}

std::string ExtractPathWithoutExtension(const std::string& path)
{
    if (path.empty())
        return std::string();
    const std::string slashed = GetCorrectlySlashedPath(path);
    // `end` is one past the last character that may stay.
    std::size_t end = slashed.size();
    if (slashed.back() == '/')
        --end;
    if (end > 0) {
        const std::size_t mark = slashed.find_last_of("./:", end - 1);
        // Only a dot after the last '/' or ':' cuts, and a trailing '/' is always dropped: "a/b.c"
        // and "a/b/" both give "a/b".
        if (mark != std::string::npos && slashed[mark] == '.')
            end = mark;
    }
    return slashed.substr(0, std::max(RootLength(slashed), end));
}

} // namespace Zobrel
