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

// The preview clips a long description line; the wrapped text keeps every
// character and breaks at blanks where it can.
TEST(CrashReporterTest, PreviewTextIsWrappedWithoutLosingAnything)
{
    using Zobrel::wxWidgets::CrashReporter;
    struct Case {
        std::string text;
        std::string wrapped;
    };
    const Case cases[] = {
        { "short", "short" },
        { "one two three\n  four", "one two\nthree\n  four" },
        { "abcdefghijklmnopqrstuvwxyz", "abcdefghij\nklmnopqrst\nuvwxyz" },
        // Never inside a UTF-8 character: "\xC3\xA9" is one letter.
        { "abcdefghi\xC3\xA9xyz", "abcdefghi\n\xC3\xA9xyz" },
        { "  indented text here", "  indented\ntext here" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.wrapped, CrashReporter::WrapForPreview(c.text, 10)) << c.text;
}

} // namespace
