#pragma once

#include <theora/codec.h>

#include <cstdint>

namespace Zobrel {

// Y'CbCr 4:2:0 (video range, BT.601) to A8R8G8B8, with 13 fractional bits:
// the five tables hold trunc((k - 16) x 9535.988) for luma and
// trunc((k - 128) x factor) for the chroma terms.
struct YuvTables {
    int y[256];
    int rv[256];
    int gu[256];
    int gv[256];
    int bu[256];
};
const YuvTables& GetYuvTables();

// Writes one 32-bit pixel per luma sample; row r starts at
// destination + r x pitch bytes.
void ConvertYuv420ToArgb(const th_ycbcr_buffer& planes, void* destination, int pitch);
// As above, with alpha from the luma plane of a grey companion movie of the
// same size. A 2x2 block whose four alphas are all 0 is written as 0.
void ConvertYuv420ToArgbWithAlpha(const th_ycbcr_buffer& planes, const th_ycbcr_buffer& alphaPlanes,
    void* destination, int pitch);

} // namespace Zobrel
