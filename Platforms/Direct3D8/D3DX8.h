#pragma once

// The D3DX8 utilities the engine uses: matrix helpers (row vectors,
// right-handed, as published), texture creation, loading and mip filtering,
// and error names.

#include "Platforms/Direct3D8/Direct3D8.h"

namespace Zobrel {

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_BOX = 5;

struct D3DXVECTOR3 : D3DVECTOR {
    D3DXVECTOR3() : D3DVECTOR{0, 0, 0} {}
    D3DXVECTOR3(float x, float y, float z) : D3DVECTOR{x, y, z} {}
};

struct D3DXMATRIX : D3DMATRIX {
    D3DXMATRIX() : D3DMATRIX{} {}
    D3DXMATRIX(const D3DMATRIX& other) : D3DMATRIX(other) {}
    D3DXMATRIX operator*(const D3DXMATRIX& right) const;
};

struct PALETTEENTRY;

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
// out = a x b; out may be a or b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float left, float right, float bottom, float top,
                                       float zNear, float zFar);
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterRH(D3DXMATRIX* out, float left, float right, float bottom, float top,
                                             float zNear, float zFar);
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);

// levels 0 or D3DX_DEFAULT ask for a full mip chain.
HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture);
// Copies sourceRect of the source image into destRect of the surface,
// converting the pixel format (compressed images only to their own format or
// to an uncompressed one). Rectangles of different sizes are point-sampled.
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface8* destination, const PALETTEENTRY* destinationPalette,
                                  const RECT* destRect, const void* source, D3DFORMAT sourceFormat, UINT sourcePitch,
                                  const PALETTEENTRY* sourcePalette, const RECT* sourceRect, DWORD filter,
                                  D3DCOLOR colorKey);
// Not in D3DX: makes a whole image the surface's pixels without copying it.
// The image, allocated with std::malloc, must have the surface's format, row
// pitch and size; the texture then owns and frees it. On failure the memory
// stays the caller's.
HRESULT D3DXTakeSurfaceMemory(
    IDirect3DSurface8* destination, void* pixels, D3DFORMAT format, UINT pitch, UINT width, UINT height);
// Builds every level after sourceLevel by box filtering from it.
HRESULT D3DXFilterTexture(IDirect3DBaseTexture8* texture, const PALETTEENTRY* palette, UINT sourceLevel,
                          DWORD filter);
// Writes the result's name ("D3DERR_INVALIDCALL"), or its number in hex.
HRESULT D3DXGetErrorStringA(HRESULT result, char* buffer, UINT size);

} // namespace Zobrel
