// main() of the test programs that judge what windows show on a real X display: an X
// server of their own (Xvfb) and Qt's X platform, then everything as in every test
// program (see TestMain.h). A program only listing its tests starts no server.
// ATT_TEST_X_DISPLAY names an X server to use instead (":N"), for instance one with a
// window manager running.

#include "tests/support/PrivateXServer.h"
#include "tests/support/TestMain.h"

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    std::unique_ptr<att::test::PrivateXServer> x;
    const QByteArray given = qgetenv("ATT_TEST_X_DISPLAY");
    if (!listing && !given.isEmpty()) {
        qputenv("DISPLAY", given);
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else if (!listing) {
        x = std::make_unique<att::test::PrivateXServer>(1280, 1024);
        if (x->display().isEmpty()) {
            std::fprintf(stderr, "No X server for the tests: %s\n", qPrintable(x->failure()));
            return 1;
        }
        qputenv("DISPLAY", x->display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return att::test::runAllTests(argc, argv);
}
