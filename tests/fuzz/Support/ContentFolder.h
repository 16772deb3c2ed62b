#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace VandrilFuzz {

// A game's base folder for readers that find their files through the bundle
// system: a fresh temporary folder of this process, mounted once, with the
// platform file system and the bundle system started unless they run.
class ContentFolder {
public:
    static ContentFolder& Get();
    ~ContentFolder();

    // Writes the bytes as `name` (a path inside the folder, parents made).
    void Write(const std::string& name, const std::uint8_t* data, std::size_t size) const;
    void Write(const std::string& name, const std::string& bytes) const;
    const std::string& Path() const { return path_; }

private:
    ContentFolder();

    std::string path_;
};

} // namespace VandrilFuzz
