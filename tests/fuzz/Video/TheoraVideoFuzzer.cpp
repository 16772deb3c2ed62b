// Feeds damaged movie files to TheoraVideo and converts every decoded frame.
// A damaged file must end decoding or the engine's fatal error, never a
// crash or a hang: here the fatal error throws so the fuzzer can go on.
//
// Seeds: movies written by the test movie encoder (see make_seeds).

#include "Common/Core/Fatal.h"
#include "Common/Storage/MemoryStream.h"
#include "Common/Video/TheoraVideo.h"
#include "Common/Video/YuvConversion.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct FatalError {
    std::string text;
};

constexpr int kMaxFrames = 1000;

} // namespace

namespace Zobrel {

void PanicError(const char*, int, const char* text) { throw FatalError{text}; }

void PanicErrorString(const char*, int, const std::string& text) { throw FatalError{text}; }

} // namespace Zobrel

namespace {

void ConvertFrame(const Zobrel::TheoraVideo& video, std::vector<uint32_t>& pixels) {
    const th_ycbcr_buffer& planes = video.GetFrame();
    pixels.resize(static_cast<size_t>(planes[0].width) * static_cast<size_t>(planes[0].height));
    Zobrel::ConvertYuv420ToArgb(planes, pixels.data(), planes[0].width * 4);
    Zobrel::ConvertYuv420ToArgbWithAlpha(planes, planes, pixels.data(), planes[0].width * 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 24)) {
        return 0;
    }
    try {
        Zobrel::MemoryStream stream(data, static_cast<int>(size), 0);
        auto video = Zobrel::TheoraVideo::Open(stream);
        std::vector<uint32_t> pixels;
        for (int frame = 0; frame < kMaxFrames && video->DecodeNextFrame(); ++frame) {
            ConvertFrame(*video, pixels);
        }
    } catch (const FatalError&) {
    }
    return 0;
}
