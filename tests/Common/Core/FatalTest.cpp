/*
 * Tests the panic path. ReportPanic builds a text from a file, a line and a message, and puts a
 * header before it unless the message is marked raw by a leading '<'. It prints that text and a
 * line break to the debug sink that DebugCapture collects, and keeps it for GetPanicText.
 * PanicError also ends the process with exit code 1, so those cases run as death tests in a child
 * process whose stderr is matched. A handler set with SetCrashReportHandler runs after
 * FatalErrorRaised is set. PanicRecovery turns panics into RecoveredPanic exceptions unless a
 * Suspension covers it.
 */
#include "Common/Core/Fatal.h"
#include "Common/Core/PanicRecovery.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

using namespace Zobrel;

namespace {

// Goes through ReportPanic rather than PanicError so the process survives and the kept text can be
// read back. The file and line are fixed so the expected headers can be written out in full.
std::string PanicTextOf(const char* text)
{
    ReportPanic("Common/Core/Example.cpp", 42, text);
    return GetPanicText();
}

TEST(FatalTest, PanicTextTakesHeaderUnlessMarkedRaw)
{
    // Stays active across all cases, but only the returned text is checked here, not what it
    // collected.
    DebugCapture capture;
    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        { "Boom", "Panic error in file \"Common/Core/Example.cpp\", line 42:\n  Boom" },
        { "<Raw message", "Raw message" },
        { "<", "Panic error in file \"Common/Core/Example.cpp\", line 42:\n  <" },
        { "", "Panic error in file \"Common/Core/Example.cpp\", line 42:\n  " },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PanicTextOf(c.text), c.expected) << c.text;
}

TEST(FatalTest, PanicTextIsPrintedThenALineBreak)
{
    DebugCapture capture;
    // The printed form drops the '<' marker just as the kept text does, and ends in exactly one
    // line break.
    ReportPanic("f.cpp", 7, "<Only this");
    EXPECT_EQ(capture.Text(), "Only this\n");
}

// A long scene line or path must not cost the text its end, which names
// the file; a short text after a long one is not mixed with its rest.
TEST(FatalTest, LongPanicTextIsKeptWhole)
{
    // 5000 characters and then a file reference. The expected output must still end with that
    // reference.
    const std::string body = std::string(5000, 'x') + "\n File: A.scene, line 9";
    const std::string header = "Panic error in file \"Common/Core/Example.cpp\", line 42:\n  ";
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        { "<" + body, body },
        { body, header + body },
        { "<Short", "Short" },
    };
    for (const Case& c : cases) {
        // Each case gets a fresh capture so its printed text is compared alone. The short raw case
        // comes last to show that nothing of the long text is left after it.
        DebugCapture capture;
        EXPECT_EQ(PanicTextOf(c.text.c_str()), c.expected);
        EXPECT_EQ(capture.Text(), c.expected + "\n");
    }
}

TEST(FatalTest, DebugPrintWritesTextUnchangedToTheSink)
{
    DebugCapture capture;
    DebugPrint("one");
    DebugPrintString(std::string("two\n"));
    // A null text prints nothing and does not stop later output, as the collected "onetwo\n"
    // shows.
    DebugPrint(nullptr);
    EXPECT_EQ(capture.Text(), "onetwo\n");
}

TEST(FatalTest, NoDebuggerIsAttachedToTheTests)
{
    EXPECT_FALSE(IsDebuggerPresent());
}

TEST(FatalDeathTest, PanicErrorEndsTheProcessWithCodeOne)
{
    // The regex is matched against the child's stderr, so the message must reach stderr as well as
    // end the child with code 1. PanicErrorString honours the '<' marker like PanicError.
    EXPECT_EXIT(PanicError("Common/Core/Example.cpp", 12, "Something broke"), testing::ExitedWithCode(1),
        "Panic error in file \"Common/Core/Example.cpp\", line 12:\n  Something broke");
    EXPECT_EXIT(PanicErrorString("x.cpp", 1, std::string("<From a string")), testing::ExitedWithCode(1),
        "From a string");
}

TEST(FatalDeathTest, PanicRaisesTheFatalFlagBeforeTheReporterRuns)
{
    // The handler runs in the dying child. It prints whether FatalErrorRaised was already true and
    // the text it was given, which has neither the '<' nor a header.
    EXPECT_EXIT(
        {
            SetCrashReportHandler([](const char* text) {
                fprintf(stderr, "reporter sees flag %d and \"%s\"\n", FatalErrorRaised.load() ? 1 : 0, text);
            });
            PanicError("a.cpp", 3, "<Flagged");
        },
        testing::ExitedWithCode(1), "reporter sees flag 1 and \"Flagged\"");
}

TEST(FatalDeathTest, PanicOnAnotherThreadEndsTheProcess)
{
    // A panic on a worker thread ends the whole process with code 1, not only that thread.
    EXPECT_EXIT(
        {
            std::thread worker([] { PanicError("w.cpp", 5, "<From a worker"); });
            worker.join();
        },
        testing::ExitedWithCode(1), "From a worker");
}

TEST(FatalDeathTest, SecondPanickingThreadWaitsForTheFirst)
{
    // The reporter of the first failure lets a second thread fail meanwhile;
    // the text reported must stay the first one's.
    EXPECT_EXIT(
        {
            SetCrashReportHandler([](const char*) {
                // The second failure starts from inside the reporter. Detaching lets the reporter
                // go on, and the 50 ms sleep gives the second thread time to reach PanicError
                // before the kept text is read.
                std::thread second([] { PanicError("b.cpp", 2, "<Second failure"); });
                second.detach();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                // The '$' in the expected pattern requires this line to be the last output on
                // stderr, so the second panic must print nothing after it.
                fprintf(stderr, "reported: %s\n", GetPanicText());
            });
            PanicError("a.cpp", 1, "<First failure");
        },
        testing::ExitedWithCode(1), "reported: First failure\n$");
}

TEST(FatalDeathTest, PanicInsideTheReporterStillExits)
{
    // The reporter panics in turn. The child must still exit with code 1, and its stderr must
    // still contain the original text.
    EXPECT_EXIT(
        {
            SetCrashReportHandler([](const char*) { PanicError("r.cpp", 9, "<Reporter failed"); });
            PanicError("a.cpp", 1, "<Original");
        },
        testing::ExitedWithCode(1), "Original");
}

} // namespace

namespace {

// Runs the callable under a PanicRecovery and returns the message of any RecoveredPanic it
// catches, or "not raised" if the callable returns normally. The recovery lives only inside the
// try block, so it has ended before the handler runs.
std::string RecoveredText(const std::function<void()>& underRecovery)
{
    try {
        PanicRecovery recovery;
        underRecovery();
    } catch (const RecoveredPanic& panic) {
        return panic.what();
    }
    return "not raised";
}

} // namespace

// A reader recovers the panics of its own code only: under a suspension
// (a script that the reader called) a panic is fatal, and a reader inside
// that script recovers its own again.
TEST(FatalDeathTest, ARecoveryConvertsOnlyPanicsOutsideASuspension)
{
    // With no suspension, the panic becomes an exception whose what() is the bare message, without
    // the header.
    EXPECT_EQ(RecoveredText([] { PanicError(__FILE__, __LINE__, "bad input"); }), "bad input");
    // A suspension inside the recovered call makes the next panic fatal, which is why this case is
    // a death test.
    EXPECT_EXIT(RecoveredText([] {
        PanicRecovery::Suspension script;
        PanicError(__FILE__, __LINE__, "the script's own");
    }),
        testing::ExitedWithCode(1), "the script's own");
    // The inner recovery, created under the suspension, recovers its own panic. Once it has ended,
    // CanRecover is false again because the suspension still covers the outer recovery.
    EXPECT_EQ(RecoveredText([] {
        PanicRecovery::Suspension script;
        EXPECT_EQ(RecoveredText([] { PanicError(__FILE__, __LINE__, "inner input"); }), "inner input");
        EXPECT_FALSE(PanicRecovery::CanRecover());
    }),
        "not raised");
    // After every recovery and suspension has ended, no panic can be recovered.
    EXPECT_FALSE(PanicRecovery::CanRecover());
}
