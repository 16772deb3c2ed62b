/*
 * Test helpers built around a unique temporary folder. The TempDir constructor creates the folder
 * with mkdtemp, and the destructor removes it with everything inside. WriteFile and ReadFile
 * resolve relative paths within it, and ReadFile shares ReadWholeFile with tests that read any
 * path. FixturePath prefixes the fixture folder fixed at build time. SavingLeftovers lists the
 * files next to a path whose names begin with that file's name followed by ".saving".
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace VandrilTest {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in the string's own buffer and creates the folder, so
    // afterwards `pattern` holds the final path.
    std::string pattern = (fs::temp_directory_path() / "vandril-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error-code form, so the destructor never throws.
    fs::remove_all(path_, ignored);
}

void TempDir::WriteFile(const std::string& relative, const std::string& bytes) const
{
    fs::path target = fs::path(path_) / relative;
    fs::create_directories(target.parent_path());
    // trunc replaces any earlier content of the file.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open and a failed write both leave the stream failed, so this one check covers
    // both.
    if (!out)
        throw std::runtime_error("cannot write " + target.string());
}

std::string TempDir::ReadFile(const std::string& relative) const
{
    return ReadWholeFile(path_ + "/" + relative);
}

std::string FixturePath(const std::string& relative)
{
    return std::string(VANDRIL_TEST_FIXTURES) + "/" + relative;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> SavingLeftovers(const std::string& path)
{
    const fs::path target(path);
    // For "/d/game.sav" the prefix is "game.sav.saving", which matches "game.sav.saving" and
    // "game.sav.saving1" but not "game.sav".
    const std::string prefix = target.filename().string() + ".saving";
    std::vector<std::string> names;
    std::error_code ignored;
    // With the error-code form, a missing parent folder gives an empty list instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(target.parent_path(), ignored)) {
        std::string name = entry.path().filename().string();
        // Names shorter than the prefix compare unequal, so they are never matched.
        if (name.compare(0, prefix.size(), prefix) == 0)
            names.push_back(std::move(name));
    }
    return names;
}

} // namespace VandrilTest
