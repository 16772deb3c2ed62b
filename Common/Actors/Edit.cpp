#include "Common/Actors/Edit.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Core/Strings.h"
#include "Common/Core/Utf16.h"
#include "Common/Input/InputEvent.h"
#include "Common/Scene/ClassMetadata.h"
#include "Common/Scene/Scene.h"

namespace Zobrel {

namespace {
    // Escape, Ctrl+Z and the like arrive as characters too, but are no text.
    bool IsControlCode(char16_t unit) { return unit < 0x20 || unit == 0x7F; }

    // The last character's length in UTF-16 units: a surrogate pair goes
    // whole.
    size_t LastCharLength(const std::u16string& wide)
    {
        const size_t size = wide.size();
        return size >= 2 && IsTrailSurrogate(wide[size - 1]) && IsLeadSurrogate(wide[size - 2]) ? 2 : 1;
    }
} // namespace

void Edit::RegisterProperties()
{
    RegisterAnimatableProperty<Edit, std::string>("Text", &Edit::GetText, &Edit::SetText);
    RegisterProperty<Edit, int>("MaxLength", &Edit::GetMaxLength, &Edit::SetMaxLength);
    RegisterProperty<Edit, bool>("ExclusiveMode", &Edit::GetExclusiveMode, &Edit::SetExclusiveMode);
    RegisterProperty<Edit, std::string>("CaretChar", &Edit::GetCaretChar, &Edit::SetCaretChar);
    SetClassMetadata<Edit>(MakeClassMetadata({
        "'Metadata::StringProperty' { Name 'Text' }",
        "'Metadata::IntProperty' { Name 'MaxLength' }",
        "'Metadata::BoolProperty' { Name 'ExclusiveMode' }",
        "'Metadata::StringProperty' { Name 'CaretChar' }",
    }));
}

Edit::Edit() { SetFocusable(true); }

Edit::~Edit() = default;

void Edit::SetText(std::string value)
{
    if (value == text)
        return;
    text = std::move(value);
    if (Scene* scene = GetParentScene())
        scene->OnEditChange(this);
}

void Edit::DeleteLastChar()
{
    std::u16string wide = Utf8ToWide(text);
    if (wide.empty())
        return;
    wide.resize(wide.size() - LastCharLength(wide));
    SetText(WideToUtf8(wide));
}

void Edit::InsertChar(char16_t character)
{
    // The keyboard hands a character above U+FFFF over as its two halves, one
    // after the other; the lead waits for its trail so that the pair is
    // taken whole or not at all, and a lone half is never stored.
    const char16_t lead = pendingLead;
    pendingLead = 0;
    if (IsLeadSurrogate(character))
        pendingLead = character;
    else if (IsTrailSurrogate(character) && lead)
        InsertTyped({ lead, character });
    else if (!IsTrailSurrogate(character) && !IsControlCode(character))
        InsertTyped(std::u16string(1, character));
}

void Edit::InsertTyped(const std::u16string& typed)
{
    std::u16string wide = Utf8ToWide(text) + typed;
    if (int(wide.size()) > maxLength)
        return;
    const std::string proposed = WideToUtf8(wide);
    if (Scene* scene = GetParentScene(); scene && !scene->OnEditChanging(this, proposed))
        return;
    SetText(proposed);
}

void Edit::HandleKey(const InputEvent& event)
{
    if (!GetSkin())
        return;
    if (event.IsCharacter("KEYBOARD")) {
        InsertChar(event.GetCharacter());
        return;
    }
    // A lead surrogate pairs only with the character right after it.
    pendingLead = 0;
    if (event.IsButtonDownOrRepeat("KEYBOARD", "BACKSPACE"))
        DeleteLastChar();
}

void Edit::DoFocusedInput(const InputEvent& event)
{
    if (!exclusiveMode)
        HandleKey(event);
}

void Edit::DoModalInput(const InputEvent& event)
{
    if (exclusiveMode)
        HandleKey(event);
}

void Edit::Update(int timeDelta)
{
    // Only the caret's first byte is shown; an empty caret shows nothing
    // rather than a zero byte the presenter would draw as a glyph.
    SetSkinText(caretChar.empty() ? text : text + caretChar[0]);
    SkinnedControl::Update(timeDelta);
}

void Edit::ShowState(int state) { PlaySkinState(GetStateName(state)); }

void Edit::OnFocusGained() { ShowState(STATE_FOCUS); }

void Edit::OnFocusLost() { ShowState(GetEnabled() ? STATE_NORMAL : STATE_DISABLE); }

void Edit::UpdateSkinState() { ShowState(GetRestingState()); }

} // namespace Zobrel
