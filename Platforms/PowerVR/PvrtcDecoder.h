#pragma once

#include <cstdint>

namespace Zobrel::PowerVR {

// Decoder for PVRTC1 images (2 and 4 bits per pixel). The device cannot take
// PVRTC, so these images are only decoded on the CPU: one pixel at a time for
// hit tests, or whole for display.
//
// `data` holds one level in the format's word order. Sides must be powers of
// two; levels smaller than 2 x 2 words are read as the padded 2 x 2 words they
// are stored in, so `data` always holds at least 32 bytes.
//
// With `wrapEdges` off, samples beyond the image edge repeat the edge words
// instead of wrapping around to the opposite side.
class PvrtcDecoder {
public:
    PvrtcDecoder(const std::uint8_t* data, int width, int height, bool twoBitMode, bool wrapEdges);

    // Colour of pixel (x, y), 0 <= x < width, 0 <= y < height, as 0xAARRGGBB.
    std::uint32_t GetPixel(int x, int y) const;

    // Writes width x height words 0xAARRGGBB, row after row.
    void DecodeImage(std::uint32_t* pixels) const;

    // Bytes one level of this size occupies.
    static int GetDataSize(int width, int height, bool twoBitMode);

private:
    struct Word;
    struct Colour;

    Word ReadWord(int wordX, int wordY) const;
    int ResolveWordCoordinate(int coordinate, int wordCount) const;
    void InterpolateColours(int x, int y, Colour& a, Colour& b) const;
    int ModulationWeight(int x, int y, bool& punchThrough) const;
    int TwoBitWeight(int x, int y) const;
    int TwoBitNeighbourWeight(int x, int y) const;

    const std::uint8_t* data_;
    int width_;
    int height_;
    bool twoBitMode_;
    bool wrapEdges_;
    int blockWidth_;
    int wordsX_;
    int wordsY_;
};

// One pixel of a PVRTC1 image, the way texture read-back asks for it.
std::uint32_t DecodePvrtcPixel(const std::uint8_t* data, int x, int y, bool twoBitMode, int width, int height,
    bool wrapEdges);

} // namespace Zobrel::PowerVR
