/*
 * Implements a gtest fixture that runs Direct3D 8 calls against a real device drawing into a GLX
 * window, then reads the results back through OpenGL. SetUpTestSuite builds the window, the
 * IDirect3D8 object and the device once, in that order. Any failure is stored as text in
 * setUpError_ rather than failing there. Each test's SetUp then skips or fails on that text,
 * resets the device, sets a fixed state and opens a scene that TearDown closes. Tests draw with
 * MakeTexture and DrawRect and check the window's back buffer with ReadPixel and ExpectPixel.
 */
#include "OpenGLTestWindow.h"

#include "Platforms/Direct3D8/OpenGL.h"
#include "tests/support/Display.h"

#include <cstdlib>
#include <cstring>

namespace Zobrel::Testing {

namespace {

// Builds the same windowed size×size description (X8R8G8B8 colour, 16-bit auto depth) for both
// CreateDevice and each Reset, so every test resets to the geometry the device was created with.
D3DPRESENT_PARAMETERS WindowParameters(DeviceWindow* window, int size)
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = UINT(size);
    parameters.BackBufferHeight = UINT(size);
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    return parameters;
}

} // namespace

void OpenGLDeviceFixture::SetUpTestSuite()
{
    // Each step stops at its first failure and leaves only its reason. The "no X display" text
    // must match the comparison in SetUp exactly, or a headless run fails instead of skipping.
    if (!std::getenv("DISPLAY")) {
        setUpError_ = "no X display";
        return;
    }
    window_ = std::make_unique<GlxWindow>(SIZE, SIZE);
    if (!window_->Valid()) {
        setUpError_ = window_->Error();
        return;
    }
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d_) {
        setUpError_ = Direct3DUnavailableReason();
        return;
    }
    D3DPRESENT_PARAMETERS parameters = WindowParameters(window_.get(), SIZE);
    if (FAILED(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_.get(),
                                  D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device_)))
        setUpError_ = "CreateDevice failed";
}

void OpenGLDeviceFixture::TearDownTestSuite()
{
    // The device is released before the IDirect3D8 object that made it. Both pointers are then
    // nulled and the error cleared, so a later suite starts from nothing.
    if (device_)
        device_->Release();
    if (d3d_)
        d3d_->Release();
    device_ = nullptr;
    d3d_ = nullptr;
    window_.reset();
    setUpError_.clear();
}

void OpenGLDeviceFixture::SetUp()
{
    // Without a display the test is skipped. Any other stored setup error fails the test at the
    // next assertion, before device_ is used.
    if (setUpError_ == "no X display")
        VANDRIL_SKIP_WITHOUT_DISPLAY(setUpError_);
    ASSERT_EQ("", setUpError_);
    D3DPRESENT_PARAMETERS parameters = WindowParameters(window_.get(), SIZE);
    // Resetting restores the device's default states, so no state set by an earlier test leaks
    // into this one.
    ASSERT_EQ(D3D_OK, device_->Reset(&parameters));
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    for (DWORD stage = 0; stage < 2; ++stage) {
        device_->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        device_->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    SetPixelProjection();
    device_->SetVertexShader(TEXTURED_FORMAT);
    // Clears to opaque black and the depth buffer to 1; the depth buffer exists because
    // EnableAutoDepthStencil is set.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
}

void OpenGLDeviceFixture::TearDown()
{
    if (!device_)
        return;
    // Ends the scene SetUp began and unbinds both texture stages, so textures a test releases are
    // not left bound.
    device_->EndScene();
    device_->SetTexture(0, nullptr);
    device_->SetTexture(1, nullptr);
}

void OpenGLDeviceFixture::SetPixelProjection(UINT width, UINT height)
{
    const float e = 0.5f, f = 0.5f;
    D3DXMATRIX projection, identity;
    // Off-centre ortho with left 0.5, right width+0.5, top 0.5 and bottom height+0.5, so y grows
    // downward. With width 64, x = 0.5 maps to clip -1 and x = 64.5 to +1.
    D3DXMatrixOrthoOffCenterRH(&projection, e, float(width) + e, float(height) + f, f, 1, -1);
    D3DXMatrixIdentity(&identity);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetTransform(D3DTS_VIEW, &identity);
    device_->SetTransform(D3DTS_WORLD, &identity);
}

IDirect3DTexture8* OpenGLDeviceFixture::MakeTexture(UINT width, UINT height, const std::vector<uint32_t>& argb,
                                                    UINT levels)
{
    IDirect3DTexture8* texture = nullptr;
    // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function returning a value.
    EXPECT_EQ(D3D_OK, D3DXCreateTexture(device_, width, height, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture));
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    for (UINT y = 0; y < height; ++y)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &argb[y * width], width * 4);
    texture->UnlockRect(0);
    return texture;
}

void OpenGLDeviceFixture::DrawRect(float x0, float y0, float x1, float y1, D3DCOLOR colour, float u1, float v1)
{
    // Four corners drawn as a two-triangle fan, with texture coordinates running from (0,0) at
    // (x0,y0) to (u1,v1) at (x1,y1).
    const TexturedVertex quad[4] = {{x0, y0, 0, colour, 0, 0},
                                    {x1, y0, 0, colour, u1, 0},
                                    {x1, y1, 0, colour, u1, v1},
                                    {x0, y1, 0, colour, 0, v1}};
    // The FVF is set again because a test may have switched to another vertex format since SetUp.
    device_->SetVertexShader(TEXTURED_FORMAT);
    ASSERT_EQ(D3D_OK, device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TexturedVertex)));
}

uint32_t OpenGLDeviceFixture::ReadPixel(int x, int y)
{
    window_->MakeContextCurrent();
    // Waits for all queued drawing before reading. The current framebuffer binding is saved so it
    // can be restored after reading the window's back buffer.
    glFinish();
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    BYTE rgba[4] = {};
    // OpenGL counts rows from the bottom, so y = 0 reads GL row SIZE-1 (63).
    glReadPixels(x, SIZE - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    // Repacks R, G and B into 0xAARRGGBB with alpha forced to 255. For example, rgba
    // {0x10,0x20,0x30} gives 0xFF102030.
    return 0xFF000000u | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
}

void OpenGLDeviceFixture::ExpectPixel(int x, int y, uint32_t expected, int tolerance)
{
    const uint32_t actual = ReadPixel(x, y);
    // Compares only blue, green and red, each within tolerance. Alpha is never checked, so
    // 0xFF807F80 against 0xFF808080 passes at the default tolerance of 3.
    for (int shift : {0, 8, 16}) {
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        EXPECT_LE(std::abs(a - e), tolerance)
            << "pixel (" << x << ", " << y << ") is " << std::hex << actual << ", expected " << expected;
    }
}

} // namespace Zobrel::Testing
