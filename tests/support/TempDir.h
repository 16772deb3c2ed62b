#pragma once

#include <string>
#include <vector>

namespace VandrilTest {

// A fresh folder under the system's temporary folder, removed with all its
// contents when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    // Path of `relative` inside the folder.
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

    // Writes `bytes` to `relative`, creating parent folders.
    void WriteFile(const std::string& relative, const std::string& bytes) const;
    std::string ReadFile(const std::string& relative) const;

private:
    std::string path_;
};

// Path of a file in tests/fixtures.
std::string FixturePath(const std::string& relative);
std::string ReadWholeFile(const std::string& path);
// The names of the files beside `path` that its saves write before they
// replace it ("<name>.saving" and anything after): what a save left behind.
std::vector<std::string> SavingLeftovers(const std::string& path);

} // namespace VandrilTest
