#pragma once

#include "Platforms/Direct3D8/D3D8Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Zobrel::Detail {

bool IsBlockCompressed(D3DFORMAT format);
// Bytes of one pixel, or of one 4x4 block for the compressed formats.
UINT BytesPerUnit(D3DFORMAT format);
// Bytes of one row of pixels, or of one row of blocks.
UINT RowPitch(D3DFORMAT format, UINT width);
// Rows of pixels, or rows of blocks.
UINT RowCount(D3DFORMAT format, UINT height);
UINT LevelBytes(D3DFORMAT format, UINT width, UINT height);
// Where pixel (left, top) starts in an image with rows `pitch` bytes apart;
// for the compressed formats (left, top) is the corner of a block.
size_t PixelOffset(D3DFORMAT format, UINT pitch, UINT left, UINT top);

// Pixels as 0xAARRGGBB words, the common currency of the conversions.
void DecodeRow(D3DFORMAT format, const BYTE* source, UINT width, uint32_t* argb);
void EncodeRow(D3DFORMAT format, const uint32_t* argb, UINT width, BYTE* destination);

// A whole image of any known format, as width x height words, row 0 first.
std::vector<uint32_t> DecodeImage(D3DFORMAT format, const BYTE* data, UINT pitch, UINT width, UINT height);

} // namespace Zobrel::Detail
