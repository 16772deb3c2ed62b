#pragma once

#include "tests/support/Display.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdlib>

namespace VandrilTest {

// The GUI application object that windows need, for a test suite's
// lifetime. Without a display nothing starts.
class GuiApplication {
public:
    static void Start()
    {
        if (!std::getenv("DISPLAY") || wxTheApp)
            return;
        wxApp::SetInstance(new wxApp());
        int argc = 1;
        char name[] = "WxWidgetsTests";
        char* argv[] = { name, nullptr };
        started_ = wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
        // A message logged for the GUI would wait in a dialog at clean-up.
        if (started_)
            delete wxLog::SetActiveTarget(new wxLogStderr);
    }

    static void Stop()
    {
        if (started_)
            wxEntryCleanup();
        started_ = false;
    }

    static bool IsStarted() { return started_; }

private:
    static inline bool started_ = false;
};

// A test fixture over Base whose tests need windows: they skip without a
// display, or fail when the run must draw.
template <class Base>
class WithGuiApplication : public Base {
protected:
    static void SetUpTestSuite() { GuiApplication::Start(); }
    static void TearDownTestSuite() { GuiApplication::Stop(); }

    void SetUp() override
    {
        Base::SetUp();
        if (!GuiApplication::IsStarted())
            VANDRIL_SKIP_WITHOUT_DISPLAY("no display for windows");
    }
};

using GuiTest = WithGuiApplication<testing::Test>;

} // namespace VandrilTest
