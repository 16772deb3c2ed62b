/*
 * Reads the package files line by line, tracking named blocks and enum blocks, and turns each
 * enumerator into a script table path and the value a reader would count for it. One test pins the
 * reader on a small sample. Another runs the reader over every `.pkg` file in the source tree's
 * Bindings/Packages directory and evaluates each path in the fixture's script state. A third
 * checks that the Box2D members bound by hand are both declared and usable from script.
 */
#include "tests/Bindings/BindingFixture.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// The package files are the authors' reference to the script interface:
// what they declare must be what scripts get.

namespace BindingsTest {
namespace {

// One enumerator as a package declares it: the script's name for it (its
// table path) and the value a reader counts.
struct DeclaredConstant {
    std::string file;
    std::string path; // "Zobrel.Audio.LOOPED", "b2_dynamicBody"
    long long value = 0;
};

std::string StripComment(const std::string& line)
{
    const std::size_t comment = line.find("//");
    return comment == std::string::npos ? line : line.substr(0, comment);
}

// Enumerators inside `namespace Zobrel` hang on Zobrel, those of a class on
// the class; an enumerator without a value counts on from the one before
// ("NAME", "NAME = 4", "C_NAME @ SCRIPT_NAME = 4").
std::vector<DeclaredConstant> ReadDeclaredConstants(const std::string& file, const std::string& text)
{
    // Matches a whole line that opens a named block: "class Audio : public Actor {" pushes
    // "Audio", and "namespace Zobrel {" pushes "Zobrel".
    static const std::regex opener(R"(^\s*(namespace|class|struct)\s+(\w+)[^;{]*\{\s*$)");
    // Group 1 keeps the text after the brace, so a one-line enum such as "enum { NONE = -1, LEFT
    // };" has its enumerators read from that same line.
    static const std::regex enumOpener(R"(^\s*enum\b[^;{]*\{(.*)$)");
    // Group 1 is the C name, group 2 the optional script name after '@', and group 3 the optional
    // value, in decimal or hex, possibly negative.
    static const std::regex item(R"(^\s*([\w:]+)\s*(?:@\s*(\w+))?\s*(?:=\s*(-?(?:0x[0-9A-Fa-f]+|\d+)))?\s*$)");
    std::vector<DeclaredConstant> constants;
    std::vector<std::string> scopes; // "" for a block that names no table
    bool inEnum = false;
    // The value the next enumerator gets; each enum opener resets it to 0.
    long long next = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = StripComment(line);
        std::smatch match;
        if (!inEnum && std::regex_match(line, match, enumOpener)) {
            inEnum = true;
            next = 0;
            line = match[1].str();
        }
        if (inEnum) {
            const bool closes = line.find('}') != std::string::npos;
            // Only the text before a '}' is split on commas; empty parts from trailing commas or
            // blank lines are skipped below.
            std::istringstream parts(line.substr(0, line.find('}')));
            std::string part;
            while (std::getline(parts, part, ',')) {
                if (part.find_first_not_of(" \t") == std::string::npos)
                    continue;
                if (!std::regex_match(part, match, item)) {
                    ADD_FAILURE() << file << ": unread enumerator \"" << part << "\"";
                    continue;
                }
                if (match[3].matched)
                    next = std::stoll(match[3].str(), nullptr, 0);
                std::string path;
                for (const std::string& scope : scopes)
                    path += scope.empty() ? "" : scope + ".";
                // The script name wins: "FLAG_LOOPED @ LOOPED" is stored as LOOPED.
                const std::string name = match[2].matched ? match[2].str() : match[1].str();
                // Post-increment stores the current value and counts on: after STREAMED = 2,
                // LOOPED gets 3.
                constants.push_back({ file, path + name, next++ });
            }
            // The enum's own "};" is consumed here, so it never pops a scope.
            inEnum = !closes;
        } else if (std::regex_match(line, match, opener)) {
            scopes.push_back(match[2].str());
        } else if (line.find('{') != std::string::npos && line.find('}') == std::string::npos) {
            scopes.push_back("");
        } else if (line.find('}') != std::string::npos && line.find('{') == std::string::npos && !scopes.empty()) {
            scopes.pop_back();
        }
    }
    return constants;
}

class PackageFilesTest : public BindingTest {};

TEST(PackageConstantsReaderTest, CountsOnFromTheLastValueAndNamesTheScriptsTable)
{
    const std::vector<DeclaredConstant> read = ReadDeclaredConstants("x.pkg",
        "namespace Zobrel {\n"
        "class Audio : public Actor {\n"
        "    void Play();\n"
        "    enum {\n"
        "        FLAG_STREAMED @ STREAMED = 2,\n"
        "        FLAG_LOOPED @ LOOPED // four\n"
        "    };\n"
        "};\n"
        "enum { NONE = -1, LEFT };\n"
        "}\n");
    // The comment "// four" is stripped, so LOOPED has no value of its own; the class's "};" pops
    // Audio before the one-line enum, whose values restart at 0.
    ASSERT_EQ(4u, read.size());
    EXPECT_EQ("Zobrel.Audio.STREAMED", read[0].path);
    EXPECT_EQ(2, read[0].value);
    EXPECT_EQ("Zobrel.Audio.LOOPED", read[1].path);
    EXPECT_EQ(3, read[1].value);
    EXPECT_EQ("Zobrel.NONE", read[2].path);
    EXPECT_EQ(-1, read[2].value);
    EXPECT_EQ("Zobrel.LEFT", read[3].path);
    EXPECT_EQ(0, read[3].value);
}

TEST_F(PackageFilesTest, EveryDeclaredConstantHasTheValueAReaderCounts)
{
    namespace fs = std::filesystem;
    std::size_t checked = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(VANDRIL_SOURCE_DIR) / "Bindings/Packages")) {
        if (entry.path().extension() != ".pkg")
            continue;
        const std::string file = entry.path().filename().string();
        for (const DeclaredConstant& constant :
            ReadDeclaredConstants(file, VandrilTest::ReadWholeFile(entry.path().string()))) {
            // The script's value comes back as text and is compared with the decimal form of the
            // counted value.
            EXPECT_EQ(Eval(constant.path), std::to_string(constant.value)) << file << ": " << constant.path;
            ++checked;
        }
    }
    // Guards against a reader or directory change that silently yields too few constants to check.
    EXPECT_GT(checked, 100u);
}

// Members the Box2D block binds by hand are declared too.
TEST_F(PackageFilesTest, HandBoundBox2DMembersAreDeclared)
{
    // A plain text search, so each declaration must appear exactly as spelled below.
    const std::string box2D = VandrilTest::ReadWholeFile(std::string(VANDRIL_SOURCE_DIR) + "/Bindings/Packages/Box2D.pkg");
    for (const char* declaration : { "float m_radius;", "const b2Shape* shape;" })
        EXPECT_NE(box2D.find(declaration), std::string::npos) << declaration;
    // The second case reads back a circle stored through the `b2Shape*` field; tolua must still
    // report its derived type.
    ExpectValues({
        { "(function() local c = b2CircleShape(); c.m_radius = 0.5; return c.m_radius end)()", "0.5" },
        { "(function() local d = b2FixtureDef(); local c = b2CircleShape(); c.m_radius = 2; d.shape = c; "
          "return tolua.type(d.shape) .. ' ' .. d.shape.m_radius end)()",
            "b2CircleShape 2" },
    });
}

} // namespace
} // namespace BindingsTest
