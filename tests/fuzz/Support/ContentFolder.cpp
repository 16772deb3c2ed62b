/*
 * Keeps one temporary folder per process, mounted in the bundle system, for fuzz targets to write
 * their inputs into before the engine reads them through the mount. Get builds it on the first
 * call. The constructor empties and recreates the folder, starts the platform file system and the
 * bundle system if they are not running, and mounts the folder once. Write puts bytes at a path
 * inside it, and the destructor removes the folder when the program exits.
 */
#include "tests/fuzz/Support/ContentFolder.h"

#include "Common/Core/SubSystemSingleton.h"
#include "Common/Storage/BundleSystem.h"
#include "Platforms/wxWidgets/FileSystem.h"
#include "Platforms/wxWidgets/PlatformFiles.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace VandrilFuzz {

ContentFolder& ContentFolder::Get()
{
    // Built on the first call and destroyed at program exit, so every target in the process shares
    // one folder and one mount.
    static ContentFolder folder;
    return folder;
}

ContentFolder::ContentFolder()
    : path_((std::filesystem::temp_directory_path() / ("vandril-fuzz-" + std::to_string(getpid()))).string())
{
    // Anything left by an earlier process with the same id is removed first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    // A target that started the engine's services itself mounts the folder
    // beside what it mounted.
    using PlatformFileSystem = Zobrel::SubSystemSingleton<Zobrel::FileSystem, Zobrel::wxWidgets::FileSystem>;
    if (!PlatformFileSystem::Exists()) {
        Zobrel::wxWidgets::InstallPlatformFiles();
        PlatformFileSystem::Create();
    }
    if (!Zobrel::SubSystemSingleton<Zobrel::BundleSystem>::Exists())
        Zobrel::SubSystemSingleton<Zobrel::BundleSystem>::Create();
    Zobrel::BundleSystem::GetInstance()->MountDirectory(path_);
}

// The folder is this process's own: it goes when the fuzzer ends.
ContentFolder::~ContentFolder()
{
    // The error-code form, so removal never throws from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void ContentFolder::Write(const std::string& name, const std::uint8_t* data, std::size_t size) const
{
    const std::filesystem::path file = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(file.parent_path());
    // "wb" truncates, so a shorter input keeps none of a longer one's tail; a failed open, a short
    // write or a failed close throws runtime_error, which a target's catch of FatalError does not
    // stop.
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0)
        throw std::runtime_error("cannot write " + file.string());
}

void ContentFolder::Write(const std::string& name, const std::string& bytes) const
{
    // Passes the string's bytes through unchanged; an empty string writes an empty file.
    Write(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

} // namespace VandrilFuzz
