// The main of every test program: a QApplication on the offscreen platform and
// a pinned environment, then GoogleTest.
#include "support/TestKit.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    testkit::PinEnvironment();
    return RUN_ALL_TESTS();
}

// Qt's own libraries keep allocations until exit that LeakSanitizer would
// report; the test programs run without leak detection however they are
// started (ctest, by hand, a debugger).
extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }
