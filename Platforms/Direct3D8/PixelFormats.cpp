/*
 * Converts between the Direct3D 8 pixel formats and 32-bit 0xAARRGGBB words, and sizes images in
 * bytes. The size helpers count the DXT formats in 4x4 blocks, so pitch, row count and offset all
 * step by block rows. DecodeRow and EncodeRow handle the uncompressed formats one pixel at a time.
 * DecodeImage converts a whole image and sends DXT1/3/5 through the block decoders, dropping block
 * texels that lie past the width or height. Unknown formats have zero bytes per unit and decode to
 * zero words.
 */
#include "Platforms/Direct3D8/PixelFormats.h"

#include <algorithm>
#include <cstring>

namespace Zobrel::Detail {
namespace {

// Copies each channel's top bits into its low bits, so full scale maps to 255 and zero stays 0: r
// = 31 gives 248 | 7 = 255. Alpha is always opaque.
uint32_t Expand565(uint16_t c)
{
    const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

// Takes a weighted average of each colour channel, truncating, and forces alpha to 255. With
// weights 2:1 over 3, channels 255 and 0 give 510 / 3 = 170.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, uint32_t divisor)
{
    uint32_t result = 0;
    for (int shift : {0, 8, 16})
        result |= ((Channel(a, shift) * wa + Channel(b, shift) * wb) / divisor) << shift;
    return result | 0xFF000000u;
}

// A colour block holds two 565 endpoints and then 32 bits of 2-bit indices. Texel i reads bits 2i
// and 2i+1, in row-major order within the 4x4 block.
void DecodeColorBlock(const BYTE* block, bool dxt1Rules, uint32_t out[16])
{
    uint16_t c0, c1;
    uint32_t indices;
    std::memcpy(&c0, block, 2);
    std::memcpy(&c1, block + 2, 2);
    std::memcpy(&indices, block + 4, 4);
    uint32_t palette[4] = {Expand565(c0), Expand565(c1), 0, 0};
    // The DXT1 three-colour mode applies only when c0 <= c1: a midpoint plus index 3 as
    // transparent black, with alpha 0. DXT3 and DXT5 pass false, so they always use the two
    // one-third points.
    if (dxt1Rules && c0 <= c1) {
        palette[2] = Mix(palette[0], palette[1], 1, 1, 2);
        palette[3] = 0;
    } else {
        palette[2] = Mix(palette[0], palette[1], 2, 1, 3);
        palette[3] = Mix(palette[0], palette[1], 1, 2, 3);
    }
    for (int i = 0; i < 16; ++i)
        out[i] = palette[(indices >> (2 * i)) & 3];
}

void ReplaceAlpha(uint32_t& argb, uint32_t alpha) { argb = (argb & 0x00FFFFFFu) | alpha << 24; }

// Holds 4 bits per texel, low nibble first. Multiplying by 17 spreads 0..15 over 0..255, so 15
// becomes 255.
void DecodeDxt3Alpha(const BYTE* block, uint32_t out[16])
{
    for (int i = 0; i < 16; ++i) {
        const uint32_t nibble = (block[i / 2] >> (4 * (i % 2))) & 15;
        ReplaceAlpha(out[i], nibble * 17);
    }
}

// When a0 > a1 there are six rounded interpolants: for a0 = 255 and a1 = 0, palette[2] = (1530 +
// 3) / 7 = 219. Otherwise there are four interpolants plus the fixed 0 and 255.
void DecodeDxt5Alpha(const BYTE* block, uint32_t out[16])
{
    const uint32_t a0 = block[0], a1 = block[1];
    uint32_t palette[8] = {a0, a1};
    if (a0 > a1) {
        for (uint32_t i = 1; i < 7; ++i)
            palette[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
    } else {
        for (uint32_t i = 1; i < 5; ++i)
            palette[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
    // Gathers the six index bytes little-endian into one word, so a 3-bit index that straddles two
    // bytes reads in one shift.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        ReplaceAlpha(out[i], palette[(bits >> (3 * i)) & 7]);
}

// DXT3 and DXT5 blocks put 8 alpha bytes before the 8 colour bytes. Colour is decoded first so
// that the alpha pass can overwrite it. Any format other than DXT1 or DXT3 takes the DXT5 path.
void DecodeBlock(D3DFORMAT format, const BYTE* block, uint32_t out[16])
{
    switch (format) {
    case D3DFMT_DXT1:
        DecodeColorBlock(block, true, out);
        break;
    case D3DFMT_DXT3:
        DecodeColorBlock(block + 8, false, out);
        DecodeDxt3Alpha(block, out);
        break;
    default:
        DecodeColorBlock(block + 8, false, out);
        DecodeDxt5Alpha(block, out);
        break;
    }
}

} // namespace

bool IsBlockCompressed(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}

// Returns 0 for unknown formats, which makes RowPitch and LevelBytes 0 as well.
UINT BytesPerUnit(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_A4R4G4B4:
        return 2;
    case D3DFMT_DXT1:
        return 8;
    case D3DFMT_DXT3:
    case D3DFMT_DXT5:
        return 16;
    default:
        return 0;
    }
}

// Rounds a compressed width up to whole blocks: a DXT1 width of 10 gives 3 blocks * 8 = 24 bytes.
UINT RowPitch(D3DFORMAT format, UINT width)
{
    const UINT units = IsBlockCompressed(format) ? (width + 3) / 4 : width;
    return units * BytesPerUnit(format);
}

UINT RowCount(D3DFORMAT format, UINT height) { return IsBlockCompressed(format) ? (height + 3) / 4 : height; }

UINT LevelBytes(D3DFORMAT format, UINT width, UINT height)
{
    return RowPitch(format, width) * RowCount(format, height);
}

// For a DXT5 image with pitch 64, (8, 4) gives block row 1 * 64 + 2 blocks * 16 = 96. RowPitch
// rounds left up to a whole block.
size_t PixelOffset(D3DFORMAT format, UINT pitch, UINT left, UINT top)
{
    return size_t(IsBlockCompressed(format) ? top / 4 : top) * pitch + RowPitch(format, left);
}

// R8G8B8 stores bytes in B, G, R order. For A4R4G4B4, nibble n goes to byte n and is scaled by 17.
void DecodeRow(D3DFORMAT format, const BYTE* source, UINT width, uint32_t* argb)
{
    for (UINT x = 0; x < width; ++x) {
        switch (format) {
        case D3DFMT_A8R8G8B8:
            std::memcpy(&argb[x], source + 4 * x, 4);
            break;
        case D3DFMT_X8R8G8B8:
            std::memcpy(&argb[x], source + 4 * x, 4);
            argb[x] |= 0xFF000000u;
            break;
        case D3DFMT_R8G8B8: {
            const BYTE* p = source + 3 * x;
            argb[x] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            break;
        }
        case D3DFMT_R5G6B5: {
            uint16_t word;
            std::memcpy(&word, source + 2 * x, 2);
            argb[x] = Expand565(word);
            break;
        }
        case D3DFMT_A4R4G4B4: {
            uint16_t word;
            std::memcpy(&word, source + 2 * x, 2);
            argb[x] = 0;
            for (int channel = 0; channel < 4; ++channel)
                argb[x] |= ((word >> (4 * channel)) & 15) * 17 << (8 * channel);
            break;
        }
        default:
            argb[x] = 0;
            break;
        }
    }
}

// Drops low bits, so decoding and then re-encoding a 565 or 4444 pixel returns the original word.
// Unknown formats leave the destination untouched.
void EncodeRow(D3DFORMAT format, const uint32_t* argb, UINT width, BYTE* destination)
{
    for (UINT x = 0; x < width; ++x) {
        const uint32_t c = argb[x];
        switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            std::memcpy(destination + 4 * x, &c, 4);
            break;
        case D3DFMT_R8G8B8:
            destination[3 * x] = BYTE(c);
            destination[3 * x + 1] = BYTE(c >> 8);
            destination[3 * x + 2] = BYTE(c >> 16);
            break;
        case D3DFMT_R5G6B5: {
            const uint16_t word = uint16_t((Channel(c, 16) >> 3) << 11 | (Channel(c, 8) >> 2) << 5 | Channel(c, 0) >> 3);
            std::memcpy(destination + 2 * x, &word, 2);
            break;
        }
        case D3DFMT_A4R4G4B4: {
            uint16_t word = 0;
            for (int channel = 0; channel < 4; ++channel)
                word |= uint16_t((Channel(c, 8 * channel) >> 4) << (4 * channel));
            std::memcpy(destination + 2 * x, &word, 2);
            break;
        }
        default:
            break;
        }
    }
}

// Uncompressed rows step by pitch. Compressed images walk block rows and keep only the texels
// inside the image: a 6x6 DXT1 image decodes 2x2 blocks and keeps 36 of their 64 texels.
std::vector<uint32_t> DecodeImage(D3DFORMAT format, const BYTE* data, UINT pitch, UINT width, UINT height)
{
    std::vector<uint32_t> pixels(size_t(width) * height);
    if (!IsBlockCompressed(format)) {
        for (UINT y = 0; y < height; ++y)
            DecodeRow(format, data + size_t(y) * pitch, width, &pixels[size_t(y) * width]);
        return pixels;
    }
    uint32_t block[16];
    for (UINT by = 0; by < RowCount(format, height); ++by) {
        for (UINT bx = 0; bx < (width + 3) / 4; ++bx) {
            DecodeBlock(format, data + size_t(by) * pitch + size_t(bx) * BytesPerUnit(format), block);
            for (UINT i = 0; i < 16; ++i) {
                const UINT x = bx * 4 + i % 4, y = by * 4 + i / 4;
                if (x < width && y < height)
                    pixels[size_t(y) * width + x] = block[i];
            }
        }
    }
    return pixels;
}

} // namespace Zobrel::Detail
