// The demo game as a new user first sees it: its scene loads, its actors draw
// and animate, and the close button ends it cleanly.
#include "ProgramTestFixture.h"
#include "Screenshot.h"
#include "X11Windows.h"
#include "tests/support/Waits.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using testing::Optional;
using VandrilTest::CountPixels;
using VandrilTest::milliseconds;
using VandrilTest::ProgramTest;

class DemoTest : public ProgramTest {
protected:
    void CopyDemo()
    {
        namespace fs = std::filesystem;
        const fs::path demo = VANDRIL_DEMO_FOLDER;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(demo)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            Program().WriteGameFile(fs::relative(entry.path(), demo).string(), bytes.str());
        }
    }
};

TEST_F(DemoTest, ShowsItsSceneAnimatesItAndClosesOnRequest)
{
    CopyDemo();
    Program().Start();
    Display* display = Server().Connection();
    const Window window = VandrilTest::WaitForWindow(display, "Vandril", milliseconds(20'000));
    ASSERT_NE(0u, window);
    // The first frames can take a while (a sanitized build loads slowly):
    // wait until the flag shows, then compare a later picture.
    VandrilTest::RgbaImage first;
    const VandrilTest::WaitDeadline deadline(milliseconds(30'000));
    do {
        std::this_thread::sleep_for(milliseconds(200));
        first = VandrilTest::CaptureWindow(display, window);
    } while (CountPixels(first, 450, 120, 750, 330, { 230, 60, 60 }) <= 1000 && !deadline.Passed());
    std::this_thread::sleep_for(milliseconds(700));
    const VandrilTest::RgbaImage second = VandrilTest::CaptureWindow(display, window);
    ASSERT_TRUE(Program().IsRunning());

    // The flag's red and yellow squares, the heading's gold and the page's
    // paper, each where the scene puts them.
    EXPECT_GT(CountPixels(first, 450, 120, 750, 330, { 230, 60, 60 }), 1000);
    EXPECT_GT(CountPixels(first, 450, 120, 750, 330, { 250, 200, 40 }), 1000);
    EXPECT_GT(CountPixels(first, 48, 130, 408, 180, { 255, 208, 80 }), 50);
    EXPECT_GT(CountPixels(first, 500, 340, 700, 580, { 245, 235, 210 }), 1000);
    // The fountain's sparks glow near white where they are brightest.
    EXPECT_GT(CountPixels(first, 120, 380, 480, 600, { 255, 235, 255 }, 40), 10);
    // The flag waves and the page turns: the picture changes.
    EXPECT_NE(first.pixels, second.pixels);

    VandrilTest::SendDeleteWindow(display, window);
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
}

} // namespace
