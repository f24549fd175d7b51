// The main of every test executable: a private home (XDG folders in a
// temporary folder) set before the application object exists, so no test
// touches the user's folders, then GoogleTest.

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#ifdef QUIBLET_TEST_WIDGETS
#include <QtWidgets/QApplication>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
using TestApplication = QApplication;

namespace {

// A test display under load now and then refuses a connection for a moment;
// the application object would abort on it. Wait until the display answers
// (at most about two seconds) before making it.
void waitForDisplay()
{
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (!std::getenv("DISPLAY") || (platform && std::string_view(platform) != "xcb")) return;
    for (int attempt = 1; attempt <= 20; ++attempt) {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        const int error = xcb_connection_has_error(connection);
        xcb_disconnect(connection);
        if (error == 0) return;
        std::fprintf(stderr, "display not answering (xcb error %d), attempt %d\n", error, attempt);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace
#else
#include <QtCore/QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    quiblet::test::TempHome home;
#ifdef QUIBLET_TEST_WIDGETS
    waitForDisplay();
#endif
    TestApplication app(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("Quiblet"));
    return RUN_ALL_TESTS();
}
