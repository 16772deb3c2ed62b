// Loading large images into memory textures, against the floor each format
// has: libpng's own decode for PNG, a plain copy for DDS. Throughput counts
// the bytes of decoded level data.

#include "Common/Render/MemoryTexture.h"
#include "Common/Storage/MemoryStream.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Width and height of both test images.
constexpr int SIDE = 2048;
// A full chain of a 2048 image would need 12 levels; memory textures hold at
// most 11, down to 2 x 2.
constexpr int DDS_LEVELS = 11;

// A picture that compresses like real art: smooth gradients with some noise.
std::vector<std::uint8_t> MakeRgbaPixels()
{
    // Four bytes per pixel: 2048 * 2048 * 4 = 16 MiB.
    std::vector<std::uint8_t> pixels(size_t(SIDE) * SIDE * 4);
    std::minstd_rand random(7);
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            std::uint8_t* p = &pixels[(size_t(y) * SIDE + x) * 4];
            // x / 8 reaches 255, so adding 0..3 of noise wraps the rightmost pixels to 0..2; green
            // ramps with y, blue with x + y, and alpha falls from 255 to 0 down the image.
            p[0] = std::uint8_t(x / 8 + random() % 4);
            p[1] = std::uint8_t(y / 8);
            p[2] = std::uint8_t((x + y) / 16);
            p[3] = std::uint8_t(255 - y / 8);
        }
    return pixels;
}

std::string MakePng()
{
    std::vector<std::uint8_t> pixels = MakeRgbaPixels();
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = SIDE;
    image.height = SIDE;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the needed size; the second call writes into a buffer
    // of that size.
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string file(size, '\0');
    png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, nullptr);
    // Trims the string to the bytes actually written.
    file.resize(size);
    return file;
}

void PutLe32(std::string& file, size_t at, std::uint32_t value)
{
    // Writes `value` as four little-endian bytes starting at `at`.
    for (int i = 0; i < 4; ++i)
        file[at + size_t(i)] = char(value >> (8 * i));
}

std::string MakeDds()
{
    // 128 bytes: the four-byte magic and the 124-byte header; offsets 12 and 16 are height and
    // width, 28 the mip count, 80 the pixel format flags (0x4 marks a FourCC) and 84 the FourCC.
    std::string file(128, '\0');
    file.replace(0, 4, "DDS ");
    PutLe32(file, 4, 124);
    PutLe32(file, 12, SIDE);
    PutLe32(file, 16, SIDE);
    PutLe32(file, 28, DDS_LEVELS);
    PutLe32(file, 80, 0x4);
    file.replace(84, 4, "DXT5");
    // This texture is used only for its level sizes, so the random level data is as long as
    // MemoryTexture expects for 11 DXT5 levels.
    Zobrel::MemoryTexture layout(SIDE, SIDE, Zobrel::TEXTURE_FORMAT_DXT5, DDS_LEVELS);
    std::minstd_rand random(11);
    for (int level = 0; level < DDS_LEVELS; ++level)
        for (int i = 0; i < layout.GetLevelSize(level); ++i)
            file.push_back(char(random()));
    return file;
}

void Load(benchmark::State& state, const std::string& file, Zobrel::ImageType type)
{
    std::int64_t bytes = 0;
    Zobrel::MemoryStream stream(file.data(), int(file.size()), 0);
    for (auto _ : state) {
        // Rewinds the shared stream so each load reads the whole file from its start.
        stream.Seek(0, 0);
        // A fresh texture per iteration, so its allocation is timed along with the decode.
        Zobrel::MemoryTexture texture;
        texture.LoadFromStream(stream, type);
        for (int level = 0; level < texture.GetLevelCount(); ++level)
            bytes += texture.GetLevelSize(level);
        benchmark::DoNotOptimize(texture.GetLevelData(0));
    }
    state.SetBytesProcessed(bytes);
}

void BM_LoadPng(benchmark::State& state)
{
    static const std::string file = MakePng();
    Load(state, file, Zobrel::IMAGE_TYPE_PNG);
    state.SetLabel("vs BM_LibpngDecodeOnly");
}
BENCHMARK(BM_LoadPng)->Unit(benchmark::kMillisecond);

// libpng decoding the same file into a caller buffer, for comparison.
void BM_LibpngDecodeOnly(benchmark::State& state)
{
    static const std::string file = MakePng();
    // The output buffer is made once, so this floor does not count allocation.
    std::vector<std::uint8_t> pixels(size_t(SIDE) * SIDE * 4);
    for (auto _ : state) {
        png_image image {};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        // The format is set after begin_read, which fills `image` from the file header.
        image.format = PNG_FORMAT_BGRA;
        // Stride 0 means tightly packed rows.
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    // Counts the 16 MiB decoded buffer per iteration, the same measure as Load.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels.size()));
}
BENCHMARK(BM_LibpngDecodeOnly)->Unit(benchmark::kMillisecond);

void BM_LoadDds(benchmark::State& state)
{
    static const std::string file = MakeDds();
    Load(state, file, Zobrel::IMAGE_TYPE_DDS);
    state.SetLabel("vs BM_CopyDdsBytes");
}
BENCHMARK(BM_LoadDds)->Unit(benchmark::kMillisecond);

// Copying the file's bytes into fresh memory, for comparison.
void BM_CopyDdsBytes(benchmark::State& state)
{
    static const std::string file = MakeDds();
    for (auto _ : state) {
        // Allocation falls inside the loop, as it does in Load.
        std::unique_ptr<char[]> copy(new char[file.size()]);
        std::memcpy(copy.get(), file.data(), file.size());
        benchmark::DoNotOptimize(copy.get());
    }
    // Leaving out the 128 header bytes counts only level data, the same bytes Load counts.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size() - 128));
}
BENCHMARK(BM_CopyDdsBytes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
