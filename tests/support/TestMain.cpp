// Entry point of every test program.
//
// Tests never block on a dialog and always see the engine's debug output on
// stderr, so death tests can match the panic text. The platform's file and
// profile systems are installed as the program's start-up installs them;
// each test creates and destroys them itself.
#include "Platforms/wxWidgets/PlatformFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("VANDRIL_NONINTERACTIVE", "1", 1);
    setenv("VANDRIL_DEBUG_OUTPUT", "stderr", 0);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Zobrel::wxWidgets::InstallPlatformFiles();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
