#pragma once

#include <string>

namespace Zobrel {

// Where an image lies inside a texture atlas: the texture's name and the
// image's rectangle in normalized texture coordinates. An image coordinate
// (s, t) maps to (u0 + (u1 - u0) s, v0 + (v1 - v0) t).
struct TextureAtlasEntry {
    TextureAtlasEntry() = default;
    // The whole of a texture of its own.
    explicit TextureAtlasEntry(std::string texture)
        : textureFile(std::move(texture))
    {
    }
    TextureAtlasEntry(std::string texture, float minU, float minV, float maxU, float maxV)
        : textureFile(std::move(texture)), u0(minU), v0(minV), u1(maxU), v1(maxV)
    {
    }

    std::string textureFile;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

} // namespace Zobrel
