#pragma once

#include <cstddef>
#include <string>

namespace Zobrel::Testing {

// The byte interface of the engine's streams, over a string.
struct TextStream {
    std::string bytes;
    std::size_t position = 0;

    bool IsEof() const { return position >= bytes.size(); }
    bool ReadByte(char& out)
    {
        if (IsEof())
            return false;
        out = bytes[position++];
        return true;
    }
    void WriteByte(char c) { bytes.push_back(c); }
};

} // namespace Zobrel::Testing
