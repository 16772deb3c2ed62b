#include "Common/Video/YuvConversion.h"

#include <algorithm>
#include <cstring>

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

uint32_t ClampChannel(int sum) { return static_cast<uint32_t>(std::clamp(sum >> kFractionBits, 0, 255)); }

// The chroma terms of one 2x2 block, looked up once for its four pixels.
struct ChromaTerms {
    int red;
    int green;
    int blue;
};

ChromaTerms LookUpChroma(const YuvTables& tables, unsigned char cb, unsigned char cr) {
    return {tables.rv[cr], -(tables.gu[cb] + tables.gv[cr]), tables.bu[cb]};
}

uint32_t ToRgb(const YuvTables& tables, unsigned char luma, const ChromaTerms& chroma) {
    const int y = tables.y[luma];
    return ClampChannel(y + chroma.red) << 16 | ClampChannel(y + chroma.green) << 8 | ClampChannel(y + chroma.blue);
}

// The table terms of a run of pixels, looked up first so that adding,
// shifting, clamping and packing run four pixels at a time on the same
// integers as the one-pixel formulas, giving exactly their values.
using Int4 = int __attribute__((vector_size(16)));
constexpr int kChunkPixels = 64;

Int4 Load4(const int* values) {
    Int4 vector;
    std::memcpy(&vector, values, sizeof(vector));
    return vector;
}

Int4 ClampChannels(Int4 sum) {
    const Int4 shifted = sum >> kFractionBits;
    const Int4 positive = shifted & ~(shifted < 0);
    const Int4 tooLarge = positive > 255;
    return (positive & ~tooLarge) | (Int4{255, 255, 255, 255} & tooLarge);
}

struct PixelTerms {
    int luma[kChunkPixels];
    int red[kChunkPixels];
    int green[kChunkPixels];
    int blue[kChunkPixels];

    // `count` is even: each chroma sample serves two neighbouring pixels.
    void LookUp(const YuvTables& tables, const unsigned char* lumaSamples, const unsigned char* cb,
        const unsigned char* cr, int count) {
        for (int pixel = 0; pixel < count; ++pixel) {
            luma[pixel] = tables.y[lumaSamples[pixel]];
        }
        for (int block = 0; block < count / 2; ++block) {
            const ChromaTerms chroma = LookUpChroma(tables, cb[block], cr[block]);
            red[2 * block] = red[2 * block + 1] = chroma.red;
            green[2 * block] = green[2 * block + 1] = chroma.green;
            blue[2 * block] = blue[2 * block + 1] = chroma.blue;
        }
    }

    void Combine(uint32_t* out, int count) const {
        const Int4 opaque = Int4{1, 1, 1, 1} * static_cast<int>(0xFF000000u);
        int pixel = 0;
        for (; pixel + 4 <= count; pixel += 4) {
            const Int4 y = Load4(luma + pixel);
            const Int4 packed = opaque | ClampChannels(y + Load4(red + pixel)) << 16
                | ClampChannels(y + Load4(green + pixel)) << 8 | ClampChannels(y + Load4(blue + pixel));
            std::memcpy(out + pixel, &packed, sizeof(packed));
        }
        for (; pixel < count; ++pixel) {
            out[pixel] = 0xFF000000u | ClampChannel(luma[pixel] + red[pixel]) << 16
                | ClampChannel(luma[pixel] + green[pixel]) << 8 | ClampChannel(luma[pixel] + blue[pixel]);
        }
    }
};

uint32_t ClampAlpha(unsigned char alpha) {
    if (alpha < 32) {
        return 0;
    }
    return alpha > 230 ? 255 : alpha;
}

uint32_t* RowAt(void* destination, int pitch, int row) {
    return reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(destination) + static_cast<ptrdiff_t>(row) * pitch);
}

const unsigned char* SampleRow(const th_img_plane& plane, int row) {
    return plane.data + static_cast<ptrdiff_t>(row) * plane.stride;
}

} // namespace

const YuvTables& GetYuvTables() {
    static const YuvTables tables = MakeYuvTables();
    return tables;
}

void ConvertYuv420ToArgb(const th_ycbcr_buffer& planes, void* destination, int pitch) {
    const YuvTables& tables = GetYuvTables();
    const int width = planes[0].width & ~1;
    const int height = planes[0].height & ~1;
    PixelTerms terms;
    for (int row = 0; row < height; ++row) {
        const unsigned char* luma = SampleRow(planes[0], row);
        const unsigned char* cb = SampleRow(planes[1], row / 2);
        const unsigned char* cr = SampleRow(planes[2], row / 2);
        uint32_t* out = RowAt(destination, pitch, row);
        for (int start = 0; start < width; start += kChunkPixels) {
            const int count = std::min(kChunkPixels, width - start);
            terms.LookUp(tables, luma + start, cb + start / 2, cr + start / 2, count);
            terms.Combine(out + start, count);
        }
    }
}

void ConvertYuv420ToArgbWithAlpha(const th_ycbcr_buffer& planes, const th_ycbcr_buffer& alphaPlanes,
    void* destination, int pitch) {
    const YuvTables& tables = GetYuvTables();
    const int width = planes[0].width & ~1;
    const int height = planes[0].height & ~1;
    for (int row = 0; row < height; row += 2) {
        const unsigned char* luma[2] = {SampleRow(planes[0], row), SampleRow(planes[0], row + 1)};
        const unsigned char* alpha[2] = {SampleRow(alphaPlanes[0], row), SampleRow(alphaPlanes[0], row + 1)};
        const unsigned char* cb = SampleRow(planes[1], row / 2);
        const unsigned char* cr = SampleRow(planes[2], row / 2);
        uint32_t* out[2] = {RowAt(destination, pitch, row), RowAt(destination, pitch, row + 1)};
        for (int column = 0; column < width; column += 2) {
            const uint32_t blockAlpha[4] = {ClampAlpha(alpha[0][column]), ClampAlpha(alpha[0][column + 1]),
                ClampAlpha(alpha[1][column]), ClampAlpha(alpha[1][column + 1])};
            if ((blockAlpha[0] | blockAlpha[1] | blockAlpha[2] | blockAlpha[3]) == 0) {
                out[0][column] = out[0][column + 1] = out[1][column] = out[1][column + 1] = 0;
                continue;
            }
            const ChromaTerms chroma = LookUpChroma(tables, cb[column / 2], cr[column / 2]);
            for (int line = 0; line < 2; ++line) {
                for (int step = 0; step < 2; ++step) {
                    out[line][column + step] =
                        blockAlpha[line * 2 + step] << 24 | ToRgb(tables, luma[line][column + step], chroma);
                }
            }
        }
    }
}

} // namespace Zobrel
