/*
 * Draws a text block's string in the actor's rectangle. It also turns stored UTF-8 strings into
 * the UTF-16 text that is drawn, localizing any that begin with "$".
 */
#include "Common/Actors/TextBlock.h"

#include "Common/Actors/ActorServices.h"
#include "Common/Core/Aabb2.h"
#include "Common/Core/Strings.h"
#include "Common/Render/FontSystem.h"
#include "Common/Render/RenderContextPush.h"
#include "Common/Render/RenderSystem.h"

namespace Zobrel {

void TextBlock::DrawTextBlock(const RenderContext& context, const Vector2& size, const std::u16string& text) const
{
    const Font* font = FontSystem::GetInstance()->GetFont(fontName);
    const RenderContextPush pushed(context);
    RenderSystem::GetInstance()->DrawTextInRect(Aabb2(Vector2(0.0f, 0.0f), size), text,
        Color::Modulate(textColor, context.color), fontSize, font, hAlign, vAlign, lineIndent);
}

std::u16string TextBlock::ToDisplayText(const std::string& text)
{
    // The "$" is dropped before the lookup: "$title" looks up "title".
    if (!text.empty() && text[0] == '$')
        return Utf8ToWide(ActorServices::Localize(text.substr(1)));
    return Utf8ToWide(text);
}

} // namespace Zobrel
