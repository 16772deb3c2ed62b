#pragma once

#include "Common/Core/Crc32.h"
#include "Common/Core/SubSystemSingleton.h"
#include "Common/Storage/BundleSystem.h"
#include "Platforms/wxWidgets/FileSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace VandrilTest {

// The four little-endian bytes of a 32-bit word, as the storage formats
// write them.
inline std::string LittleEndianWord(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// A profile file holding `data`: its CRC-32 and length, then the data.
inline std::string ProfileFileBytes(const std::string& data)
{
    return LittleEndianWord(Zobrel::Crc32(0, data.data(), static_cast<unsigned>(data.size())))
        + LittleEndianWord(static_cast<std::uint32_t>(data.size())) + data;
}

// A test with the platform file system and the bundle system alive and a
// fresh temporary folder.
class StorageTest : public testing::Test {
protected:
    void SetUp() override
    {
        Zobrel::SubSystemSingleton<Zobrel::FileSystem, Zobrel::wxWidgets::FileSystem>::Create();
        Zobrel::SubSystemSingleton<Zobrel::BundleSystem>::Create();
        fs = Zobrel::FileSystem::GetInstance();
        bundles = Zobrel::BundleSystem::GetInstance();
    }
    void TearDown() override
    {
        Zobrel::SubSystemSingleton<Zobrel::BundleSystem>::Destroy();
        Zobrel::SubSystemSingleton<Zobrel::FileSystem, Zobrel::wxWidgets::FileSystem>::Destroy();
    }

    std::string At(const std::string& relative) const { return dir / relative; }

    TempDir dir;
    Zobrel::FileSystem* fs = nullptr;
    Zobrel::BundleSystem* bundles = nullptr;
};

} // namespace VandrilTest
