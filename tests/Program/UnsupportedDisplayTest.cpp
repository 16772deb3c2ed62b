#include "CrashReportFiles.h"
#include "ProgramTestFixture.h"

#include <filesystem>
#include <memory>

#include <string>
#include <utility>
#include <vector>

namespace {

using testing::HasSubstr;
using testing::Not;
using testing::Optional;
using VandrilTest::ProgramDriver;
using VandrilTest::XvfbServer;

// A display the game cannot draw on: the X server's screen and options, and
// what the program's environment adds.
struct UnsupportedDisplay {
    const char* name;
    std::string screen;
    std::vector<std::string> serverOptions;
    std::vector<std::pair<std::string, std::string>> environment;
};

// A game that would play on for ever, and says so at its first frame.
constexpr const char* GameThatPlaysOn = R"(
local application = Zobrel.Application:GetInstance()
local playing = false
listener = Zobrel.Lua__ApplicationListener:new_local()
listener:tolua__set_instance({
    OnUpdate = function(self)
        if not playing then Print('playing') end
        playing = true
    end,
})
application:SetListener(listener)
application:Startup()
)";

// The message, then the end with status 1: no game that cannot be shown.
TEST(UnsupportedDisplayTest, ShowsTheMessageAndEndsWithStatus1)
{
    const UnsupportedDisplay displays[] = {
        { "a server without OpenGL", "1280x1024x24", { "-extension", "GLX" }, {} },
        { "an 8-bit screen", "640x480x8", {}, {} },
        // The server offers OpenGL, but the driver less than the game needs.
        { "a driver too old", "1280x1024x24", {}, { { "MESA_GL_VERSION_OVERRIDE", "1.1" } } },
    };
    for (const UnsupportedDisplay& display : displays) {
        SCOPED_TRACE(display.name);
        XvfbServer server(display.screen, display.serverOptions);
        ProgramDriver program(server);
        for (const auto& [name, value] : display.environment)
            program.SetEnvironment(name, value);
        program.WriteGameFile("Main.lua", GameThatPlaysOn);
        program.Start();
        EXPECT_THAT(program.WaitForExit(), Optional(1)) << program.Output();
        EXPECT_THAT(program.Output(),
            HasSubstr("Vandril: Sorry, your graphic card is not supported by the game\n"
                      "Rationale: failed to initialize Direct3D ("));
        EXPECT_THAT(program.Output(), Not(HasSubstr("Executing Lua script.")));
    }
}

// The X server refuses the window's OpenGL context with an X error (as for a
// software driver short of memory) once the game shows its window: the same
// message, naming the error, and the same end, instead of the toolkit's.
TEST(UnsupportedDisplayTest, AnXErrorForTheWindowsOpenGLContextShowsTheMessageAndEndsWithStatus1)
{
    XvfbServer server;
    ProgramDriver program(server);
    program.SetEnvironment("LD_PRELOAD", VANDRIL_REFUSED_CONTEXT_DRIVER);
    // The sanitizers' run-time would insist on coming first.
    program.SetEnvironment("ASAN_OPTIONS", "verify_asan_link_order=0");
    program.WriteGameFile("Main.lua", GameThatPlaysOn);
    program.Start();
    EXPECT_THAT(program.WaitForExit(), Optional(1)) << program.Output();
    EXPECT_THAT(program.Output(),
        HasSubstr("Vandril: Sorry, your graphic card is not supported by the game\n"
                  "Rationale: the X server refused the window's OpenGL context (X error BadValue"));
    EXPECT_THAT(program.Output(), HasSubstr(", request GLX 3)"));
    EXPECT_THAT(program.Output(), Not(HasSubstr("X Window System error")));
}

// A display that goes away while the game plays (its X server killed) is a
// fatal error: status 1, a text that says so, and the crash report.
TEST(LostDisplayTest, EndsWithAFatalErrorSayingTheDisplayWentAway)
{
    auto server = std::make_unique<XvfbServer>();
    ProgramDriver program(*server);
    program.WriteGameFile("Main.lua", GameThatPlaysOn);
    program.Start();
    ASSERT_TRUE(program.WaitForOutput("playing"));
    server.reset();
    EXPECT_THAT(program.WaitForExit(), Optional(1));
    EXPECT_THAT(program.Output(), HasSubstr("Lost the connection to the display"));
    const std::string report = VandrilTest::CrashReportPath(program.Output());
    EXPECT_TRUE(!report.empty() && std::filesystem::exists(report)) << program.Output();
}

} // namespace
