/*
 * Fills an atlas table from a binary archive, reading each item's six fields in their stored order
 * until the collection ends.
 */
#include "Common/Objects/TextureAtlasTable.h"

#include "Common/Objects/IBinaryArchive.h"

namespace Zobrel {

void ReadTextureAtlasTable(Stream& stream, Bundle::AtlasTable& table)
{
    IBinaryArchive archive(stream, std::string());
    archive.BeginCollection();
    while (!archive.AtCollectionEnd()) {
        TextureAtlasEntry entry;
        entry.textureFile = archive.ReadString();
        entry.u0 = archive.ReadFloat();
        entry.v0 = archive.ReadFloat();
        entry.u1 = archive.ReadFloat();
        entry.v1 = archive.ReadFloat();
        // The image name is stored last in each item, yet it is the table's key.
        std::string image = archive.ReadString();
        table[image] = entry;
    }
    archive.EndCollection();
}

} // namespace Zobrel
