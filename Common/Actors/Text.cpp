/*
 * Draws a single-style text actor and works out the string it shows. Each render asks
 * GetDisplayText. When the Text property has a string animator and the actor has a parent, that
 * method takes the two keys around the parent's current frame and blends them with
 * BlendTypewriter; otherwise it shows the stored text. Both paths pass through ToDisplayText, so
 * "$" keys are localized before any blending, and the typewriter works on the shown words.
 */
#include "Common/Actors/Text.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Animation/TypedAnimator.h"
#include "Common/Scene/ClassMetadata.h"

#include <cmath>

namespace Zobrel {

void Text::RegisterProperties()
{
    RegisterProperty<Text, std::string>("FontName", &Text::GetFontName, &Text::SetFontName);
    RegisterAnimatableProperty<Text, float>("FontSize", &Text::GetFontSize, &Text::SetFontSize);
    RegisterAnimatableProperty<Text, float>("LineIndent", &Text::GetLineIndent, &Text::SetLineIndent);
    RegisterAnimatableProperty<Text, std::string>("Text", &Text::GetText, &Text::SetText);
    RegisterAnimatableProperty<Text, Color>("TextColor", &Text::GetTextColor, &Text::SetTextColor);
    RegisterAnimatableProperty<Text, Color>("ShadowColor", &Text::GetShadowColor, &Text::SetShadowColor);
    RegisterAnimatableProperty<Text, HorizontalAlignment>("HAlign", &Text::GetHAlign, &Text::SetHAlign);
    RegisterAnimatableProperty<Text, VerticalAlignment>("VAlign", &Text::GetVAlign, &Text::SetVAlign);
    SetClassMetadata<Text>(MakeClassMetadata({
        "'Metadata::FontProperty' { Name 'FontName' }",
        "'Metadata::FloatProperty' { Name 'FontSize' }",
        "'Metadata::StringProperty' { Name 'Text' IsMultiline true Localizable true }",
        "'Metadata::ColorProperty' { Name 'TextColor' }",
        "'Metadata::ColorProperty' { Name 'ShadowColor' }",
        "'Metadata::EnumProperty' { Name 'HAlign' Values 'Left,Center,Right' }",
        "'Metadata::EnumProperty' { Name 'VAlign' Values 'Top,Center,Bottom' }",
        "'Metadata::FloatProperty' { Name 'LineIndent' }",
    }));
}

Text::Text() = default;

Text::~Text() = default;

void Text::RenderInContext(const RenderContext& context)
{
    if (!IsPresented())
        return;
    DrawTextBlock(context, GetSize(), GetDisplayText());
}

std::u16string Text::GetDisplayText() const
{
    // The keys are read from the animator itself, so the text between two keys can be blended
    // here.
    const auto* animator = dynamic_cast<const TypedAnimator<std::string>*>(GetAnimators().Find("Text"));
    if (animator && GetParent()) {
        const int frame = GetParent()->GetCurrentFrame();
        int key = 0;
        // The stored text is shown instead when no key lies at or before the frame, or when the
        // key found is the last one.
        if (animator->FindKeyAtOrBefore(frame, key) && unsigned(key + 1) < animator->GetKeyCount()) {
            const int f0 = animator->GetFrameNumber(key);
            const int f1 = animator->GetFrameNumber(key + 1);
            // Example: keys at frames 10 and 20 give t = 0.5 at frame 15.
            const float t = float(frame - f0) / float(f1 - f0);
            return BlendTypewriter(ToDisplayText(animator->GetKeyValue(key)),
                ToDisplayText(animator->GetKeyValue(key + 1)), t);
        }
    }
    return ToDisplayText(text);
}

std::u16string Text::BlendTypewriter(const std::u16string& from, const std::u16string& to, float t)
{
    // A `to` that is shorter than `from` or does not start with it cannot be typed out from it, so
    // `from` holds until the next key.
    if (to.compare(0, from.size(), from) != 0 || to.size() < from.size())
        return from;
    // Rounds to the nearest character count. Example: "ab" to "abcdef" at t = 0.4 gives floor(0.4
    // * 4 + 2 + 0.5) = floor(4.1) = 4, so "abcd".
    const float shown = std::floor(t * float(to.size() - from.size()) + float(from.size()) + 0.5f);
    // A negative t could give a negative count, so the count is clamped to zero; a count past the
    // end makes substr return all of `to`.
    return to.substr(0, size_t(std::max(0.0f, shown)));
}

} // namespace Zobrel
