/*
 * Draws an author's note: a rectangle filled with the actor's colour, outlined in black and
 * captioned in black. The caption is the note's text or, when that is empty, its parent's name.
 * The text is a multiline, localizable property, and the note answers hit tests by its bounding
 * rectangle.
 */
#include "Common/Actors/Sticker.h"

#include "Common/Core/Aabb2.h"
#include "Common/Core/Strings.h"
#include "Common/Objects/PropertyRegistration.h"
#include "Common/Render/RenderContextPush.h"
#include "Common/Render/RenderSystem.h"
#include "Common/Scene/ClassMetadata.h"

namespace Zobrel {

namespace {
    constexpr Color kInk { 0xFF000000 };
    constexpr float kTextSize = 15.0f;
} // namespace

void Sticker::RegisterProperties()
{
    RegisterProperty<Sticker, std::string>("Text", &Sticker::GetText, &Sticker::SetText);
    SetClassMetadata<Sticker>(MakeClassMetadata({
        "'Metadata::StringProperty' { Name 'Text' IsMultiline true Localizable true }",
    }));
}

Sticker::Sticker()
{
    SetColor(Color(0xFFFFFFC0));
    SetHitTestMethod(HIT_TEST_BOUNDING_RECT);
}

Sticker::~Sticker() = default;

void Sticker::RenderInContext(const RenderContext& context)
{
    if (!IsPresented())
        return;
    const RenderContextPush pushed(context);
    RenderSystem* render = RenderSystem::GetInstance();
    render->SetBlendMode(BLEND_ALPHA);
    // A note stays readable however its parents are tinted, so it draws in
    // its own colours, not the context's.
    const Vector2 origin(0.0f, 0.0f);
    // The fill goes first, then the outline over its edge, then the caption over both.
    render->DrawAabb2d(origin, GetSize(), GetColor(), true);
    render->DrawAabb2d(origin, GetSize(), kInk, false);
    // An empty text on a note without a parent draws an empty caption.
    const std::string shown = text.empty() && GetParent() ? GetParent()->GetName() : text;
    render->DrawTextWithDefaultFont(Aabb2(origin, GetSize()), WidenString(shown), kInk, kTextSize, 1, 1, 0.0f);
}

} // namespace Zobrel
