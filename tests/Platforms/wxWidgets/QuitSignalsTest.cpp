#include "Platforms/wxWidgets/QuitSignals.h"

#include "tests/Platforms/wxWidgets/GuiApplication.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

using Zobrel::wxWidgets::QuitSignals;

class QuitSignalsTest : public VandrilTest::WithGuiApplication<testing::Test> { };

// A quit signal that lands once Install has put its handlers in place, but
// before it hands the kept signals over, is kept as one that came early. It
// must still reach the event loop, which ends (there is no game to close),
// instead of ending the process by the signal.
TEST_F(QuitSignalsTest, ASignalJustBeforeTheHandOverReachesTheEventLoop)
{
    EXPECT_EXIT(
        {
            // A signal lost on the way would leave the loop running.
            alarm(30);
            QuitSignals::CatchEarly();
            QuitSignals::Install([] { raise(SIGTERM); });
            wxTheApp->MainLoop();
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
