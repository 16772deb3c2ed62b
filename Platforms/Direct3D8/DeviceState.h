/*
 * Declares the state a device keeps between calls and the identity-matrix helpers. The arrays are
 * sized by the Direct3D counts, so a state or stage number indexes them directly.
 */
#pragma once

#include "Platforms/Direct3D8/D3D8Types.h"

#include <array>
#include <map>

namespace Zobrel::Detail {

// CapsOf clamps MaxUserClipPlanes to this value, and clipPlanes holds exactly this many planes.
constexpr DWORD MAX_CLIP_PLANES = 6;

struct LightSlot {
    D3DLIGHT8 light{};
    bool enabled = false;
};

// Everything a device remembers between calls, with Direct3D's defaults.
struct DeviceState {
    DeviceState();

    std::array<DWORD, D3DRS_COUNT> renderStates{};
    std::array<std::array<DWORD, D3DTSS_COUNT>, D3D_MAX_TEXTURE_STAGES> stageStates{};
    D3DMATRIX world{}, view{}, projection{};
    std::array<D3DMATRIX, D3D_MAX_TEXTURE_STAGES> textureMatrices{};
    D3DVIEWPORT8 viewport{};
    D3DMATERIAL8 material{};
    // Keyed by light index, so a light exists only once it has been set or enabled.
    std::map<DWORD, LightSlot> lights;
    std::array<std::array<float, 4>, MAX_CLIP_PLANES> clipPlanes{};
    DWORD fvf = 0;
};

D3DMATRIX IdentityMatrix();
bool IsIdentity(const D3DMATRIX& matrix);

} // namespace Zobrel::Detail
