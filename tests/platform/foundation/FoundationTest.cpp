// User defaults, standard folders, identifiers and the dispatch queues.

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Uuid.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

#include <gtest/gtest.h>

using namespace platform;

// The expected paths are built from HOME alone, so the XDG variables must be unset or hold their
// default locations when this runs.
TEST(StandardFolders, FollowTheXdgVariables)
{
    const QString home = qEnvironmentVariable("HOME");
    EXPECT_EQ(StandardFolders::libraryDirectory(), home + "/.local/share");
    EXPECT_EQ(StandardFolders::projectsDirectory(), home + "/.local/share/Quiblet");
    EXPECT_EQ(StandardFolders::cachesDirectory(), home + "/.cache/Quiblet");
    EXPECT_EQ(StandardFolders::configDirectory(), home + "/.config/Quiblet");
    EXPECT_EQ(StandardFolders::documentsDirectory(), home + "/Documents");

    // Kept so it can be put back: the environment belongs to the whole process, and
    // cachesDirectory follows a change on the very next call.
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", "/tmp/elsewhere");
    EXPECT_EQ(StandardFolders::cachesDirectory(), QStringLiteral("/tmp/elsewhere/Quiblet"));
    // A relative value doesn't count as a location, so the answer falls back to the folder under
    // HOME instead of joining the two.
    qputenv("XDG_CACHE_HOME", "relative/is/ignored");
    EXPECT_EQ(StandardFolders::cachesDirectory(), home + "/.cache/Quiblet");
    qputenv("XDG_CACHE_HOME", saved);
}

TEST(StandardFolders, ResourcesBesideTheExecutableOrOverridden)
{
    EXPECT_TRUE(QDir(StandardFolders::resourcesDirectory()).exists()) << StandardFolders::resourcesDirectory().toStdString();
    // The override outlives this call, so the test replaces it before ending; otherwise later
    // lookups would still point at /opt/res.
    StandardFolders::setResourcesDirectory(QStringLiteral("/opt/res"));
    EXPECT_EQ(StandardFolders::resourcePath(QStringLiteral("Texture.bundle/柔角 30 1.png")),
              QStringLiteral("/opt/res/Texture.bundle/柔角 30 1.png"));
    StandardFolders::setResourcesDirectory(QString());
}

TEST(UserDefaults, StoresUnderTheKeyNamesAndFallsBackToRegisteredDefaults)
{
    UserDefaults &defaults = UserDefaults::standard();
    // The defaults object is shared, so state is reread from storage first. The next check needs a
    // configuration that holds no lastOpenProject and no default registered for it.
    defaults.reload();
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("lastOpenProject")).isValid());
    defaults.registerDefault(QStringLiteral("lastOpenProject"), QStringLiteral("Untitled Project"));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("lastOpenProject")), QStringLiteral("Untitled Project"));

    defaults.setObject(QStringLiteral("lastOpenProject"), QStringLiteral("Trip"));
    defaults.setObject(QStringLiteral("PanelParameter"), QVariantMap{{"width", 320}});
    defaults.synchronize();
    // Rereading after synchronize drops what is only in memory, so the values checked below must
    // have come from the file.
    defaults.reload();
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("lastOpenProject")), QStringLiteral("Trip"));
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("PanelParameter")).toMap().value("width").toInt(), 320);
    EXPECT_TRUE(QFile::exists(StandardFolders::configDirectory() + "/Quiblet.conf"));

    // Removing the stored "Trip" uncovers the registered default, which has outlived both the
    // stored value and the reload.
    defaults.removeObjectForKey(QStringLiteral("lastOpenProject"));
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("lastOpenProject")), QStringLiteral("Untitled Project"));
}

TEST(Uuid, UpperCaseWithoutBraces)
{
    const QString a = uuidString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, uuidString());
}

TEST(Dispatch, BackgroundWorkHandsItsResultToTheMainThread)
{
    QObject context;
    QThread *main = QThread::currentThread();
    QThread *workThread = nullptr;
    QThread *doneThread = nullptr;
    // Zero doubles as the "not finished" mark for the wait loop, so the work has to return
    // something else, here 42.
    int result = 0;
    dispatchGlobalThenMain(
        &context, [&] { workThread = QThread::currentThread(); return 6 * 7; },
        [&](int value) { doneThread = QThread::currentThread(); result = value; });
    // The second block runs only while this thread processes events, so the loop pumps them,
    // giving up after five seconds rather than hanging.
    QElapsedTimer timer;
    timer.start();
    while (result == 0 && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(result, 42);
    EXPECT_NE(workThread, main);
    EXPECT_EQ(doneThread, main);
}

TEST(Dispatch, BlocksOfADestroyedContextAreDropped)
{
    bool ran = false, ranAfter = false, ranLive = false;
    QObject live;
    {
        // Destroyed at the end of this scope, before any events are processed, so both blocks are
        // still pending when their context goes.
        QObject gone;
        dispatchMain(&gone, [&] { ran = true; });
        dispatchMainAfter(1, &gone, [&] { ranAfter = true; });
    }
    // Queued last and with the longer delay, so by the time it has run the two dropped blocks
    // would have had their turn.
    dispatchMainAfter(5, &live, [&] { ranLive = true; });
    QElapsedTimer timer;
    timer.start();
    while (!ranLive && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(ranLive);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(ranAfter);
}
