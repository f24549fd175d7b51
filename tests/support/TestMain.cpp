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

// An X server resets itself whenever its last client disconnects, and refuses
// connections while it does; tests that start and end in parallel keep
// hitting that moment, and the application object aborts on a refused
// connection. So: connect ourselves first (retrying while the server is
// busy), and keep that connection open for the life of the process. While we
// hold it the server cannot reset, so the application object's own
// connection is accepted.
class DisplayHold {
public:
    DisplayHold()
    {
        const char *platform = std::getenv("QT_QPA_PLATFORM");
        if (!std::getenv("DISPLAY") || (platform && std::string_view(platform) != "xcb")) return;
        for (int attempt = 1; attempt <= 100; ++attempt) {
            xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
            const int error = xcb_connection_has_error(connection);
            if (error == 0) {
                m_connection = connection;
                return;
            }
            xcb_disconnect(connection);
            if (attempt % 10 == 0)
                std::fprintf(stderr, "display not answering (xcb error %d), attempt %d\n", error, attempt);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~DisplayHold()
    {
        if (m_connection) xcb_disconnect(m_connection);
    }
    DisplayHold(const DisplayHold &) = delete;
    DisplayHold &operator=(const DisplayHold &) = delete;

private:
    xcb_connection_t *m_connection = nullptr;
};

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
    const DisplayHold display;
#endif
    TestApplication app(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("Quiblet"));
    return RUN_ALL_TESTS();
}
