#include "Platforms/PowerVR/PvrtcDecoder.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace Zobrel::PowerVR {

namespace {

constexpr int BLOCK_HEIGHT = 4;
constexpr int MINIMUM_WORDS = 2;
constexpr int STANDARD_WEIGHTS[4] = { 0, 3, 5, 8 };
constexpr int PUNCH_THROUGH_WEIGHTS[4] = { 0, 4, 4, 8 };
constexpr int PUNCH_THROUGH_VALUE = 2;
constexpr int FULL_WEIGHT = 8;

std::uint32_t ReadLittleEndian32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
        | std::uint32_t(bytes[3]) << 24;
}

int FloorDiv(int value, int divisor)
{
    int quotient = value / divisor;
    return (value % divisor < 0) ? quotient - 1 : quotient;
}

// Words are stored in Morton order with Y in the lower bit of each pair; the
// surplus bits of the longer side of a non-square grid go on top.
int MortonIndex(int wordX, int wordY, int wordsX, int wordsY)
{
    int sharedBits = std::countr_zero(unsigned(std::min(wordsX, wordsY)));
    int index = 0;
    for (int bit = 0; bit < sharedBits; ++bit) {
        index |= ((wordY >> bit) & 1) << (2 * bit);
        index |= ((wordX >> bit) & 1) << (2 * bit + 1);
    }
    int surplus = (wordsX > wordsY) ? wordX : wordY;
    return index | (surplus >> sharedBits) << (2 * sharedBits);
}

// Widens a channel of `bits` bits to the 5 bits colours are blended in.
int WidenTo5(int value, int bits)
{
    if (bits == 5)
        return value;
    if (bits == 4)
        return (value << 1) | (value >> 3);
    return (value << 2) | (value >> 1);
}

int Field(std::uint32_t word, int lowBit, int bits)
{
    return int((word >> lowBit) & ((1u << bits) - 1));
}

} // namespace

struct PvrtcDecoder::Colour {
    int a = 0;
    int r = 0;
    int g = 0;
    int b = 0;

    void Accumulate(const Colour& other, int weight)
    {
        a += other.a * weight;
        r += other.r * weight;
        g += other.g * weight;
        b += other.b * weight;
    }
};

struct PvrtcDecoder::Word {
    std::uint32_t modulation = 0;
    std::uint32_t colours = 0;

    bool ModulationMode() const { return colours & 1; }

    // Colour A fills bits 1-15 (blue one bit short), colour B bits 16-31; the
    // top bit of each half tells opaque from translucent.
    Colour ColourA() const
    {
        std::uint32_t half = colours & 0xFFFF;
        if (half & 0x8000)
            return { 15, Field(half, 10, 5), Field(half, 5, 5), WidenTo5(Field(half, 1, 4), 4) };
        return { Field(half, 12, 3) << 1, WidenTo5(Field(half, 8, 4), 4), WidenTo5(Field(half, 4, 4), 4),
            WidenTo5(Field(half, 1, 3), 3) };
    }

    Colour ColourB() const
    {
        std::uint32_t half = colours >> 16;
        if (half & 0x8000)
            return { 15, Field(half, 10, 5), Field(half, 5, 5), Field(half, 0, 5) };
        return { Field(half, 12, 3) << 1, WidenTo5(Field(half, 8, 4), 4), WidenTo5(Field(half, 4, 4), 4),
            WidenTo5(Field(half, 0, 4), 4) };
    }

    // Weight of a pixel as a 2-bit word stores it: one bit per pixel, or in
    // interpolated mode two bits for each pixel with an even (xo + yo). Two
    // slots lose a bit to the mode flags; their single bit means 0 or 3.
    int StoredTwoBitWeight(int xo, int yo) const
    {
        if (!ModulationMode())
            return Field(modulation, 8 * yo + xo, 1) ? FULL_WEIGHT : 0;
        int slot = yo * 4 + xo / 2;
        int value;
        if (slot == 0)
            value = (modulation & 2) ? 3 : 0;
        else if (slot == 10 && (modulation & 1))
            value = (modulation & (1u << 21)) ? 3 : 0;
        else
            value = Field(modulation, 2 * slot, 2);
        return STANDARD_WEIGHTS[value];
    }
};

PvrtcDecoder::PvrtcDecoder(const std::uint8_t* data, int width, int height, bool twoBitMode, bool wrapEdges)
    : data_(data)
    , width_(width)
    , height_(height)
    , twoBitMode_(twoBitMode)
    , wrapEdges_(wrapEdges)
    , blockWidth_(twoBitMode ? 8 : 4)
    , wordsX_(std::max(width / blockWidth_, MINIMUM_WORDS))
    , wordsY_(std::max(height / BLOCK_HEIGHT, MINIMUM_WORDS))
{
    assert(std::has_single_bit(unsigned(width)) && std::has_single_bit(unsigned(height)));
}

int PvrtcDecoder::GetDataSize(int width, int height, bool twoBitMode)
{
    int blockWidth = twoBitMode ? 8 : 4;
    return std::max(width / blockWidth, MINIMUM_WORDS) * std::max(height / BLOCK_HEIGHT, MINIMUM_WORDS) * 8;
}

int PvrtcDecoder::ResolveWordCoordinate(int coordinate, int wordCount) const
{
    if (wrapEdges_)
        return ((coordinate % wordCount) + wordCount) % wordCount;
    return std::clamp(coordinate, 0, wordCount - 1);
}

PvrtcDecoder::Word PvrtcDecoder::ReadWord(int wordX, int wordY) const
{
    wordX = ResolveWordCoordinate(wordX, wordsX_);
    wordY = ResolveWordCoordinate(wordY, wordsY_);
    const std::uint8_t* bytes = data_ + 8 * MortonIndex(wordX, wordY, wordsX_, wordsY_);
    return { ReadLittleEndian32(bytes), ReadLittleEndian32(bytes + 4) };
}

// Each word carries one sample of the low-resolution images A and B, centred
// in its block; a pixel blends the four samples around it bilinearly.
void PvrtcDecoder::InterpolateColours(int x, int y, Colour& a, Colour& b) const
{
    int shiftedX = x - blockWidth_ / 2;
    int shiftedY = y - BLOCK_HEIGHT / 2;
    int wordX = FloorDiv(shiftedX, blockWidth_);
    int wordY = FloorDiv(shiftedY, BLOCK_HEIGHT);
    int fractionX = shiftedX - blockWidth_ * wordX;
    int fractionY = shiftedY - BLOCK_HEIGHT * wordY;
    for (int dy = 0; dy <= 1; ++dy) {
        for (int dx = 0; dx <= 1; ++dx) {
            int weight = (dx ? fractionX : blockWidth_ - fractionX) * (dy ? fractionY : BLOCK_HEIGHT - fractionY);
            if (weight == 0)
                continue;
            Word word = ReadWord(wordX + dx, wordY + dy);
            a.Accumulate(word.ColourA(), weight);
            b.Accumulate(word.ColourB(), weight);
        }
    }
}

int PvrtcDecoder::ModulationWeight(int x, int y, bool& punchThrough) const
{
    punchThrough = false;
    if (twoBitMode_)
        return TwoBitWeight(x, y);
    Word word = ReadWord(x / 4, y / 4);
    int value = Field(word.modulation, 2 * (4 * (y % 4) + x % 4), 2);
    if (!word.ModulationMode())
        return STANDARD_WEIGHTS[value];
    punchThrough = (value == PUNCH_THROUGH_VALUE);
    return PUNCH_THROUGH_WEIGHTS[value];
}

// Weight of a pixel as its own word encodes it; (x, y) may lie beyond the
// image, in which case the word is wrapped or clamped but the in-word offset
// stays that of the position asked for.
int PvrtcDecoder::TwoBitNeighbourWeight(int x, int y) const
{
    int wordX = FloorDiv(x, 8);
    int wordY = FloorDiv(y, BLOCK_HEIGHT);
    int xo = x - 8 * wordX;
    int yo = y - BLOCK_HEIGHT * wordY;
    return ReadWord(wordX, wordY).StoredTwoBitWeight(xo, yo);
}

int PvrtcDecoder::TwoBitWeight(int x, int y) const
{
    int xo = x % 8;
    int yo = y % BLOCK_HEIGHT;
    Word word = ReadWord(x / 8, y / BLOCK_HEIGHT);
    if (!word.ModulationMode() || (xo + yo) % 2 == 0)
        return word.StoredTwoBitWeight(xo, yo);

    bool directional = word.modulation & 1;
    bool vertical = word.modulation & (1u << 20);
    if (directional && vertical)
        return (TwoBitNeighbourWeight(x, y - 1) + TwoBitNeighbourWeight(x, y + 1) + 1) / 2;
    if (directional)
        return (TwoBitNeighbourWeight(x - 1, y) + TwoBitNeighbourWeight(x + 1, y) + 1) / 2;
    return (TwoBitNeighbourWeight(x - 1, y) + TwoBitNeighbourWeight(x + 1, y) + TwoBitNeighbourWeight(x, y - 1)
               + TwoBitNeighbourWeight(x, y + 1) + 2)
        / 4;
}

std::uint32_t PvrtcDecoder::GetPixel(int x, int y) const
{
    assert(x >= 0 && y >= 0 && x < width_ && y < height_);
    Colour a, b;
    InterpolateColours(x, y, a, b);
    // The bilinear weights sum to 16 (4 bpp) or 32 (2 bpp); these scale the
    // sums to 8 bits so that a sample centre replicates its top bits.
    auto colourToByte = [this](int sum) { return twoBitMode_ ? sum / 4 + sum / 128 : sum / 2 + sum / 64; };
    auto alphaToByte = [this](int sum) { return twoBitMode_ ? sum / 2 + sum / 32 : sum + sum / 16; };

    bool punchThrough;
    int weight = ModulationWeight(x, y, punchThrough);
    auto blend = [weight](int fromA, int fromB) {
        return std::uint32_t((fromA * (FULL_WEIGHT - weight) + fromB * weight) / FULL_WEIGHT);
    };
    std::uint32_t alpha = punchThrough ? 0 : blend(alphaToByte(a.a), alphaToByte(b.a));
    std::uint32_t red = blend(colourToByte(a.r), colourToByte(b.r));
    std::uint32_t green = blend(colourToByte(a.g), colourToByte(b.g));
    std::uint32_t blue = blend(colourToByte(a.b), colourToByte(b.b));
    return alpha << 24 | red << 16 | green << 8 | blue;
}

void PvrtcDecoder::DecodeImage(std::uint32_t* pixels) const
{
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            *pixels++ = GetPixel(x, y);
}

std::uint32_t DecodePvrtcPixel(const std::uint8_t* data, int x, int y, bool twoBitMode, int width, int height,
    bool wrapEdges)
{
    return PvrtcDecoder(data, width, height, twoBitMode, wrapEdges).GetPixel(x, y);
}

} // namespace Zobrel::PowerVR
