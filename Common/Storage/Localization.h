#pragma once

#include <map>
#include <string>

namespace Zobrel {

class Stream;

// The dictionary of translated texts from "Dictionary.txt": entries of the
// form "[key]" followed by the text up to the next "[". Keys compare with
// case; a missing key reads as the empty text.
class Localization {
public:
    // Byte-order signatures a dictionary file may begin with.
    enum ByteOrder : int {
        BYTE_ORDER_NONE = 0,
        BYTE_ORDER_UTF8 = 1,
        BYTE_ORDER_UTF16_BE = 2,
        BYTE_ORDER_UTF16_LE = 3,
        BYTE_ORDER_UTF32_BE = 4,
    };

    // Adds the file's entries; nothing happens when no bundle has it. A
    // UTF-16 or UTF-32 file is fatal.
    void Load(const std::string& path);
    void Save(const std::string& path) const;
    std::string GetEntry(const std::string& key) const;
    // Brackets in the text become parentheses, so the file stays readable.
    void SetEntry(const std::string& key, const std::string& text);
    void Clear() { entries_.clear(); }

    // Leaves the stream after the signature, or at 0 when there is none.
    static int DetectByteOrder(Stream& stream);

private:
    std::map<std::string, std::string> entries_;
};

} // namespace Zobrel
