// The launch in this process: the order's visible results, usage events in
// the log only, files and requests handed to the editor, saving when the
// window is minimised or the session ends, notice actions that open web
// pages only, and the one-instance messages.

#include "app/member/OVServer.h"
#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/store/ProjectPackage.h"
#include "app/notices/OVNotificationCenter.h"
#include "app/render/FFmpegSourceMediaServices.h"
#include "app/shell/launch/AppDelegate.h"
#include "app/shell/launch/SingleInstance.h"
#include "app/shell/workspace/MainWindowView.h"
#include "app/sound/NullSoundOutput.h"
#include "app/sound/SoundEngine.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QDir>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryDir>
#include <QtGui/QDesktopServices>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Records what the desktop would open, per scheme.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Qt finds the handler by the slot's name, so open must stay a slot that takes a QUrl. While
    // registered, these schemes end in the list and start no outside program.
    UrlRecorder()
    {
        for (const char *scheme : {"http", "https", "file", "javascript", "macappstore"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // The handlers are process-wide, so they are taken back before the next test runs.
    ~UrlRecorder() override
    {
        for (const char *scheme : {"http", "https", "file", "javascript", "macappstore"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QStringList opened;
public slots:
    void open(const QUrl &url) { opened << url.toString(); }
};

// Globals, because a Qt message handler is a plain function pointer and can't carry any state of
// its own.
QStringList g_analytics;
QtMessageHandler g_previous = nullptr;

void keepAnalytics(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The category pointer may be null and is tested first. Analytics lines are kept out of the
    // normal log; other messages go on to the handler that was there before.
    if (context.category && QByteArray(context.category) == "quiblet.analytics") g_analytics << message;
    else if (g_previous) g_previous(type, context, message);
}

} // namespace

class Launch : public testing::Test {
protected:
    void SetUp() override
    {
        FFmpegSourceMediaServices::install();
        auto &defaults = platform::UserDefaults::standard();
        defaults.setObject(QStringLiteral("GuideView"), 1);
        // Values left by an earlier run would choose the project and the window frame; the first
        // test expects the default window size.
        defaults.removeObjectForKey(QStringLiteral("lastOpenProject"));
        defaults.removeObjectForKey(QStringLiteral("MainWindowFrame"));
        m_projects = OVQuibletManager::projectsDirectory();
        // Empties the whole projects directory, so that First and Second are the projects on disk
        // when the store is made below.
        QDir(m_projects).removeRecursively();
        for (const char *name : {"First", "Second"}) {
            const QString folder = m_projects + QLatin1Char('/') + QLatin1String(name);
            QDir().mkpath(folder);
            VideoDataManager project(folder);
            project.setNeedSave(true);
            // A failure here ends SetUp and gtest skips the test body, but TearDown still runs;
            // its resets accept pointers that were never filled.
            ASSERT_TRUE(project.save());
        }
        m_store = std::make_unique<OVQuibletManager>();
        GeneralModel::shared().setOpenProject(m_store->currentVideo()->projectContext());
        m_server = std::make_unique<OVServer>();
        m_notices = std::make_unique<OVNotificationCenter>();
    }

    void TearDown() override
    {
        // The delegate goes first, because it was given plain pointers to the store, the engine,
        // the server and the notices. The shared GeneralModel outlives the test, so it lets go of
        // the project context before the store that supplied it is destroyed.
        m_delegate.reset();
        GeneralModel::setTrackers({}, {});
        GeneralModel::shared().setOpenProject(nullptr);
        m_store.reset();
    }

    // Call after a test has written its settings, since the launch reads them. The services lend
    // pointers that the fixture owns, and quit does nothing, so a request to quit can't end the
    // test process.
    AppDelegate &launch(const QStringList &arguments = {})
    {
        MainWindowServices services;
        services.store = m_store.get();
        services.engine = &m_engine;
        services.server = m_server.get();
        services.quit = [] {};
        m_delegate = std::make_unique<AppDelegate>(services, m_notices.get());
        m_delegate->launch(arguments);
        return *m_delegate;
    }

    // Null when the store lists no project of that name.
    std::shared_ptr<VideoDataManager> named(const QString &name) const
    {
        for (const auto &project : m_store->videoProjects())
            if (project->projectName() == name) return project;
        return nullptr;
    }

    QString m_projects;
    std::unique_ptr<OVQuibletManager> m_store;
    std::unique_ptr<OVServer> m_server;
    std::unique_ptr<OVNotificationCenter> m_notices;
    SoundEngine m_engine{std::make_unique<NullSoundOutput>(), SoundEngine::Pumping::OwnThread};
    std::unique_ptr<AppDelegate> m_delegate;
};

TEST_F(Launch, TheSequenceConfiguresLogsShowsLaterAndListens)
{
    auto &defaults = platform::UserDefaults::standard();
    defaults.setObject(QStringLiteral("MemberClientID"), QStringLiteral("client-1"));
    defaults.setObject(QStringLiteral("bundleIdentifier"), QStringLiteral("com.orvomobile.Quiblet"));
    g_analytics.clear();
    // Installed before the launch, with the list just cleared, so the single entry expected at the
    // end also shows that the launch logged no usage event.
    g_previous = qInstallMessageHandler(keepAnalytics);
    // An explicit rule lets info messages of this category through, whatever its default level is.
    QLoggingCategory::setFilterRules(QStringLiteral("quiblet.analytics.info=true"));

    AppDelegate &delegate = launch();
    EXPECT_EQ(m_server->config().appClientID(), "client-1");
    ASSERT_TRUE(delegate.windowCtrl());
    EXPECT_FALSE(delegate.windowCtrl()->isVisible()) << "shown half a second later";
    EXPECT_TRUE(delegate.instance()->isListening());
    EXPECT_FALSE(m_notices->isTestModel());
    EXPECT_TRUE(m_notices->memberInfo().isEmpty()) << "no member signed in";
    // Waiting runs the event loop, which the delayed show needs; nothing would appear during a
    // plain sleep.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.windowCtrl()->isVisible(); }, 3000));
    EXPECT_EQ(delegate.windowCtrl()->size(), AppDelegate::kDefaultWindowSize);

    GeneralModel::trackEventWithCategory(QStringLiteral("Edit"), QStringLiteral("Success"), QStringLiteral("Label_x"));
    // The old handler returns before the list is read, so nothing more can be added to it.
    qInstallMessageHandler(g_previous);
    ASSERT_EQ(g_analytics.size(), 1);
    EXPECT_TRUE(g_analytics.first().contains("Label_x"));
}

TEST_F(Launch, FilesAndRequestsReachTheEditor)
{
    AppDelegate &delegate = launch({m_projects + QStringLiteral("/Second")});
    EXPECT_EQ(m_store->currentVideo(), named("Second")) << "the launch's own argument";

    // The plist inside a project folder stands for the project. The next request goes through ".."
    // and ends in a slash, so it matches Second only after the path is cleaned.
    delegate.handle({SingleInstance::Request::Open, m_projects + QStringLiteral("/First/quiblet.plist")});
    EXPECT_EQ(m_store->currentVideo(), named("First"));
    delegate.handle({SingleInstance::Request::Open, m_projects + QStringLiteral("/First/../Second/")});
    EXPECT_EQ(m_store->currentVideo(), named("Second"));
    QTemporaryDir elsewhere;
    delegate.handle({SingleInstance::Request::Open, elsewhere.path()});
    EXPECT_EQ(m_store->currentVideo(), named("Second")) << "an unlisted folder changes nothing";
    EXPECT_TRUE(delegate.windowCtrl()->isVisible()) << "but the window comes front";

    // A package is imported and becomes current.
    const QString folder = elsewhere.filePath(QStringLiteral("Beach"));
    QDir().mkpath(folder);
    VideoDataManager beach(folder);
    beach.setNeedSave(true);
    ASSERT_TRUE(beach.save());
    const QString package = elsewhere.filePath(QStringLiteral("Beach.qbp"));
    // The -j option drops the folder names, which puts quiblet.plist at the root of the archive,
    // and the password is the one ProjectPackage itself supplies.
    ASSERT_TRUE(quiblet::test::runTool(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-j"),
                                                               QStringLiteral("-P"), ProjectPackage::password(), package,
                                                               folder + QStringLiteral("/quiblet.plist")})
                    .ok());
    delegate.handle({SingleInstance::Request::Open, package});
    ASSERT_TRUE(m_store->currentVideo());
    EXPECT_EQ(m_store->currentVideo()->projectName(), "Beach");

    // Minimising saves; the session's end saves a project with changes.
    const auto project = m_store->currentVideo();
    const QString before = project->modifiedVersion();
    // Puts the save in a later second than the version just read, so a version made from whole
    // seconds would differ too.
    QTest::qWait(1100);
    delegate.windowCtrl()->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return project->modifiedVersion() != before; }, 3000));
    // Marked by hand, so this save has something to do even though minimising has just saved. The
    // flag is checked without running the event loop: saveIfNeeded must finish before it returns.
    project->setNeedSave(true);
    delegate.saveIfNeeded();
    EXPECT_FALSE(project->isNeedSave());
}

TEST_F(Launch, NoticesOpenWebPagesOnly)
{
    UrlRecorder recorder;
    auto &defaults = platform::UserDefaults::standard();
    defaults.setObject(QStringLiteral("appStorePageURL"), QStringLiteral("https://store.example/quiblet"));
    // A store scheme on purpose: the recorder listens for it, so an opening by "rateus" would show
    // up in the list.
    defaults.setObject(QStringLiteral("appRatePageURL"), QStringLiteral("macappstore://itunes.example/app"));
    AppDelegate &delegate = launch();
    auto notice = [](const char *action, const char *parameter) {
        return QVariantMap{{"a", QString::fromLatin1(action)}, {"p", QString::fromLatin1(parameter)}};
    };
    // Of these five notices one opens a page. The file and javascript addresses are refused for
    // their scheme, and "ping" opens nothing although its address is a web page.
    delegate.openNotificationInfoWithParam(notice("openurl", "file:///etc/passwd"));
    delegate.openNotificationInfoWithParam(notice("openurl", "javascript:alert(1)"));
    delegate.openNotificationInfoWithParam(notice("openurl", "https://news.example/a"));
    delegate.openNotificationInfoWithParam(notice("ping", "https://news.example/b"));
    delegate.openNotificationInfoWithParam(notice("rateus", ""));
    EXPECT_EQ(recorder.opened, QStringList{"https://news.example/a"}) << "a store scheme never opens";
    // The parameter names another program, yet the page opened is the one from the appStorePageURL
    // setting.
    delegate.openNotificationInfoWithParam(notice("openappstore", "com.other.program"));
    EXPECT_EQ(recorder.opened.size(), 1) << "on the next turn of the loop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.opened.size() == 2; }, 2000));
    EXPECT_EQ(recorder.opened.last(), "https://store.example/quiblet");
}

TEST(SingleInstanceMessages, OnlyReopenAndAbsoluteOpensPass)
{
    EXPECT_EQ(SingleInstance::messageFor({}), "reopen");
    EXPECT_EQ(SingleInstance::messageFor({QStringLiteral("/a/b.qbp")}), "open\t/a/b.qbp");
    // A relative path is made absolute by the sender, because the receiving process may have
    // another working directory.
    EXPECT_TRUE(SingleInstance::messageFor({QStringLiteral("rel/x")}).startsWith("open\t/"));
    // Matching is exact and case-sensitive, and "open" needs a tab and an absolute path. The last
    // row has a valid form but is 70006 bytes long, so its length alone rules it out.
    const std::pair<QByteArray, bool> rows[] = {{"reopen", true},      {"open\t/p/q", true},
                                                {"open\trelative", false}, {"open\t", false},
                                                {"Reopen", false},     {"quit", false},
                                                {QByteArray("open\t/") + QByteArray(70000, 'a'), false}};
    for (const auto &[message, taken] : rows) EXPECT_EQ(SingleInstance::parse(message).has_value(), taken) << message.left(20).constData();
}

TEST(SingleInstanceSocket, AStaleSocketIsTakenOverAndBadMessagesGetNoAnswer)
{
    // A socket file left by a process that died: nobody answers on it.
    QLocalServer::removeServer(SingleInstance::socketPath());
    // Binding creates the socket file, and Python exits without removing it. The path has to be
    // free beforehand, or bind would fail.
    ASSERT_TRUE(quiblet::test::runPython(QStringLiteral("import socket,sys\n"
                                                        "socket.socket(socket.AF_UNIX).bind(sys.argv[1])"),
                                         {SingleInstance::socketPath()})
                    .ok());
    ASSERT_TRUE(QFileInfo::exists(SingleInstance::socketPath()));
    QList<SingleInstance::Request> requests;
    SingleInstance first([&](const SingleInstance::Request &request) { requests << request; });
    ASSERT_TRUE(first.listen());
    bool delivered = false;
    // sendToRunning blocks until it is answered, while the listener answers from this thread's
    // event loop; on one thread they would wait for each other. delivered is read after join, so
    // the threads don't race on it.
    std::thread sender([&] { delivered = SingleInstance::sendToRunning("reopen"); });
    (void)QTest::qWaitFor([&] { return requests.size() == 1; }, 3000);
    sender.join();
    EXPECT_TRUE(delivered);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].kind, SingleInstance::Request::Reopen);

    // The first message is short but unknown; the second is 66560 bytes, just above 64 KiB.
    // answered starts as true, so a false result must come from the call itself.
    for (const QByteArray &message : {QByteArray("unknown"), QByteArray(65 * 1024, 'x')}) {
        bool answered = true;
        std::thread bad([&] { answered = SingleInstance::sendToRunning(message, 1500); });
        // Gives the listener time to read the message. join then stops this thread's event loop
        // until the sender gives up, after its 1500 ms limit at the latest.
        QTest::qWait(300);
        bad.join();
        EXPECT_FALSE(answered);
    }
    EXPECT_EQ(requests.size(), 1);
    // Checked while the listener is still alive and its file exists: users outside the owner and
    // group may neither read nor write the socket.
    EXPECT_EQ(QFileInfo(SingleInstance::socketPath()).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);
}

#include "LaunchTest.moc"
