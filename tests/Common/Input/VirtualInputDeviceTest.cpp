#include "tests/Common/Input/DesktopInputFixture.h"

#include "Common/Input/VirtualButtonHold.h"

#include <gmock/gmock.h>

namespace {

using namespace InputTesting;
using testing::ElementsAre;

using VirtualInputDeviceTest = DesktopInputTest;

TEST_F(VirtualInputDeviceTest, DoubledStandardBindingsDoubleTheTranslatedEvents)
{
    Input().GetVirtualDevice(0)->SetupStandardBindings();
    Click(wxEVT_LEFT_DOWN);
    Input().Update(true);
    EXPECT_THAT(FrameEvents(),
                ElementsAre("MOUSE 0 LEFT_BUTTON 1", "VIRTUAL 0 BUTTON_A 1", "VIRTUAL 0 BUTTON_A 1"));
    EXPECT_TRUE(Input().GetVirtualDevice(0)->IsButtonPressed("BUTTON_A"));
}

TEST_F(VirtualInputDeviceTest, LaterBindingDecidesStateButEveryBindingTranslates)
{
    VirtualInputDevice& player = *Input().GetVirtualDevice(0);
    player.Bind("BUTTON_A", "KEYBOARD", "RETURN");
    Click(wxEVT_LEFT_DOWN);
    Input().Update(true);
    EXPECT_FALSE(player.IsButtonPressed("BUTTON_A"));
    Key(wxEVT_KEY_DOWN, WXK_RETURN);
    Input().Update(true);
    EXPECT_TRUE(player.IsButtonPressed("BUTTON_A"));
    EXPECT_THAT(FrameEvents(), ElementsAre("KEYBOARD 0 RETURN 1", "VIRTUAL 0 BUTTON_A 1"));
}

// The virtual events of this frame.
std::vector<InputEvent> VirtualEvents()
{
    std::vector<InputEvent> events;
    for (const InputEvent& event : InputSystem::GetInstance()->GetFrameEvents())
        if (event.deviceType == "VIRTUAL")
            events.push_back(event);
    return events;
}

// With BUTTON_A bound to the mouse and to RETURN, a mouse press holds while
// the mouse button does, although the virtual button follows RETURN alone,
// and RETURN's own press and release leave it be.
TEST_F(VirtualInputDeviceTest, AHoldLastsWhileThePhysicalButtonOfItsPressIsDown)
{
    VirtualInputDevice& player = *Input().GetVirtualDevice(0);
    player.Bind("BUTTON_A", "KEYBOARD", "RETURN");
    Click(wxEVT_LEFT_DOWN);
    Input().Update(true);
    ASSERT_EQ(VirtualEvents().size(), 1u);
    const InputEvent press = VirtualEvents()[0];
    EXPECT_EQ(press.sourceDeviceType + " " + press.sourceComponentId, "MOUSE LEFT_BUTTON");
    const VirtualButtonHold hold(press);
    EXPECT_TRUE(hold.IsHeld());
    EXPECT_FALSE(player.IsButtonPressed("BUTTON_A"));

    Key(wxEVT_KEY_DOWN, WXK_RETURN);
    Key(wxEVT_KEY_UP, WXK_RETURN);
    Input().Update(true);
    ASSERT_EQ(VirtualEvents().size(), 2u);
    for (const InputEvent& event : VirtualEvents())
        EXPECT_FALSE(hold.IsReleasedBy(event));
    EXPECT_TRUE(hold.IsHeld());

    Click(wxEVT_LEFT_UP);
    Input().Update(true);
    ASSERT_EQ(VirtualEvents().size(), 1u);
    EXPECT_TRUE(hold.IsReleasedBy(VirtualEvents()[0]));
    EXPECT_FALSE(hold.IsHeld());
}

// A script's own events name no physical button: a press of that kind holds
// while the virtual button does, and a release of that kind ends any hold.
TEST_F(VirtualInputDeviceTest, AHoldWithoutAPhysicalButtonFollowsTheVirtualOne)
{
    const VirtualButtonHold scripted(InputEvent(INPUT_BUTTON_DOWN, "VIRTUAL", 0, "BUTTON_A"));
    EXPECT_FALSE(scripted.IsHeld());
    Click(wxEVT_LEFT_DOWN);
    Input().Update(true);
    EXPECT_TRUE(scripted.IsHeld());
    const VirtualButtonHold fromMouse(VirtualEvents()[0]);
    EXPECT_TRUE(fromMouse.IsReleasedBy(InputEvent(INPUT_BUTTON_UP, "VIRTUAL", 3, "BUTTON_A")));
    EXPECT_FALSE(VirtualButtonHold().IsHeld());
}

TEST_F(VirtualInputDeviceTest, AxesFollowTheMouseAndCarryItsValue)
{
    VirtualInputDevice& player = *Input().GetVirtualDevice(0);
    player.GetAxis("X")->offset = 5.0f;
    GetMouse().SetPosition(100, 50);
    Input().Update(true);
    EXPECT_EQ(player.GetAxisValue("X"), 105.0f);
    EXPECT_THAT(FrameEvents(), ElementsAre("MOUSE 0 X 5", "MOUSE 0 Y 5", "VIRTUAL 0 X 5", "VIRTUAL 0 Y 5"));
    // A translated event reports the physical value, without the offset.
    EXPECT_EQ(Input().GetFrameEvents()[2].GetAxisValue(), 100.0f);
}

TEST_F(VirtualInputDeviceTest, CursorInVirtualExtent)
{
    const struct {
        Aabb2 extent;
        IntVector2 client;
        Vector2 expected;
    } cases[] = {
        { { { 0, 0 }, { 1024, 768 } }, { 512, 384 }, { 200, 100 } },
        { { { -10, 20 }, { 90, 220 } }, { 100, 100 }, { 90, 120 } },
        // A window with no drawing area (minimized) pins the cursor to the
        // extent's minimum instead of dividing by zero.
        { { { 5, 6 }, { 1024, 768 } }, { 0, 0 }, { 5, 6 } },
    };
    GetMouse().SetPosition(100, 50);
    Input().Update(true);
    for (const auto& c : cases) {
        host.extent = c.extent;
        host.clientSize = c.client;
        const Vector2 position = Input().GetVirtualDevice(0)->GetCursorPos();
        EXPECT_FLOAT_EQ(position.x, c.expected.x);
        EXPECT_FLOAT_EQ(position.y, c.expected.y);
    }
}

TEST_F(VirtualInputDeviceTest, DisabledPlayersStaySilentAtTheExtentMinimum)
{
    host.extent = Aabb2({ 3, 4 }, { 1024, 768 });
    VirtualInputDevice& player = *Input().GetVirtualDevice(1);
    player.Bind("NEXT", "KEYBOARD", "TAB");
    GetMouse().SetPosition(100, 50);
    Key(wxEVT_KEY_DOWN, WXK_TAB);
    Input().Update(true);
    EXPECT_TRUE(player.GetPendingEvents().empty());
    EXPECT_EQ(player.GetCursorPos(), Vector2(3, 4));
}

TEST_F(VirtualInputDeviceTest, PlayerSlotIsFreedWithItsDevice)
{
    // The input system holds players 0..3; a stand-alone device needs a free slot.
    SubSystemSingleton<InputSystem, wxWidgets::InputSystem>::Destroy();
    {
        VirtualInputDevice player(2, nullptr);
        EXPECT_EQ(player.GetPlayerIndex(), 2);
    }
    SubSystemSingleton<InputSystem, wxWidgets::InputSystem>::Create();
    EXPECT_EQ(Input().GetVirtualDevice(2)->GetPlayerIndex(), 2);
}

using VirtualInputDeviceDeathTest = DesktopInputTest;

// A physical device that comes after the bindings made for it.
class LatePad : public InputDevice {
public:
    LatePad()
        : InputDevice("PAD", 0)
    {
        AddButton("FIRE");
        AddAxis("STICK", 0.0f, -1.0f, 1.0f);
    }
    void Update(bool) override { }
};

// Every misuse names what failed.
TEST_F(VirtualInputDeviceDeathTest, MisuseIsFatalAndSaysWhy)
{
    VirtualInputDevice& player = *Input().GetVirtualDevice(0);
    EXPECT_EXIT(player.Bind("FOO", "MOUSE", "X"), testing::ExitedWithCode(1),
                "Zobrel::VirtualInputDevice.Bind\\(\\): unrecognized input component type");
    EXPECT_EXIT(VirtualInputDevice(1, &Input()), testing::ExitedWithCode(1), "player 1 .*already");
    EXPECT_EXIT(VirtualInputDevice(4, &Input()), testing::ExitedWithCode(1), "player 4 .*0\\.\\.3");
    EXPECT_EXIT(VirtualInputDevice::Get(-1), testing::ExitedWithCode(1), "player -1");
    EXPECT_EXIT(player.TranslateEvent(InputEvent(INPUT_BUTTON_DOWN, "MOUSE", 1, "LEFT_BUTTON")),
        testing::ExitedWithCode(1), "event of \"MOUSE\" 1 .*player 0");
}

// A physical component that is missing or of the other kind fails at the
// binding when its device is there, else at the first update that finds it.
TEST_F(VirtualInputDeviceDeathTest, BindingToAMissingPhysicalComponentNamesIt)
{
    VirtualInputDevice& player = *Input().GetVirtualDevice(0);
    struct Case {
        const char* virtualComponent;
        const char* deviceType;
        const char* physicalComponent;
        const char* message;
    } cases[] = {
        { "NEXT", "KEYBOARD", "DOWN", "Bind\\(\\): device \"KEYBOARD\" has no button \"DOWN\" for \"NEXT\"" },
        { "BUTTON_B", "MOUSE", "X", "Bind\\(\\): device \"MOUSE\" has no button \"X\" for \"BUTTON_B\"" },
        { "X", "MOUSE", "LEFT_BUTTON", "Bind\\(\\): device \"MOUSE\" has no axis \"LEFT_BUTTON\" for \"X\"" },
    };
    for (const Case& c : cases)
        EXPECT_EXIT(player.Bind(c.virtualComponent, c.deviceType, c.physicalComponent),
            testing::ExitedWithCode(1), c.message)
            << c.physicalComponent;

    for (const Case& late :
        { Case { "OK", "PAD", "STICK", "Update\\(\\): device \"PAD\" has no button \"STICK\" for \"OK\"" },
            Case {
                "NEXT", "PAD", "JUMP", "Update\\(\\): device \"PAD\" has no button \"JUMP\" for \"NEXT\"" } })
        EXPECT_EXIT(
            {
                player.Bind(late.virtualComponent, late.deviceType, late.physicalComponent);
                player.Bind("BUTTON_A", "PAD", "FIRE");
                Input().AddDevice(new LatePad);
                Input().Update(true);
            },
            testing::ExitedWithCode(1), late.message)
            << late.physicalComponent;
}

// The same binding to a component the device has works once it is there.
TEST_F(VirtualInputDeviceTest, ABindingToADeviceThatComesLaterTakesEffectThen)
{
    VirtualInputDevice& player = *Input().GetVirtualDevice(0);
    player.Bind("BUTTON_B", "PAD", "FIRE");
    Input().Update(true);
    auto* pad = new LatePad;
    Input().AddDevice(pad);
    pad->SetButtonState("FIRE", true);
    Input().Update(true);
    EXPECT_TRUE(player.IsButtonPressed("BUTTON_B"));
}

} // namespace
