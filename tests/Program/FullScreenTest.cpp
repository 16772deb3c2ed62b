/*
 * Checks that a game set to full screen with a stored 400 x 250 size still covers the whole
 * display, at one virtual unit per pixel. A close request switches it to a centred 640 x 480
 * window, and another returns it to full screen through AdjustRenderWindow. The Lua script takes
 * one step per OnClose; the test sends each close request, waits for the line that step prints,
 * then polls either the screen capture or the window's geometry. Each test runs twice, once on a
 * bare server and once under a window manager. SetUp writes both textures and the script before
 * the program starts.
 */
#include "ProgramTestFixture.h"
#include "Screenshot.h"
#include "WindowManager.h"
#include "X11Windows.h"
#include "tests/support/Waits.h"

#include <array>
#include <cstdlib>
#include <thread>

namespace {

using testing::HasSubstr;
using testing::Optional;
using VandrilTest::milliseconds;
using VandrilTest::RgbaImage;
using VandrilTest::ScreenArea;

constexpr milliseconds START_TIMEOUT { 60'000 };
constexpr milliseconds SETTLE_TIMEOUT { 20'000 };

using Rgb = std::array<std::uint8_t, 3>;
constexpr Rgb BackgroundColour { 30, 120, 200 };
constexpr Rgb MarkerColour { 240, 200, 20 };
// The marker's size in pixels on screen, which is also its 64-unit size in the script when one
// unit is one pixel.
constexpr int MarkerSize = 64;

RgbaImage Filled(int width, int height, const Rgb& colour)
{
    RgbaImage image { width, height, {} };
    for (int i = 0; i < width * height; ++i)
        image.pixels.insert(image.pixels.end(), { colour[0], colour[1], colour[2], 255 });
    return image;
}

// The whole screen in the game's background, with its 64-unit marker in the
// top left corner drawn 64 pixels wide: one virtual unit to one pixel.
RgbaImage ExpectedScreen(int width, int height)
{
    RgbaImage screen = Filled(width, height, BackgroundColour);
    // Only the RGB bytes are copied and alpha stays 255. The byte offset is (y * width + x) * 4;
    // for example, x 1 and y 1 on a 1024-wide screen start at byte 4100.
    for (int y = 0; y < MarkerSize; ++y)
        for (int x = 0; x < MarkerSize; ++x)
            std::copy(
                MarkerColour.begin(), MarkerColour.end(), &screen.pixels[std::size_t(y * width + x) * 4]);
    return screen;
}

// Starts full screen from a 400 x 250 setting, fills the window virtual
// extent with its background and marks its top left corner. Each close
// request takes the next step: a 640 x 480 window, full screen again through
// AdjustRenderWindow, the end.
constexpr const char* FullScreenGame = R"(
local application = Zobrel.Application:GetInstance()
local variables = Zobrel.VarManager:GetInstance()
variables:SetInteger('RenderWidth', 400)
variables:SetInteger('RenderHeight', 250)
variables:SetInteger('RenderFullscreen', 1)

local background = Zobrel.Image()
background.texturePath = 'Background'
local marker = Zobrel.Image()
marker.texturePath = 'Marker'
marker.size = Zobrel.Vector2(64, 64)

local function Fit(label)
    local extent = application.windowVirtualExtent
    background.size = extent.size
    local root = application.rootScene.size
    Print(string.format('%s: extent %dx%d, root scene %dx%d', label, extent.width, extent.height, root.x, root.y))
end

local steps = {
    function() application:AdjustRenderWindow(Zobrel.IntVector2(640, 480), false) Fit('Window') end,
    function() application:AdjustRenderWindow(application:GetDesktopSize(), true) Fit('Full screen again') end,
    function() application:Terminate() end,
}
listener = Zobrel.Lua__ApplicationListener:new_local()
listener:tolua__set_instance({
    OnClose = function(self) table.remove(steps, 1)() end,
})
application:SetListener(listener)
application:Startup()
-- The first child is drawn on top.
application.rootScene.actors:Add(marker)
application.rootScene.actors:Add(background)
Fit('Full screen')
)";

// `name` becomes the suffix of the test's name, and `windowManager` chooses whether SetUp starts
// one.
struct Desktop {
    const char* name;
    bool windowManager;
};

// The same game on a bare X server, as in CI, and under a window manager, as
// on a player's desktop.
class FullScreenTest : public VandrilTest::ProgramTest, public testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // Starts after the base SetUp, which the window manager needs for its connection to
        // Server().
        if (GetParam().windowManager)
            windowManager_ = std::make_unique<VandrilTest::WindowManager>(Server());
        VandrilTest::WritePng(Program().GamePath("Background.png"), Filled(8, 8, BackgroundColour));
        VandrilTest::WritePng(Program().GamePath("Marker.png"), Filled(8, 8, MarkerColour));
        Program().WriteGameFile("Main.lua", FullScreenGame);
    }

    void TearDown() override
    {
        // Released before the base teardown runs, so the window manager is gone first.
        windowManager_.reset();
        ProgramTest::TearDown();
    }

    Display* Connection() { return Server().Connection(); }
    // Screen 0's size, which is the size the full-screen extent and the expected capture are
    // compared with.
    int ScreenWidth() { return DisplayWidth(Connection(), 0); }
    int ScreenHeight() { return DisplayHeight(Connection(), 0); }

    // Polls until the screen shows the expected picture; the last difference
    // when it never does.
    std::string WaitForScreen(const RgbaImage& expected)
    {
        const VandrilTest::WaitDeadline deadline(SETTLE_TIMEOUT);
        std::string difference;
        do {
            // Captures the root window, that is the whole screen, so any part the game does not
            // cover shows up in the difference.
            const RgbaImage shot = VandrilTest::CaptureWindow(Connection(), DefaultRootWindow(Connection()));
            difference = VandrilTest::CompareWithReference(shot, expected);
            if (difference.empty())
                return difference;
            std::this_thread::sleep_for(milliseconds(100));
        } while (!deadline.Passed());
        return difference;
    }

    // Polls until the game's window has a client area of the size, centred
    // with whatever frame a window manager puts around it; what it last had
    // when it never does.
    std::string WaitForCentredWindow(Window window, int width, int height)
    {
        // Waits up to 20 s, like the screen check, because a window manager may place the frame
        // after the resize.
        const VandrilTest::WaitDeadline deadline(SETTLE_TIMEOUT);
        std::string last;
        do {
            const ScreenArea client = VandrilTest::WindowArea(Connection(), window);
            const ScreenArea outer
                = VandrilTest::WindowArea(Connection(), VandrilTest::TopLevelAncestor(Connection(), window));
            const int rightGap = ScreenWidth() - (outer.x + outer.width);
            const int bottomGap = ScreenHeight() - (outer.y + outer.height);
            // The client area must match exactly. Centring allows one pixel between the gaps on
            // opposite sides; for example, a 644-wide frame at x 190 on a 1024-wide screen leaves
            // 190 on the right.
            if (client.width == width && client.height == height && std::abs(outer.x - rightGap) <= 1
                && std::abs(outer.y - bottomGap) <= 1)
                return {};
            last = "client " + std::to_string(client.width) + "x" + std::to_string(client.height) + " at ("
                + std::to_string(client.x) + ", " + std::to_string(client.y) + "), frame "
                + std::to_string(outer.width) + "x" + std::to_string(outer.height) + " at ("
                + std::to_string(outer.x) + ", " + std::to_string(outer.y) + ")";
            std::this_thread::sleep_for(milliseconds(100));
        } while (!deadline.Passed());
        return last;
    }

private:
    std::unique_ptr<VandrilTest::WindowManager> windowManager_;
};

TEST_P(FullScreenTest, CoversTheDisplayAndSwitchesBackToACentredWindow)
{
    // The expected size is the screen's, not the 400 x 250 stored in the game's settings.
    const std::string screenSize = std::to_string(ScreenWidth()) + "x" + std::to_string(ScreenHeight());
    const RgbaImage expected = ExpectedScreen(ScreenWidth(), ScreenHeight());
    Program().Start();
    ASSERT_TRUE(Program().WaitForOutput("Full screen: extent", START_TIMEOUT));
    // Full screen must set both the virtual extent and the root scene to the screen size.
    EXPECT_THAT(
        Program().Output(), HasSubstr("Full screen: extent " + screenSize + ", root scene " + screenSize));
    EXPECT_EQ("", WaitForScreen(expected)) << "started full screen";

    // Found only now, so the later close requests all go to the window that was used full screen.
    const Window window = VandrilTest::WaitForWindow(Connection(), "Vandril", milliseconds(5'000));
    ASSERT_NE(0u, window);
    // The first close runs the first step, which makes a 640 x 480 window.
    VandrilTest::SendDeleteWindow(Connection(), window);
    ASSERT_TRUE(Program().WaitForOutput("Window: extent 640x480"));
    EXPECT_EQ("", WaitForCentredWindow(window, 640, 480));

    // The second close runs the step that goes full screen again at the desktop size.
    VandrilTest::SendDeleteWindow(Connection(), window);
    ASSERT_TRUE(Program().WaitForOutput("Full screen again: extent " + screenSize));
    EXPECT_EQ("", WaitForScreen(expected)) << "full screen again";

    // The third close runs the step that terminates, so the program exits with status 0.
    VandrilTest::SendDeleteWindow(Connection(), window);
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
}

// Names each test run after its Desktop's name, giving BareServer and WindowManager.
INSTANTIATE_TEST_SUITE_P(Desktops, FullScreenTest,
    testing::Values(Desktop { "BareServer", false }, Desktop { "WindowManager", true }),
    [](const testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

} // namespace
