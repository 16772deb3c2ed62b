#include "Platforms/wxWidgets/CrashReporter.h"

#include "Common/Core/Fatal.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <cstdlib>
#include <filesystem>

namespace {

// A fatal error with the reporter installed ends with exit code 1 and leaves a
// compressed report whose path is printed, without ever showing a dialog.
TEST(CrashReporterTest, FatalErrorWritesTheReportAndExits)
{
    VandrilTest::TempDir home;
    auto crash = [&] {
        setenv("TMPDIR", home.Path().c_str(), 1);
        wxInitializer initializer;
        Zobrel::wxWidgets::CrashReporter::Install();
        Zobrel::PanicError("Widget.cpp", 12, "<Widget exploded");
    };
    EXPECT_EXIT(crash(), testing::ExitedWithCode(1), "Widget exploded(.|\n)*Crash report: .*\\.zip");
}

} // namespace
