// The real editor as the desktop starts it: a second launch hands its
// request to the first and leaves at once; and the installed program, with
// the build folder out of reach, its desktop entry and file types read back
// by the desktop's own tools and Qt's MIME database.

#include "app/model/store/ProjectPackage.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using quiblet::test::runTool;

namespace {

// A private home for one editor process: its own configuration (and so its
// own single-instance socket), data and caches.
class EditorHome {
public:
    EditorHome()
    {
        m_environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "XDG_RUNTIME_DIR"})
            m_environment.remove(QString::fromLatin1(name));
        m_environment.insert(QStringLiteral("HOME"), m_home.path());
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral(".local/share")));
        m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral(".cache")));
    }
    ~EditorHome()
    {
        if (m_editor.state() != QProcess::NotRunning) {
            m_editor.kill();
            m_editor.waitForFinished(5000);
        }
    }
    QString projects() const { return m_home.filePath(QStringLiteral(".local/share/Quiblet")); }
    QString setting(const QString &key) const
    {
        return QSettings(m_home.filePath(QStringLiteral(".config/Quiblet/Quiblet.conf")), QSettings::IniFormat)
            .value(key)
            .toString();
    }
    bool start(const QString &program)
    {
        m_editor.setProcessEnvironment(m_environment);
        m_editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_editor.start(program, {});
        return m_editor.waitForStarted(5000);
    }
    // Runs a second launch; its exit code, or -1 when it did not end in time.
    int second(const QString &program, const QStringList &arguments, int timeoutMs)
    {
        QProcess launch;
        launch.setProcessEnvironment(m_environment);
        launch.start(program, arguments);
        if (!launch.waitForFinished(timeoutMs)) {
            launch.kill();
            launch.waitForFinished();
            return -1;
        }
        return launch.exitStatus() == QProcess::NormalExit ? launch.exitCode() : -1;
    }
    qint64 pid() const { return m_editor.processId(); }
    // The editor's visible top windows named "Quiblet", found by xdotool.
    int windows() const
    {
        const auto found = runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                               QStringLiteral("--pid"), QString::number(pid()),
                                                               QStringLiteral("--name"), QStringLiteral("^Quiblet$")});
        return int(found.out.trimmed().isEmpty() ? 0 : found.out.trimmed().split('\n').size());
    }
    bool waitForWindow(int timeoutMs)
    {
        return QTest::qWaitFor([this] { return windows() > 0; }, timeoutMs);
    }

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QProcess m_editor;
};

} // namespace

TEST(RealLaunch, ASecondLaunchHandsItsRequestToTheFirstAndLeaves)
{
    const QString program = quiblet::test::siblingExecutable(QStringLiteral("quiblet"));
    EditorHome home;
    ASSERT_TRUE(home.start(program));
    ASSERT_TRUE(home.waitForWindow(15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(home.projects() + QStringLiteral("/Untitled Project")).isDir(); },
                                15000));

    // The second launch leaves by itself (how fast is the launch
    // benchmark's figure, not this test's).
    EXPECT_EQ(home.second(program, {}, 5000), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return home.windows() == 1; }, 15000)) << home.windows();

    // A project folder made after the launch is listed once the store reads
    // the folder again; an imported package becomes current at once.
    QTemporaryDir media;
    const QString folder = media.filePath(QStringLiteral("Holiday"));
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(home.projects() + QStringLiteral("/Untitled Project/quiblet.plist"),
                            folder + QStringLiteral("/quiblet.plist")));
    const QString package = media.filePath(QStringLiteral("Holiday.qbp"));
    ASSERT_TRUE(runTool(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-j"), QStringLiteral("-P"),
                                                ProjectPackage::password(), package, folder + QStringLiteral("/quiblet.plist")})
                    .ok());
    EXPECT_EQ(home.second(program, {package}, 15000), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return home.setting(QStringLiteral("lastOpenProject")) == "Holiday"; }, 15000))
        << home.setting(QStringLiteral("lastOpenProject")).toStdString();

    EXPECT_EQ(home.second(program, {home.projects() + QStringLiteral("/Untitled Project")}, 15000), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return home.setting(QStringLiteral("lastOpenProject")) == "Untitled Project"; }, 15000));
    // Still the one window (a busy display may answer late).
    EXPECT_TRUE(QTest::qWaitFor([&] { return home.windows() == 1; }, 15000)) << home.windows();
}

TEST(RealLaunch, TheInstalledEditorRunsOnItsOwn)
{
    const QString program = quiblet::test::siblingExecutable(QStringLiteral("quiblet"));
    const QString build = QFileInfo(program).absoluteDir().absoluteFilePath(QStringLiteral(".."));
    QTemporaryDir prefix;
    const auto installed = runTool(QStringLiteral("cmake"), {QStringLiteral("--install"), build, QStringLiteral("--prefix"),
                                                             prefix.path()});
    ASSERT_TRUE(installed.ok()) << installed.err.toStdString();

    const QString share = prefix.filePath(QStringLiteral("share"));
    const auto validated = runTool(QStringLiteral("desktop-file-validate"),
                                   {share + QStringLiteral("/applications/com.orvomobile.Quiblet.desktop")});
    EXPECT_TRUE(validated.ok()) << validated.out.toStdString() << validated.err.toStdString();
    const auto mime = runTool(QStringLiteral("update-mime-database"), {share + QStringLiteral("/mime")});
    ASSERT_TRUE(mime.ok()) << mime.err.toStdString();

    // Qt's MIME database reads the cache the tool built.
    QTemporaryDir files;
    const QString packageFile = files.filePath(QStringLiteral("a.qbp"));
    const QString projectFile = files.filePath(QStringLiteral("quiblet.plist"));
    for (const QString &path : {packageFile, projectFile}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), share + QStringLiteral(":/usr/share"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), files.filePath(QStringLiteral("data")));
    probe.setProcessEnvironment(environment);
    probe.start(quiblet::test::siblingExecutable(QStringLiteral("mime_probe")), {packageFile, projectFile});
    ASSERT_TRUE(probe.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{"application/x-quiblet-package", "application/x-quiblet-project"}));

    // The installed editor with a fresh home, the build's resources out of
    // its reach (it looks beside itself, then in share/quiblet).
    EditorHome home;
    ASSERT_TRUE(home.start(prefix.filePath(QStringLiteral("bin/quiblet"))));
    EXPECT_TRUE(home.waitForWindow(5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(home.projects() + QStringLiteral("/Untitled Project")).isDir(); },
                                5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return home.setting(QStringLiteral("GuideView")) == "1"; }, 5000));
}
