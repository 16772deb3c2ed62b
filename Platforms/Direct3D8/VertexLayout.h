#pragma once

#include "Platforms/Direct3D8/D3D8Types.h"

namespace Zobrel::Detail {

constexpr int MAX_TEXTURE_SETS = 8;

// Where each field of a flexible-vertex-format record lies, in bytes.
struct VertexLayout {
    explicit VertexLayout(DWORD fvf);

    UINT positionComponents = 3;
    int normalOffset = -1;
    int diffuseOffset = -1;
    int specularOffset = -1;
    int textureSets = 0;
    int textureOffsets[MAX_TEXTURE_SETS] = {};
    int textureComponents[MAX_TEXTURE_SETS] = {};
    UINT size = 0;
};

} // namespace Zobrel::Detail
