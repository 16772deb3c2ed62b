/*
 * Checks the Lua bindings of the desktop input system. Each test starts from a fixture that
 * installs the wxWidgets platform input, creates the InputSystem singleton with its wxWidgets
 * implementation, installs a fixed-size window as the InputHost, and binds the script globals
 * `input` and `mouse`. Scripts then write axes and buttons, build input events, query devices and
 * bind player components. The tests compare the printed script results, or the C++ objects those
 * scripts reached, with the expected values. Teardown undoes the setup in reverse order, so no
 * script value still refers to the input system when the singleton is destroyed.
 */
#include "tests/Bindings/BindingFixture.h"

#include "Common/Core/SubSystemSingleton.h"
#include "Common/Input/InputHost.h"
#include "Platforms/wxWidgets/InputSystem.h"
#include "Platforms/wxWidgets/PlatformInput.h"

#include <tolua++.h>

namespace BindingsTest {
namespace {

using namespace Zobrel;

// Host with a constant 1024 by 768 client area and virtual extent, so anything the input system
// derives from the window is the same in every run; cursor requests are ignored.
class FixedWindow : public InputHost {
public:
    Aabb2 GetWindowVirtualExtent() const override { return { { 0.0f, 0.0f }, { 1024.0f, 768.0f } }; }
    IntVector2 GetWindowClientSize() const override { return { 1024, 768 }; }
    void SetSystemCursor(const std::string&, int, int) override {}
};

// The desktop input system as the program makes it (mouse, keyboard and
// the four players), reached from scripts as `input`.
class InputBindingsTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        wxWidgets::InstallPlatformInput();
        // The singleton is created after the platform input is installed and destroyed before the
        // base teardown, mirroring this order in TearDown.
        SubSystemSingleton<InputSystem, wxWidgets::InputSystem>::Create();
        InputHost::Install(&window);
        // FindDevice with only a type name reaches the same device that the tests later take in
        // C++ as FindDevice("MOUSE", 0), so `mouse` and that pointer are one object.
        Check("input = Z.InputSystem:GetInstance(); mouse = input:FindDevice('MOUSE')");
    }
    void TearDown() override
    {
        // The globals are dropped and collected before the host is removed and the singleton
        // destroyed, so no userdata that points into the input system is finalized after it is
        // gone.
        Run("input, mouse = nil, nil");
        CollectGarbage();
        InputHost::Install(nullptr);
        SubSystemSingleton<InputSystem, wxWidgets::InputSystem>::Destroy();
        BindingTest::TearDown();
    }

    FixedWindow window;
};

TEST_F(InputBindingsTest, AxisAndButtonWritesKeepThePreviousState)
{
    // Writing value adds the current offset and moves the old value into prevValue. With offset 0,
    // value 1 stores 1; with offset 2, value 5 stores 7 and prevValue becomes 1, so delta reads 7
    // - 1 = 6.
    Check("x = mouse:GetAxis('X'); x.offset = 0; x.value = 1; x.offset = 2; x.value = 5");
    ExpectValues({ { "x.value", "7" }, { "x.prevValue", "1" }, { "x.delta", "6" }, { "x.id", "X" } });

    // Writing pressed twice shifts the first write into prevPressed, so after the second write
    // both flags are true on the C++ button.
    Check("b = mouse:GetButton('LEFT_BUTTON'); b.pressed = true; b.pressed = true");
    InputButton* button = InputSystem::GetInstance()->FindDevice("MOUSE", 0)->GetButton("LEFT_BUTTON");
    EXPECT_TRUE(button->pressed);
    EXPECT_TRUE(button->prevPressed);
    // nil as the new state is taken as false.
    Check("b.pressed = nil");
    EXPECT_FALSE(button->pressed);
}

TEST_F(InputBindingsTest, EventQuestionsAnswerAndGiveTheirStringsBack)
{
    // `up` names the mouse device and its left button; `axis` names player 1's virtual device and
    // its Y axis.
    Check("up = Z.InputEvent(Z.INPUT_BUTTON_UP, 'MOUSE', 0, 'LEFT_BUTTON')"
          "; axis = Z.InputEvent(Z.INPUT_AXIS_CHANGE, 'VIRTUAL', 1, 'Y')");
    // The queries return their verdict followed by the names they were given. Name comparison is
    // case-sensitive, and IsType takes the raw type number. An event of a device that does not
    // exist, such as gamepad 7, has no device, and a mouse event has no virtual device.
    ExpectValues({
        { "table.concat({ tostring(up:IsButtonDown('MOUSE', 'LEFT_BUTTON')), select(2, up:IsButtonDown('MOUSE', 'LEFT_BUTTON')) }, ' ')", "false MOUSE LEFT_BUTTON" },
        { "up:IsButtonUp('MOUSE', 'LEFT_BUTTON')", "true" },
        { "up:IsButtonUp('MOUSE', 'left_button')", "false" },
        { "up:IsType(2)", "true" },
        { "select('#', axis:IsVirtualAnyOf3AxesChange('X', 'Z', 'Y'))", "4" },
        { "axis:IsVirtualAnyOf3AxesChange('X', 'Z', 'Y')", "true" },
        { "axis:IsAnyOf2AxesChange('VIRTUAL', 'X', 'Z')", "false" },
        { "axis:GetVirtualDevice().playerIndex", "1" },
        { "up:GetVirtualDevice()", "nil" },
        { "rawequal(up:GetDevice(), mouse)", "true" },
        { "Z.InputEvent(1, 'GAMEPAD', 7, 'A'):GetDevice()", "nil" },
        { "(function() local e, d, c = Z.InputEvent:new(1, 'KEYBOARD', 3, 'RETURN'); tolua.takeownership(e); return d .. ' ' .. c end)()", "KEYBOARD RETURN" },
        { "Z.InputEvent(1, 'KEYBOARD', 3, 'RETURN').deviceIndex", "3" },
    });
    // The shared value reads only for the type that holds it.
    Check("up.axisValue = 0.5; axis.axisValue = 0.25");
    // A button event reads axisValue as 0 even right after the write, while the axis event keeps
    // 0.25.
    ExpectValues({ { "up.axisValue", "0" }, { "axis.axisValue", "0.25" } });
}

TEST_F(InputBindingsTest, ACharacterIsAnOpaqueLuaOwnedValue)
{
    // The events live on the C++ stack and are pushed without Lua ownership, so the globals are
    // cleared and collected before the test returns.
    InputEvent typed(INPUT_CHARACTER, "KEYBOARD", 0, "");
    typed.SetCharacter(0x263A);
    tolua_pushusertype(L, &typed, "Zobrel::InputEvent");
    lua_setglobal(L, "typed");
    InputEvent target(INPUT_CHARACTER, "KEYBOARD", 0, "");
    tolua_pushusertype(L, &target, "Zobrel::InputEvent");
    lua_setglobal(L, "target");

    Check("other = Z.InputEvent(Z.INPUT_BUTTON_DOWN, 'KEYBOARD', 0, 'A')");
    ExpectValues({
        { "tolua.type(other.character)", "wchar_t" },
        { "other.character == 0", "false" },
        { "type(typed.character)", "userdata" },
    });
    // Assigning one event's character to another copies the code set in C++ above, as GetCharacter
    // shows on `target`.
    Check("target.character = typed.character; other.character = typed.character");
    EXPECT_EQ(target.GetCharacter(), 0x263A);
    // A plain Lua number is refused for character; only a value read from another event's
    // character is accepted.
    EXPECT_NE(ErrorOf("target.character = 65"), "");
    Run("typed, target = nil, nil");
    CollectGarbage();
}

TEST_F(InputBindingsTest, DevicesAnswerByComponentName)
{
    // mouse:GetButton('X') finds no button because X is an axis, and returns nil with the name.
    // The extra parentheses keep only the first result for tolua.type. An unknown device index
    // yields nil.
    ExpectValues({
        { "mouse.deviceType .. mouse.deviceIndex", "MOUSE0" },
        { "table.concat({ tostring(mouse:GetButton('X')), select(2, mouse:GetButton('X')) }, ' ')", "nil X" },
        { "tolua.type((mouse:GetComponent('X')))", "Zobrel::InputComponent" },
        { "tolua.type((mouse:GetAxisRange('X')))", "Zobrel::Vector2" },
        { "select(2, mouse:IsButtonPressed('LEFT_BUTTON'))", "LEFT_BUTTON" },
        { "input:FindDevice('JOYSTICK', 3)", "nil" },
    });
    Check("mouse.enabled = false");
    // The script write reaches the C++ device, which then reports itself disabled.
    EXPECT_FALSE(InputSystem::GetInstance()->FindDevice("MOUSE", 0)->IsEnabled());
    // SetDeviceInputStatus returns the device type first; afterwards both the system's status and
    // the keyboard device's enabled field read true.
    ExpectValues({
        { "select(1, input:SetDeviceInputStatus('KEYBOARD', true))", "KEYBOARD" },
        { "input:GetDeviceInputStatus('KEYBOARD')", "true" },
        { "input:FindDevice('KEYBOARD').enabled", "true" },
    });
}

TEST_F(InputBindingsTest, PlayersAreReachedByIndexAndBindTheirComponents)
{
    // Called with a dot, the 2 takes the class argument's place and no index is given, which
    // yields player 0. Both lookups by index return the same userdata. Player 0's associated mouse
    // is `mouse` itself, and Bind returns its three arguments.
    ExpectValues({
        { "Z.VirtualInputDevice:Get(2).playerIndex", "2" },
        { "Z.VirtualInputDevice.Get(2).playerIndex", "0" },
        { "rawequal(input:GetVirtualDevice(3), Z.VirtualInputDevice:Get(3))", "true" },
        { "tolua.type(input:GetVirtualDevice(0).cursorPos)", "Zobrel::Vector2" },
        { "input:GetVirtualDevice(0).cursorPosValid", "true" },
        { "rawequal(input:GetVirtualDevice(0):GetAssociatedDevice('MOUSE'), mouse)", "true" },
        { "table.concat({ input:GetVirtualDevice(0):Bind('BUTTON_A', 'KEYBOARD', 'RETURN') }, ' ')", "BUTTON_A KEYBOARD RETURN" },
    });
    // The binding made by the script is visible in C++ before ClearBindings; the check after it
    // reads the bindings again.
    const auto& bindings = InputSystem::GetInstance()->GetVirtualDevice(0)->GetBindings();
    ASSERT_FALSE(bindings.empty());
    Check("input:GetVirtualDevice(0):ClearBindings()");
    EXPECT_TRUE(InputSystem::GetInstance()->GetVirtualDevice(0)->GetBindings().empty());
    Check("p = input:GetVirtualDevice(1); p.enabled = true");
    // pluggedAndEnabled is checked only as the conjunction of the two fields, whatever the
    // player's plugged state is here.
    EXPECT_EQ(Eval("p.pluggedAndEnabled == (p.plugged and p.enabled)"), "true");
    // The script count is compared as text with the C++ value, so the two must match exactly.
    EXPECT_EQ(Eval("input.activePlayerCount"), std::to_string(InputSystem::GetInstance()->GetActivePlayerCount()));
}

} // namespace
} // namespace BindingsTest
