/*
 * Drives wxWidgets::Joystick through a fake JoystickSource, whose positions, ranges, button mask
 * and capture window the tests set directly. Button events are built by hand and passed straight
 * to OnJoystickEvent. Axes are polled on Update, and GetPendingEvents is read as "COMPONENT type"
 * lines. A last test checks the real WxJoystickSource on a machine with no controller.
 */
#include "Platforms/wxWidgets/Joystick.h"
#include "Platforms/wxWidgets/WxJoystickSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <wx/event.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace Zobrel;
using testing::ElementsAre;

class FakeJoystickSource : public wxWidgets::JoystickSource {
public:
    bool IsOk() const override { return ok; }
    int GetPosition(Axis axis) const override { return positions[axis]; }
    int GetMin(Axis axis) const override { return mins[axis]; }
    int GetMax(Axis axis) const override { return maxs[axis]; }
    int GetButtonState() const override { return buttons; }
    void Capture(wxWindow* window) override { capturedBy = window; }
    void ReleaseCapture() override { capturedBy = nullptr; }

    bool ok = true;
    std::array<int, AXIS_COUNT> positions {};
    // Every axis starts at position 0 in a range of -32767 to 32767, so each one sits in the
    // middle.
    std::array<int, AXIS_COUNT> mins { -32767, -32767, -32767, -32767, -32767, -32767 };
    std::array<int, AXIS_COUNT> maxs { 32767, 32767, 32767, 32767, 32767, 32767 };
    int buttons = 0;
    wxWindow* capturedBy = nullptr;
};

class JoystickTest : public testing::Test {
protected:
    // source is declared before joystick, so it is set first. The joystick then owns it, while the
    // test keeps the raw pointer to change its fields.
    JoystickTest()
        : source(new FakeJoystickSource)
        , joystick(std::unique_ptr<wxWidgets::JoystickSource>(source))
    {
    }

    void Button(wxEventType type, int change)
    {
        // The last argument is the change: a mask of the buttons involved.
        wxJoystickEvent event(type, 0, wxJOYSTICK1, change);
        joystick.OnJoystickEvent(event);
    }

    std::vector<std::string> Events() const
    {
        std::vector<std::string> lines;
        for (const InputEvent& event : joystick.GetPendingEvents())
            lines.push_back(event.componentId + " " + std::to_string(event.type));
        return lines;
    }

    FakeJoystickSource* source;
    wxWidgets::Joystick joystick;
};

TEST_F(JoystickTest, ButtonMasksPressTheirButtons)
{
    Button(wxEVT_JOY_BUTTON_DOWN, 1);
    Button(wxEVT_JOY_BUTTON_DOWN, 8);
    Button(wxEVT_JOY_BUTTON_DOWN, 3); // two buttons at once names neither
    Button(wxEVT_JOY_BUTTON_UP, 1);
    // A move event carries no button change, so it adds no button event.
    Button(wxEVT_JOY_MOVE, 4);
    joystick.Update(true);
    // Mask 8 names BUTTON4, and mask 3 names no button. BUTTON4 stays held because no release for
    // it came.
    EXPECT_THAT(Events(), ElementsAre("BUTTON1 1", "BUTTON4 1", "BUTTON1 2"));
    EXPECT_TRUE(joystick.IsButtonPressed("BUTTON4"));
}

// The capture goes on while the game is paused: a button held before still
// reports its release, and one pressed meanwhile is dropped until let go.
TEST_F(JoystickTest, APausedJoystickTakesOnlyReleasesOfHeldButtons)
{
    Button(wxEVT_JOY_BUTTON_DOWN, 1);
    joystick.SetPaused(true);
    Button(wxEVT_JOY_BUTTON_DOWN, 2);
    Button(wxEVT_JOY_BUTTON_UP, 1);
    joystick.SetPaused(false);
    Button(wxEVT_JOY_BUTTON_UP, 2);
    joystick.Update(true);
    EXPECT_THAT(Events(), ElementsAre("BUTTON1 1", "BUTTON1 2"));
    EXPECT_FALSE(joystick.IsButtonPressed("BUTTON2"));
}

TEST_F(JoystickTest, AxesArePolledIntoZeroToOnePlusOffsetAndReportedNextFrame)
{
    joystick.GetAxis("X")->offset = 0.25f;
    // X at its maximum reads (32767 + 32767) / 65534 = 1, and the 0.25 offset makes it 1.25.
    source->positions[wxWidgets::JoystickSource::X] = 32767;
    source->positions[wxWidgets::JoystickSource::Y] = -32767;
    // A Z range of zero width reports an empty range.
    source->mins[wxWidgets::JoystickSource::Z] = source->maxs[wxWidgets::JoystickSource::Z] = 7;
    source->buttons = 5;
    joystick.Update(true);
    // The first poll only records the values. Their changes appear as events on the following
    // Update.
    EXPECT_THAT(Events(), ElementsAre());
    EXPECT_FLOAT_EQ(joystick.GetAxisValue("X"), 1.25f);
    EXPECT_EQ(joystick.GetAxisRange("X"), Vector2(0, 1));
    EXPECT_EQ(joystick.GetAxisRange("Z"), Vector2(0, 0));
    joystick.Update(true);
    // The button mask 5 arrives as BUTTONS_STATE, with that mask as its axis value. Y and Z give
    // no change event.
    EXPECT_THAT(Events(), ElementsAre("BUTTONS_STATE 5", "RUDDER 5", "U 5", "V 5", "X 5"));
    EXPECT_EQ(joystick.GetPendingEvents()[0].GetAxisValue(), 5.0f);
}

TEST_F(JoystickTest, MissingControllerWritesNothing)
{
    source->ok = false;
    // Even with readable positions, a source that is not OK yields no events, and X keeps an empty
    // range.
    source->positions.fill(-1);
    EXPECT_FALSE(joystick.IsPlugged());
    joystick.Update(true);
    joystick.Update(true);
    EXPECT_THAT(Events(), ElementsAre());
    EXPECT_EQ(joystick.GetAxisRange("X"), Vector2(0, 0));
}

TEST_F(JoystickTest, EnablingCapturesForTheWindow)
{
    // The fake only stores the pointer, so it need not point at a real window.
    auto* window = reinterpret_cast<wxWindow*>(0x1000);
    joystick.SetEnabled(true);
    // Enabling without a window captures nothing. Capture starts once a window is set and ends
    // when the joystick is disabled.
    EXPECT_EQ(source->capturedBy, nullptr);
    joystick.SetCaptureWindow(window);
    EXPECT_EQ(source->capturedBy, window);
    joystick.SetEnabled(false);
    EXPECT_EQ(source->capturedBy, nullptr);
    EXPECT_FALSE(joystick.IsEnabled());
}

// Whatever the machine has: a controller reports real ranges, none reports
// none, so that a missing one never moves the sticks.
TEST(WxJoystickSourceTest, RangesAreEmptyWithoutController)
{
    wxWidgets::WxJoystickSource source;
    // Empty ranges and a zero button state are only expected when no controller is attached.
    if (source.IsOk())
        GTEST_SKIP() << "a joystick is attached";
    for (int axis = 0; axis < wxWidgets::JoystickSource::AXIS_COUNT; ++axis) {
        EXPECT_EQ(source.GetMin(static_cast<wxWidgets::JoystickSource::Axis>(axis)), 0);
        EXPECT_EQ(source.GetMax(static_cast<wxWidgets::JoystickSource::Axis>(axis)), 0);
    }
    EXPECT_EQ(source.GetButtonState(), 0);
}

} // namespace
