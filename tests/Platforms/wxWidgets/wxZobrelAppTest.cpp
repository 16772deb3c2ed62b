#include "Platforms/wxWidgets/wxZobrelApp.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// What wxWidgets does with an exception that escapes a frame's handler: it
// catches it at the top of the program and tells the application, inside
// that catch. The run's crash report goes to `reports`.
[[noreturn]] void LetEscapeTheEventLoop(const std::string& reports, void (*raise)())
{
    setenv("TMPDIR", reports.c_str(), 1);
    wxInitializer initializer;
    Zobrel::wxWidgets::wxZobrelApp application;
    try {
        raise();
    } catch (...) {
        application.OnUnhandledException();
    }
    std::abort();
}

// The run ends with status 1, and stderr says what the exception said, so
// that a player's report names the cause.
TEST(wxZobrelAppDeathTest, AnUnhandledExceptionEndsTheRunSayingWhatItIs)
{
    const VandrilTest::TempDir reports;
    EXPECT_EXIT(LetEscapeTheEventLoop(reports.Path(), [] { throw std::length_error("vector::_M_default_append"); }),
        testing::ExitedWithCode(1), "Unhandled exception has ocurred\nException: vector::_M_default_append\n");
    EXPECT_EXIT(LetEscapeTheEventLoop(reports.Path(), [] { throw 42; }), testing::ExitedWithCode(1),
        "Unhandled exception has ocurred\nException of an unknown type\n");
}

} // namespace
