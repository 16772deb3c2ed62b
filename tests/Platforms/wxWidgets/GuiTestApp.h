#pragma once

#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>

namespace VandrilTest {

// Windows need the GUI application object, not only the base library. A
// test suite starts it in SetUpTestSuite and stops it in TearDownTestSuite;
// Start answers false where there is no display.
class GuiTestApp {
public:
    static bool Start()
    {
        if (!std::getenv("DISPLAY") || wxTheApp)
            return false;
        wxApp::SetInstance(new wxApp());
        int argc = 1;
        char name[] = "WxWidgetsTests";
        char* argv[] = { name, nullptr };
        return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    }

    static void Stop(bool started)
    {
        if (started)
            wxEntryCleanup();
    }
};

// A test fixture over Base whose suite runs with the GUI application object.
template <class Base>
class WithGuiApp : public Base {
protected:
    static void SetUpTestSuite() { started_ = GuiTestApp::Start(); }
    static void TearDownTestSuite()
    {
        GuiTestApp::Stop(started_);
        started_ = false;
    }

    static inline bool started_ = false;
};

} // namespace VandrilTest
