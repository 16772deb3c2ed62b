// The authors' page is played as a game, so that every snippet on it keeps
// working: its named files go into a game folder, its other Lua blocks run
// in order in one game, and its packing script packs that game into
// "Contents.dat", which must play the same.
#include "ProgramTestFixture.h"
#include "Screenshot.h"
#include "X11Windows.h"

#include "tests/Common/Video/TestMovie.h"
#include "tests/Platforms/FmodEx/SoundFiles.h"
#include "tests/support/Waits.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using testing::HasSubstr;
using testing::Optional;
using VandrilTest::milliseconds;
using VandrilTest::ProgramTest;

constexpr milliseconds GENEROUS_TIMEOUT { 60'000 };
constexpr const char* PAGE_NAME = "docs/GameAuthors.md";

// A fenced block of the page; `fileName` is set when the line before the
// fence names the file it holds ("<!-- file: Skin.scene -->").
struct PageBlock {
    std::string language;
    std::string fileName;
    int firstLine = 0; // the page's line number of the block's first line
    std::string text;
};

std::string FileMarker(const std::string& line)
{
    const std::string open = "<!-- file: ", close = " -->";
    if (line.rfind(open, 0) != 0 || line.size() < open.size() + close.size()
        || line.compare(line.size() - close.size(), close.size(), close) != 0)
        return {};
    return line.substr(open.size(), line.size() - open.size() - close.size());
}

// Fences may be indented (inside a list item); their lines lose that indent.
std::vector<PageBlock> ReadPageBlocks(const std::string& page)
{
    std::vector<PageBlock> blocks;
    std::istringstream lines(page);
    std::string line, marker;
    PageBlock* open = nullptr;
    std::size_t indent = 0;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::size_t start = line.find_first_not_of(' ');
        const std::string trimmed = start == std::string::npos ? "" : line.substr(start);
        if (open) {
            if (trimmed == "```")
                open = nullptr;
            else
                open->text += (line.size() >= indent ? line.substr(indent) : trimmed) + "\n";
            continue;
        }
        if (trimmed.rfind("```", 0) == 0) {
            blocks.push_back({ trimmed.substr(3), marker, number + 1, {} });
            open = &blocks.back();
            indent = start;
        }
        marker = FileMarker(trimmed);
    }
    return blocks;
}

// Each snippet is a chunk of its own, padded so that an error names the
// page's line; the first error ends the game.
std::string SnippetRunner(const std::vector<PageBlock>& blocks)
{
    std::string script = "for _, file in ipairs({\n";
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].language == "lua" && blocks[i].fileName.empty())
            script += "    'snippets/" + std::to_string(i) + ".lua',\n";
    }
    return script + "}) do\n"
                    "    assert(loadstring(Zobrel.LoadFileToString(file), '=" + PAGE_NAME + "'))()\n"
                    "end\n"
                    "Print('All snippets ran')\n";
}

class DocSnippetsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        blocks_ = ReadPageBlocks(VandrilTest::ReadWholeFile(VANDRIL_AUTHORS_PAGE));
    }

    // The page's files and snippets, the runner, and the pictures, movie
    // and sound the page names, in `folder`.
    void WriteGame(const std::string& folder) const
    {
        namespace fs = std::filesystem;
        auto write = [&folder](const std::string& name, const std::string& bytes) {
            const fs::path path = fs::path(folder) / name;
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << bytes;
        };
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            const PageBlock& block = blocks_[i];
            if (!block.fileName.empty())
                write(block.fileName, block.text);
            else if (block.language == "lua")
                write("snippets/" + std::to_string(i) + ".lua", std::string(block.firstLine - 1, '\n') + block.text);
        }
        write("Main.lua", SnippetRunner(blocks_));
        write("Ball.png", VandrilTest::ReadWholeFile(VandrilTest::FixturePath("images/rgba32.png")));
        write("Badge.png", VandrilTest::ReadWholeFile(VandrilTest::FixturePath("images/palette.png")));
        write("Images/Fade.png", VandrilTest::ReadWholeFile(VandrilTest::FixturePath("images/rgba32.png")));
        // A green movie.
        Zobrel::Testing::TestMovieOptions movie;
        write("Intro.ogv",
            Zobrel::Testing::EncodeTestMovie(movie, std::vector(4, Zobrel::Testing::MakeFlatFrame(movie, 145, 54, 34))));
        VandrilTest::WriteTone(folder + "/Music.wav", VandrilTest::SoundFormat::Wav, 300);
    }

    static int RunPython(const std::string& script, const std::vector<std::string>& arguments)
    {
        std::string command = "python3 '" + script + "'";
        for (const std::string& argument : arguments)
            command += " '" + argument + "'";
        return std::system(command.c_str());
    }

    // Focuses the game's window and runs the xdotool commands in it.
    int DriveWindow(Window window, const std::string& commands)
    {
        const std::string command = "DISPLAY=" + Server().DisplayName() + " timeout 10 xdotool windowfocus --sync "
            + std::to_string(window) + " " + commands;
        return std::system(command.c_str());
    }

    // The menu button whose caption shows the focus colour: 0 "Play",
    // 1 "Quit", -1 neither.
    static int FocusedButton(Display* display, Window window)
    {
        const VandrilTest::RgbaImage shot = VandrilTest::CaptureWindow(display, window);
        for (int button = 0; button < 2; ++button) {
            const int top = 200 + 70 * button;
            if (VandrilTest::CountPixels(shot, 300, top, 500, top + 50, { 255, 208, 64 }, 40) > 30)
                return button;
        }
        return -1;
    }

    std::vector<PageBlock> blocks_;
};

TEST(DocPageBlocksTest, BlocksKeepTheirLanguageFileNamePageLineAndUnindentedText)
{
    const std::vector<PageBlock> blocks = ReadPageBlocks("text\n"
                                                         "```lua\n"
                                                         "Print(1)\n"
                                                         "```\n"
                                                         "<!-- file: lib/a.lua -->\n"
                                                         "- item\n"
                                                         "  ```sh\n"
                                                         "  run it\n"
                                                         "  ```\n"
                                                         "<!-- file: b.scene -->\n"
                                                         "```\n"
                                                         "\tscene\n"
                                                         "```\n");
    ASSERT_EQ(3u, blocks.size());
    EXPECT_EQ("lua", blocks[0].language);
    EXPECT_EQ(3, blocks[0].firstLine);
    EXPECT_EQ("Print(1)\n", blocks[0].text);
    // A marker names only the block right after it.
    EXPECT_EQ("", blocks[1].fileName);
    EXPECT_EQ("run it\n", blocks[1].text);
    EXPECT_EQ("b.scene", blocks[2].fileName);
    EXPECT_EQ("\tscene\n", blocks[2].text);
}

// The menu is driven from the keyboard as the page binds it, the movie shows
// through its Action key, and the window closes the game; then the same game
// packed by the page's script plays from "Contents.dat" alone.
TEST_F(DocSnippetsTest, EverySnippetRunsFromLooseFilesAndFromThePackedBundle)
{
    namespace fs = std::filesystem;
    ASSERT_GT(blocks_.size(), 10u);
    WriteGame(Program().GamePath(""));

    Program().Start();
    ASSERT_TRUE(Program().WaitForOutput("All snippets ran", GENEROUS_TIMEOUT)) << Program().Output();
    EXPECT_THAT(Program().Output(), HasSubstr("Hello, player"));
    EXPECT_THAT(Program().Output(), HasSubstr("Saved progress: level=3"));
    EXPECT_THAT(Program().Output(), HasSubstr("/Example Studio/Vandril/Profile_1.2.dat"));
    EXPECT_TRUE(Program().WaitForOutput("Fade: alpha 0, hit false", GENEROUS_TIMEOUT));
    Display* display = Server().Connection();
    const Window window = VandrilTest::WaitForWindow(display, "Vandril", GENEROUS_TIMEOUT);
    ASSERT_NE(0u, window);

    // The menu focuses "Play" once presented, which the skin shows in its
    // caption's colour.
    int focused = -1;
    const VandrilTest::WaitDeadline focusDeadline(GENEROUS_TIMEOUT);
    while ((focused = FocusedButton(display, window)) != 0 && !focusDeadline.Passed())
        std::this_thread::sleep_for(milliseconds(100));
    ASSERT_EQ(0, focused);
    // NEXT moves it to "Quit" and PREVIOUS back; a key that reaches the
    // window before it is ready is lost, so each is pressed again until the
    // focus moves.
    for (const auto& [key, wanted] : { std::pair<const char*, int> { "Down", 1 }, { "Up", 0 } }) {
        for (int attempt = 0; attempt < 10 && focused != wanted; ++attempt) {
            ASSERT_EQ(0, DriveWindow(window, std::string("key ") + key));
            const VandrilTest::WaitDeadline until(milliseconds(5'000));
            while ((focused = FocusedButton(display, window)) != wanted && !until.Passed())
                std::this_thread::sleep_for(milliseconds(100));
        }
        ASSERT_EQ(wanted, focused) << key;
    }
    // SPACE sends the events of the virtual button it is bound to.
    bool jumped = false;
    for (int attempt = 0; attempt < 10 && !jumped; ++attempt) {
        ASSERT_EQ(0, DriveWindow(window, "key space"));
        jumped = Program().WaitForOutput("Jump", milliseconds(3'000));
    }
    EXPECT_TRUE(jumped);
    // The ball broke the brick after a step.
    EXPECT_TRUE(Program().WaitForOutput("Brick broken", GENEROUS_TIMEOUT));
    // OK presses it (once the press reaches the button).
    bool clicked = false;
    for (int attempt = 0; attempt < 20 && !clicked; ++attempt) {
        ASSERT_EQ(0, DriveWindow(window, "key Return"));
        clicked = Program().WaitForOutput("Clicked Play", milliseconds(3'000));
    }
    EXPECT_TRUE(clicked);

    VandrilTest::RgbaImage shot;
    const VandrilTest::WaitDeadline deadline(GENEROUS_TIMEOUT);
    do {
        std::this_thread::sleep_for(milliseconds(200));
        shot = VandrilTest::CaptureWindow(display, window);
    } while (VandrilTest::CountPixels(shot, 560, 400, 760, 550, { 0, 255, 0 }, 40) < 20'000
        && !deadline.Passed());
    EXPECT_GE(VandrilTest::CountPixels(shot, 560, 400, 760, 550, { 0, 255, 0 }, 40), 20'000);
    ASSERT_TRUE(Program().IsRunning());
    VandrilTest::SendDeleteWindow(display, window);
    EXPECT_THAT(Program().WaitForExit(GENEROUS_TIMEOUT), Optional(0));

    // Only the bundle and the debugger switch stay in the game's folder.
    const VandrilTest::TempDir source;
    WriteGame(source.Path());
    for (const fs::directory_entry& entry : fs::directory_iterator(Program().GamePath("")))
        if (entry.path().filename() != "DisableLuaDebugger")
            fs::remove_all(entry.path());
    ASSERT_EQ(0, RunPython(source / "pack.py", { source.Path(), Program().GamePath("Contents.dat") }));

    Program().Start();
    ASSERT_TRUE(Program().WaitForOutput("All snippets ran", GENEROUS_TIMEOUT)) << Program().Output();
    EXPECT_THAT(Program().Output(), HasSubstr("Hello, player"));
    // The bundle has no entries for its folders; "Images/.attributes" is
    // read all the same.
    EXPECT_TRUE(Program().WaitForOutput("Fade: alpha 0, hit false", GENEROUS_TIMEOUT));
    const Window packedWindow = VandrilTest::WaitForWindow(display, "Vandril", GENEROUS_TIMEOUT);
    ASSERT_NE(0u, packedWindow);
    VandrilTest::SendDeleteWindow(display, packedWindow);
    EXPECT_THAT(Program().WaitForExit(GENEROUS_TIMEOUT), Optional(0));
}

} // namespace
