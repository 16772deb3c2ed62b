#include "ProgramTestFixture.h"
#include "tests/support/Waits.h"
#include "Screenshot.h"
#include "X11Windows.h"

#include <gmock/gmock.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using testing::HasSubstr;
using testing::Optional;
using VandrilTest::FixturePath;
using VandrilTest::milliseconds;

// Runs the program as a screen saver: a copy named "Vandril.scr", with the
// preview image "Vandril.png" beside it.
class ScreenSaverTest : public VandrilTest::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        namespace fs = std::filesystem;
        const fs::path folder = saverFolder_.Path();
        saver_ = (folder / "Vandril.scr").string();
        std::error_code linkFailed;
        fs::create_hard_link(VandrilTest::ProgramDriver::DefaultProgram(), saver_, linkFailed);
        if (linkFailed)
            fs::copy_file(VandrilTest::ProgramDriver::DefaultProgram(), saver_);
        fs::copy_file(FixturePath("Program/PreviewImage.png"), folder / "Vandril.png");
    }

    Window CreateHostWindow(int width, int height)
    {
        Display* display = Server().Connection();
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, unsigned(width),
                                                  unsigned(height), 0, 0, WhitePixel(display, 0));
        XMapWindow(display, window);
        XSync(display, False);
        return window;
    }

    // Polls until the host window shows the reference; the last difference
    // when it never does.
    std::string WaitForPicture(Window window, const std::string& reference, milliseconds timeout)
    {
        const VandrilTest::RgbaImage expected = VandrilTest::ReadPng(reference);
        const VandrilTest::WaitDeadline deadline(timeout);
        std::string difference;
        do {
            difference = VandrilTest::CompareWithReference(
                VandrilTest::CaptureWindow(Server().Connection(), window), expected);
            if (difference.empty())
                return difference;
            std::this_thread::sleep_for(milliseconds(50));
        } while (!deadline.Passed());
        return difference;
    }

    // A screen saver's game lives beside the program, not in the working
    // folder.
    void WriteSaverGame(const std::string& mainScript)
    {
        std::ofstream(saverFolder_.Path() / std::filesystem::path("Main.lua"), std::ios::binary) << mainScript;
        std::ofstream(saverFolder_.Path() / std::filesystem::path("DisableLuaDebugger"));
    }

    // Focuses the game's window and runs the xdotool commands in it; the
    // exit status of xdotool.
    int DriveRenderWindow(const std::string& commands)
    {
        const std::string command = "DISPLAY=" + Server().DisplayName() + " GDK_BACKEND=x11 timeout 10 xdotool"
            + " search --sync --name '^Vandril$' windowfocus --sync " + commands;
        return std::system(command.c_str());
    }

    VandrilTest::TempDir saverFolder_;
    std::string saver_;
};

// Shows blank frames and the game's window, with no cursors, and says once
// it is running.
constexpr const char* SaverGame = R"(
local application = Zobrel.Application:GetInstance()
listener = Zobrel.Lua__ApplicationListener:new_local()
local told = false
listener:tolua__set_instance({
    OnUpdate = function(self, milliseconds)
        if not told then Print('Saver running') told = true end
    end,
})
application:SetListener(listener)
application:Startup()
application:CleanupCursorManager()
)";

struct SaverInput {
    const char* name;
    const char* commands;
};

class ScreenSaverInputTest : public ScreenSaverTest, public testing::WithParamInterface<SaverInput> {
};

// The pointer settling gives the first mouse event; the user's next one, or
// any key, ends the screen saver cleanly.
TEST_P(ScreenSaverInputTest, UserInputEndsTheScreenSaver)
{
    WriteSaverGame(SaverGame);
    Program().Start({ "/s" }, saver_);
    ASSERT_TRUE(Program().WaitForOutput("Saver running", milliseconds(20'000)));
    EXPECT_EQ(0, DriveRenderWindow(GetParam().commands));
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
}

INSTANTIATE_TEST_SUITE_P(Inputs, ScreenSaverInputTest,
    testing::Values(SaverInput { "Key", "key space" },
                    SaverInput { "SecondMouseMove", "mousemove --window %1 10 10 sleep 0.2 mousemove --window %1 60 60" }),
    [](const testing::TestParamInfo<SaverInput>& info) { return std::string(info.param.name); });

// The game's window stands in the middle of the screen; everything around it
// is the blank frame, black where Xvfb's root would show its grey weave.
TEST_F(ScreenSaverTest, BlankFramesCoverTheDisplayInBlack)
{
    WriteSaverGame(SaverGame);
    Program().Start({ "/s" }, saver_);
    ASSERT_TRUE(Program().WaitForOutput("Saver running", milliseconds(20'000)));
    Display* display = Server().Connection();
    const Window blank = VandrilTest::WaitForWindow(display, "Blank", milliseconds(5'000));
    ASSERT_NE(0u, blank);

    // GTK may round the frame a pixel past the display; it must not fall short.
    XWindowAttributes attributes {};
    ASSERT_TRUE(XGetWindowAttributes(display, blank, &attributes));
    int left = 0;
    int top = 0;
    Window child = 0;
    XTranslateCoordinates(display, blank, DefaultRootWindow(display), 0, 0, &left, &top, &child);
    EXPECT_LE(left, 0);
    EXPECT_LE(top, 0);
    EXPECT_GE(left + attributes.width, DisplayWidth(display, 0));
    EXPECT_GE(top + attributes.height, DisplayHeight(display, 0));

    const VandrilTest::RgbaImage screen = VandrilTest::CaptureWindow(display, DefaultRootWindow(display));
    for (const auto& [x, y] : { std::pair { 0, 0 }, std::pair { screen.width - 1, 0 },
                                std::pair { 0, screen.height - 1 }, std::pair { screen.width - 1, screen.height - 1 } }) {
        const std::uint8_t* pixel = &screen.pixels[(std::size_t(y) * std::size_t(screen.width) + std::size_t(x)) * 4];
        EXPECT_EQ(0, pixel[0] + pixel[1] + pixel[2]) << "at " << x << ", " << y;
    }
}

// A symbolic link is a screen saver by its own name, whatever the file it
// leads to is called; its picture and its game lie beside the link, not
// beside that file nor in the working folder.
TEST_F(ScreenSaverTest, ASymbolicLinkNamedScrIsAScreenSaverWithItsFilesBesideIt)
{
    namespace fs = std::filesystem;
    const VandrilTest::TempDir linkFolder;
    const std::string link = linkFolder / "Game.scr";
    fs::create_symlink(VandrilTest::ProgramDriver::DefaultProgram(), link);
    fs::copy_file(FixturePath("Program/PreviewImage.png"), linkFolder / "Game.png");
    linkFolder.WriteFile("Main.lua", SaverGame);
    linkFolder.WriteFile("DisableLuaDebugger", "");

    const Window host = CreateHostWindow(160, 120);
    Program().Start({ "/p", std::to_string(host) }, link);
    EXPECT_EQ("", WaitForPicture(host, FixturePath("Program/PreviewStretched.png"), milliseconds(20'000)));
    XDestroyWindow(Server().Connection(), host);
    XSync(Server().Connection(), False);
    EXPECT_THAT(Program().WaitForExit(), Optional(0));

    Program().Start({ "/s" }, link);
    ASSERT_TRUE(Program().WaitForOutput("Saver running", milliseconds(20'000)));
    EXPECT_EQ(0, DriveRenderWindow("key space"));
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
}

TEST_F(ScreenSaverTest, OptionsRequestPrintsThatThereAreNone)
{
    Program().Start({ "/c:4711" }, saver_);
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
    EXPECT_THAT(Program().Output(), HasSubstr("This screen saver has no options that you can set"));
}

TEST_F(ScreenSaverTest, PreviewDrawsTheStretchedImageUntilTheHostWindowGoes)
{
    const Window host = CreateHostWindow(160, 120);
    Program().Start({ "/p", std::to_string(host) }, saver_);
    EXPECT_EQ("", WaitForPicture(host, FixturePath("Program/PreviewStretched.png"), milliseconds(20'000)));

    XDestroyWindow(Server().Connection(), host);
    XSync(Server().Connection(), False);
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
}

TEST_F(ScreenSaverTest, PreviewEndsCleanlyWhenTheHostSendsSigterm)
{
    const Window host = CreateHostWindow(160, 120);
    Program().Start({ "/p", std::to_string(host) }, saver_);
    ASSERT_EQ("", WaitForPicture(host, FixturePath("Program/PreviewStretched.png"), milliseconds(20'000)));

    Program().SendSignal(SIGTERM);
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
}

TEST_F(ScreenSaverTest, PreviewOfAWindowThatDoesNotExistEndsAtOnce)
{
    const Window gone = CreateHostWindow(10, 10);
    XDestroyWindow(Server().Connection(), gone);
    XSync(Server().Connection(), False);
    Program().Start({ "/p", std::to_string(gone) }, saver_);
    EXPECT_THAT(Program().WaitForExit(), Optional(0));
}

} // namespace
