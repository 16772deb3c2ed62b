#pragma once

#include "Common/Storage/Bundle.h"

namespace Zobrel {

class Stream;

// Reads a "TextureAtlasInfo" table, a binary archive holding one collection
// of items {texture file, u0, v0, u1, v1, image name}, into `table` keyed
// by image name; a later item of the same name replaces an earlier one.
// The program's start-up hands it to the bundle system with
// BundleSystem::SetAtlasTableReader, so storage reads the table without
// depending on the archives above it.
void ReadTextureAtlasTable(Stream& stream, Bundle::AtlasTable& table);

} // namespace Zobrel
