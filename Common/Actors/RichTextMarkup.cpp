/*
 * Parses rich-text markup into styled segments in a single left-to-right scan. Parse hands each
 * stretch to ParseTag when it begins with '<' and to ParseText otherwise, and each returns where
 * scanning resumes. A stack of open tag names decides the current style, and every segment is
 * stamped with that style when AddSegment decodes it. The first error stops the scan by returning
 * the end of the text. Style names are interned so that each distinct name gets one index.
 */
#include "Common/Actors/RichTextMarkup.h"

#include "Common/Core/Strings.h"

#include <algorithm>

namespace Zobrel {

namespace {

    constexpr std::u16string_view kLessThan = u"&lt;";
    constexpr std::u16string_view kGreaterThan = u"&gt;";

    // The match must fit before end, the end of the segment, and not just before the end of the
    // string, so an entity cut off by a tag is copied as it stands.
    bool StartsAt(const std::u16string& text, size_t position, size_t end, std::u16string_view word)
    {
        return end - position >= word.size() && text.compare(position, word.size(), word) == 0;
    }

} // namespace

bool RichTextMarkup::Parse(const std::u16string& text)
{
    // Every piece of parse state is reset before scanning, so nothing from an earlier text mixes
    // with this one; errorText is not touched here.
    openTags.clear();
    styleNames.clear();
    styleIndices.clear();
    segments.clear();
    currentStyle = DEFAULT_STYLE;
    // Texts reach the markup as the engine's zero-terminated strings did, so
    // a zero ends them.
    const size_t end = std::min(text.find(u'\0'), text.size());
    size_t position = 0;
    // Each branch returns a position past the one it was given, or end, so the loop always
    // terminates.
    while (position < end)
        position = text[position] == u'<' ? ParseTag(text, position, end) : ParseText(text, position, end);
    // An unclosed tag outweighs any error met before it.
    if (!openTags.empty())
        errorText = u"Unclosed tag '&lt;" + openTags.back() + u"&gt;'";
    return errorText.empty();
}

size_t RichTextMarkup::ParseText(const std::u16string& text, size_t start, size_t end)
{
    size_t position = start;
    for (; position < end && text[position] != u'<'; ++position) {
        if (text[position] == u'>') {
            errorText = u"Unexpected '&gt;'";
            // Parsing stops here, and the characters of this run before the '>' are not added as a
            // segment.
            return end;
        }
    }
    if (position > start)
        AddSegment(text, start, position);
    return position;
}

size_t RichTextMarkup::ParseTag(const std::u16string& text, size_t start, size_t end)
{
    size_t nameBegin = start + 1;
    size_t nameEnd = end;
    bool opening = true;
    bool selfClosing = false;
    for (size_t position = nameBegin; position < end; ++position) {
        const char16_t c = text[position];
        if (c == u'/') {
            if (position == nameBegin) {
                opening = false;
                nameBegin = position + 1;
            } else if (opening && position + 1 < end && text[position + 1] == u'>') {
                selfClosing = true;
                nameEnd = position;
            } else {
                errorText = u"Unexpected '/'";
                return end;
            }
        } else if (c == u'>') {
            // For "<Dot/>" at 0, the slash at 4 sets nameEnd to 4 and '>' is at 5, so the name is
            // "Dot". For "</A>", nameBegin moved past the slash, so the name is "A".
            const std::u16string name = text.substr(nameBegin, (selfClosing ? nameEnd : position) - nameBegin);
            if (!opening) {
                if (!CloseTag(name))
                    return end;
                return position + 1;
            }
            openTags.push_back(name);
            SelectStyle(name);
            if (selfClosing) {
                // A zero-length range gives an empty segment that carries the tag's own style.
                AddSegment(text, position, position);
                // This cannot fail, because name was pushed just above; it restores the enclosing
                // style.
                CloseTag(name);
            }
            return position + 1;
        }
    }
    // This is reached when no '>' follows, as in "<A" or "</A".
    errorText = u"Unclosed tag";
    return end;
}

// Style names are actor names, which are UTF-8.
void RichTextMarkup::SelectStyle(const std::u16string& name)
{
    // An empty name, as from "<>" or from closing the outermost tag, selects the default style.
    if (name.empty()) {
        currentStyle = DEFAULT_STYLE;
        return;
    }
    // A new name takes the next free index and a repeated name finds its old one. In
    // "<A>x</A><B>y</B><A>z</A>", A is 0, B is 1, and "z" is again 0.
    const auto [entry, added] = styleIndices.try_emplace(WideToUtf8(name), int(styleNames.size()));
    if (added)
        styleNames.push_back(entry->first);
    currentStyle = entry->second;
}

bool RichTextMarkup::CloseTag(const std::u16string& name)
{
    // Only the innermost open tag can be closed, so "<A><B></A>" fails at "</A>".
    if (openTags.empty() || openTags.back() != name) {
        errorText = u"Unexpected closing tag '&lt;/" + name + u"&gt;'";
        return false;
    }
    openTags.pop_back();
    SelectStyle(openTags.empty() ? std::u16string() : openTags.back());
    return true;
}

// One pass replaces both entities: neither replacement can make or break an
// occurrence of the other, so this matches replacing all of one and then
// all of the other, in linear time.
void RichTextMarkup::AddSegment(const std::u16string& text, size_t begin, size_t end)
{
    // Decoding only shortens the text, so the raw length is enough.
    std::u16string copy;
    copy.reserve(end - begin);
    for (size_t position = begin; position < end;) {
        if (StartsAt(text, position, end, kLessThan)) {
            copy += u'<';
            position += kLessThan.size();
        } else if (StartsAt(text, position, end, kGreaterThan)) {
            copy += u'>';
            position += kGreaterThan.size();
        } else {
            copy += text[position++];
        }
    }
    segments.push_back({ currentStyle, std::move(copy) });
}

} // namespace Zobrel
