#pragma once

#include "Common/Actors/SkinnedControl.h"

#include <string>

namespace Zobrel {

// The skinned single-line text entry: keyboard characters and backspace,
// a length limit in UTF-16 units, the scene asked before a typed character
// is taken and told after every change, and a caret after the text.
class Edit : public AnimableClass<Edit, SkinnedControl> {
public:
    Edit();
    ~Edit() override;

    static void RegisterProperties();

    void Update(int timeDelta) override;
    void DoFocusedInput(const InputEvent& event) override;
    void DoModalInput(const InputEvent& event) override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    void UpdateSkinState() override;

    void DeleteLastChar();
    void InsertChar(char16_t character);
    void HandleKey(const InputEvent& event);

    std::string GetText() const { return text; }
    // A different text is stored and reported to the scene.
    void SetText(std::string value);
    int GetMaxLength() const { return maxLength; }
    void SetMaxLength(int value) { maxLength = value; }
    bool GetExclusiveMode() const { return exclusiveMode; }
    void SetExclusiveMode(bool value) { exclusiveMode = value; }
    std::string GetCaretChar() const { return caretChar; }
    void SetCaretChar(std::string value) { caretChar = std::move(value); }

private:
    void ShowState(int state);
    // Asks the scene, then appends a whole character's units.
    void InsertTyped(const std::u16string& typed);

    std::string text;
    int maxLength = 50;
    bool exclusiveMode = true;
    std::string caretChar = "_";
    // The first half of a surrogate pair, until its second half comes.
    char16_t pendingLead = 0;
};

template <>
inline constexpr const char* RegisteredClassName<Edit> = "Zobrel::Edit";

} // namespace Zobrel
