// Frames of a scene of image actors placed like the seeded sprites, each
// frame updated, loaded, rendered and unloaded through the scene graph, set
// against the raw OpenGL program drawing the same sprites, started by this
// run; then 200 text actors set against the render system drawing the same
// strings in the same rectangles.
#include "BenchDevice.h"
#include "SpriteScene.h"

#include "Common/Actors/ActorClasses.h"
#include "Common/Actors/Image.h"
#include "Common/Actors/Text.h"
#include "Common/Animation/AnimationClasses.h"
#include "Common/Core/Aabb2.h"
#include "Common/Core/Strings.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/DirectX/DxCanvas.h"
#include "Common/DirectX/DxRenderSystem.h"
#include "Common/DirectX/DxTexture.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Render/FontSystem.h"
#include "Common/Render/TextureManager.h"
#include "Common/Scene/SceneClasses.h"
#include "Common/Storage/BundleSystem.h"
#include "Common/Storage/VarManager.h"
#include "Platforms/Direct3D8/OpenGL.h"
#include "Platforms/wxWidgets/FileSystem.h"
#include "Platforms/wxWidgets/PlatformFiles.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Zobrel;
using namespace VandrilBench;

namespace {

constexpr int kTextActors = 200;
constexpr float kTextSize = 8.0f;
const std::string kTextLine = "The quick brown fox jumps over the lazy dog, 0123456789 ABCD";

// The raw OpenGL program's median per sprite count, from its own lines.
std::map<int, double> RunRawOpenGl()
{
    std::map<int, double> medians;
    FILE* pipe = popen(RAW_OPENGL_BENCHMARK, "r");
    if (!pipe)
        return medians;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        std::fputs(line, stdout);
        int count = 0;
        double median = 0.0;
        if (std::sscanf(line, "raw OpenGL N=%d median %lf", &count, &median) == 2)
            medians[count] = median;
    }
    pclose(pipe);
    return medians;
}

void WriteSpritePng(const std::string& path)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    png_set_IHDR(png, info, SPRITE_SIZE, SPRITE_SIZE, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::vector<uint32_t> pixels = MakeSpritePixels();
    std::vector<png_byte> row(size_t(SPRITE_SIZE) * 4);
    for (int y = 0; y < SPRITE_SIZE; ++y) {
        for (int x = 0; x < SPRITE_SIZE; ++x) {
            const uint32_t p = pixels[size_t(y * SPRITE_SIZE + x)];
            const png_byte rgba[4] = { png_byte(p >> 16), png_byte(p >> 8), png_byte(p), png_byte(p >> 24) };
            std::copy(rgba, rgba + 4, &row[size_t(x) * 4]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

// The engine's frame: begin, clear, draw, end, present.
void RenderFrame(IDirect3DDevice8* device, const std::function<void()>& draw)
{
    RenderSystem* render = RenderSystem::GetInstance();
    render->BeginFrame();
    render->SetViewport({ 0, 0 }, { WIDTH, HEIGHT });
    render->SetProjection2d(0, 0, WIDTH, HEIGHT);
    render->ClearScreen(Color(0xFF202020u));
    draw();
    render->EndFrame();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    glFinish();
}

// The game loop's order: update, load, render, unload.
void SceneFrame(IDirect3DDevice8* device, Actor& root)
{
    root.SafeUpdate(16);
    root.LoadResources();
    RenderFrame(device, [&] { root.Render(); });
    root.UnloadResources();
}

std::unique_ptr<Graphic> MakeImageScene(const std::vector<Sprite>& sprites)
{
    auto root = std::make_unique<Graphic>();
    root->SetCompound(true);
    root->SetSize(Vector2(float(WIDTH), float(HEIGHT)));
    for (const Sprite& sprite : sprites) {
        Image* image = new Image();
        image->SetTexturePath("sprite.png");
        image->SetSize(Vector2(float(SPRITE_SIZE), float(SPRITE_SIZE)));
        image->SetPivot(Vector2(0.5f, 0.5f));
        image->SetPosition(Vector2(sprite.x, sprite.y));
        image->SetRotation(sprite.angle * 57.29577951308232f);
        image->SetColor(Color(sprite.tint));
        root->GetActors().Add(image);
    }
    return root;
}

Aabb2 TextRect(int row)
{
    const float top = float(row % (HEIGHT / int(kTextSize))) * kTextSize;
    return Aabb2(Vector2(0.0f, top), Vector2(float(WIDTH), top + kTextSize));
}

std::unique_ptr<Graphic> MakeTextScene()
{
    auto root = std::make_unique<Graphic>();
    root->SetCompound(true);
    for (int row = 0; row < kTextActors; ++row) {
        Text* text = new Text();
        const Aabb2 rect = TextRect(row);
        text->SetPosition(rect.mins);
        text->SetSize(rect.maxs - rect.mins);
        text->SetFontSize(kTextSize);
        text->SetTextColor(Color(0xFFFFFFFFu));
        text->SetText(kTextLine);
        root->GetActors().Add(text);
    }
    return root;
}

void PrintRatio(const char* what, double measured, double reference)
{
    std::printf("%-26s median %.2f ms per frame, reference %.2f ms: %.2fx\n", what, measured, reference,
        reference > 0.0 ? measured / reference : 0.0);
}

} // namespace

int main()
{
    const std::map<int, double> raw = RunRawOpenGl();
    std::fflush(stdout);

    // As the program's start-up does: the file system is found through the
    // platform's installed accessor.
    wxWidgets::InstallPlatformFiles();
    SubSystemSingleton<FileSystem, wxWidgets::FileSystem>::Create();
    SubSystemSingleton<BundleSystem>::Create();
    SubSystemSingleton<VarManager>::Create();
    const std::string folder = "/tmp/vandril-image-scene-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    WriteSpritePng(folder + "/sprite.png");

    GlxWindow window(WIDTH, HEIGHT);
    if (!window.Valid()) {
        std::fprintf(stderr, "%s\n", window.Error().c_str());
        return 1;
    }
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    IDirect3DDevice8* device = d3d ? CreateBenchDevice(d3d, window) : nullptr;
    if (!device) {
        std::fprintf(stderr, "no Direct3D device\n");
        return 1;
    }
    RegisterObjectClasses();
    RegisterAnimationClasses();
    RegisterSceneClasses();
    RegisterActorClasses();
    BundleSystem::GetInstance()->MountDirectory(folder);
    wxWidgets::DxCanvas canvas;
    canvas.direct3D = d3d;
    canvas.device = device;
    wxWidgets::SetCurrentCanvas(&canvas);
    wxWidgets::InstallDeviceTextures();
    SubSystemSingleton<TextureManager>::Create();
    SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Create();
    SubSystemSingleton<FontSystem>::Create();
    RenderSystem::GetInstance()->ResetRenderStates();

    for (int count : SpriteCounts()) {
        std::unique_ptr<Graphic> scene = MakeImageScene(MakeSprites(count));
        const double median = MedianFrameMilliseconds([&] { SceneFrame(device, *scene); });
        const auto reference = raw.find(count);
        PrintRatio(Sprintf("image scene N=%5d", count).c_str(), median,
            reference != raw.end() ? reference->second : 0.0);
    }

    {
        std::unique_ptr<Graphic> scene = MakeTextScene();
        const double actors = MedianFrameMilliseconds([&] { SceneFrame(device, *scene); });
        const Font* font = FontSystem::GetInstance()->GetFont("");
        const std::u16string line = Utf8ToWide(kTextLine);
        const double direct = MedianFrameMilliseconds([&] {
            RenderFrame(device, [&] {
                for (int row = 0; row < kTextActors; ++row)
                    RenderSystem::GetInstance()->DrawTextInRect(TextRect(row), line, Color(0xFFFFFFFFu), kTextSize,
                        font, 0, 0, 0.0f);
            });
        });
        PrintRatio(Sprintf("text actors %d x %zu", kTextActors, kTextLine.size()).c_str(), actors, direct);
    }

    SubSystemSingleton<FontSystem>::Destroy();
    SubSystemSingleton<RenderSystem, wxWidgets::RenderSystem>::Destroy();
    SubSystemSingleton<TextureManager>::Destroy();
    wxWidgets::SetCurrentCanvas(nullptr);
    device->Release();
    d3d->Release();
    std::filesystem::remove_all(folder);
    return 0;
}
