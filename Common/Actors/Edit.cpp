#include "Common/Actors/Edit.h"

#include "Common/Animation/AnimatablePropertyRegistration.h"
#include "Common/Core/Strings.h"
#include "Common/Input/InputEvent.h"
#include "Common/Scene/ClassMetadata.h"
#include "Common/Scene/Scene.h"

namespace Zobrel {

namespace {
    // Codes below this are control characters, not typed text.
    constexpr char16_t kFirstTypedCode = 20;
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
    wide.pop_back();
    SetText(WideToUtf8(wide));
}

void Edit::InsertChar(char16_t character)
{
    if (character < kFirstTypedCode)
        return;
    std::u16string wide = Utf8ToWide(text) + character;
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
    if (event.IsButtonDownOrRepeat("KEYBOARD", "BACKSPACE"))
        DeleteLastChar();
    else if (event.IsCharacter("KEYBOARD"))
        InsertChar(event.GetCharacter());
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
