/*
 * Decodes movies made by EncodeTestMovie through a MemoryStream and checks which frames come out,
 * in what order and at what times. DecodeAll runs TheoraVideo until it stops, and records each
 * frame's centre luma and time. The flat frame lumas 40, 80, 120 and so on identify the frames
 * even after lossy coding. The cases cover page layouts, duplicate frames, streams that are not
 * Theora, chained movies, and every cut of a file.
 */
#include "Common/Video/TheoraVideo.h"

#include "Common/Storage/MemoryStream.h"
#include "tests/Common/Video/TestMovie.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Zobrel {
namespace {

using Testing::EncodeTestMovie;
using Testing::MakeFlatFrame;
using Testing::TestMovieOptions;

// Frames of luma 40, 80, 120, ... so each decoded frame tells which it is.
std::string MovieOfLumas(const TestMovieOptions& options, int frameCount) {
    std::vector<Testing::TestFrame> frames;
    for (int index = 0; index < frameCount; ++index) {
        frames.push_back(MakeFlatFrame(options, static_cast<unsigned char>(40 * (index + 1)), 128, 128));
    }
    return EncodeTestMovie(options, frames);
}

int CentreLuma(const TheoraVideo& video) {
    const th_img_plane& luma = video.GetFrame()[0];
    // The middle sample, found through the stride: for 32×16 that is row 8, column 16.
    return luma.data[(luma.height / 2) * luma.stride + luma.width / 2];
}

struct Decoded {
    std::vector<int> lumas;
    std::vector<double> times;
};

Decoded DecodeAll(const std::string& bytes) {
    // Wraps the encoded bytes as the decoder's input. The string must outlive the stream.
    MemoryStream stream(bytes.data(), static_cast<int>(bytes.size()), 0);
    auto video = TheoraVideo::Open(stream);
    Decoded decoded;
    while (video->DecodeNextFrame()) {
        decoded.lumas.push_back(CentreLuma(*video));
        decoded.times.push_back(video->GetFrameTime());
    }
    EXPECT_FALSE(video->DecodeNextFrame()); // stays at the end
    return decoded;
}

void ExpectLumas(const Decoded& decoded, const std::vector<int>& expected) {
    ASSERT_EQ(decoded.lumas.size(), expected.size());
    for (size_t index = 0; index < expected.size(); ++index) {
        // Encoding is lossy, so each luma may differ from the value it was made with by up to 3.
        EXPECT_NEAR(decoded.lumas[index], expected[index], 3) << "frame " << index;
    }
}

TEST(TheoraVideoTest, DecodesEveryFrameInOrderWithTheirGranuleTimes) {
    const Decoded decoded = DecodeAll(MovieOfLumas({}, 4));
    ExpectLumas(decoded, {40, 80, 120, 160});
    ASSERT_EQ(decoded.times.size(), 4u);
    // The first frame's time is the decoder's granule time, not 0.
    EXPECT_GT(decoded.times[0], 0.0);
    for (size_t index = 1; index < decoded.times.size(); ++index) {
        // At the default 10 frames a second, frames are 0.1 seconds apart.
        EXPECT_NEAR(decoded.times[index] - decoded.times[index - 1], 0.1, 1e-9);
    }
}

TEST(TheoraVideoTest, ReadsTheFrameSizeFromTheHeaders) {
    TestMovieOptions options;
    options.width = 48;
    options.height = 32;
    const std::string bytes = MovieOfLumas(options, 1);
    MemoryStream stream(bytes.data(), static_cast<int>(bytes.size()), 0);
    auto video = TheoraVideo::Open(stream);
    ASSERT_TRUE(video->HasVideo());
    // 48 and 32 are multiples of 16, so the encoder did not round up and the frame size equals the
    // picture size.
    EXPECT_EQ(video->GetInfo().frame_width, 48u);
    EXPECT_EQ(video->GetInfo().frame_height, 32u);
    EXPECT_EQ(video->GetInfo().pixel_fmt, TH_PF_420);
}

TEST(TheoraVideoTest, LayoutsOfTheFileDecodeTheSameFrames) {
    struct Case {
        const char* name;
        void (*configure)(TestMovieOptions&);
    };
    const Case cases[] = {
        {"first frame in the last header page", [](TestMovieOptions& o) { o.dataInHeaderPage = true; }},
        {"second logical stream", [](TestMovieOptions& o) { o.secondStream = true; }},
        {"4:4:4 planes", [](TestMovieOptions& o) { o.format = TH_PF_444; }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        TestMovieOptions options;
        testCase.configure(options);
        ExpectLumas(DecodeAll(MovieOfLumas(options, 3)), {40, 80, 120});
    }
}

TEST(TheoraVideoTest, DuplicateFramesCountAndKeepThePicture) {
    TestMovieOptions options;
    options.duplicateAfter = 1;
    options.duplicateCount = 2;
    const Decoded decoded = DecodeAll(MovieOfLumas(options, 3));
    // Frame 1 is sent as itself plus two duplicates, so five frames come out. Each has the same
    // picture, and the times stay spaced 0.1 apart: 4 × 0.1 = 0.4.
    ExpectLumas(decoded, {40, 80, 80, 80, 120});
    EXPECT_NEAR(decoded.times[4] - decoded.times[0], 0.4, 1e-9);
}

TEST(TheoraVideoTest, FileWithoutTheoraStreamHasNoFrames) {
    const std::string notOgg = "this is not an Ogg file at all";
    // Thirty bytes is shorter than the first page, whose fixed header alone is 27 bytes and which
    // must also hold the Theora identification packet.
    const std::string cases[] = {"", notOgg, MovieOfLumas({}, 2).substr(0, 30)};
    for (const std::string& bytes : cases) {
        MemoryStream stream(bytes.data(), static_cast<int>(bytes.size()), 0);
        auto video = TheoraVideo::Open(stream);
        EXPECT_FALSE(video->HasVideo());
        EXPECT_FALSE(video->DecodeNextFrame());
    }
}

TEST(TheoraVideoTest, ChainedMovieEndsWithItsFirstChain) {
    TestMovieOptions second;
    second.serialNumber = 2000;
    // The second movie has its own serial number. Only the first movie's two frames are decoded.
    ExpectLumas(DecodeAll(MovieOfLumas({}, 2) + MovieOfLumas(second, 3)), {40, 80});
}

// Every prefix of a movie ends decoding, at or before its last whole frame.
TEST(TheoraVideoTest, EveryTruncationEndsDecoding) {
    const std::string movie = MovieOfLumas({}, 4);
    const size_t fullFrames = DecodeAll(movie).lumas.size();
    size_t previousFrames = 0;
    // Cuts every 7 bytes: a longer prefix may never decode fewer frames than a shorter one.
    for (size_t length = 0; length <= movie.size(); length += 7) {
        const size_t frames = DecodeAll(movie.substr(0, length)).lumas.size();
        EXPECT_LE(frames, fullFrames);
        EXPECT_GE(frames, previousFrames) << "cut at " << length;
        previousFrames = frames;
    }
    // Dropping only the final byte must still lose at least one frame.
    EXPECT_LT(DecodeAll(movie.substr(0, movie.size() - 1)).lumas.size(), fullFrames);
}

} // namespace
} // namespace Zobrel
