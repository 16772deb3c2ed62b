// Decoding speed of a 640x480, 30 fps, 300-frame movie with moving detail at
// about 3 Mbit/s, read from memory. The plain libogg + libtheora loop is the
// reference the decoder, the decoder with conversion and the movie texture on
// the OpenGL device (decoding, conversion and upload) are measured against.
// Run under Xvfb.

#include "BenchDevice.h"
#include "SpriteScene.h"

#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxCanvas.h"
#include "Common/DirectX/DxMovieTexture.h"
#include "Common/DirectX/DxRenderSystem.h"
#include "Common/DirectX/DxTexture.h"
#include "Common/Render/TextureManager.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/MemoryStream.h"
#include "Common/Storage/VarManager.h"
#include "Common/Video/TheoraVideo.h"
#include "Common/Video/YuvConversion.h"
#include "Platforms/Direct3D8/OpenGL.h"
#include "Platforms/wxWidgets/FileSystem.h"
#include "Platforms/wxWidgets/PlatformFiles.h"
#include "tests/Common/Video/TestMovie.h"

#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace Zobrel;

// Frames in the test movie; at 30 fps they last ten seconds, which the bit-rate counter below
// relies on.
constexpr int kFrames = 300;

const std::string& Movie()
{
    // Built once on the first call and shared by every benchmark, so encoding time falls outside
    // all timings.
    static const std::string movie = [] {
        Testing::TestMovieOptions options;
        options.width = 640;
        options.height = 480;
        options.framesPerSecond = 30;
        options.bitrate = 3000000;
        std::vector<Testing::TestFrame> frames;
        for (int index = 0; index < kFrames; ++index) {
            Testing::TestFrame frame = Testing::MakeFlatFrame(options, 0, 128, 128);
            for (int y = 0; y < options.height; ++y) {
                for (int x = 0; x < options.width; ++x) {
                    // Luma changes every frame: the pattern shifts by 3 columns and 1 row per
                    // frame index, so each frame has new detail to code.
                    frame.planes[0][static_cast<size_t>(y * options.width + x)]
                        = static_cast<unsigned char>(((x + index * 3) ^ (y + index)) * 7 + (x * y >> 5));
                }
            }
            // Both chroma planes get ramps that shift with the frame index, in opposite
            // directions.
            for (size_t sample = 0; sample < frame.planes[1].size(); ++sample) {
                frame.planes[1][sample] = static_cast<unsigned char>(sample * 3 + static_cast<size_t>(index));
                frame.planes[2][sample] = static_cast<unsigned char>(sample * 5 - static_cast<size_t>(index));
            }
            frames.push_back(std::move(frame));
        }
        return Testing::EncodeTestMovie(options, frames);
    }();
    return movie;
}

// The reference: libogg and libtheora called directly, one stream.
int DecodeWithLibraries(const std::string& movie)
{
    // The whole movie is copied into the sync buffer at once, so every page is available to
    // ogg_sync_pageout without further reads.
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(movie.size()));
    std::memcpy(buffer, movie.data(), movie.size());
    ogg_sync_wrote(&sync, static_cast<long>(movie.size()));
    ogg_stream_state stream;
    bool streamStarted = false;
    th_info info;
    th_comment comment;
    th_info_init(&info);
    th_comment_init(&comment);
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    int frames = 0;
    ogg_page page;
    ogg_packet packet;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        // Only the first page's serial number starts a stream; this reference handles a single
        // logical stream.
        if (!streamStarted) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            streamStarted = true;
        }
        ogg_stream_pagein(&stream, &page);
        while (ogg_stream_packetout(&stream, &packet) == 1) {
            if (decoder == nullptr) {
                // th_decode_headerin returns a positive value for each header packet. A return of
                // 0 means this is the first video packet, which falls through to decoder creation
                // and is decoded below.
                if (th_decode_headerin(&info, &comment, &setup, &packet) > 0) {
                    continue;
                }
                decoder = th_decode_alloc(&info, setup);
                // Post-processing level 0 turns post-processing off.
                int level = 0;
                th_decode_ctl(decoder, TH_DECCTL_SET_PPLEVEL, &level, sizeof(level));
            }
            ogg_int64_t granule = 0;
            th_ycbcr_buffer planes;
            // Each data packet is decoded and its planes fetched, counting as one frame; the frame
            // data itself is not used.
            th_decode_packetin(decoder, &packet, &granule);
            th_decode_ycbcr_out(decoder, planes);
            ++frames;
        }
    }
    // Freed in reverse order of setup.
    th_decode_free(decoder);
    th_setup_free(setup);
    th_info_clear(&info);
    th_comment_clear(&comment);
    ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return frames;
}

void PlainLibraries(benchmark::State& state)
{
    const std::string& movie = Movie();
    for (auto _ : state) {
        // Each iteration decodes the whole movie from the start.
        benchmark::DoNotOptimize(DecodeWithLibraries(movie));
    }
    // kIsIterationInvariantRate multiplies 300 by the iteration count and divides by the elapsed
    // time, giving frames per second.
    state.counters["fps"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
    // The movie's own bit rate over its 10 seconds.
    state.counters["movie_kbit_s"] = static_cast<double>(movie.size()) * 8.0 / 10.0 / 1000.0;
}
BENCHMARK(PlainLibraries)->Unit(benchmark::kMillisecond);

void DecodeMovie(benchmark::State& state, bool convert)
{
    const std::string& movie = Movie();
    // One 640×480 ARGB frame, reused for every converted frame.
    std::vector<uint32_t> pixels(640 * 480);
    for (auto _ : state) {
        // A new stream and decoder each iteration, so every pass starts at the first frame.
        MemoryStream stream(movie.data(), static_cast<int>(movie.size()), 0);
        auto video = TheoraVideo::Open(stream);
        // Loops until the decoder reports no further frame.
        while (video->DecodeNextFrame()) {
            if (convert) {
                // Row stride in bytes: 640 pixels × 4 bytes = 2560.
                ConvertYuv420ToArgb(video->GetFrame(), pixels.data(), 640 * 4);
            }
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["fps"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel("vs PlainLibraries");
}

void Decoder(benchmark::State& state) { DecodeMovie(state, false); }
BENCHMARK(Decoder)->Unit(benchmark::kMillisecond);

void DecoderAndConversion(benchmark::State& state) { DecodeMovie(state, true); }
BENCHMARK(DecoderAndConversion)->Unit(benchmark::kMillisecond);

// The engine's drawing services on an OpenGL device, and the movie in a
// mounted folder of the temporary file system, kept for the whole run.
class MovieDevice {
public:
    // Each step depends on the one before it. On failure the reason is stored in error_ and
    // construction stops, so the folder is not created and no services are started.
    MovieDevice()
        : folder_("/tmp/vandril-movie-bench-" + std::to_string(getpid()))
        , window_(VandrilBench::WIDTH, VandrilBench::HEIGHT)
    {
        if (!window_.Valid()) {
            error_ = window_.Error();
            return;
        }
        direct3D_ = Direct3DCreate8(D3D_SDK_VERSION);
        device_ = direct3D_ ? VandrilBench::CreateBenchDevice(direct3D_, window_) : nullptr;
        if (!device_) {
            error_ = "no Direct3D device";
            return;
        }
        // The movie file is written before the folder is mounted, so 'movie.ogv' resolves through
        // the bundle system.
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ + "/movie.ogv", std::ios::binary) << Movie();
        wxWidgets::InstallPlatformFiles();
        SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Create();
        SubSystemSingleton<BundleSystem>::Create();
        SubSystemSingleton<VarManager>::Create();
        BundleSystem::GetInstance()->MountDirectory(folder_);
        // The canvas carries the Direct3D objects and is made current before the device-texture
        // and rendering singletons are created.
        canvas_.direct3D = direct3D_;
        canvas_.device = device_;
        wxWidgets::SetCurrentCanvas(&canvas_);
        wxWidgets::InstallDeviceTextures();
        SubSystemSingleton<TextureManager>::Create();
        SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Create();
        RenderSystem::GetInstance()->ResetRenderStates();
    }

    // Removes the movie folder; as a function-local static below, this object is destroyed at
    // program exit.
    ~MovieDevice() { std::filesystem::remove_all(folder_); }

    const std::string& Error() const { return error_; }

private:
    std::string folder_;
    std::string error_;
    GlxWindow window_;
    IDirect3D8* direct3D_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
    wxWidgets::DxCanvas canvas_;
};

// Each update plays one frame's time; asking for the device texture converts
// the frame into it and hands it to the driver.
void FullPathOnDevice(benchmark::State& state)
{
    // Static: built on the first run and kept for the whole program, so device setup stays outside
    // the timing.
    static MovieDevice device;
    if (!device.Error().empty()) {
        state.SkipWithError(device.Error().c_str());
        return;
    }
    for (auto _ : state) {
        // A new texture per iteration plays the movie from its start.
        wxWidgets::MovieTexture texture("movie.ogv", false);
        for (int frame = 0; !texture.IsStopped(); ++frame) {
            // Integer millisecond steps that add up exactly: frames 1, 2 and 3 get 33, 33 and 34,
            // so thirty frames total 1000 ms. The first update plays no time.
            texture.Update(frame == 0 ? 0 : frame * 1000 / 30 - (frame - 1) * 1000 / 30);
            texture.GetSystemHandle();
            // Waits for the GL work, so conversion and upload time falls inside the iteration.
            glFinish();
        }
    }
    state.counters["fps"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel("vs PlainLibraries");
}
BENCHMARK(FullPathOnDevice)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
