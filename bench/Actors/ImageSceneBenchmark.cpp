// Frames of a scene of image actors placed like the seeded sprites, each
// frame updated, loaded, rendered and unloaded through the scene graph, set
// against the raw OpenGL program drawing the same sprites, started by this
// run; then 200 text actors set against the render system drawing the same
// strings in the same rectangles.
#include "ActorBenchEngine.h"
#include "SpriteScene.h"

#include "Common/Actors/Image.h"
#include "Common/Actors/Text.h"
#include "Common/Core/Aabb2.h"
#include "Common/Core/Strings.h"
#include "Common/Render/FontSystem.h"
#include "Common/Render/RenderSystem.h"

#include <cstdio>
#include <memory>
#include <string>

using namespace Zobrel;
using namespace VandrilBench;

namespace {

// Rows of 8-pixel text wrap to the top once HEIGHT / 8 rows are filled, so some of the 200 actors
// overlap earlier rows.
constexpr int kTextActors = 200;
constexpr float kTextSize = 8.0f;
const std::string kTextLine = "The quick brown fox jumps over the lazy dog, 0123456789 ABCD";

// The images are handed to the root with Add and are not deleted here.
std::unique_ptr<Graphic> MakeImageScene(const std::vector<Sprite>& sprites)
{
    auto root = std::make_unique<Graphic>();
    root->SetCompound(true);
    root->SetSize(Vector2(float(WIDTH), float(HEIGHT)));
    for (const Sprite& sprite : sprites) {
        Image* image = new Image();
        image->SetTexturePath("sprite.png");
        image->SetSize(Vector2(float(SPRITE_SIZE), float(SPRITE_SIZE)));
        // A centre pivot makes the image turn about the sprite's centre at (x, y).
        image->SetPivot(Vector2(0.5f, 0.5f));
        image->SetPosition(Vector2(sprite.x, sprite.y));
        // Sprites carry radians while the actor takes degrees: 180/π ≈ 57.2958, so π/2 becomes 90.
        image->SetRotation(sprite.angle * 57.29577951308232f);
        image->SetColor(Color(sprite.tint));
        root->GetActors().Add(image);
    }
    return root;
}

Aabb2 TextRect(int row)
{
    // The row taken modulo the number of lines that fit: if HEIGHT were 600, 75 lines fit and row
    // 80 would land at top 40.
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
        // Each text actor covers exactly the rectangle the direct drawing uses for the same row,
        // so both sides draw the same strings in the same places.
        text->SetPosition(rect.mins);
        text->SetSize(rect.maxs - rect.mins);
        text->SetFontSize(kTextSize);
        text->SetTextColor(Color(0xFFFFFFFFu));
        text->SetText(kTextLine);
        root->GetActors().Add(text);
    }
    return root;
}

} // namespace

int main()
{
    // Echoes the raw program's figures, the yardsticks of the image scenes.
    RunReferenceFigures(RAW_OPENGL_BENCHMARK);

    ActorBenchEngine engine;
    if (!engine.Error().empty()) {
        std::fprintf(stderr, "%s\n", engine.Error().c_str());
        return 1;
    }

    for (int count : SpriteCounts()) {
        // Each count gets a fresh scene of seeded sprites, which is freed before the next count is
        // built.
        std::unique_ptr<Graphic> scene = MakeImageScene(MakeSprites(count));
        const double median = MedianFrameMilliseconds([&] { engine.SceneFrame(*scene); });
        // The returned figures are not kept; each line names its raw figure through
        // RawOpenGLFigure.
        PrintFigure("image scene N=" + std::to_string(count), median, "ms", RawOpenGLFigure(count));
    }

    {
        std::unique_ptr<Graphic> scene = MakeTextScene();
        const double actors = MedianFrameMilliseconds([&] { engine.SceneFrame(*scene); });
        // The font and the UTF-16 line are fetched once outside the timed frames, so the direct
        // side times only the DrawTextInRect calls.
        const Font* font = FontSystem::GetInstance()->GetFont("");
        const std::u16string line = Utf8ToWide(kTextLine);
        const double direct = MedianFrameMilliseconds([&] {
            engine.RenderFrame([&] {
                for (int row = 0; row < kTextActors; ++row)
                    RenderSystem::GetInstance()->DrawTextInRect(
                        TextRect(row), line, Color(0xFFFFFFFFu), kTextSize, font, 0, 0, 0.0f);
            });
        });
        // The direct figure is printed first so that the text-actor line can name it as its
        // yardstick.
        const std::string directName = Sprintf("text drawn directly %d x %zu", kTextActors, kTextLine.size());
        PrintFigure(directName, direct, "ms", "");
        PrintFigure(Sprintf("text actors %d x %zu", kTextActors, kTextLine.size()), actors, "ms", directName);
    }
    return 0;
}
