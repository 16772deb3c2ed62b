// The render system draws each sprite as the engine does: one rotated
// rectangle per call, with the combine states set around every draw; text
// is one such rectangle per glyph.
#include "RenderSystemFrames.h"

#include "SpriteScene.h"

#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxCanvas.h"
#include "Common/DirectX/DxRenderSystem.h"
#include "Common/DirectX/DxTexture.h"
#include "Common/Render/Font.h"
#include "Common/Render/MemoryTexture.h"
#include "Common/Render/PlainTexture.h"
#include "Common/Render/PlainTextureMaker.h"
#include "Common/Render/SystemFontData.h"
#include "Common/Storage/MemoryStream.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/Direct3D8/OpenGL.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using namespace Zobrel;

namespace VandrilBench {
namespace {

// 200 lines of 8-pixel text make up the text frame.
constexpr int TEXT_LINES = 200;
constexpr float TEXT_SIZE = 8.0f;
// 60 characters per line, which the text figure's name reports through size().
const std::u16string TEXT_LINE = u"The quick brown fox jumps over the lazy dog, 0123456789 ABCD";

// Copies the sprite pixels into a one-level A8R8G8B8 memory image and uploads that into a plain
// texture. The caller owns the result.
std::unique_ptr<PlainTexture> MakeSpriteTexture()
{
    MemoryTexture image(SPRITE_SIZE, SPRITE_SIZE, TEXTURE_FORMAT_A8R8G8B8, 1);
    const std::vector<uint32_t> pixels = MakeSpritePixels();
    std::memcpy(image.GetLevelData(0), pixels.data(), pixels.size() * sizeof(uint32_t));
    std::unique_ptr<PlainTexture> texture = MakePlainTexture();
    texture->Upload(image, 0);
    return texture;
}

// Builds the font from the embedded archive and page through memory streams. Font classes are
// registered before the font is loaded.
std::unique_ptr<Font> MakeSystemFont()
{
    RegisterFontClasses();
    const Detail::EmbeddedBytes archiveBytes = Detail::GetSystemFontArchive();
    const Detail::EmbeddedBytes pageBytes = Detail::GetSystemFontPage();
    MemoryStream archive(archiveBytes.data, static_cast<int>(archiveBytes.size), 0);
    MemoryStream page(pageBytes.data, static_cast<int>(pageBytes.size), 0);
    return std::make_unique<Font>(archive, page, "<systemfont>");
}

// One frame as the game's main loop has it: begin, clear, draw, end, present.
template <typename Draw>
void RenderFrame(wxWidgets::RenderSystem& render, IDirect3DDevice8* device, Draw&& draw)
{
    // The viewport and 2D projection are set again each frame before clearing.
    render.BeginFrame();
    render.SetViewport({0, 0}, {WIDTH, HEIGHT});
    render.SetProjection2d(0, 0, WIDTH, HEIGHT);
    render.ClearScreen(Color(0xFF202020u));
    draw();
    render.EndFrame();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // Presenting and glFinish, as in the other benchmarks, so the timed frame includes the GPU's
    // work.
    glFinish();
}

void DrawSprites(wxWidgets::RenderSystem& render, Texture* texture, const std::vector<Sprite>& sprites)
{
    const Vector2 half(SPRITE_SIZE / 2.0f, SPRITE_SIZE / 2.0f);
    for (const Sprite& sprite : sprites) {
        const Vector2 center(sprite.x, sprite.y);
        // The render system takes degrees, so the angle is converted. The scale is 1, and the tint
        // is modulated with the texture.
        render.DrawTexturedRect2d(texture, center - half, center + half, RadiansToDegrees(sprite.angle),
                                  Vector2(1.0f, 1.0f), Color(sprite.tint), TextureCombine_Modulate);
    }
}

void DrawText(wxWidgets::RenderSystem& render, const Font& font)
{
    for (int row = 0; row < TEXT_LINES; ++row) {
        // Rows wrap back to the top once HEIGHT / 8 lines have filled the window, so all 200 lines
        // stay on screen.
        const float top = static_cast<float>(row % (HEIGHT / int(TEXT_SIZE))) * TEXT_SIZE;
        render.DrawString({0, top}, TEXT_LINE, &font, Color(0xFFFFFFFFu), TEXT_SIZE, 0.0f);
    }
}

} // namespace

// Wraps the caller's Direct3D and device in a canvas, makes it current, installs the device
// textures and creates the VarManager singleton before the render system. The render system's
// states are reset, since the device benchmark set its own.
void MeasureRenderSystemFrames(Zobrel::IDirect3D8* direct3D, Zobrel::IDirect3DDevice8* device)
{
    wxWidgets::DxCanvas canvas;
    canvas.direct3D = direct3D;
    canvas.device = device;
    wxWidgets::SetCurrentCanvas(&canvas);
    wxWidgets::InstallDeviceTextures();
    SubSystemSingleton<VarManager>::Create();
    wxWidgets::RenderSystem render;
    render.ResetRenderStates();
    {
        // The texture and the font live in this block, so both are destroyed while the canvas is
        // still current.
        const std::unique_ptr<PlainTexture> texture = MakeSpriteTexture();
        for (int count : SpriteCounts()) {
            const std::vector<Sprite> sprites = MakeSprites(count);
            const double median = MedianFrameMilliseconds(
                [&] { RenderFrame(render, device, [&] { DrawSprites(render, texture.get(), sprites); }); });
            PrintFigure("render system sprites N=" + std::to_string(count), median, "ms", RawOpenGLFigure(count));
        }
        const std::unique_ptr<Font> font = MakeSystemFont();
        const double median =
            MedianFrameMilliseconds([&] { RenderFrame(render, device, [&] { DrawText(render, *font); }); });
        // Its glyphs are as many quads as the largest sprite frame, near enough.
        PrintFigure("render system text " + std::to_string(TEXT_LINES) + " x " + std::to_string(TEXT_LINE.size())
                        + " chars",
                    median, "ms", RawOpenGLFigure(SpriteCounts().back()));
    }
    // The canvas is a local, and the caller releases the device, so the current canvas and its
    // pointers are cleared on the way out.
    wxWidgets::SetCurrentCanvas(nullptr);
    canvas.direct3D = nullptr;
    canvas.device = nullptr;
}

} // namespace VandrilBench
