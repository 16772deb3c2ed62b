#pragma once

#include "Common/Core/Matrix44.h"
#include "Platforms/PowerVR/PodScene.h"

#include <string>
#include <vector>

namespace VandrilBench {

// Draws per frame of each model frame benchmark.
constexpr int HEAD_DRAWS = 100;
constexpr int MAN_DRAWS = 20;
// The size of the texture the lit head wears (the engine's stand-by
// texture, since the file names an image we do not ship).
constexpr int HEAD_TEXTURE_SIZE = 128;

std::string PodFixtureFolder();
// Reads a POD fixture; exits on failure.
Zobrel::PowerVR::PodScene ReadPodFixture(const std::string& name);

// What both programs share: where the draws stand, the camera and the light.
struct ModelFrameSetup {
    std::vector<Zobrel::Matrix44> placements; // world placement of each draw, row vectors
    Zobrel::Matrix44 view;
    float fovY = 1.0471976f; // radians
    float nearZ = 0.0f;
    float farZ = 0.0f;
    Zobrel::Vector3 lightDirection { -0.3f, -0.5f, -0.81f }; // where the light shines to
    float ambient = 0.2f;
};

// `count` copies of the scene's mesh nodes at frame 0 on a square grid
// facing a camera that sees them all.
ModelFrameSetup MakeGridSetup(const Zobrel::PowerVR::PodScene& scene, int count);
// The scene frame of draw `draw` in frame `frame`: always a new fractional one.
float DrawFrame(const Zobrel::PowerVR::PodScene& scene, int frame, int draw);

std::string HeadFigure();
std::string ManFigure();

} // namespace VandrilBench
