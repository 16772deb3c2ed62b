/*
 * Tests the desktop input system that DesktopInputTest builds, with a fake window host. It checks
 * which devices and players exist at start, input status stored per device type, the order of a
 * frame's events, how events find their devices, and fatal misuse. Physical input is fed through
 * the mouse and keyboard event handlers before each Input().Update.
 */
#include "tests/Common/Input/DesktopInputFixture.h"

#include <gmock/gmock.h>

namespace {

using namespace InputTesting;
using testing::ElementsAre;

using InputSystemTest = DesktopInputTest;

TEST_F(InputSystemTest, DesktopDevicesAndPlayers)
{
    EXPECT_NE(Input().FindDevice("MOUSE", 0), nullptr);
    // Only index 0 of each desktop device exists, and type names compare case-sensitively.
    EXPECT_EQ(Input().FindDevice("MOUSE", 1), nullptr);
    EXPECT_EQ(Input().FindDevice("mouse", 0), nullptr);
    EXPECT_TRUE(Input().IsDeviceOfTypePlugged("JOYSTICK"));
    EXPECT_FALSE(Input().IsDeviceOfTypePlugged("FINGER"));
    EXPECT_EQ(Input().GetActivePlayerCount(), 1);
    EXPECT_TRUE(Input().GetVirtualDevice(0)->IsPluggedAndEnabled());
    // Only player 0's virtual device is plugged and enabled; players 1 to 3 are neither.
    for (int player = 1; player < 4; ++player) {
        EXPECT_FALSE(Input().GetVirtualDevice(player)->IsEnabled());
        EXPECT_FALSE(Input().GetVirtualDevice(player)->IsPlugged());
    }
    EXPECT_FALSE(Input().HasDeviceListChanged());
}

TEST_F(InputSystemTest, InputStatusIsStoredPerTypeAndAppliedToItsDevices)
{
    // No type starts enabled here except the virtual one.
    EXPECT_FALSE(Input().GetDeviceInputStatus("KEYBOARD"));
    EXPECT_FALSE(Input().GetDevice("JOYSTICK", 0)->IsEnabled());
    Input().SetDeviceInputStatus("JOYSTICK", true);
    EXPECT_TRUE(Input().GetDeviceInputStatus("JOYSTICK"));
    EXPECT_TRUE(Input().GetDevice("JOYSTICK", 0)->IsEnabled());
    // Enabling JOYSTICK enables only that type's devices; MOUSE stays off.
    EXPECT_FALSE(Input().GetDevice("MOUSE", 0)->IsEnabled());
    Input().SetDeviceInputStatus("VIRTUAL", false);
    // Disabling the VIRTUAL type leaves player 0's virtual device enabled.
    EXPECT_TRUE(Input().GetVirtualDevice(0)->IsEnabled());
}

TEST_F(InputSystemTest, FrameListsMouseKeyboardThenVirtualEvents)
{
    Key(wxEVT_KEY_DOWN, 'A');
    Click(wxEVT_LEFT_DOWN);
    Input().Update(true);
    // The key is sent before the click, yet mouse events come first, then keyboard, then the
    // virtual BUTTON_A from the same frame.
    EXPECT_THAT(FrameEvents(), ElementsAre("MOUSE 0 LEFT_BUTTON 1", "KEYBOARD 0 A 1", "VIRTUAL 0 BUTTON_A 1"));
    // Events last one frame, so the next update with no new input yields none.
    Input().Update(true);
    EXPECT_THAT(FrameEvents(), ElementsAre());
}

TEST_F(InputSystemTest, EventsFindTheirDevices)
{
    const InputEvent click(INPUT_BUTTON_DOWN, "MOUSE", 0, "LEFT_BUTTON");
    EXPECT_EQ(click.GetDevice(), Input().FindDevice("MOUSE", 0));
    // A physical event has no virtual device, and a VIRTUAL event finds the device of its index as
    // the player.
    EXPECT_EQ(click.GetVirtualDevice(), nullptr);
    EXPECT_EQ(InputEvent(INPUT_BUTTON_DOWN, "VIRTUAL", 2, "OK").GetVirtualDevice(), Input().GetVirtualDevice(2));
    EXPECT_EQ(VirtualInputDevice::Get(3), Input().GetVirtualDevice(3));
}

class FingerDevice : public InputDevice {
public:
    explicit FingerDevice(int index)
        : InputDevice("FINGER", index)
    {
    }
    void Update(bool) override { }
};

TEST_F(InputSystemTest, NewDeviceTakesItsTypeStatus)
{
    Input().SetDeviceInputStatus("FINGER", true);
    // A device added after its type's status was set takes that status.
    Input().AddDevice(new FingerDevice(1));
    EXPECT_TRUE(Input().GetDevice("FINGER", 1)->IsEnabled());
    // Adding FINGER 1 does not plug player 1's virtual device.
    EXPECT_FALSE(Input().GetVirtualDevice(1)->IsPlugged());
}

using InputSystemDeathTest = DesktopInputTest;

TEST_F(InputSystemDeathTest, MisuseIsFatal)
{
    EXPECT_EXIT(Input().AddDevice(new wxWidgets::Keyboard), testing::ExitedWithCode(1),
                "Zobrel::InputSystem.AddDevice\\(\\): physical device of this type and with this index is already "
                "registered");
    // FindDevice returns null for a missing device, but GetDevice ends the program.
    EXPECT_EXIT(
        Input().GetDevice("MOUSE", 1), testing::ExitedWithCode(1), "no device \"MOUSE\" with index 1");
    EXPECT_EXIT(Input().GetVirtualDevice(4), testing::ExitedWithCode(1), "no virtual device for player 4");
    EXPECT_EXIT(Input().SetDeviceInputStatus("", true), testing::ExitedWithCode(1), "empty device type");
    // Virtual devices are not found through GetDevice, so a VIRTUAL event's GetDevice is fatal.
    EXPECT_EXIT(InputEvent(INPUT_BUTTON_DOWN, "VIRTUAL", 0, "BUTTON_A").GetDevice(),
        testing::ExitedWithCode(1), "no device \"VIRTUAL\" with index 0");
}

TEST(InputSystemSingletonDeathTest, MissingInstanceIsNamed)
{
    // A plain TEST has no fixture, so no InputSystem instance exists here.
    EXPECT_EXIT(InputSystem::GetInstance(), testing::ExitedWithCode(1),
                "Trying to access non-existent Zobrel::InputSystem singleton");
}

} // namespace
