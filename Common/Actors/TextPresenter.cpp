/*
 * Registers the style properties of a skin's text slot and draws its text through TextBlock, so
 * "$" strings are localized here too. No Text property is registered, so a presenter's string
 * never reaches a scene. It starts as defaultText and changes only through SetText.
 */
#include "Common/Actors/TextPresenter.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Scene/ClassMetadata.h"

namespace Zobrel {

// Empty until assigned. A presenter made before an assignment keeps the value it copied.
std::string TextPresenter::defaultText;

void TextPresenter::RegisterProperties()
{
    using P = TextPresenter;
    // FontName can be keyed here, while Text registers it as a plain property.
    RegisterAnimatableProperty<P, std::string>("FontName", &P::GetFontName, &P::SetFontName);
    RegisterAnimatableProperty<P, Color>("TextColor", &P::GetTextColor, &P::SetTextColor);
    RegisterAnimatableProperty<P, Color>("ShadowColor", &P::GetShadowColor, &P::SetShadowColor);
    RegisterAnimatableProperty<P, float>("FontSize", &P::GetFontSize, &P::SetFontSize);
    RegisterAnimatableProperty<P, HorizontalAlignment>("HAlign", &P::GetHAlign, &P::SetHAlign);
    RegisterAnimatableProperty<P, VerticalAlignment>("VAlign", &P::GetVAlign, &P::SetVAlign);
    RegisterAnimatableProperty<P, float>("LineIndent", &P::GetLineIndent, &P::SetLineIndent);
    SetClassMetadata<P>(MakeClassMetadata({
        "'Metadata::ColorProperty' { Name 'TextColor' }",
        "'Metadata::ColorProperty' { Name 'ShadowColor' }",
        "'Metadata::FloatProperty' { Name 'FontSize' }",
        "'Metadata::StringProperty' { Name 'FontName' }",
        "'Metadata::EnumProperty' { Name 'HAlign' Values 'Left,Center,Right' }",
        "'Metadata::EnumProperty' { Name 'VAlign' Values 'Top,Center,Bottom' }",
        "'Metadata::FloatProperty' { Name 'LineIndent' }",
    }));
}

TextPresenter::TextPresenter()
    : text(defaultText)
{
}

TextPresenter::~TextPresenter() = default;

void TextPresenter::RenderInContext(const RenderContext& context)
{
    // A presenter that is not presented draws nothing, whatever its text.
    if (!IsPresented())
        return;
    DrawTextBlock(context, GetSize(), ToDisplayText(text));
}

} // namespace Zobrel
