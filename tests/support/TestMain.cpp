// The main of every test executable: a private home (XDG folders in a
// temporary folder) set before the application object exists, so no test
// touches the user's folders, then GoogleTest.

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#ifdef QUIBLET_TEST_WIDGETS
#include <QtWidgets/QApplication>
using TestApplication = QApplication;
#else
#include <QtCore/QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    quiblet::test::TempHome home;
    TestApplication app(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("Quiblet"));
    return RUN_ALL_TESTS();
}
