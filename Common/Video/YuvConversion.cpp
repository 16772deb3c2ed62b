#include "Common/Video/YuvConversion.h"

#include <emmintrin.h>

#include <cstddef>

namespace Zobrel {

namespace {

constexpr int kFractionBits = 13;

YuvTables MakeYuvTables() {
    YuvTables tables;
    for (int k = 0; k < 256; ++k) {
        tables.y[k] = static_cast<int>((k - 16) * 9535.988);
        tables.rv[k] = static_cast<int>((k - 128) * 13074.932);
        tables.gu[k] = static_cast<int>((k - 128) * 3203.572);
        tables.gv[k] = static_cast<int>((k - 128) * 6660.596);
        tables.bu[k] = static_cast<int>((k - 128) * 16531.956);
    }
    return tables;
}

// The table terms laid out as the four 32-bit lanes of a pixel, blue, green,
// red, alpha, in the byte order of A8R8G8B8. A pixel's sums are then its luma
// vector plus its block's chroma vector, the same integer additions as the
// one-pixel formulas; shifting and packing with signed then unsigned
// saturation clamps each sum to 0..255 exactly as clamping does (the shifted
// sums lie well inside 16 bits).
struct alignas(16) LaneTables {
    __m128i luma[256]; // y, y, y, and an alpha sum that saturates to 255
    __m128i cb[256];   // bu, -gu, 0, 0
    __m128i cr[256];   // 0, -gv, rv, 0
};

LaneTables MakeLaneTables(const YuvTables& tables) {
    LaneTables lanes;
    constexpr int kOpaque = 255 << kFractionBits;
    for (int k = 0; k < 256; ++k) {
        lanes.luma[k] = _mm_setr_epi32(tables.y[k], tables.y[k], tables.y[k], kOpaque);
        lanes.cb[k] = _mm_setr_epi32(tables.bu[k], -tables.gu[k], 0, 0);
        lanes.cr[k] = _mm_setr_epi32(0, -tables.gv[k], tables.rv[k], 0);
    }
    return lanes;
}

const LaneTables& GetLaneTables() {
    static const LaneTables lanes = MakeLaneTables(GetYuvTables());
    return lanes;
}

// Alpha from the companion's luma: low values are cut to 0, high ones
// raised to 255.
unsigned ClampAlpha(unsigned char alpha) {
    if (alpha < 32) {
        return 0;
    }
    return alpha > 230 ? 255 : alpha;
}

const unsigned char* SampleRow(const th_img_plane& plane, int row) {
    return plane.data + static_cast<ptrdiff_t>(row) * plane.stride;
}

uint32_t* RowAt(void* destination, int pitch, int row) {
    return reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(destination) + static_cast<ptrdiff_t>(row) * pitch);
}

// Two rows of samples that share one row of chroma, and their output rows.
struct RowPair {
    const unsigned char* luma[2];
    const unsigned char* cb;
    const unsigned char* cr;
    uint32_t* out[2];
};

RowPair RowPairAt(const th_ycbcr_buffer& planes, void* destination, int pitch, int row) {
    return {{SampleRow(planes[0], row), SampleRow(planes[0], row + 1)}, SampleRow(planes[1], row / 2),
        SampleRow(planes[2], row / 2), {RowAt(destination, pitch, row), RowAt(destination, pitch, row + 1)}};
}

// Four pixels of one row: the two of `first`'s block, then the two of
// `second`'s, each luma vector plus its block's chroma vector.
__m128i ConvertFour(const LaneTables& lanes, const unsigned char* luma, int first, __m128i firstChroma, int second,
    __m128i secondChroma) {
    const __m128i p0 = _mm_add_epi32(lanes.luma[luma[2 * first]], firstChroma);
    const __m128i p1 = _mm_add_epi32(lanes.luma[luma[2 * first + 1]], firstChroma);
    const __m128i p2 = _mm_add_epi32(lanes.luma[luma[2 * second]], secondChroma);
    const __m128i p3 = _mm_add_epi32(lanes.luma[luma[2 * second + 1]], secondChroma);
    const __m128i low = _mm_packs_epi32(_mm_srai_epi32(p0, kFractionBits), _mm_srai_epi32(p1, kFractionBits));
    const __m128i high = _mm_packs_epi32(_mm_srai_epi32(p2, kFractionBits), _mm_srai_epi32(p3, kFractionBits));
    return _mm_packus_epi16(low, high);
}

// Leaves the opaque pixels as they are.
struct Opaque {
    void operator()(int, int, __m128i (&)[2]) const {}
};

// Puts the companion's alpha into the pixels of two blocks; a block whose
// four alphas are all 0 becomes 0 entirely.
struct CompanionAlpha {
    const unsigned char* alpha[2];

    void operator()(int first, int second, __m128i (&rows)[2]) const {
        const int columns[4] = {2 * first, 2 * first + 1, 2 * second, 2 * second + 1};
        unsigned values[2][4];
        for (int line = 0; line < 2; ++line) {
            for (int index = 0; index < 4; ++index) {
                values[line][index] = ClampAlpha(alpha[line][columns[index]]);
            }
        }
        const int firstKeep = (values[0][0] | values[0][1] | values[1][0] | values[1][1]) != 0 ? 0x00FFFFFF : 0;
        const int secondKeep = (values[0][2] | values[0][3] | values[1][2] | values[1][3]) != 0 ? 0x00FFFFFF : 0;
        const __m128i keep = _mm_setr_epi32(firstKeep, firstKeep, secondKeep, secondKeep);
        for (int line = 0; line < 2; ++line) {
            const __m128i alphas = _mm_setr_epi32(static_cast<int>(values[line][0] << 24),
                static_cast<int>(values[line][1] << 24), static_cast<int>(values[line][2] << 24),
                static_cast<int>(values[line][3] << 24));
            rows[line] = _mm_or_si128(_mm_and_si128(rows[line], keep), alphas);
        }
    }
};

// Both rows of two blocks at a time, each block's chroma looked up once for
// its four pixels. An odd last block is converted as a pair with itself and
// only its half is stored.
template <class Alpha>
void ConvertRowPair(const LaneTables& lanes, const RowPair& rows, int blocks, const Alpha& applyAlpha) {
    for (int block = 0; block < blocks; block += 2) {
        const int second = block + 1 < blocks ? block + 1 : block;
        const __m128i firstChroma = _mm_add_epi32(lanes.cb[rows.cb[block]], lanes.cr[rows.cr[block]]);
        const __m128i secondChroma = _mm_add_epi32(lanes.cb[rows.cb[second]], lanes.cr[rows.cr[second]]);
        __m128i pixels[2];
        for (int line = 0; line < 2; ++line) {
            pixels[line] = ConvertFour(lanes, rows.luma[line], block, firstChroma, second, secondChroma);
        }
        applyAlpha(block, second, pixels);
        for (int line = 0; line < 2; ++line) {
            void* out = rows.out[line] + 2 * block;
            if (second != block) {
                _mm_storeu_si128(static_cast<__m128i*>(out), pixels[line]);
            } else {
                _mm_storel_epi64(static_cast<__m128i*>(out), pixels[line]);
            }
        }
    }
}

} // namespace

const YuvTables& GetYuvTables() {
    static const YuvTables tables = MakeYuvTables();
    return tables;
}

void ConvertYuv420ToArgb(const th_ycbcr_buffer& planes, void* destination, int pitch) {
    const LaneTables& lanes = GetLaneTables();
    const int blocks = planes[0].width / 2;
    const int height = planes[0].height & ~1;
    for (int row = 0; row < height; row += 2) {
        ConvertRowPair(lanes, RowPairAt(planes, destination, pitch, row), blocks, Opaque{});
    }
}

void ConvertYuv420ToArgbWithAlpha(const th_ycbcr_buffer& planes, const th_ycbcr_buffer& alphaPlanes,
    void* destination, int pitch) {
    const LaneTables& lanes = GetLaneTables();
    const int blocks = planes[0].width / 2;
    const int height = planes[0].height & ~1;
    for (int row = 0; row < height; row += 2) {
        const CompanionAlpha alpha{{SampleRow(alphaPlanes[0], row), SampleRow(alphaPlanes[0], row + 1)}};
        ConvertRowPair(lanes, RowPairAt(planes, destination, pitch, row), blocks, alpha);
    }
}

} // namespace Zobrel
