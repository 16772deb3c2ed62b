// The joystick device against wxWidgets' real joystick reader, fed through a
// FIFO that stands in for the kernel's joystick node: wxWidgets reads it in
// a thread of its own, posts button events to the captured window and keeps
// the axis positions that the frame polls.

#include "Platforms/wxWidgets/Joystick.h"
#include "Platforms/wxWidgets/WxJoystickSource.h"
#include "tests/Platforms/wxWidgets/GuiApplication.h"
#include "tests/Platforms/wxWidgets/JoystickFifo/JoystickNodeInterposer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <linux/joystick.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// For ThreadSanitizer builds: wxWidgets ends its joystick reader thread
// detached, without a join the sanitizer can see, so the reader's last use
// of its file descriptor and mutex looks unordered with what the main thread
// does after the thread is gone (reusing the descriptor, destroying the
// mutex). The library itself is not instrumented.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libwx_baseu-3.2.so\n"
           "race:libwx_gtk3u_core-3.2.so\n";
}

namespace {

using namespace Zobrel;

// Pumps the event loop until the condition holds, for two seconds at most.
bool WaitFor(const std::function<bool()>& condition)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        wxTheApp->Yield();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class JoystickFifoTest : public VandrilTest::GuiTest {
protected:
    void SetUp() override
    {
        VandrilTest::GuiTest::SetUp();
        if (IsSkipped())
            return;
        fifoPath = dir / "js0";
        ASSERT_EQ(mkfifo(fifoPath.c_str(), 0600), 0);
        // Reading and writing end at once, so neither side's open waits.
        writer = ::open(fifoPath.c_str(), O_RDWR);
        ASSERT_GE(writer, 0);
        setenv("VANDRIL_TEST_JOYSTICK_NODE", fifoPath.c_str(), 1);
        frame = new wxFrame(nullptr, wxID_ANY, "joystick");
        joystick = std::make_unique<wxWidgets::Joystick>(std::make_unique<wxWidgets::WxJoystickSource>());
        auto forward = [this](wxJoystickEvent& event) { joystick->OnJoystickEvent(event); };
        frame->Bind(wxEVT_JOY_BUTTON_DOWN, forward);
        frame->Bind(wxEVT_JOY_BUTTON_UP, forward);
        frame->Bind(wxEVT_JOY_MOVE, forward);
        frame->Bind(wxEVT_JOY_ZMOVE, forward);
        joystick->SetCaptureWindow(frame);
        joystick->SetEnabled(true);
    }

    void TearDown() override
    {
        joystick.reset();
        if (frame)
            frame->Destroy();
        if (writer >= 0)
            ::close(writer);
        unsetenv("VANDRIL_TEST_JOYSTICK_NODE");
    }

    void Write(std::uint8_t type, std::uint8_t number, std::int16_t value)
    {
        js_event event {};
        event.type = type;
        event.number = number;
        event.value = value;
        ASSERT_EQ(::write(writer, &event, sizeof event), static_cast<ssize_t>(sizeof event));
    }

    // The button events of the next frame, as "COMPONENT type".
    std::vector<std::string> NextFrameButtons()
    {
        joystick->Update(true);
        std::vector<std::string> lines;
        for (const InputEvent& event : joystick->GetPendingEvents())
            if (event.type != INPUT_AXIS_CHANGE)
                lines.push_back(event.componentId + " " + std::to_string(event.type));
        return lines;
    }

    VandrilTest::TempDir dir;
    std::string fifoPath;
    int writer = -1;
    wxFrame* frame = nullptr;
    std::unique_ptr<wxWidgets::Joystick> joystick;
};

TEST_F(JoystickFifoTest, ButtonsOneToFourArriveAsTheirMasks)
{
    ASSERT_GE(VandrilJoystickNodeOpens(), 1);
    ASSERT_TRUE(joystick->IsPlugged());
    const char* names[] = { "BUTTON1", "BUTTON2", "BUTTON3", "BUTTON4" };
    for (int n = 0; n < 4; ++n) {
        Write(JS_EVENT_BUTTON, static_cast<std::uint8_t>(n), 1);
        ASSERT_TRUE(WaitFor([&] { return joystick->IsButtonPressed(names[n]); })) << names[n];
        EXPECT_EQ(NextFrameButtons(), std::vector<std::string> { std::string(names[n]) + " 1" });
        Write(JS_EVENT_BUTTON, static_cast<std::uint8_t>(n), 0);
        ASSERT_TRUE(WaitFor([&] { return !joystick->IsButtonPressed(names[n]); })) << names[n];
        EXPECT_EQ(NextFrameButtons(), std::vector<std::string> { std::string(names[n]) + " 2" });
    }
}

TEST_F(JoystickFifoTest, AxisAtItsMaximumReadsOnePlusOffset)
{
    joystick->GetAxis("Y")->offset = 0.5f;
    Write(JS_EVENT_AXIS, 1, 32767);
    // The reader thread stores the position; the frame polls it.
    ASSERT_TRUE(WaitFor([&] {
        joystick->Update(true);
        return joystick->GetAxisValue("Y") > 1.4f;
    }));
    EXPECT_FLOAT_EQ(joystick->GetAxisValue("Y"), 1.5f);
    EXPECT_EQ(joystick->GetAxisRange("Y"), Vector2(0, 1));
}

class MissingJoystickTest : public testing::Test {
protected:
    void SetUp() override { setenv("VANDRIL_TEST_JOYSTICK_NODE", "", 1); }
    void TearDown() override { unsetenv("VANDRIL_TEST_JOYSTICK_NODE"); }
};

TEST_F(MissingJoystickTest, PollingWritesNothing)
{
    wxWidgets::Joystick joystick(std::make_unique<wxWidgets::WxJoystickSource>());
    EXPECT_FALSE(joystick.IsPlugged());
    for (int frame = 0; frame < 3; ++frame) {
        joystick.Update(true);
        EXPECT_TRUE(joystick.GetPendingEvents().empty());
    }
    EXPECT_EQ(joystick.GetAxisValue("X"), 0.0f);
    EXPECT_EQ(joystick.GetAxisRange("X"), Vector2(0, 0));
}

} // namespace
