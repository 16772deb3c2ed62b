#include "Platforms/wxWidgets/FatalGLibMessages.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <cstdlib>

namespace {

using Zobrel::wxWidgets::FatalGLibMessages;

// GLib would end the process with SIGTRAP; the engine's fatal error prints
// the message and ends it with status 1.
TEST(FatalGLibMessagesTest, AFatalMessageEndsTheProcessThroughTheEnginesFatalError)
{
    EXPECT_EXIT(
        {
            FatalGLibMessages::Install();
            g_log("Gtk", G_LOG_LEVEL_ERROR, "out of %s", "luck");
        },
        testing::ExitedWithCode(1), "Gtk: out of luck");
    EXPECT_EXIT(
        {
            FatalGLibMessages::Install();
            g_log_structured("Gdk", G_LOG_LEVEL_ERROR, "MESSAGE", "failed to allocate %d bytes", 64);
        },
        testing::ExitedWithCode(1), "Gdk: failed to allocate 64 bytes");
    // A warning made fatal, as G_DEBUG=fatal-warnings makes them all.
    EXPECT_EXIT(
        {
            FatalGLibMessages::Install();
            g_log_set_always_fatal(GLogLevelFlags(G_LOG_FATAL_MASK | G_LOG_LEVEL_WARNING));
            g_warning("made fatal");
        },
        testing::ExitedWithCode(1), ": made fatal");
}

TEST(FatalGLibMessagesTest, OtherMessagesArePrintedAndTheProcessGoesOn)
{
    EXPECT_EXIT(
        {
            FatalGLibMessages::Install();
            g_log("Gtk", G_LOG_LEVEL_WARNING, "only a %s", "warning");
            g_log_structured("Gdk", G_LOG_LEVEL_WARNING, "MESSAGE", "a structured one");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "only a warning.*a structured one");
}

} // namespace
