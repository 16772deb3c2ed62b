// Input a player gives with the real keyboard and mouse (xdotool) that
// outlives its moment: keys let go in another window, a slider whose panel
// goes away mid-drag, control keys and characters beyond U+FFFF typed into
// an edit field.
#include "ProgramTestFixture.h"
#include "X11Windows.h"
#include "tests/support/Waits.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>
#include <utility>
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

// Prints what the game sees of the keys A, NUMPAD_8 and SHIFT and of
// BUTTON_A's releases, the edit's bytes when they change, and the slider's
// value on request; keys F1 and F2 take the panel out and put it back, F3
// prints the value, F4 whether NUMPAD_8 and SHIFT are held, F6 sets the edit
// to three units, F7 binds SPACE to BUTTON_A as well, F5 prints a numbered
// mark once the keys before it have been handled.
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
local function Held(key) return tostring(keyboard:IsButtonPressed(key or 'A')) end
local keys = {
    F1 = function() root.actors:Extract(panel) Print('Panel out at ' .. math.floor(slider.value)) end,
    F2 = function() root.actors:Add(panel) Print('Panel back') end,
    F3 = function() Print('Value ' .. math.floor(slider.value)) end,
    F4 = function() Print('Held NUMPAD_8 ' .. Held('NUMPAD_8') .. ' SHIFT ' .. Held('SHIFT')) end,
    F7 = function() Zobrel.VirtualInputDevice:Get(0):Bind('BUTTON_A', 'KEYBOARD', 'SPACE') Print('Space bound') end,
    F6 = function() edit.text = 'abc' Print('Edit set') end,
    F5 = function() marks = (marks or 0) + 1 Print('Mark ' .. marks) end,
}
logger = Zobrel.Lua__Control:new()
logger:tolua__set_instance({ DoOtherInput = function(self, event)
    if event:IsButtonDown('KEYBOARD', 'A') then Print('A down, held ' .. Held())
    elseif event:IsButtonRepeat('KEYBOARD', 'A') then Print('A repeat')
    elseif event:IsButtonUp('KEYBOARD', 'A') then Print('A up')
    end
    if event:IsVirtualButtonUp('BUTTON_A') then Print('Released BUTTON_A') end
    for _, key in ipairs({ 'NUMPAD_8', 'SHIFT' }) do
        if event:IsButtonDown('KEYBOARD', key) then Print(key .. ' down') end
        if event:IsButtonUp('KEYBOARD', key) then Print(key .. ' up') end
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
    // Presses or lets go of one key of the server's keyboard, in whichever
    // window has the focus: xdotool lets go of a modifier's other keys
    // before it lets go of one, as no hand does.
    void Key(KeySym symbol, bool down)
    {
        Display* display = Server().Connection();
        ASSERT_TRUE(XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down, CurrentTime));
        XSync(display, False);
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
    // Plays each step in the game's window in a frame of its own: a press
    // reaches the control the cursor hovered in the frame before.
    void Play(const std::vector<std::string>& steps)
    {
        for (const std::string& step : steps) {
            ASSERT_EQ(InGameWindow(step), 0) << step;
            ASSERT_TRUE(Settle()) << step;
        }
    }
    // Presses a key that makes the game print a line of the pattern; the
    // line it printed, or "" when none came.
    std::string Ask(const std::string& key, const std::string& pattern)
    {
        const std::size_t before = Lines(pattern).size();
        if (InGameWindow("key " + key) != 0 || !Settle())
            return "";
        const std::vector<std::string> lines = Lines(pattern);
        return lines.size() > before ? lines.back() : "";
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

// A drag lasts while the button that started it is held, the mouse's or a
// key's, whatever else is bound to BUTTON_A, and ends when that one is let go.
TEST_F(PlayerInputTest, ASliderDragLastsWhileTheButtonThatStartedItIsHeld)
{
    ASSERT_EQ(InGameWindow("key F7"), 0);
    ASSERT_TRUE(Program().WaitForOutput("Space bound"));
    // x 200 is the value 25, x 450 is 87, x 300 is 50.
    const struct {
        const char* name;
        std::vector<std::string> steps;
    } cases[] = {
        { "the mouse", { "mousedown 1", "mousemove --window %1 450 300", "mouseup 1" } },
        { "the mouse, SPACE tapped meanwhile",
            { "mousedown 1", "key space", "mousemove --window %1 450 300", "mouseup 1" } },
        { "SPACE", { "keydown space", "mousemove --window %1 450 300", "keyup space" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Play({ "mousemove --window %1 200 300" });
        Play(c.steps);
        Play({ "mousemove --window %1 300 300" });
        EXPECT_EQ(Ask("F3", "Value \\d+"), "Value 87");
    }
}

// Keypad 8 with NumLock on is NUMPAD_8, but its release under Shift, or once
// NumLock is off, carries the keypad's Up; both Shift keys hold one SHIFT.
TEST_F(PlayerInputTest, AKeysReleaseLetsGoOfWhatItsPressHeld)
{
    constexpr bool Down = true, Up = false;
    const struct {
        const char* name;
        std::vector<std::pair<KeySym, bool>> keys;
        const char* held;
    } cases[] = {
        { "keypad 8 let go under Shift",
            { { XK_Num_Lock, Down }, { XK_Num_Lock, Up }, { XK_KP_Up, Down }, { XK_Shift_L, Down },
                { XK_KP_Up, Up }, { XK_Shift_L, Up } },
            "Held NUMPAD_8 false SHIFT false" },
        { "keypad 8 let go once NumLock is off",
            { { XK_KP_Up, Down }, { XK_Num_Lock, Down }, { XK_Num_Lock, Up }, { XK_KP_Up, Up } },
            "Held NUMPAD_8 false SHIFT false" },
        { "right Shift let go while the left is held",
            { { XK_Shift_L, Down }, { XK_Shift_R, Down }, { XK_Shift_R, Up } }, "Held NUMPAD_8 false SHIFT true" },
        { "then the left Shift", { { XK_Shift_L, Up } }, "Held NUMPAD_8 false SHIFT false" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [symbol, down] : c.keys) {
            Key(symbol, down);
            ASSERT_TRUE(Settle());
        }
        EXPECT_EQ(Ask("F4", "Held NUMPAD_8 \\w+ SHIFT \\w+"), c.held);
    }
    using Events = std::vector<std::string>;
    EXPECT_EQ(Lines("NUMPAD_8 (down|up)"), (Events { "NUMPAD_8 down", "NUMPAD_8 up", "NUMPAD_8 down", "NUMPAD_8 up" }));
    EXPECT_EQ(Lines("SHIFT (down|up)"), (Events { "SHIFT down", "SHIFT up", "SHIFT down", "SHIFT up" }));
}

// Desktops send wheel notches and clicks to the window under the pointer
// without focusing it; the game, paused, must not act on them when it comes
// back. A button pressed then stays the pause's until it is let go: the
// toolkit may hand over a wheel turned while it is held only once the window
// has the focus again, and its release comes then too.
TEST_F(PlayerInputTest, WhatIsTurnedOrClickedOverAPausedGameIsNotHandedToItLater)
{
    Play({ "mousemove --window %1 420 300", "click 1" });
    ASSERT_EQ(Ask("F3", "Value \\d+"), "Value 80");
    MakeOtherWindow();
    // `held` is pressed in the game before the focus goes, `whilePaused`
    // done over the paused game, `back` once it has the focus again.
    const struct {
        const char* name;
        const char* held;
        const char* whilePaused;
        const char* back;
        std::size_t releases;
    } cases[] = {
        { "notches and a click", "", "click --repeat 6 --delay 20 4 mousemove --window %1 200 300 click 1", "", 0 },
        { "notches with the button held", "", "mousedown 1 click --repeat 3 --delay 20 4", "mouseup 1", 0 },
        { "a button held as the focus goes", "mousedown 1", "", "mouseup 1", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t releases = Lines("Released BUTTON_A").size();
        Play({ "mousemove --window %1 420 300 " + std::string(c.held) });
        ASSERT_EQ(Xdotool("search --sync --onlyvisible --name '^Elsewhere$' windowfocus --sync"), 0);
        ASSERT_EQ(Xdotool("search --sync --onlyvisible --name '^Vandril$' mousemove --window %1 420 300 "
                          + std::string(c.whilePaused)),
            0);
        ASSERT_EQ(InGameWindow(c.back), 0);
        EXPECT_EQ(Ask("F3", "Value \\d+"), "Value 80");
        EXPECT_EQ(Lines("Released BUTTON_A").size(), releases + c.releases) << "a release of a press the game never got";
    }
}

} // namespace
