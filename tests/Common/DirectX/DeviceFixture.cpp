/*
 * Sets up and takes down a recording Direct3D 8 device as the current canvas on top of the storage
 * fixture, and offers helpers that build a gradient image, write a small DDS file into the test
 * folder and read one pixel back from a device texture. SetUp and TearDown run in mirrored order,
 * so the texture manager is gone before the device it used.
 */
#include "tests/Common/DirectX/DeviceFixture.h"

#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxTexture.h"
#include "Common/Render/TextureManager.h"
#include "Platforms/Direct3D8/TextureFormatTable.h"

#include <cstring>

namespace VandrilTest {

using namespace Zobrel;

void DeviceTest::SetUp()
{
    StorageTest::SetUp();
    bundles->MountDirectory(dir.Path());
    // The recording implementation is chosen before Direct3DCreate8, which is what lets the
    // created device be cast to RecordingDevice below.
    SelectDirect3DImplementation(Direct3DImplementation::Recording);
    canvas.direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters = RecordingDevice::DefaultParameters();
    IDirect3DDevice8* created = nullptr;
    ASSERT_EQ(D3D_OK, canvas.direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &parameters,
                                                    &created));
    device = static_cast<RecordingDevice*>(created);
    canvas.device = device;
    wxWidgets::SetCurrentCanvas(&canvas);
    wxWidgets::InstallDeviceTextures();
    SubSystemSingleton<TextureManager>::Create();
}

void DeviceTest::TearDown()
{
    SubSystemSingleton<TextureManager>::Destroy();
    // Resources give up their device memory before the device itself is released; the
    // implementation and the format table are then put back for the next test.
    canvas.NotifyResourcesLost();
    canvas.device->Release();
    canvas.direct3D->Release();
    canvas.device = nullptr;
    canvas.direct3D = nullptr;
    wxWidgets::SetCurrentCanvas(nullptr);
    SelectDirect3DImplementation(Direct3DImplementation::OpenGL);
    ResetTextureFormatTable();
    StorageTest::TearDown();
}

std::unique_ptr<MemoryTexture> DeviceTest::Gradient(int width, int height, TextureFormat format, int levels)
{
    auto image = std::make_unique<MemoryTexture>(width, height, format, levels);
    const int bytes = GetTextureFormatBits(format) / 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // For x = 3, y = 2 the colour is 0xFF000203; only level 0 is filled, and `bytes` bytes
            // of the word are copied per pixel.
            const uint32_t colour = 0xFF000000u | uint32_t(y) << 8 | uint32_t(x);
            std::memcpy(image->GetLevelData(0) + (y * width + x) * bytes, &colour, size_t(bytes));
        }
    }
    return image;
}

void DeviceTest::WriteImage(const std::string& name, int width, int height)
{
    // A 128-byte DDS head: the magic, header size 124, height at offset 12, width at 16, a
    // pixel-format flag at 80 and 32 bits per pixel at 88; for 4 × 4 the data that follows is 64
    // bytes of 0x7F.
    std::string header(128, '\0');
    auto put = [&](int offset, uint32_t value) { std::memcpy(&header[size_t(offset)], &value, 4); };
    std::memcpy(&header[0], "DDS ", 4);
    put(4, 124);
    put(12, uint32_t(height));
    put(16, uint32_t(width));
    put(80, 0x40);
    put(88, 32);
    dir.WriteFile(name + ".dds", header + std::string(size_t(width * height * 4), '\x7F'));
}

uint32_t DeviceTest::DevicePixel(void* handle, unsigned level, int x, int y)
{
    auto* texture = static_cast<IDirect3DTexture8*>(handle);
    D3DLOCKED_RECT locked{};
    // A failed lock returns a fixed sentinel instead of pixel data.
    if (FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY)))
        return 0xDEADBEEFu;
    uint32_t value = 0;
    // Rows lie Pitch bytes apart, which can exceed width × 4; each pixel takes 4 bytes.
    std::memcpy(&value, static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
    texture->UnlockRect(level);
    return value;
}

} // namespace VandrilTest
