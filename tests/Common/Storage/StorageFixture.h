#pragma once

#include "Common/Core/SubSystemSingleton.h"
#include "Common/Storage/BundleSystem.h"
#include "Platforms/wxWidgets/FileSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace VandrilTest {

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
