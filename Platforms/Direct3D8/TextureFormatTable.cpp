/*
 * Keeps one accepted flag for each of eight fixed texture formats, all on at first. Formats
 * outside that list are never accepted, and setting them does nothing.
 */
#include "Platforms/Direct3D8/TextureFormatTable.h"

#include <array>
#include <atomic>

namespace Zobrel {
namespace {

constexpr std::array<D3DFORMAT, 8> TEXTURE_FORMATS = {
    D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5,
    D3DFMT_A4R4G4B4, D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5,
};

// Read by the preloading thread's texture checks too, hence atomic.
std::array<std::atomic<bool>, TEXTURE_FORMATS.size()>& AcceptedFlags()
{
    // A function-local static is built on first use, whatever thread or caller comes first, and it
    // starts with every format accepted.
    static std::array<std::atomic<bool>, TEXTURE_FORMATS.size()> flags{true, true, true, true,
                                                                        true, true, true, true};
    return flags;
}

// A linear search over eight entries. It gives -1 for any format outside the list, which the
// callers use to refuse or ignore that format.
int IndexOf(D3DFORMAT format)
{
    for (size_t i = 0; i < TEXTURE_FORMATS.size(); ++i) {
        if (TEXTURE_FORMATS[i] == format)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

bool IsTextureFormatAccepted(D3DFORMAT format)
{
    const int index = IndexOf(format);
    return index >= 0 && AcceptedFlags()[index].load();
}

void SetTextureFormatAccepted(D3DFORMAT format, bool accepted)
{
    const int index = IndexOf(format);
    if (index >= 0)
        AcceptedFlags()[index] = accepted;
}

void ResetTextureFormatTable()
{
    // Sets each flag back to true, including the compressed formats that may have been cleared.
    for (auto& flag : AcceptedFlags())
        flag = true;
}

} // namespace Zobrel
