/*
 * Builds the deterministic inputs the sprite benchmarks share and times and reports their frames.
 * MakeSprites and MakeSpritePixels give the same data on every call. MedianFrameMilliseconds runs
 * a caller's frame callback through warm-up and measured passes. The name helpers build the
 * reference strings passed to PrintFigure, which writes one tab-separated line per figure to
 * standard output. No state is kept between calls.
 */
#include "SpriteScene.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

namespace VandrilBench {

std::vector<Sprite> MakeSprites(int count)
{
    // The fixed seed makes every call with the same count yield the same positions, angles and
    // tints, so separate programs draw identical scenes.
    std::mt19937 random(20260214u);
    std::uniform_real_distribution<float> x(0.0f, float(WIDTH)), y(0.0f, float(HEIGHT));
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    std::uniform_int_distribution<uint32_t> channel(64, 255);
    std::vector<Sprite> sprites(static_cast<size_t>(count));
    for (Sprite& sprite : sprites) {
        sprite.x = x(random);
        sprite.y = y(random);
        sprite.angle = angle(random);
        // Alpha is fixed at 0xC0 and each colour channel lies in 64..255, so no sprite is fully
        // opaque or near black.
        sprite.tint = 0xC0000000u | channel(random) << 16 | channel(random) << 8 | channel(random);
    }
    return sprites;
}

std::vector<uint32_t> MakeSpritePixels()
{
    std::vector<uint32_t> pixels(size_t(SPRITE_SIZE * SPRITE_SIZE));
    for (int y = 0; y < SPRITE_SIZE; ++y) {
        for (int x = 0; x < SPRITE_SIZE; ++x) {
            // The centre sits at 31.5 so the 64-pixel grid is symmetric; pixel (31,31) is about
            // 0.71 from it, giving fade 0.978 and alpha 249, while corner (0,0) is about 44.5 away
            // and clamps to alpha 0.
            const float dx = float(x) - 31.5f, dy = float(y) - 31.5f;
            const float fade = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) / 32.0f, 0.0f, 1.0f);
            const uint32_t alpha = uint32_t(fade * 255.0f);
            // Red is x*4 and green y*4, at most 252 since x and y stay below 64, so neither spills
            // into the next byte; blue is fixed at 0x80.
            pixels[size_t(y * SPRITE_SIZE + x)] = alpha << 24 | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x80;
        }
    }
    return pixels;
}

double MedianFrameMilliseconds(const std::function<void()>& frame)
{
    for (int i = 0; i < WARM_UP_FRAMES; ++i)
        frame();
    std::vector<double> times;
    times.reserve(MEASURED_FRAMES);
    for (int i = 0; i < MEASURED_FRAMES; ++i) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // nth_element only partitions around the middle; with 300 measured frames this picks index
    // 150, the upper of the two middle times, with no averaging.
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

std::vector<int> SpriteCounts() { return {500, 2000, 8000}; }

std::string RawOpenGLFigure(int count)
{
    return "raw OpenGL sprites N=" + std::to_string(count);
}

std::vector<int> ParticleSizes() { return {16, 64}; }

std::string RawOpenGLParticleFigure(int size)
{
    return "raw OpenGL particles N=" + std::to_string(PARTICLE_COUNT) + " size=" + std::to_string(size);
}

void PrintFigure(const std::string& name, double value, const char* unit, const std::string& reference)
{
    // The flush sends each figure out at once, even if a later step of the program fails.
    std::printf("figure\t%s\t%.3f\t%s\t%s\n", name.c_str(), value, unit, reference.c_str());
    std::fflush(stdout);
}

} // namespace VandrilBench
