/*
 * Tests input events and devices directly, with no input system. PollingDevice is a MOUSE device
 * at index 0 with an X axis that starts at 0.5 within the range 0..1 and a LEFT_BUTTON. Its Update
 * does nothing, so state changes only through the setters the tests call. The tests cover values
 * read by event type, event predicates, axis offset and range, lookups by component kind, the axis
 * noise threshold, button events ordered by name, and fatal misuse.
 */
#include "Common/Input/InputDevice.h"

#include <gtest/gtest.h>

namespace {

using namespace Zobrel;

class PollingDevice : public InputDevice {
public:
    PollingDevice()
        : InputDevice("MOUSE", 0)
    {
        AddAxis("X", 0.5f, 0.0f, 1.0f);
        AddButton("LEFT_BUTTON");
    }
    void Update(bool) override { }
};

TEST(InputEventTest, ValueReadsOnlyForItsType)
{
    InputEvent button(INPUT_BUTTON_DOWN, "MOUSE", 0, "LEFT_BUTTON");
    // A button event ignores the character set on it and reads back 0, and a character event reads
    // 0 as its axis value.
    button.SetCharacter(65);
    EXPECT_EQ(button.GetCharacter(), 0);
    InputEvent character(INPUT_CHARACTER, "KEYBOARD", 0, "");
    character.SetCharacter(65);
    EXPECT_EQ(character.GetCharacter(), 65);
    EXPECT_EQ(character.GetAxisValue(), 0.0f);
    InputEvent axis(INPUT_AXIS_CHANGE, "MOUSE", 0, "X");
    axis.SetAxisValue(0.25f);
    EXPECT_EQ(axis.GetAxisValue(), 0.25f);
    EXPECT_EQ(InputEvent().type, INPUT_UNKNOWN);
}

TEST(InputEventTest, PredicatesMatchTypeDeviceAndComponentButNotIndex)
{
    const InputEvent down(INPUT_BUTTON_DOWN, "VIRTUAL", 3, "BUTTON_A");
    const InputEvent repeat(INPUT_BUTTON_REPEAT, "KEYBOARD", 0, "A");
    const InputEvent axis(INPUT_AXIS_CHANGE, "VIRTUAL", 1, "Y");
    EXPECT_TRUE(down.IsVirtualButtonDown("BUTTON_A"));
    EXPECT_TRUE(down.IsVirtualButtonDownOrRepeat("BUTTON_A"));
    EXPECT_FALSE(down.IsVirtualButtonUp("BUTTON_A"));
    // Device types compare case-sensitively, and the index (3 here, 1 for the axis) plays no part.
    EXPECT_FALSE(down.IsButtonDown("virtual", "BUTTON_A"));
    EXPECT_TRUE(repeat.IsButtonDownOrRepeat("KEYBOARD", "A"));
    // A repeat satisfies DownOrRepeat but not Down.
    EXPECT_FALSE(repeat.IsButtonDown("KEYBOARD", "A"));
    EXPECT_TRUE(axis.IsVirtualAnyOf2AxesChange("X", "Y"));
    EXPECT_TRUE(axis.IsVirtualAnyOf3AxesChange("A", "B", "Y"));
    EXPECT_FALSE(axis.IsVirtualAnyOf2AxesChange("X", "Z"));
    EXPECT_FALSE(InputEvent(INPUT_CHARACTER, "KEYBOARD", 0, "").IsCharacter("MOUSE"));
}

TEST(InputComponentTest, AxisOffsetAndRange)
{
    PollingDevice device;
    InputAxis* axis = device.GetAxis("X");
    axis->offset = 2.0f;
    // The offset is added to the set value: 10 + 2 = 12. prevValue keeps the starting 0.5, so the
    // delta is 12 - 0.5 = 11.5.
    device.SetAxisValue("X", 10.0f);
    EXPECT_EQ(axis->value, 12.0f);
    EXPECT_EQ(axis->prevValue, 0.5f);
    EXPECT_EQ(axis->GetDelta(), 11.5f);
    EXPECT_EQ(device.GetAxisRange("X"), Vector2(0.0f, 1.0f));
    // Changing the maximum leaves the minimum at 0.
    device.SetAxisRangeMax("X", 4.0f);
    EXPECT_EQ(device.GetAxisRangeMax("X"), 4.0f);
    EXPECT_EQ(device.GetAxisRangeMin("X"), 0.0f);
}

TEST(InputComponentTest, LookupsByKind)
{
    PollingDevice device;
    EXPECT_NE(device.GetComponent("X"), nullptr);
    // Kind-specific lookups return null for a component of the other kind, and names compare
    // case-sensitively.
    EXPECT_EQ(device.GetButton("X"), nullptr);
    EXPECT_EQ(device.GetAxis("LEFT_BUTTON"), nullptr);
    EXPECT_EQ(device.GetComponent("x"), nullptr);
    device.SetButtonState("LEFT_BUTTON", true);
    EXPECT_TRUE(device.IsButtonPressed("LEFT_BUTTON"));
    // Setting the state changes only pressed; prevPressed stays false.
    EXPECT_FALSE(device.GetButton("LEFT_BUTTON")->prevPressed);
}

TEST(InputDeviceTest, AxisChangesBelowOneThousandthAreNoise)
{
    // 0.501 is a hair closer than 0.001 to 0.5 in single precision, so the
    // smallest reported step is taken a little wider.
    const struct {
        float to;
        bool reported;
    } cases[] = { { 0.5005f, false }, { 0.4995f, false }, { 0.5011f, true }, { 0.4989f, true }, { 0.5f, false } };
    for (const auto& c : cases) {
        // A fresh device per case compares each value against the starting 0.5.
        PollingDevice device;
        device.SetAxisValue("X", c.to);
        device.EmitAxisChangeEvents();
        ASSERT_EQ(device.GetPendingEvents().size(), c.reported ? 1u : 0u) << c.to;
        if (c.reported) {
            const InputEvent& event = device.GetPendingEvents()[0];
            EXPECT_TRUE(event.IsAxisChange("MOUSE", "X"));
            EXPECT_EQ(event.GetAxisValue(), c.to);
        }
    }
}

TEST(InputDeviceTest, ButtonChangeEventsInNameOrder)
{
    PollingDevice device;
    device.AddButton("A_BUTTON");
    device.SetButtonState("LEFT_BUTTON", true);
    device.SetButtonState("A_BUTTON", true);
    // A_BUTTON goes down and up again within one frame, and only the up is reported.
    device.SetButtonState("A_BUTTON", false);
    device.EmitButtonChangeEvents();
    ASSERT_EQ(device.GetPendingEvents().size(), 2u);
    // A_BUTTON comes first by name, although it was added after LEFT_BUTTON.
    EXPECT_TRUE(device.GetPendingEvents()[0].IsButtonUp("MOUSE", "A_BUTTON"));
    EXPECT_TRUE(device.GetPendingEvents()[1].IsButtonDown("MOUSE", "LEFT_BUTTON"));
    device.ClearEvents();
    EXPECT_TRUE(device.GetPendingEvents().empty());
}

TEST(InputDeviceDeathTest, MisuseIsFatal)
{
    PollingDevice device;
    // X already exists as an axis, so a button of the same name is refused.
    EXPECT_EXIT(device.AddButton("X"), testing::ExitedWithCode(1),
                "Device \"MOUSE\" already contains component \"X\"");
    EXPECT_EXIT(device.AddButton(""), testing::ExitedWithCode(1), "Device \"MOUSE\": a button needs a name");
    EXPECT_EXIT(device.AddComponent(nullptr), testing::ExitedWithCode(1),
        "Device \"MOUSE\": a component needs a name");
    // The component exists, but not as the kind asked for.
    EXPECT_EXIT(
        device.IsButtonPressed("X"), testing::ExitedWithCode(1), "Device \"MOUSE\" 0 has no button \"X\"");
    EXPECT_EXIT(device.GetAxisValue("LEFT_BUTTON"), testing::ExitedWithCode(1),
        "Device \"MOUSE\" 0 has no axis \"LEFT_BUTTON\"");
    EXPECT_EXIT(device.GetComponentSafe("Z"), testing::ExitedWithCode(1),
        "Device \"MOUSE\" 0 has no component \"Z\"");
}

} // namespace
