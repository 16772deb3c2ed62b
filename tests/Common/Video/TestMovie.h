#pragma once

#include <theora/codec.h>

#include <string>
#include <vector>

namespace Zobrel::Testing {

// One frame's planes, full sized for luma and sized by the pixel format
// for chroma.
struct TestFrame {
    std::vector<unsigned char> planes[3];
};

struct TestMovieOptions {
    int width = 32;
    int height = 16;
    th_pixel_fmt format = TH_PF_420;
    int framesPerSecond = 10;
    // Bits a second the encoder aims at; 0 encodes at the highest quality.
    int bitrate = 0;
    int serialNumber = 1000;
    // Frame index the encoder repeats this many times more, as duplicate frames.
    int duplicateAfter = -1;
    int duplicateCount = 0;
    // The last header packet and the first frames share one page.
    bool dataInHeaderPage = false;
    // A second logical stream of made-up packets, interleaved with the video.
    bool secondStream = false;
};

TestFrame MakeFlatFrame(const TestMovieOptions& options, unsigned char y, unsigned char cb, unsigned char cr);
// Encodes the frames into an Ogg file with libtheora's encoder.
std::string EncodeTestMovie(const TestMovieOptions& options, const std::vector<TestFrame>& frames);

} // namespace Zobrel::Testing
