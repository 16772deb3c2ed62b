#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VandrilBench {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
constexpr int SPRITE_SIZE = 64;
constexpr int WARM_UP_FRAMES = 30;
constexpr int MEASURED_FRAMES = 300;

struct Sprite {
    float x, y;      // centre, pixels
    float angle;     // radians
    uint32_t tint;   // 0xAARRGGBB
};

// The same seeded sprites for every program and sprite count.
std::vector<Sprite> MakeSprites(int count);
// A 64 x 64 picture with soft alpha, 0xAARRGGBB words.
std::vector<uint32_t> MakeSpritePixels();
// Runs warm-up and measured frames; the median milliseconds of the measured.
double MedianFrameMilliseconds(const std::function<void()>& frame);
// The sprite counts measured: 500, 2000 and 8000.
std::vector<int> SpriteCounts();
// The name of the raw-OpenGL figure for `count` sprites, the yardstick of
// every frame figure.
std::string RawOpenGLFigure(int count);
// The particle frames: this many quads of each size, drawn from the sprite
// picture scaled down or at its own size.
constexpr int PARTICLE_COUNT = 10000;
std::vector<int> ParticleSizes();
// The name of the raw-OpenGL figure for particle quads of `size` pixels.
std::string RawOpenGLParticleFigure(int size);
// Prints one figure in the form tools/bench collects:
// "figure<TAB>name<TAB>value<TAB>unit<TAB>reference", the reference empty
// for a figure that is itself a yardstick.
void PrintFigure(const std::string& name, double value, const char* unit, const std::string& reference);

} // namespace VandrilBench
