// Input a player gives with the real keyboard and mouse (xdotool) that
// outlives its moment: keys let go in another window, a slider whose panel
// goes away mid-drag, control keys and characters beyond U+FFFF typed into
// an edit field.
#include "ProgramTestFixture.h"
#include "X11Windows.h"
#include "tests/support/Waits.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>
#include <vector>

namespace {

using VandrilTest::milliseconds;
using VandrilTest::ProgramTest;

// A panel scene with a slider whose own children are its skin (a rail from
// x 100 to x 500 of the window, at y 300) and an edit field of four UTF-16
// units.
constexpr const char* PanelScene = R"("Zobrel::Scene" {
	Name "Panel"
	Size [ 800.00000 600.00000 ]
	Actors [
		"Zobrel::Slider" {
			Name "Volume"
			Position [ 100.00000 280.00000 ]
			Size [ 400.00000 40.00000 ]
			Actors [
				"Zobrel::Spline" {
					Name "Rail"
					Position [ 0.00000 20.00000 ]
					Actors [
						"Zobrel::SplinePoint" {
							Straight true
						}
						"Zobrel::SplinePoint" {
							Position [ 400.00000 0.00000 ]
							Straight true
						}
					]
				}
			]
		}
		"Zobrel::Edit" {
			Name "Name"
			MaxLength 4
			Actors [
				"Zobrel::TextPresenter" {
					Name "Field"
				}
			]
		}
	]
}
)";

// Prints what the game sees of the key A, the edit's bytes when they change,
// and the slider's value on request; keys F1 and F2 take the panel out and
// put it back, F3 prints the value, F6 sets the edit to three units, F5 prints a numbered mark
// once the keys before it have been handled.
constexpr const char* Game = R"(
application = Zobrel.Application:GetInstance()
listener = Zobrel.Lua__ApplicationListener:new_local()
application:Startup()
application:AdjustRenderWindow(Zobrel.IntVector2(800, 600), false)
-- Window pixels are scene units.
application.windowVirtualExtent = Zobrel.Aabb2(0, 0, 800, 600)
local root = application.rootScene
local panel = Zobrel.CreateSceneFromFile('Panel.scene')
root.actors:Add(panel)
local slider = panel.actors:FindByName('Volume')
local edit = panel.actors:FindByName('Name')
local keyboard = Zobrel.InputSystem:GetInstance():FindDevice('KEYBOARD', 0)
local function Held() return tostring(keyboard:IsButtonPressed('A')) end
local keys = {
    F1 = function() root.actors:Extract(panel) Print('Panel out at ' .. math.floor(slider.value)) end,
    F2 = function() root.actors:Add(panel) Print('Panel back') end,
    F3 = function() Print('Value ' .. math.floor(slider.value)) end,
    F6 = function() edit.text = 'abc' Print('Edit set') end,
    F5 = function() marks = (marks or 0) + 1 Print('Mark ' .. marks) end,
}
logger = Zobrel.Lua__Control:new()
logger:tolua__set_instance({ DoOtherInput = function(self, event)
    if event:IsButtonDown('KEYBOARD', 'A') then Print('A down, held ' .. Held())
    elseif event:IsButtonRepeat('KEYBOARD', 'A') then Print('A repeat')
    elseif event:IsButtonUp('KEYBOARD', 'A') then Print('A up')
    end
    for key, action in pairs(keys) do
        if event:IsButtonDown('KEYBOARD', key) then action() end
    end
end })
root.actors:Add(logger)
local shown = nil
listener:tolua__set_instance({
    OnClose = function(self) application:Terminate() end,
    OnUpdate = function(self)
        if edit.text ~= shown then
            shown = edit.text
            Print('Edit bytes:' .. string.gsub(shown, '.', function(c) return ' ' .. string.byte(c) end) .. '.')
        end
    end,
})
application:SetListener(listener)
Print('Ready')
)";

class PlayerInputTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        BindSmileyKey();
        Program().WriteGameFile("Panel.scene", PanelScene);
        Program().WriteGameFile("Main.lua", Game);
        Program().Start();
        ASSERT_TRUE(Program().WaitForOutput("Ready"));
        ASSERT_NE(0u, VandrilTest::WaitForWindow(Server().Connection(), "Vandril", milliseconds(20'000)));
        // The keyboard reaches the canvas once the player has clicked it, and
        // a click while the window is still being laid out may miss it: the
        // player clicks until a key gets through.
        bool keysArrive = false;
        for (int attempt = 0; attempt < 10 && !keysArrive; ++attempt) {
            ASSERT_EQ(InGameWindow("mousemove --window %1 700 50 click 1"), 0);
            keysArrive = Settle(milliseconds(2'000));
        }
        ASSERT_TRUE(keysArrive);
    }

    // xdotool types a character missing from the keymap by mapping it for a
    // moment, which the game may read after the mapping is gone; so U+1F600
    // gets a key of its own, unused by the server's keymap, before the game
    // starts.
    void BindSmileyKey()
    {
        Display* display = Server().Connection();
        int first = 0, last = 0, perKey = 0;
        XDisplayKeycodes(display, &first, &last);
        KeySym* map = XGetKeyboardMapping(display, first, last - first + 1, &perKey);
        int unused = 0;
        for (int code = last; code >= first && !unused; --code) {
            const KeySym* symbols = map + (code - first) * perKey;
            if (std::all_of(symbols, symbols + perKey, [](KeySym symbol) { return symbol == NoSymbol; }))
                unused = code;
        }
        XFree(map);
        ASSERT_NE(unused, 0);
        KeySym smiley = 0x1000000 + 0x1F600;
        XChangeKeyboardMapping(display, unused, 1, &smiley, 1);
        XSync(display, False);
    }

    // Runs xdotool on the test's server; its exit status.
    int Xdotool(const std::string& commands)
    {
        const std::string command
            = "DISPLAY=" + Server().DisplayName() + " timeout 20 xdotool " + commands;
        return std::system(command.c_str());
    }
    int InGameWindow(const std::string& commands)
    {
        return Xdotool("search --sync --onlyvisible --name '^Vandril$' windowfocus --sync " + commands);
    }
    // A window of the test's own, to take the focus from the game.
    Window MakeOtherWindow()
    {
        Display* display = Server().Connection();
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, 0);
        XStoreName(display, window, "Elsewhere");
        XMapWindow(display, window);
        XSync(display, False);
        return window;
    }
    // Presses F5 in the game and waits for its mark, so that every key
    // sent before has been handled.
    bool Settle(milliseconds timeout = VandrilTest::ProgramDriver::DEFAULT_TIMEOUT)
    {
        const std::size_t marks = Lines("Mark \\d+\n").size();
        if (InGameWindow("key F5") != 0)
            return false;
        for (const VandrilTest::WaitDeadline deadline(timeout); !deadline.Passed();) {
            if (Lines("Mark \\d+\n").size() > marks)
                return true;
            std::this_thread::sleep_for(milliseconds(20));
        }
        return false;
    }
    // The printed lines that match, in order.
    std::vector<std::string> Lines(const std::string& pattern)
    {
        std::vector<std::string> lines;
        const std::string output = Program().Output();
        const std::regex line(pattern);
        for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
            lines.push_back(it->str());
        return lines;
    }
};

TEST_F(PlayerInputTest, AKeyLetGoInAnotherWindowIsReleasedAndItsNextPressIsAPress)
{
    MakeOtherWindow();
    ASSERT_EQ(InGameWindow("keydown a"), 0);
    ASSERT_TRUE(Program().WaitForOutput("A down, held true"));
    ASSERT_EQ(Xdotool("search --sync --onlyvisible --name '^Elsewhere$' windowfocus --sync keyup a"), 0);
    ASSERT_EQ(InGameWindow("keydown a"), 0);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(InGameWindow("keyup a"), 0);
    ASSERT_TRUE(Settle());
    // Auto-repeat may come while the key is held at first.
    std::vector<std::string> lines = Lines("A (down, held \\w+|up|repeat)");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "A down, held true");
    while (!lines.empty() && lines.front() != "A up")
        lines.erase(lines.begin());
    EXPECT_EQ(lines, (std::vector<std::string> { "A up", "A down, held true", "A up" }));
}

TEST_F(PlayerInputTest, ASliderWhosePanelWentAwayMidDragNoLongerFollowsTheCursor)
{
    // A press reaches the control the cursor hovered in the frame before, so
    // the cursor moves in a frame of its own; every step waits for its frame.
    ASSERT_EQ(InGameWindow("mousemove --window %1 200 300"), 0);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(InGameWindow("mousedown 1"), 0);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(InGameWindow("key F1"), 0);
    ASSERT_TRUE(Program().WaitForOutput("Panel out at"));
    ASSERT_EQ(InGameWindow("mouseup 1"), 0);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(InGameWindow("key F2"), 0);
    ASSERT_TRUE(Program().WaitForOutput("Panel back"));
    ASSERT_EQ(InGameWindow("mousemove --window %1 450 300"), 0);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Settle());
    ASSERT_EQ(InGameWindow("key F3"), 0);
    ASSERT_TRUE(Program().WaitForOutput("Value "));
    std::smatch out, now;
    const std::string output = Program().Output();
    ASSERT_TRUE(std::regex_search(output, out, std::regex("Panel out at (\\d+)")));
    ASSERT_TRUE(std::regex_search(output, now, std::regex("Value (\\d+)")));
    EXPECT_GT(std::stoi(out[1]), 0) << "the drag took the value from the cursor";
    EXPECT_EQ(now[1], out[1]);
}

// The edit takes only text: control keys are dropped, a character above
// U+FFFF goes in whole or not at all, and backspace takes it out whole.
TEST_F(PlayerInputTest, AnEditTakesTextOnlyAndCharactersBeyondTheBasicPlaneWhole)
{
    // The keys are pressed first, then the text is typed.
    struct Case {
        const char* name;
        const char* keys;
        const char* text;
        const char* bytes;
    } cases[] = {
        { "letters", "", "ab", "Edit bytes: 97 98." },
        { "control keys", "Escape ctrl+z ctrl+t", "", "Edit bytes: 97 98." },
        { "no room for a pair", "F6", "\xF0\x9F\x98\x80", "Edit bytes: 97 98 99." },
        { "a pair with room", "BackSpace", "\xF0\x9F\x98\x80", "Edit bytes: 97 98 240 159 152 128." },
        { "backspace after a pair", "BackSpace", "", "Edit bytes: 97 98." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.keys) {
            ASSERT_EQ(InGameWindow("key " + std::string(c.keys)), 0);
        }
        if (*c.text) {
            ASSERT_EQ(InGameWindow("type '" + std::string(c.text) + "'"), 0);
        }
        ASSERT_TRUE(Settle());
        const std::vector<std::string> shown = Lines("Edit bytes:[ 0-9]*\\.");
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), c.bytes);
    }
}

} // namespace
