#pragma once

#include "Common/DirectX/DxCanvas.h"
#include "Common/Render/MemoryTexture.h"
#include "Platforms/Direct3D8/RecordingDevice.h"
#include "tests/Common/Storage/StorageFixture.h"

#include <memory>
#include <string>

namespace VandrilTest {

// A canvas part with a recording device as the current canvas, device
// textures installed, the bundle system over a temporary folder and the
// texture manager alive.
class DeviceTest : public StorageTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A 32-bit image whose pixel (x, y) is 0xFF000000 | y << 8 | x.
    static std::unique_ptr<Zobrel::MemoryTexture> Gradient(int width, int height, Zobrel::TextureFormat format, int levels = 1);
    // A one-level 32-bit DDS file of the size, at `name` + ".dds".
    void WriteImage(const std::string& name, int width = 4, int height = 4);
    // 0xAARRGGBB of a 32-bit level of a device texture.
    static uint32_t DevicePixel(void* handle, unsigned level, int x, int y);

    Zobrel::wxWidgets::DxCanvas canvas;
    Zobrel::RecordingDevice* device = nullptr;
};

} // namespace VandrilTest
