// Frames of N textured quads through the raw device and through the render
// system, and a frame of text in the built-in font, on the OpenGL device.
// Runs under a display (xvfb-run -a with LIBGL_ALWAYS_SOFTWARE=1 for Mesa's
// software renderer).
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
#include "Platforms/Direct3D8/GlxWindow.h"
#include "Platforms/Direct3D8/OpenGL.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace Zobrel;

namespace {

// Window, back buffer, viewport and projection are all this size; 32-pixel quads are placed modulo
// 480, so each ends at pixel 511 at most.
constexpr int kSize = 512;

// One window, device and render system for every case.
struct Stage {
    std::unique_ptr<GlxWindow> window;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    wxWidgets::DxCanvas canvas;
    std::unique_ptr<wxWidgets::RenderSystem> render;
    std::unique_ptr<PlainTexture> sprite;
    std::unique_ptr<Font> font;
    std::string error;

    // Any early return leaves `error` set and the later members null; every benchmark checks
    // `error` first and skips, so those members are only used after a complete setup.
    Stage()
    {
        // Without an X display no GLX window can open, so setup stops before touching OpenGL.
        if (!std::getenv("DISPLAY")) {
            error = "needs a display";
            return;
        }
        window = std::make_unique<GlxWindow>(kSize, kSize);
        // Direct3DCreate8 is only tried on a valid window; otherwise d3d stays null and the same
        // error path is taken.
        d3d = window->Valid() ? Direct3DCreate8(D3D_SDK_VERSION) : nullptr;
        if (!d3d) {
            error = "no OpenGL device";
            return;
        }
        D3DPRESENT_PARAMETERS parameters {};
        parameters.BackBufferWidth = parameters.BackBufferHeight = kSize;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.hDeviceWindow = window.get();
        parameters.Windowed = TRUE;
        // A windowed 512-square X8R8G8B8 back buffer, with vertex processing in software.
        d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window.get(), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                          &parameters, &device);
        // The canvas carries the device and is made current, and device textures are installed,
        // before the render system and the sprite texture are created.
        canvas.direct3D = d3d;
        canvas.device = device;
        wxWidgets::SetCurrentCanvas(&canvas);
        wxWidgets::InstallDeviceTextures();
        SubSystemSingleton<VarManager>::Create();
        render = std::make_unique<wxWidgets::RenderSystem>();

        // A 32 x 32 texture, the same size as the quads drawn from it.
        MemoryTexture image(32, 32, TEXTURE_FORMAT_A8R8G8B8, 1);
        sprite = MakePlainTexture();
        sprite->Upload(image, 0);

        RegisterFontClasses();
        const Detail::EmbeddedBytes archiveBytes = Detail::GetSystemFontArchive();
        const Detail::EmbeddedBytes pageBytes = Detail::GetSystemFontPage();
        // The embedded font bytes are wrapped as streams; their sizes are narrowed to int.
        MemoryStream archive(archiveBytes.data, static_cast<int>(archiveBytes.size), 0);
        MemoryStream page(pageBytes.data, static_cast<int>(pageBytes.size), 0);
        font = std::make_unique<Font>(archive, page, "<systemfont>");
    }

    void BeginFrame()
    {
        // Each frame resets states, sets a 512-square viewport and 2D projection, then clears to
        // opaque black, so both quad benchmarks start from the same state.
        render->ResetRenderStates();
        render->BeginFrame();
        render->SetViewport({0, 0}, {kSize, kSize});
        render->SetProjection2d(0, 0, kSize, kSize);
        render->ClearScreen(Color(0xFF000000));
    }

    void EndFrame()
    {
        render->EndFrame();
        // glFinish blocks until OpenGL has finished every queued command, so the timed loop
        // includes the rendering itself and not just its submission.
        window->MakeContextCurrent();
        glFinish();
    }
};

Stage& GetStage()
{
    // A function-local static: built on the first benchmark's call, then shared by every benchmark
    // and argument.
    static Stage stage;
    return stage;
}

Vector2 QuadPosition(int i)
{
    // For example i = 10 gives (370 % 480, 530 % 480) = (370, 50), and i = 20 gives (260, 100);
    // the different multipliers spread quads over both axes.
    return {static_cast<float>((i * 37) % (kSize - 32)), static_cast<float>((i * 53) % (kSize - 32))};
}

// Fields follow the order of D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1: position, diffuse colour,
// one texture coordinate pair.
struct RawVertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

// The floor: the same quads straight through the device, state set once.
void BM_QuadsThroughDevice(benchmark::State& state)
{
    Stage& stage = GetStage();
    if (!stage.error.empty())
        return state.SkipWithError(stage.error.c_str());
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        stage.BeginFrame();
        // Texture and vertex format are set once per frame, leaving only one DrawPrimitiveUP call
        // per quad in the inner loop.
        stage.render->SetCurrentTexture(stage.sprite.get(), 0);
        stage.device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        for (int i = 0; i < count; ++i) {
            const Vector2 p = QuadPosition(i);
            // Four corners in fan order with white colour and UVs covering the whole texture,
            // drawn as two triangles.
            const RawVertex quad[4] = {{p.x, p.y, 0, 0xFFFFFFFFu, 0, 0},
                                       {p.x + 32, p.y, 0, 0xFFFFFFFFu, 1, 0},
                                       {p.x + 32, p.y + 32, 0, 0xFFFFFFFFu, 1, 1},
                                       {p.x, p.y + 32, 0, 0xFFFFFFFFu, 0, 1}};
            stage.device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(RawVertex));
        }
        stage.EndFrame();
    }
    // Items are quads, so the rate reads as quads per second.
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_QuadsThroughRenderSystem(benchmark::State& state)
{
    Stage& stage = GetStage();
    if (!stage.error.empty())
        return state.SkipWithError(stage.error.c_str());
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        stage.BeginFrame();
        for (int i = 0; i < count; ++i) {
            const Vector2 p = QuadPosition(i);
            // The same 32-pixel rectangles and white colour as the raw case, so the difference is
            // the render system's cost per quad.
            stage.render->DrawTexturedRect2d(stage.sprite.get(), p, p + Vector2(32, 32), 0.0f, {1, 1},
                                             Color(0xFFFFFFFF), 0);
        }
        stage.EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// 200 lines of 60 characters in the built-in font.
void BM_TextFrame(benchmark::State& state)
{
    Stage& stage = GetStage();
    if (!stage.error.empty())
        return state.SkipWithError(stage.error.c_str());
    const std::u16string line = u"The quick brown fox jumps over the lazy dog, 0123456789 ABCD";
    for (auto _ : state) {
        stage.BeginFrame();
        // Rows wrap every 64, so y runs 0..504 in steps of 8 and the 200 rows draw over the same
        // area about three times.
        for (int row = 0; row < 200; ++row)
            stage.render->DrawString({0, static_cast<float>(row % 64) * 8}, line, stage.font.get(),
                                     Color(0xFFFFFFFF), 8.0f, 0.0f);
        stage.EndFrame();
    }
    // Items are characters: 200 rows of 60 give 12,000 per frame.
    state.SetItemsProcessed(state.iterations() * 200 * static_cast<int64_t>(line.size()));
}

} // namespace

// Each quad benchmark runs at 100 and 1,000 quads.
BENCHMARK(BM_QuadsThroughDevice)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadsThroughRenderSystem)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
