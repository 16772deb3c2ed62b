/*
 * Writes a packed bundle for tests, with one entry per map element, each opened with
 * create-always, written and closed. The file-system singleton is created first and destroyed
 * last, and the bundle's scope sits between them, so the bundle is gone before the file system is.
 */
#include "PackedBundleFiles.h"

#include "Common/Core/SubSystemSingleton.h"
#include "Common/Storage/FileOpenFlags.h"
#include "Common/Storage/PackedBundle.h"
#include "Platforms/wxWidgets/FileSystem.h"

#include <gtest/gtest.h>

namespace VandrilTest {

void WritePackedBundle(const std::string& path, const std::map<std::string, std::string>& files)
{
    using FileSystemHolder = Zobrel::SubSystemSingleton<Zobrel::FileSystem, Zobrel::wxWidgets::FileSystem>;
    FileSystemHolder::Create();
    {
        auto bundle = Zobrel::PackedBundle::Open(path, Zobrel::OPEN_CREATE_ALWAYS);
        ASSERT_NE(nullptr, bundle);
        for (const auto& [name, bytes] : files) {
            Zobrel::FileHandle* handle = bundle->OpenFile(name, Zobrel::OPEN_CREATE_ALWAYS);
            ASSERT_NE(nullptr, handle);
            // The write must report every byte of the entry as written.
            ASSERT_EQ(int(bytes.size()), bundle->WriteFile(handle, bytes.data(), int(bytes.size())));
            bundle->CloseFile(handle);
        }
    }
    FileSystemHolder::Destroy();
}

} // namespace VandrilTest
