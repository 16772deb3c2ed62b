/*
 * Feeds hand-built wxMouseEvent and wxKeyEvent objects to wxWidgets::Mouse and
 * wxWidgets::Keyboard, then reads back what each queued after Update, as "COMPONENT type" lines.
 * In those lines type 1 is a press, 2 a release and 3 a key repeat, and character events appear as
 * "#code". The tests cover double clicks, wheel notches, position changes, the key name table,
 * surrogate pairs, pausing, and letting go of held buttons after a focus loss.
 */
#include "Platforms/wxWidgets/Keyboard.h"
#include "Platforms/wxWidgets/Mouse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <wx/event.h>

#include <string>
#include <vector>

namespace {

using namespace Zobrel;
using testing::ElementsAre;

// Events as "COMPONENT type" lines, characters as "#code".
std::vector<std::string> Describe(const InputDevice& device)
{
    std::vector<std::string> lines;
    for (const InputEvent& event : device.GetPendingEvents())
        lines.push_back(event.type == INPUT_CHARACTER ? "#" + std::to_string(event.GetCharacter())
                                                      : event.componentId + " " + std::to_string(event.type));
    return lines;
}

// Only the wheel rotation, the wheel axis and the left button's down flag are set before the event
// goes to OnMouseEvent.
void Send(wxWidgets::Mouse& mouse, wxEventType type, int wheelRotation = 0,
          wxMouseWheelAxis axis = wxMOUSE_WHEEL_VERTICAL, bool leftDown = false)
{
    wxMouseEvent event(type);
    event.m_wheelRotation = wheelRotation;
    event.m_wheelAxis = axis;
    event.SetLeftDown(leftDown);
    mouse.OnMouseEvent(event);
}

// The hardware code goes into m_rawFlags. The result is OnKeyEvent's return value, true when the
// keyboard took the event.
bool Send(wxWidgets::Keyboard& keyboard, wxEventType type, int keyCode, wxChar character = 0,
          wxUint32 hardwareCode = 0)
{
    wxKeyEvent event(type);
    event.m_keyCode = keyCode;
    event.m_uniChar = character;
    event.m_rawFlags = hardwareCode;
    return keyboard.OnKeyEvent(event);
}

// A key of the hardware code, as GTK delivers it.
bool SendKey(wxWidgets::Keyboard& keyboard, wxEventType type, wxUint32 hardwareCode, int keyCode)
{
    return Send(keyboard, type, keyCode, 0, hardwareCode);
}

TEST(MouseTest, DoubleClickIsASecondPress)
{
    wxWidgets::Mouse mouse;
    // A double click counts as a second press of its button. The middle button gives no event.
    for (wxEventType type : { wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP, wxEVT_MIDDLE_DOWN,
                              wxEVT_RIGHT_DCLICK })
        Send(mouse, type);
    mouse.Update(false);
    // The right double click alone presses RIGHT_BUTTON, which stays held.
    EXPECT_THAT(Describe(mouse), ElementsAre("LEFT_BUTTON 1", "LEFT_BUTTON 2", "LEFT_BUTTON 1", "LEFT_BUTTON 2",
                                             "RIGHT_BUTTON 1"));
    EXPECT_FALSE(mouse.IsButtonPressed("LEFT_BUTTON"));
    EXPECT_TRUE(mouse.IsButtonPressed("RIGHT_BUTTON"));
}

TEST(MouseTest, WheelNotchIsAPressAndReleaseOfItsDirection)
{
    wxWidgets::Mouse mouse;
    // A notch of either size gives one press and release in its direction. -120 is WHEEL_DOWN, 240
    // is a single WHEEL_UP pair, and 0 gives nothing.
    Send(mouse, wxEVT_MOUSEWHEEL, -120);
    Send(mouse, wxEVT_MOUSEWHEEL, 240);
    Send(mouse, wxEVT_MOUSEWHEEL, 0);
    // Sideways scrolling is not the wheel.
    Send(mouse, wxEVT_MOUSEWHEEL, 120, wxMOUSE_WHEEL_HORIZONTAL);
    mouse.Update(true);
    EXPECT_THAT(Describe(mouse), ElementsAre("WHEEL_DOWN 1", "WHEEL_DOWN 2", "WHEEL_UP 1", "WHEEL_UP 2"));
    EXPECT_FALSE(mouse.IsButtonPressed("WHEEL_DOWN"));
}

TEST(MouseTest, PositionChangesFollowTheButtonEvents)
{
    wxWidgets::Mouse mouse;
    mouse.SetPosition(10, 20);
    Send(mouse, wxEVT_LEFT_DOWN);
    mouse.Update(true);
    // The button event comes first, then the position changes of X and Y.
    EXPECT_THAT(Describe(mouse), ElementsAre("LEFT_BUTTON 1", "X 5", "Y 5"));
    // The same position again reports nothing, and moving only X reports only X.
    mouse.SetPosition(10, 20);
    mouse.Update(true);
    EXPECT_THAT(Describe(mouse), ElementsAre());
    mouse.SetPosition(11, 20);
    mouse.Update(true);
    EXPECT_THAT(Describe(mouse), ElementsAre("X 5"));
}

TEST(KeyboardTest, HeldKeyRepeatsAndCharactersPassThrough)
{
    wxWidgets::Keyboard keyboard;
    EXPECT_TRUE(Send(keyboard, wxEVT_KEY_DOWN, 'A'));
    EXPECT_TRUE(Send(keyboard, wxEVT_CHAR, 'A', 'a'));
    // A second down while A is held is a repeat (type 3), not a new press.
    EXPECT_TRUE(Send(keyboard, wxEVT_KEY_DOWN, 'A'));
    EXPECT_TRUE(Send(keyboard, wxEVT_KEY_UP, 'A'));
    // An unnamed key still types its character.
    EXPECT_TRUE(Send(keyboard, wxEVT_CHAR, 0, 0xE9));
    keyboard.Update(true);
    // The character event has an empty component id and code 97. The key event's character is 0.
    EXPECT_THAT(Describe(keyboard), ElementsAre("A 1", "#97", "A 3", "A 2", "#233"));
    EXPECT_EQ(keyboard.GetPendingEvents()[0].GetCharacter(), 0);
    EXPECT_TRUE(keyboard.GetPendingEvents()[1].componentId.empty());
}

TEST(KeyboardTest, CharacterBeyondSixteenBitsBecomesItsSurrogatePair)
{
    wxWidgets::Keyboard keyboard;
    Send(keyboard, wxEVT_CHAR, 0, 0x1F600);
    keyboard.Update(true);
    // 0x1F600 minus 0x10000 is 0xF600. 0xD800 plus its top ten bits (0x3D) gives 0xD83D, and
    // 0xDC00 plus its low ten bits (0x200) gives 0xDE00.
    EXPECT_THAT(Describe(keyboard), ElementsAre("#55357", "#56832")); // D83D DE00
}

TEST(KeyboardTest, UnnamedCodesAndOtherEventsAreLeftToThePlatform)
{
    wxWidgets::Keyboard keyboard;
    // 600 lies past the name table, code 1 has no name, and -5 is negative. A false return leaves
    // the event to wxWidgets, and a CHAR_HOOK event is not taken either.
    EXPECT_FALSE(Send(keyboard, wxEVT_KEY_DOWN, 600));
    EXPECT_FALSE(Send(keyboard, wxEVT_KEY_UP, 600));
    EXPECT_FALSE(Send(keyboard, wxEVT_KEY_DOWN, 1));
    EXPECT_FALSE(Send(keyboard, wxEVT_KEY_DOWN, -5));
    EXPECT_FALSE(Send(keyboard, wxEVT_CHAR_HOOK, 'A'));
    keyboard.Update(true);
    EXPECT_TRUE(keyboard.GetPendingEvents().empty());
}

TEST(KeyboardTest, WithoutProcessingQueuedEventsAreDropped)
{
    wxWidgets::Keyboard keyboard;
    Send(keyboard, wxEVT_KEY_DOWN, 'Q');
    // Update(false) discards the queued press, but the button still records Q as held.
    keyboard.Update(false);
    EXPECT_TRUE(keyboard.GetPendingEvents().empty());
    keyboard.Update(true);
    EXPECT_TRUE(keyboard.GetPendingEvents().empty());
    EXPECT_TRUE(keyboard.IsButtonPressed("Q"));
}

TEST(KeyboardTest, GtkCodesPressTheAltAndKeypadOperatorButtons)
{
    const struct {
        int code;
        const char* name;
    } cases[] = { { WXK_ALT, "ALT" },
                  { WXK_NUMPAD_MULTIPLY, "NUMPAD_MULTIPLY" },
                  { WXK_NUMPAD_ADD, "NUMPAD_ADD" },
                  { WXK_NUMPAD_SUBTRACT, "NUMPAD_SUBTRACT" },
                  { WXK_NUMPAD_DECIMAL, "NUMPAD_DECIMAL" },
                  { WXK_NUMPAD_DIVIDE, "NUMPAD_DIVIDE" } };
    wxWidgets::Keyboard keyboard;
    for (const auto& c : cases) {
        // Each code must be taken and must also press the button of that name.
        EXPECT_TRUE(Send(keyboard, wxEVT_KEY_DOWN, c.code)) << c.name;
        EXPECT_TRUE(keyboard.IsButtonPressed(c.name)) << c.name;
    }
}

// Every named key code; all other codes below 512 have no name.
TEST(KeyboardTest, KeyNameTable)
{
    // Codes 307 and 309 both name ALT. Each numpad operator has two codes, one in 334–339 and one
    // in 387–392; 336 and 389 have no name.
    std::map<int, std::string> expected = {
        { 8, "BACKSPACE" }, { 9, "TAB" }, { 13, "RETURN" }, { 27, "ESCAPE" }, { 32, "SPACE" }, { 39, "'" },
        { 43, "PLUS" }, { 44, "COMMA" }, { 45, "MINUS" }, { 46, "PERIOD" }, { 47, "/" }, { 59, ";" }, { 61, "=" },
        { 91, "[" }, { 92, "\\" }, { 93, "]" }, { 96, "`" }, { 127, "DELETE" }, { 306, "SHIFT" },
        { 307, "ALT" }, { 308, "CONTROL" }, { 309, "ALT" }, { 310, "PAUSE" }, { 311, "CAPITAL" }, { 312, "END" },
        { 313, "HOME" }, { 314, "LEFT_ARROW" }, { 315, "UP_ARROW" }, { 316, "RIGHT_ARROW" },
        { 317, "DOWN_ARROW" }, { 322, "INSERT" }, { 334, "NUMPAD_MULTIPLY" }, { 335, "NUMPAD_ADD" },
        { 337, "NUMPAD_SUBTRACT" }, { 338, "NUMPAD_DECIMAL" }, { 339, "NUMPAD_DIVIDE" }, { 364, "NUM_LOCK" },
        { 365, "SCROLL_LOCK" }, { 366, "PAGE_UP" }, { 367, "PAGE_DOWN" }, { 387, "NUMPAD_MULTIPLY" },
        { 388, "NUMPAD_ADD" }, { 390, "NUMPAD_SUBTRACT" }, { 391, "NUMPAD_DECIMAL" }, { 392, "NUMPAD_DIVIDE" },
        { 48, "0" }, { 57, "9" }, { 65, "A" }, { 77, "M" }, { 90, "Z" }, { 324, "NUMPAD_0" }, { 333, "NUMPAD_9" },
        { 340, "F1" }, { 349, "F10" }, { 351, "F12" },
    };
    // The loops fill the runs between the listed ends: digits 1 to 8, letters B to Y, NUMPAD_1 to
    // NUMPAD_8, and F2 to F11 (341 − 339 = 2, 350 − 339 = 11).
    for (int code = 49; code < 57; ++code)
        expected[code] = std::string(1, static_cast<char>(code));
    for (int code = 66; code < 90; ++code)
        expected[code] = std::string(1, static_cast<char>(code));
    for (int code = 325; code < 333; ++code)
        expected[code] = "NUMPAD_" + std::to_string(code - 324);
    for (int code = 341; code < 351; ++code)
        expected[code] = "F" + std::to_string(code - 339);

    const auto& names = wxWidgets::Keyboard::GetKeyNames();
    // Every code below KEY_CODE_COUNT is compared, so a name added or lost anywhere shows up.
    for (int code = 0; code < wxWidgets::Keyboard::KEY_CODE_COUNT; ++code) {
        auto found = expected.find(code);
        EXPECT_EQ(names[code], found == expected.end() ? "" : found->second) << "key code " << code;
    }
    // A code past the table gives an empty name.
    EXPECT_EQ(wxWidgets::Keyboard::GetKeyName(600), "");

    // One button per name: 10 digits, 26 letters and the rest.
    wxWidgets::Keyboard keyboard;
    EXPECT_NE(keyboard.GetButton("\\"), nullptr);
    EXPECT_NE(keyboard.GetButton("F12"), nullptr);
}

// The window that lost the focus hears no release; letting go of what is
// held gives the releases, so the next press is a press, not a repeat.
TEST(KeyboardTest, HeldKeysAndButtonsAreLetGoWithTheirReleases)
{
    wxWidgets::Keyboard keyboard;
    Send(keyboard, wxEVT_KEY_DOWN, 'A');
    Send(keyboard, wxEVT_KEY_DOWN, WXK_SHIFT);
    Send(keyboard, wxEVT_KEY_DOWN, 'B');
    Send(keyboard, wxEVT_KEY_UP, 'B');
    keyboard.Update(true);
    // This releases A and SHIFT, which were still held after the first Update. B was already up,
    // so it gets no release.
    keyboard.ReleaseHeldButtons();
    Send(keyboard, wxEVT_KEY_DOWN, 'A');
    keyboard.Update(true);
    // The A down after the release is a fresh press (1), not a repeat.
    EXPECT_THAT(Describe(keyboard), ElementsAre("A 2", "SHIFT 2", "A 1"));
    EXPECT_FALSE(keyboard.IsButtonPressed("SHIFT"));

    wxWidgets::Mouse mouse;
    Send(mouse, wxEVT_RIGHT_DOWN);
    mouse.Update(true);
    // The mouse likewise reports the right button's release at the next Update.
    mouse.ReleaseHeldButtons();
    mouse.Update(true);
    EXPECT_THAT(Describe(mouse), ElementsAre("RIGHT_BUTTON 2"));
    EXPECT_FALSE(mouse.IsButtonPressed("RIGHT_BUTTON"));
}

// A release goes by the key that was pressed, whatever code it carries; keys
// that share a button hold it until the last is let go.
TEST(KeyboardTest, AReleaseLetsGoOfWhatItsKeysPressHeld)
{
    constexpr wxUint32 KEYPAD_8 = 80, LEFT_SHIFT = 50, RIGHT_SHIFT = 62, KEY_A = 38;
    wxWidgets::Keyboard keyboard;
    // Keys are matched by hardware code. The repeat and the release carry WXK_NUMPAD_UP, yet both
    // act on NUMPAD_8, the button the press chose.
    EXPECT_TRUE(SendKey(keyboard, wxEVT_KEY_DOWN, KEYPAD_8, WXK_NUMPAD8));
    // Its repeat and release under Shift, or after NumLock went off.
    EXPECT_TRUE(SendKey(keyboard, wxEVT_KEY_DOWN, KEYPAD_8, WXK_NUMPAD_UP));
    EXPECT_TRUE(SendKey(keyboard, wxEVT_KEY_UP, KEYPAD_8, WXK_NUMPAD_UP));
    EXPECT_FALSE(keyboard.IsButtonPressed("NUMPAD_8"));

    SendKey(keyboard, wxEVT_KEY_DOWN, LEFT_SHIFT, WXK_SHIFT);
    // Both shift keys map to SHIFT. It is pressed once and released only when the second key goes
    // up.
    SendKey(keyboard, wxEVT_KEY_DOWN, RIGHT_SHIFT, WXK_SHIFT);
    SendKey(keyboard, wxEVT_KEY_UP, RIGHT_SHIFT, WXK_SHIFT);
    EXPECT_TRUE(keyboard.IsButtonPressed("SHIFT"));
    SendKey(keyboard, wxEVT_KEY_UP, LEFT_SHIFT, WXK_SHIFT);

    // A release of a key the keyboard never saw pressed changes nothing.
    keyboard.SetButtonState("A", true);
    // SetButtonState queues no event, as the expected list shows. The release of a key never seen
    // pressed returns false.
    EXPECT_FALSE(SendKey(keyboard, wxEVT_KEY_UP, KEY_A, 'A'));
    EXPECT_TRUE(keyboard.IsButtonPressed("A"));
    keyboard.Update(true);
    EXPECT_THAT(Describe(keyboard),
        ElementsAre("NUMPAD_8 1", "NUMPAD_8 3", "NUMPAD_8 2", "SHIFT 1", "SHIFT 2"));
}

// What comes while the game is paused is dropped, but for the releases of
// what the device held before.
TEST(KeyboardTest, APausedKeyboardTakesOnlyReleasesOfHeldKeys)
{
    wxWidgets::Keyboard keyboard;
    Send(keyboard, wxEVT_KEY_DOWN, 'A');
    keyboard.SetPaused(true);
    // Presses and characters during the pause return false. A's release is still taken, because A
    // was held before the pause.
    EXPECT_FALSE(Send(keyboard, wxEVT_KEY_DOWN, 'B'));
    EXPECT_FALSE(Send(keyboard, wxEVT_CHAR, 'B', 'b'));
    Send(keyboard, wxEVT_KEY_UP, 'A');
    keyboard.SetPaused(false);
    // B's press belonged to the pause, so its release after the pause is dropped too.
    Send(keyboard, wxEVT_KEY_UP, 'B');
    keyboard.Update(true);
    EXPECT_THAT(Describe(keyboard), ElementsAre("A 1", "A 2"));
    EXPECT_FALSE(keyboard.IsButtonPressed("B"));
}

TEST(MouseTest, APausedMouseTakesOnlyReleasesOfHeldButtons)
{
    wxWidgets::Mouse mouse;
    Send(mouse, wxEVT_RIGHT_DOWN);
    mouse.SetPaused(true);
    // While paused, the wheel turn and the new left press are dropped, but the right button's
    // release is taken.
    Send(mouse, wxEVT_MOUSEWHEEL, 120);
    Send(mouse, wxEVT_LEFT_DOWN);
    Send(mouse, wxEVT_RIGHT_UP);
    mouse.SetPaused(false);
    // The button pressed while paused is the pause's until it is let go,
    // and so is a turn of the wheel while it is held.
    Send(mouse, wxEVT_MOUSEWHEEL, 120, wxMOUSE_WHEEL_VERTICAL, true);
    Send(mouse, wxEVT_LEFT_UP);
    // With the left button up again, the wheel counts once more.
    Send(mouse, wxEVT_MOUSEWHEEL, -120);
    mouse.Update(true);
    EXPECT_THAT(Describe(mouse), ElementsAre("RIGHT_BUTTON 1", "RIGHT_BUTTON 2", "WHEEL_DOWN 1", "WHEEL_DOWN 2"));
    EXPECT_FALSE(mouse.IsButtonPressed("LEFT_BUTTON"));
}

// A button let go of at the focus loss has had its release: its own comes
// to nothing. One whose release went elsewhere is up once an event says so.
TEST(MouseTest, AButtonLetGoOfAtTheFocusLossIsReleasedOnce)
{
    wxWidgets::Mouse mouse;
    Send(mouse, wxEVT_LEFT_DOWN);
    Send(mouse, wxEVT_RIGHT_DOWN);
    // Both releases come out here, so the later LEFT_UP adds nothing.
    mouse.ReleaseHeldButtons();
    Send(mouse, wxEVT_LEFT_UP);
    // The right button's release went elsewhere.
    Send(mouse, wxEVT_MOTION);
    // No second RIGHT_BUTTON release follows, and the wheel is taken, so no button is left held.
    Send(mouse, wxEVT_MOUSEWHEEL, 120);
    mouse.Update(true);
    EXPECT_THAT(Describe(mouse), ElementsAre("LEFT_BUTTON 1", "RIGHT_BUTTON 1", "LEFT_BUTTON 2", "RIGHT_BUTTON 2",
                                             "WHEEL_UP 1", "WHEEL_UP 2"));
}

} // namespace
