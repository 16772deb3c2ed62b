#pragma once

#include <cstddef>

namespace Zobrel::Detail {

// A file compiled into the program.
struct EmbeddedBytes
{
    const unsigned char* data;
    std::size_t size;
};

// The built-in font's archive (a text archive ending in a zero byte) and its
// single page image (PNG). Defined by the VandrilSystemFont library.
EmbeddedBytes GetSystemFontArchive();
EmbeddedBytes GetSystemFontPage();

} // namespace Zobrel::Detail
