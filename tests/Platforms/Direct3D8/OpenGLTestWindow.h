#pragma once

#include "Platforms/Direct3D8/D3DX8.h"
#include "Platforms/Direct3D8/GlxWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Zobrel::Testing {

struct TexturedVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};

struct TwoSetVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u0, v0, u1, v1;
};

constexpr DWORD TEXTURED_FORMAT = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD TWO_SET_FORMAT = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// An OpenGL device on a small window of the test display, with the 2-D
// projection the engine's renderer sets (one unit per pixel, y down, shifted
// by half a pixel as Direct3D needs), and helpers to draw and read pixels.
class OpenGLDeviceFixture : public testing::Test {
protected:
    static constexpr int SIZE = 64;

    // One window and device serve the whole suite; each test starts from
    // a reset device, as after a device reset in the program.
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    void SetPixelProjection(UINT width = SIZE, UINT height = SIZE);
    IDirect3DTexture8* MakeTexture(UINT width, UINT height, const std::vector<uint32_t>& argb, UINT levels = 1);
    void DrawRect(float x0, float y0, float x1, float y1, D3DCOLOR colour, float u1 = 1, float v1 = 1);
    // 0xAARRGGBB of the back buffer, (0, 0) at the top left; alpha 255.
    uint32_t ReadPixel(int x, int y);
    void ExpectPixel(int x, int y, uint32_t expected, int tolerance = 3);

    static inline std::unique_ptr<GlxWindow> window_;
    static inline IDirect3D8* d3d_ = nullptr;
    static inline IDirect3DDevice8* device_ = nullptr;
    static inline std::string setUpError_;
};

} // namespace Zobrel::Testing
