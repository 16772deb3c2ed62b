/*
 * Lays out a flexible-vertex-format record by adding up field sizes in the order the format fixes:
 * position, normal, point size, diffuse, specular, then texture sets.
 */
#include "Platforms/Direct3D8/VertexLayout.h"

namespace Zobrel::Detail {

VertexLayout::VertexLayout(DWORD fvf)
{
    // XYZRHW positions take 4 floats (16 bytes); every other position type is counted as 3 floats
    // (12 bytes).
    positionComponents = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW ? 4 : 3;
    size = positionComponents * 4;
    if (fvf & D3DFVF_NORMAL) {
        normalOffset = int(size);
        size += 12;
    }
    // Point size takes 4 bytes but keeps no offset, since nothing here reads it.
    if (fvf & D3DFVF_PSIZE)
        size += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        diffuseOffset = int(size);
        size += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        specularOffset = int(size);
        size += 4;
    }
    textureSets = int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    if (textureSets > MAX_TEXTURE_SETS)
        textureSets = MAX_TEXTURE_SETS;
    // Each set has a 2-bit size code starting at bit 16. Code 0 means 2 floats, so a format with
    // XYZ, NORMAL, DIFFUSE and one default set puts the normal at 12, diffuse at 24 and the
    // texture at 28, for a size of 36.
    static constexpr int COMPONENTS_BY_SIZE_CODE[4] = {2, 3, 4, 1};
    for (int set = 0; set < textureSets; ++set) {
        textureComponents[set] = COMPONENTS_BY_SIZE_CODE[(fvf >> (16 + 2 * set)) & 3];
        textureOffsets[set] = int(size);
        size += UINT(textureComponents[set]) * 4;
    }
}

} // namespace Zobrel::Detail
