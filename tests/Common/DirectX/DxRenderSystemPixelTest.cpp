// What the render system's drawing puts on the screen of an OpenGL device.
#include "tests/Platforms/Direct3D8/OpenGLTestWindow.h"

#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxCanvas.h"
#include "Common/DirectX/DxRenderSystem.h"
#include "Common/Render/Font.h"
#include "Common/Render/MemoryTexture.h"
#include "Common/Render/PlainTexture.h"
#include "Common/Render/PlainTextureMaker.h"
#include "Common/Render/SystemFontData.h"
#include "Common/Storage/MemoryStream.h"
#include "Common/Storage/VarManager.h"

#include <bit>
#include <vector>

namespace Zobrel::Testing {
namespace {

// A device texture filled from an image, padded to powers of two.
class DevicePlainTexture : public PlainTexture {
public:
    ~DevicePlainTexture() override
    {
        // Only Upload creates the handle, so a texture that was never uploaded has nothing to
        // release.
        if (handle_)
            handle_->Release();
    }
    bool HasPixelAccess() const override { return false; }
    void* GetSystemHandle() override { return handle_; }
    // The int argument is not used; one level is made.
    void Upload(const MemoryTexture& source, int) override
    {
        width_ = source.GetWidth();
        height_ = source.GetHeight();
        // Each side is rounded up to a power of two, so a 40 by 20 image gets a 64 by 32 texture.
        textureWidth_ = static_cast<int>(std::bit_ceil(static_cast<unsigned>(width_)));
        textureHeight_ = static_cast<int>(std::bit_ceil(static_cast<unsigned>(height_)));
        // The managed pool lets the CPU lock and fill the texture.
        D3DXCreateTexture(wxWidgets::GetCurrentDevice(), textureWidth_, textureHeight_, 1, 0, D3DFMT_A8R8G8B8,
                          D3DPOOL_MANAGED, &handle_);
        D3DLOCKED_RECT locked {};
        handle_->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < textureHeight_; ++y) {
            // Rows are stepped by the locked pitch, which may exceed four bytes times the width.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            // Every texel of the padded size is filled from source.GetPixel, not just the image
            // area.
            for (int x = 0; x < textureWidth_; ++x)
                row[x] = source.GetPixel(x, y).value;
        }
        handle_->UnlockRect(0);
    }

private:
    IDirect3DTexture8* handle_ = nullptr;
};

// A square device texture the test made and releases.
struct HandleTexture : Texture {
    // Not released here; each test unbinds the texture, then releases the handle.
    IDirect3DTexture8* handle;
    HandleTexture(IDirect3DTexture8* h, int size)
        : handle(h)
    {
        width_ = height_ = textureWidth_ = textureHeight_ = size;
    }
    void* GetSystemHandle() override { return handle; }
};

class DxRenderSystemPixelTest : public OpenGLDeviceFixture {
protected:
    void SetUp() override
    {
        OpenGLDeviceFixture::SetUp();
        // On an early return render stays null, which TearDown uses to skip its own undoing.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The variable manager and the current canvas are in place before the render system is
        // made and reset.
        SubSystemSingleton<VarManager>::Create();
        canvas.device = device_;
        wxWidgets::SetCurrentCanvas(&canvas);
        render = std::make_unique<wxWidgets::RenderSystem>();
        render->ResetRenderStates();
        // A SIZE by SIZE 2D projection makes one unit one pixel. The opaque black clear makes
        // untouched pixels read 0xFF000000.
        render->SetProjection2d(0, 0, SIZE, SIZE);
        render->ClearScreen(Color(0xFF000000));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, only when SetUp got past its early return.
        if (render) {
            render.reset();
            canvas.device = nullptr;
            wxWidgets::SetCurrentCanvas(nullptr);
            SubSystemSingleton<VarManager>::Destroy();
        }
        OpenGLDeviceFixture::TearDown();
    }

    std::vector<uint32_t> ReadScreen()
    {
        // Row by row, so two reads compare pixel for pixel.
        std::vector<uint32_t> pixels;
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x)
                pixels.push_back(ReadPixel(x, y));
        return pixels;
    }

    wxWidgets::DxCanvas canvas;
    std::unique_ptr<wxWidgets::RenderSystem> render;
};

TEST_F(DxRenderSystemPixelTest, GradientDiscFadesFromCentreToRim)
{
    render->DrawGradientCircle2d({32, 32}, 24, Color(0xFFFFFFFF), Color(0xFF000000));
    ExpectPixel(32, 32, 0xFFFFFFFF, 12);
    // At x 44, half of the radius 24 out from the centre, the colour is about halfway from white
    // to black.
    ExpectPixel(44, 32, 0xFF808080, 16);
    ExpectPixel(2, 2, 0xFF000000, 0);
}

TEST_F(DxRenderSystemPixelTest, CircleOutlineLeavesTheInsideEmpty)
{
    render->DrawCircle2d({32, 32}, 20, Color(0xFFFF0000));
    ExpectPixel(32, 32, 0xFF000000, 0);
    bool rimHit = false;
    // The rim at 32 + 20 = 52 is searched over 50..53 to allow for rasterisation.
    for (int x = 50; x <= 53; ++x)
        rimHit = rimHit || ReadPixel(x, 32) == 0xFFFF0000u;
    EXPECT_TRUE(rimHit);
}

TEST_F(DxRenderSystemPixelTest, MaskedFanShowsContentWhereTheMaskIsOpaque)
{
    IDirect3DTexture8* contentHandle = MakeTexture(2, 2, std::vector<uint32_t>(4, 0xFF00FF00u));
    // Left column opaque, right column transparent.
    IDirect3DTexture8* maskHandle = MakeTexture(2, 2, {0xFFFFFFFFu, 0x00FFFFFFu, 0xFFFFFFFFu, 0x00FFFFFFu});
    HandleTexture content(contentHandle, 2), mask(maskHandle, 2);
    // Point filtering on the mask's stage keeps its opaque and transparent columns from blending
    // across the middle.
    device_->SetTextureStageState(1, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device_->SetTextureStageState(1, D3DTSS_MAGFILTER, D3DTEXF_POINT);

    const Vector2 corners[4] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
    const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    render->DrawMaskedTriangleFans2d(&content, &mask, corners, uv, uv, 4, Color(0xFFFFFFFF));
    ExpectPixel(8, 32, 0xFF00FF00, 4);
    ExpectPixel(56, 32, 0xFF000000, 4);

    // Unbinds before releasing, so the device is left holding no released texture.
    render->SetCurrentTexture(nullptr, 0);
    contentHandle->Release();
    maskHandle->Release();
}

TEST_F(DxRenderSystemPixelTest, BatchedRectsCoverExactlyThePixelsOfSeparateDraws)
{
    // A picture with a gradient in colour and alpha, so that coverage,
    // texture coordinates and blending all show in the pixels.
    std::vector<uint32_t> picture;
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            picture.push_back(((64 + 24 * y) << 24) | ((32 * x) << 16) | ((255 - 32 * y) << 8) | 0x40u);
    IDirect3DTexture8* handle = MakeTexture(8, 8, picture);
    HandleTexture texture(handle, 8);
    // Overlapping rectangles, turned and scaled about their centres, tinted,
    // one of them a part of the picture.
    std::vector<TexturedRect> rects;
    for (int i = 0; i < 12; ++i) {
        const float x = 6.0f + 4.3f * static_cast<float>(i), y = 10.0f + 3.1f * static_cast<float>(i % 5);
        // Rect 3 takes only the top half of the picture; tints fall by 0x101010 per rect.
        rects.push_back({ { x, y }, { x + 13.0f, y + 9.0f }, { 0.0f, 0.0f }, { 1.0f, i == 3 ? 0.5f : 1.0f },
            17.0f * static_cast<float>(i), { 1.0f + 0.1f * static_cast<float>(i % 3), 1.2f },
            Color(0xC0FFFFFFu - 0x00101010u * static_cast<uint32_t>(i)) });
    }
    for (const TexturedRect& rect : rects)
        render->DrawTexturedRect2d(&texture, rect.min, rect.max, rect.texMin, rect.texMax, rect.rotation,
            rect.scale, rect.color, TextureCombine_Modulate);
    const std::vector<uint32_t> separate = ReadScreen();
    render->ClearScreen(Color(0xFF000000));
    // The single batched call must give the same pixels bit for bit.
    render->DrawTexturedRects2d(
        &texture, rects.data(), static_cast<int>(rects.size()), TextureCombine_Modulate);
    EXPECT_EQ(ReadScreen(), separate);
    EXPECT_NE(separate, std::vector<uint32_t>(separate.size(), 0xFF000000u)) << "nothing was drawn";

    render->SetCurrentTexture(nullptr, 0);
    handle->Release();
}

TEST_F(DxRenderSystemPixelTest, BuiltInFontDrawsReadableGlyphs)
{
    // Font pages become device textures while this runs; the previous maker is put back at the
    // end.
    PlainTextureMaker previous = SetPlainTextureMaker([]() -> std::unique_ptr<PlainTexture> {
        return std::make_unique<DevicePlainTexture>();
    });
    RegisterFontClasses();
    const Detail::EmbeddedBytes archiveBytes = Detail::GetSystemFontArchive();
    const Detail::EmbeddedBytes pageBytes = Detail::GetSystemFontPage();
    MemoryStream archive(archiveBytes.data, static_cast<int>(archiveBytes.size), 0);
    MemoryStream page(pageBytes.data, static_cast<int>(pageBytes.size), 0);
    {
        Font font(archive, page, "<systemfont>");
        // A tall "I" is a solid bar: its middle column is lit, the space beside it dark.
        render->DrawString({10, 4}, u"I", &font, Color(0xFFFFFFFF), 56.0f, 0.0f);
        const FontChar& glyph = font.GetChar('I');
        // The glyph's middle column is the start x 10 plus acWidths.x and half of glyphSize.x,
        // scaled by the size 56.
        const int middle = 10 + static_cast<int>((glyph.acWidths.x + glyph.glyphSize.x * 0.5f) * 56.0f);
        ExpectPixel(middle, 32, 0xFFFFFFFF, 40);
        ExpectPixel(middle + 12, 32, 0xFF000000, 8);
        ExpectPixel(middle, 62, 0xFF000000, 8);
        // Unbound while the font, and so its page texture, still exists.
        render->SetCurrentTexture(nullptr, 0);
    }
    SetPlainTextureMaker(previous);
}

} // namespace
} // namespace Zobrel::Testing
