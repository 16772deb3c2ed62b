#pragma once

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zobrel {

// The parsed form of a rich text: the text cut into segments at its tags,
// each with the style in force where it stood, and the names of the styles
// in the order of their first use. "<Name>" opens a style, "</Name>" closes
// it, "<Name/>" places an empty segment in it (for a bullet image); "&lt;"
// and "&gt;" stand for the angle brackets. Parsing never fails hard: a
// malformed text leaves an error message, written as markup itself so that
// it can be shown by parsing it again.
class RichTextMarkup {
public:
    // The style index of the rich text's default style.
    static constexpr int DEFAULT_STYLE = -1;

    struct Segment {
        // Into GetStyleNames(), or DEFAULT_STYLE.
        int styleIndex;
        std::u16string text;
    };

    // Empties the markup (but keeps an earlier error message) and parses;
    // true when there is no error message afterwards.
    bool Parse(const std::u16string& text);

    std::u16string GetErrorText() const { return errorText; }
    const std::vector<std::string>& GetStyleNames() const { return styleNames; }
    const std::vector<Segment>& GetSegments() const { return segments; }
    // Tags opened and not closed, the innermost last.
    const std::deque<std::u16string>& GetOpenTags() const { return openTags; }

private:
    // Each returns where scanning goes on: the end of the text after an
    // error.
    size_t ParseText(const std::u16string& text, size_t start, size_t end);
    size_t ParseTag(const std::u16string& text, size_t start, size_t end);
    void SelectStyle(const std::u16string& name);
    bool CloseTag(const std::u16string& name);
    void AddSegment(const std::u16string& text, size_t begin, size_t end);

    int currentStyle = DEFAULT_STYLE;
    std::u16string errorText;
    std::vector<std::string> styleNames;
    // Where each name stands in styleNames, so that a text with many
    // different tags is not parsed in quadratic time.
    std::unordered_map<std::string, int> styleIndices;
    std::deque<std::u16string> openTags;
    std::vector<Segment> segments;
};

} // namespace Zobrel
