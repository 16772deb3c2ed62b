#pragma once

#include <memory>

namespace Zobrel {

class PlainTexture;

// Image textures are made by the platform (device textures on the Direct3D
// platform); the platform library installs its maker at start-up, and tests
// may install one that keeps images in memory.
using PlainTextureMaker = std::unique_ptr<PlainTexture> (*)();

// Returns the maker installed before.
PlainTextureMaker SetPlainTextureMaker(PlainTextureMaker maker);
// A new, empty platform image texture; fatal when no platform installed a maker.
std::unique_ptr<PlainTexture> MakePlainTexture();

} // namespace Zobrel
