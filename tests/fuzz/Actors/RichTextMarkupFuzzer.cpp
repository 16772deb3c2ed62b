// Rich-text markup: the input becomes a UTF-16 text (by its first byte: odd,
// the rest read as UTF-8; even, as little-endian 16-bit units), which is
// parsed, and on failure its error message parsed again, as the rich text
// does; every segment's style must be one the markup names (or the default)
// and a successful parse must leave no error and no open tag. Then a rich
// text with three styles lays out and draws the same text with the built-in
// font on a recording device, at a width and alignments taken from the first
// byte. Nothing here may end in the engine's fatal error.
//
// Seeds: tests/fuzz/seeds/RichTextMarkupFuzzer.

#include "Common/Actors/ActorClasses.h"
#include "Common/Actors/RichText.h"
#include "Common/Actors/RichTextMarkup.h"
#include "Common/Actors/TextStyle.h"
#include "Common/Animation/AnimationClasses.h"
#include "Common/Core/Strings.h"
#include "Common/Objects/ObjectClasses.h"
#include "Common/Render/RenderSystem.h"
#include "Common/Scene/SceneClasses.h"
#include "tests/fuzz/Support/RecordingEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Zobrel;

namespace {

std::u16string ToText(const std::uint8_t* data, std::size_t size)
{
    if (data[0] & 1)
        return Utf8ToWide(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    std::u16string text;
    for (std::size_t i = 1; i + 1 < size; i += 2)
        text += char16_t(data[i] | data[i + 1] << 8);
    return text;
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckStyleIndices(const RichTextMarkup& markup)
{
    const int names = int(markup.GetStyleNames().size());
    for (const RichTextMarkup::Segment& segment : markup.GetSegments())
        Require(segment.styleIndex >= RichTextMarkup::DEFAULT_STYLE && segment.styleIndex < names);
}

void CheckMarkup(const std::u16string& text)
{
    RichTextMarkup markup;
    const bool parsed = markup.Parse(text);
    CheckStyleIndices(markup);
    Require(parsed == markup.GetErrorText().empty());
    if (parsed) {
        Require(markup.GetOpenTags().empty());
        return;
    }
    markup.Parse(u"ERROR: " + markup.GetErrorText());
    CheckStyleIndices(markup);
}

TextStyle* AddStyle(RichText& rich, const char* name)
{
    TextStyle* style = new TextStyle();
    style->SetName(name);
    rich.GetActors().Add(style);
    return style;
}

// A rich text with a bullet style, a bold and shadowed style and an overlay
// style, under a root.
struct Stage {
    Graphic root;
    RichText* rich = nullptr;
};

Stage& Start()
{
    static Stage stage;
    if (stage.rich)
        return stage;
    RegisterObjectClasses();
    RegisterAnimationClasses();
    RegisterSceneClasses();
    RegisterActorClasses();
    VandrilFuzz::StartRecordingEngine();
    stage.root.SetCompound(true);
    RichText* rich = new RichText();
    stage.root.GetActors().Add(rich);
    // The first style is also the default one; its glyphs are drawn once,
    // so that long texts stay within the time limit on the recording device.
    TextStyle* bullet = AddStyle(*rich, "i");
    bullet->SetImageSize(Vector2(12.0f, 30.0f));
    bullet->SetSpaceAfter(3.0f);
    TextStyle* strong = AddStyle(*rich, "b");
    strong->SetBold(true);
    strong->SetDropShadow(true);
    TextStyle* overlay = AddStyle(*rich, "u");
    overlay->SetImageUsage(TEXT_STYLE_IMAGE_OVERLAY);
    overlay->SetImageSize(Vector2(0.0f, 2.0f));
    overlay->SetSize(9.0f);
    stage.root.Update(0);
    stage.rich = rich;
    return stage;
}

void Draw(Stage& stage, const std::u16string& text, std::uint8_t shape)
{
    RichText& rich = *stage.rich;
    rich.SetText(WideToUtf8(text));
    rich.SetHAlign(HorizontalAlignment(shape >> 1 & 3));
    rich.SetVAlign(VerticalAlignment(shape >> 3 & 3));
    rich.SetSize(Vector2((shape & 0x20) ? 0.0f : 160.0f, 90.0f));
    RenderSystem* render = RenderSystem::GetInstance();
    stage.root.LoadResources();
    render->BeginFrame();
    stage.root.Render();
    render->EndFrame();
    stage.root.UnloadResources();
    VandrilFuzz::ClearRecordedCalls();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Stage& stage = Start();
    const std::u16string text = ToText(data, size);
    CheckMarkup(text);
    Draw(stage, text, data[0]);
    return 0;
}
