// A 2,000-word rich text in four styles (plain, bold, drop shadow, bullet
// image) with line feeds, updated, loaded, rendered and unloaded every frame
// through the scene graph, set against the same DrawString and
// DrawTexturedRect2d calls replayed from a list recorded once in this run:
// what the markup cache and the layout add to the drawing. Then the time to
// parse 100 KB of the same markup.
#include "ActorBenchEngine.h"
#include "SpriteScene.h"

#include "Common/Actors/RichText.h"
#include "Common/Actors/RichTextMarkup.h"
#include "Common/Actors/TextStyle.h"
#include "Common/Core/Strings.h"
#include "Common/Render/RenderSystem.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Zobrel;
using namespace VandrilBench;

namespace {

constexpr int kWords = 2000;
constexpr std::size_t kParsedBytes = 100 * 1024;
constexpr int kParseRuns = 21;
// The two frames are measured in turns, so that a change in the machine's
// load falls on both; each figure is the middle of its rounds.
constexpr int kRounds = 3;

// One call of the rich text's drawing, as it was made.
struct DrawCall {
    bool isString = false;
    Vector2 at;
    std::u16string text;
    const Font* font = nullptr;
    Color colour;
    float size = 0.0f;
    Texture* texture = nullptr;
    Vector2 max, uvMin, uvMax;
};

std::vector<DrawCall>* g_recording = nullptr;
// The glyph quads that DrawString makes are part of its call, not calls of
// their own.
int g_insideString = 0;

} // namespace

// DrawString is not virtual: the link (--wrap) routes the calls of every
// other object file through this recorder.
void RealDrawString(RenderSystem* self, const Vector2& at, const std::u16string& text, const Font* font, Color colour,
    float size, float angle) asm("__real__ZN6Zobrel12RenderSystem10DrawStringERKNS_7Vector2ERKNSt7__cxx1112basic_"
                                 "stringIDsSt11char_traitsIDsESaIDsEEEPKNS_4FontENS_5ColorEff");
void RecordDrawString(RenderSystem* self, const Vector2& at, const std::u16string& text, const Font* font,
    Color colour, float size, float angle) asm("__wrap__ZN6Zobrel12RenderSystem10DrawStringERKNS_7Vector2ERKNSt7__"
                                               "cxx1112basic_stringIDsSt11char_traitsIDsESaIDsEEEPKNS_4FontENS_"
                                               "5ColorEff");

void RecordDrawString(RenderSystem* self, const Vector2& at, const std::u16string& text, const Font* font,
    Color colour, float size, float angle)
{
    if (g_recording) {
        DrawCall call;
        call.isString = true;
        call.at = at;
        call.text = text;
        call.font = font;
        call.colour = colour;
        call.size = size;
        g_recording->push_back(call);
    }
    ++g_insideString;
    RealDrawString(self, at, text, font, colour, size, angle);
    --g_insideString;
}

namespace {

using RectMember = void (RenderSystem::*)(Texture*, const Vector2&, const Vector2&, const Vector2&, const Vector2&,
    float, const Vector2&, Color, int);
using RectFunction = void (*)(RenderSystem*, Texture*, const Vector2&, const Vector2&, const Vector2&,
    const Vector2&, float, const Vector2&, Color, int);
RectFunction g_realRect = nullptr;

void RecordRect(RenderSystem* self, Texture* texture, const Vector2& min, const Vector2& max, const Vector2& uvMin,
    const Vector2& uvMax, float rotation, const Vector2& scale, Color colour, int combine)
{
    if (g_recording && g_insideString == 0) {
        DrawCall call;
        call.at = min;
        call.max = max;
        call.uvMin = uvMin;
        call.uvMax = uvMax;
        call.texture = texture;
        call.colour = colour;
        g_recording->push_back(call);
    }
    g_realRect(self, texture, min, max, uvMin, uvMax, rotation, scale, colour, combine);
}

// The textured rectangle is virtual: while recording, its slot in the render
// system's virtual table points at the recorder. A pointer to a virtual
// member holds its table offset plus one.
void** RectSlot(RenderSystem* render)
{
    const RectMember member = &RenderSystem::DrawTexturedRect2d;
    std::ptrdiff_t offset = 0;
    std::memcpy(&offset, &member, sizeof offset);
    void** table = *reinterpret_cast<void***>(render);
    return table + (offset - 1) / std::ptrdiff_t(sizeof(void*));
}

void SetRectSlot(RenderSystem* render, void* function)
{
    void** slot = RectSlot(render);
    const long page = sysconf(_SC_PAGESIZE);
    void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(slot) & ~std::uintptr_t(page - 1));
    mprotect(start, std::size_t(page) * 2, PROT_READ | PROT_WRITE);
    *slot = function;
    mprotect(start, std::size_t(page) * 2, PROT_READ);
}

std::vector<DrawCall> RecordFrame(ActorBenchEngine& engine, Actor& root)
{
    RenderSystem* render = RenderSystem::GetInstance();
    void* original = *RectSlot(render);
    g_realRect = reinterpret_cast<RectFunction>(original);
    SetRectSlot(render, reinterpret_cast<void*>(&RecordRect));
    std::vector<DrawCall> calls;
    g_recording = &calls;
    engine.RenderFrame([&] { root.Render(); });
    g_recording = nullptr;
    SetRectSlot(render, original);
    return calls;
}

void Replay(const std::vector<DrawCall>& calls)
{
    RenderSystem* render = RenderSystem::GetInstance();
    for (const DrawCall& c : calls) {
        if (c.isString)
            render->DrawString(c.at, c.text, c.font, c.colour, c.size, 0.0f);
        else
            render->DrawTexturedRect2d(c.texture, c.at, c.max, c.uvMin, c.uvMax, 0.0f, Vector2(1.0f, 1.0f), c.colour,
                TextureCombine_Modulate);
    }
}

// Seeded words, a tenth of them bold, a tenth shadowed, and a bullet line
// every 24 words.
std::string MakeMarkup(int words)
{
    static const char* const kVocabulary[] = { "the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog",
        "castle", "dragon", "lantern", "whisper", "journey", "silver", "meadow", "ember" };
    std::string markup;
    std::uint32_t seed = 12345;
    for (int i = 0; i < words; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const std::string word = kVocabulary[(seed >> 16) % 16];
        if (i % 24 == 0)
            markup += i == 0 ? "<Dot/>" : "\n<Dot/>";
        else
            markup += ' ';
        if (i % 10 == 3)
            markup += "<Bold>" + word + "</Bold>";
        else if (i % 10 == 7)
            markup += "<Shadow>" + word + "</Shadow>";
        else
            markup += word;
    }
    return markup;
}

TextStyle* AddStyle(RichText& rich, const char* name)
{
    TextStyle* style = new TextStyle();
    style->SetName(name);
    style->SetSize(10.0f);
    rich.GetActors().Add(style);
    return style;
}

std::unique_ptr<Graphic> MakeScene()
{
    auto root = std::make_unique<Graphic>();
    root->SetCompound(true);
    root->SetSize(Vector2(float(WIDTH), float(HEIGHT)));
    RichText* rich = new RichText();
    rich->SetSize(Vector2(float(WIDTH), float(HEIGHT)));
    rich->SetText(MakeMarkup(kWords));
    AddStyle(*rich, "Plain");
    AddStyle(*rich, "Bold")->SetBold(true);
    TextStyle* shadow = AddStyle(*rich, "Shadow");
    shadow->SetDropShadow(true);
    shadow->SetShadowColor(Color(0xFF400000u));
    TextStyle* dot = AddStyle(*rich, "Dot");
    dot->SetImagePath("dot.png");
    dot->SetImageSize(Vector2(8.0f, 8.0f));
    root->GetActors().Add(rich);
    return root;
}

double Middle(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

double MedianParseMilliseconds(const std::u16string& text)
{
    std::vector<double> times;
    for (int run = 0; run < kParseRuns; ++run) {
        RichTextMarkup markup;
        const auto start = std::chrono::steady_clock::now();
        markup.Parse(text);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return Middle(times);
}

} // namespace

int main()
{
    ActorBenchEngine engine;
    if (!engine.Error().empty()) {
        std::fprintf(stderr, "%s\n", engine.Error().c_str());
        return 1;
    }
    engine.WritePng("dot.png", 8, 8, std::vector<uint32_t>(64, 0xFFFFD040u));

    std::unique_ptr<Graphic> scene = MakeScene();
    // The first frames upload textures and compile the device's drawing
    // paths; neither belongs to a frame of the running game.
    MedianFrameMilliseconds([&] { engine.SceneFrame(*scene); });
    scene->LoadResources();
    const std::vector<DrawCall> calls = RecordFrame(engine, *scene);
    std::vector<double> frames, replays;
    for (int round = 0; round < kRounds; ++round) {
        frames.push_back(MedianFrameMilliseconds([&] { engine.SceneFrame(*scene); }));
        // The replay holds the bullet texture as the rich text's frame does.
        scene->LoadResources();
        replays.push_back(MedianFrameMilliseconds([&] { engine.RenderFrame([&] { Replay(calls); }); }));
        scene->UnloadResources();
    }
    const double frame = Middle(frames);
    const double replayed = Middle(replays);

    const std::string replayedName = "rich text replayed draw calls";
    PrintFigure(replayedName, replayed, "ms", "");
    PrintFigure("rich text " + std::to_string(kWords) + " words", frame, "ms", replayedName);
    std::printf("rich text frame %.3f ms, %zu replayed calls %.3f ms: %.2fx\n", frame, calls.size(), replayed,
        replayed > 0.0 ? frame / replayed : 0.0);

    std::string big;
    while (big.size() < kParsedBytes)
        big += MakeMarkup(kWords) + "\n";
    big.resize(big.rfind(' ', kParsedBytes));
    PrintFigure("rich text markup parse 100 KB", MedianParseMilliseconds(Utf8ToWide(big)), "ms", "");
    return 0;
}
