// Imports, copies and exports of projects as file work: progress that only
// rises, a cancel or a failure that leaves the projects folder as it was,
// and errors a user can act on.
#include "app/model/document/VideoDataManager.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/store/ProjectPackage.h"
#include "platform/foundation/DiskSpace.h"
#include "platform/foundation/FileJob.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/ProgressChecks.h"
#include "tests/support/TempHome.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>

using platform::Error;
using platform::PropertyList;
using quiblet::test::expectStrictlyRising;
using quiblet::test::runPython;
using quiblet::test::runTool;
using Kind = platform::Error::Kind;

namespace {

using ProjectPtr = OVQuibletManager::ProjectPtr;

// The password the export test hands to unzip: a package made by startExport has to open with
// exactly this value.
const QString kPassword = QStringLiteral("mova80916257");

// Writes a ZIP archive with Python: the given entries (name, content or
// "<N MiB>" for that many MiB of varied bytes), stored unless told.
const char kWriteZip[] = R"PY(
import os, sys, zipfile
path, method = sys.argv[1], sys.argv[2]
block = os.urandom(1 << 20)
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED if method == 'deflate' else zipfile.ZIP_STORED) as z:
    for i in range(3, len(sys.argv), 2):
        name, content = sys.argv[i], sys.argv[i + 1]
        if content.startswith('<') and content.endswith(' MiB>'):
            with z.open(name, 'w', force_zip64=True) as entry:
                for _ in range(int(content[1:-5])):
                    entry.write(block)
        else:
            z.writestr(name, content)
)PY";

// Gives each test its own home folder holding one project, Keep, written to disk before the store
// is created. The tests take the store's front project to be Keep, so adding a second project in
// SetUp would upset them. Tests that check for leftovers compare projectsFolder() before and after
// the work.
class ProjectJobs : public testing::Test {
protected:
    void SetUp() override
    {
        m_home = std::make_unique<quiblet::test::TempHome>();
        // The environment belongs to the whole process, so the old value is kept for TearDown.
        // Otherwise later tests would point at a temporary folder that is gone.
        m_savedTmp = qgetenv("TMPDIR");
        QDir().mkpath(m_home->path() + QStringLiteral("/tmp"));
        qputenv("TMPDIR", QFile::encodeName(m_home->path() + QStringLiteral("/tmp")));
        // The defaults object is shared by all tests in the process, so it is read again once the
        // home has changed, and once more in TearDown after that home is removed.
        platform::UserDefaults::standard().reload();
        const QString keep = projects() + QStringLiteral("/Keep");
        QDir().mkpath(keep + QStringLiteral("/media"));
        // The file sizes are known on purpose: projectsFolder() lists them, and the copy test
        // expects photo.png to arrive with 2000 bytes.
        write(keep + QStringLiteral("/voice.wav"), QByteArray(3000, 'v'));
        write(keep + QStringLiteral("/media/photo.png"), QByteArray(2000, 'p'));
        PropertyList::writeFile(keep + QStringLiteral("/quiblet.plist"),
                                QVariantMap{{QStringLiteral("sources"), QVariantList{}},
                                            {QStringLiteral("projectId"), QStringLiteral("2601010000001")}});
        // Created last, when the Keep folder is complete on disk, and released first in TearDown,
        // while the home it works in still exists.
        store = std::make_unique<OVQuibletManager>();
    }

    void TearDown() override
    {
        store.reset();
        // The probes set by the tests capture local variables by reference, and those are gone
        // once the test body returns. Clearing the probe here also covers a test that an ASSERT
        // ended early.
        platform::DiskSpace::setProbe({});
        platform::UserDefaults::standard().removeObjectForKey(ProjectPackage::maxUnpackedSizeKey());
        qputenv("TMPDIR", m_savedTmp);
        m_home.reset();
        platform::UserDefaults::standard().reload();
    }

    static QString projects() { return platform::StandardFolders::projectsDirectory(); }
    // Builds a path outside the projects folder and creates only the parent folder, so the named
    // file itself may be missing. An empty name gives the folder, which the export test uses to
    // list it.
    QString outside(const QString &name) const
    {
        QDir().mkpath(m_home->path() + QStringLiteral("/elsewhere"));
        return m_home->path() + QStringLiteral("/elsewhere/") + name;
    }

    // Replaces a file that already exists, since WriteOnly truncates. The file is closed when the
    // function returns, so the caller can pass the path straight on to a tool or an import. The
    // check is an EXPECT because ASSERT macros need a function that returns void.
    static QString write(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Every entry below the projects folder, hidden ones too, with sizes.
    static QStringList projectsFolder()
    {
        QStringList entries;
        QDirIterator it(projects(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Gives lines such as "Keep/voice.wav 3000" and "Keep/media -1". Folders get -1
            // because the size a file system reports for a folder can change without any change to
            // the project. Contents are not compared, only names and sizes.
            entries.append(QDir(projects()).relativeFilePath(path) + QLatin1Char(' ')
                           + QString::number(it.fileInfo().isDir() ? -1 : it.fileInfo().size()));
        }
        // QDirIterator promises no order, so two listings can be compared only after sorting.
        entries.sort();
        return entries;
    }

    // Entries alternate name and content, so the list needs an even length: the script reads them
    // in pairs from argument 3, after the path and the method. For "<40 MiB>" it cuts out "40" and
    // writes the same random 1 MiB block 40 times.
    QString zip(const QString &name, const QStringList &entries, const char *method = "store") const
    {
        const QString path = outside(name);
        const auto made = runPython(QString::fromLatin1(kWriteZip), QStringList{path, QString::fromLatin1(method)} + entries);
        EXPECT_TRUE(made.ok()) << made.err.constData();
        return path;
    }

    // The id 77 differs from Keep's, so a test can tell that an imported project kept the id from
    // its file.
    static QString projectFile()
    {
        return QString::fromUtf8(PropertyList::xmlData(
            QVariantMap{{QStringLiteral("sources"), QVariantList{}}, {QStringLiteral("projectId"), QStringLiteral("77")}}));
    }

    // Runs the event loop while it polls, so that signals and end callbacks queued for this thread
    // can arrive. The loop is bounded: a job that never ends fails the test after 60000 passes,
    // each sleeping at least 1 ms, so after a minute or more.
    static void waitFor(const platform::FileJob &job)
    {
        for (int i = 0; i < 60000 && !job.isFinished(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (!job.isFinished()) QThread::msleep(1);
        }
        ASSERT_TRUE(job.isFinished());
    }

    std::unique_ptr<OVQuibletManager> store;

private:
    std::unique_ptr<quiblet::test::TempHome> m_home;
    QByteArray m_savedTmp;
};

TEST_F(ProjectJobs, ACancelMidImportOfALargePackageLeavesTheProjectsFolderAsBefore)
{
    const QString package = zip(QStringLiteral("Large.qbp"),
                                {QStringLiteral("quiblet.plist"), projectFile(), QStringLiteral("movie.mov"),
                                 QStringLiteral("<200 MiB>")});
    // The entries are stored, not compressed, so the archive must be larger than its 200 MiB
    // movie. This guards the test against a package too small to be caught halfway.
    ASSERT_GT(QFileInfo(package).size(), qint64(200) << 20);
    const QStringList before = projectsFolder();
    const std::size_t listed = store->videoProjects().size();

    // The worker looks at the free space after every 16 MiB; there it
    // waits for the cancel, so the import cannot end first however slowly
    // the main thread runs.
    std::atomic<bool> cancelled{false};
    // Atomic, like the flag above, because the probe runs on the worker while the test's thread
    // reads or sets these values.
    std::atomic<int> checks{0};
    platform::DiskSpace::setProbe([&](const QString &) {
        // The first look passes at once and the second holds the worker. The test relies on
        // progress having reached 0.05 by then, since that is what triggers the cancel. The wait
        // gives up after 30000 sleeps of 1 ms, so a missing cancel ends in a failed check and not
        // in a hang.
        if (++checks == 2)
            for (int i = 0; i < 30000 && !cancelled; ++i) QThread::msleep(1);
        // 1 TiB, so that lack of space can't be the reason the import ends.
        return qint64(1) << 40;
    });
    int ends = 0;
    Error ended;
    auto job = store->startImportPackage(package, [&](const ProjectPtr &project, const Error &error) {
        // Counted, not just flagged, so that a second call of the end callback would show.
        ++ends;
        ended = error;
        EXPECT_FALSE(project);
    });
    QList<double> progress;
    QStringList phases;
    QObject::connect(job.get(), &platform::FileJob::progressChanged, [&](double p) {
        progress.append(p);
        if (p >= 0.05 && !cancelled) {
            // The cancel comes before the flag: the flag releases the waiting worker, which must
            // find the job already cancelled when it goes on.
            job->cancel();
            cancelled = true;
        }
    });
    QObject::connect(job.get(), &platform::FileJob::phaseChanged, [&](const QString &phase) { phases.append(phase); });
    waitFor(*job);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(ended.kind(), Kind::Cancelled);
    ASSERT_FALSE(progress.isEmpty());
    expectStrictlyRising(progress);
    // A cancelled job must not report completion, even as its last step.
    EXPECT_LT(progress.last(), 1.0);
    EXPECT_TRUE(phases.contains(QStringLiteral("Unpacking the package")));
    // Shows that the cancel really came from the progress handler and that the worker did not just
    // run out of its wait.
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(projectsFolder(), before);
    EXPECT_EQ(store->videoProjects().size(), listed);
}

// Runs each faulty package through both the blocking and the background import and expects the
// same error kind from both, with the projects folder and the store's list unchanged.
TEST_F(ProjectJobs, PackageImportsTellWhatWentWrong)
{
    const QString plist = projectFile();
    const QString good = zip(QStringLiteral("Good.qbp"), {QStringLiteral("quiblet.plist"), plist, QStringLiteral("a.mov"),
                                                          QStringLiteral("<1 MiB>")});
    // The same package under another password.
    const QString folder = outside(QStringLiteral("src"));
    QDir().mkpath(folder);
    write(folder + QStringLiteral("/quiblet.plist"), plist.toUtf8());
    const QString otherPassword = outside(QStringLiteral("Other.qbp"));
    // The -j option drops the folder from the entry name, so quiblet.plist sits at the top of the
    // archive as in the other packages, and only the password differs.
    ASSERT_TRUE(runTool(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-j"), QStringLiteral("-P"),
                                                QStringLiteral("zzzz00000000"), otherPassword,
                                                folder + QStringLiteral("/quiblet.plist")})
                    .ok());
    const QString damagedPlist = zip(QStringLiteral("Damaged.qbp"), {QStringLiteral("quiblet.plist"), plist});
    ASSERT_TRUE(modeltest::damageStoredProjectFile(damagedPlist));
    const QString notAZip = write(outside(QStringLiteral("Junk.qbp")), QByteArray("not an archive at all").repeated(10));
    // A sound archive without quiblet.plist, so the import has to tell "not a project" apart from
    // "damaged".
    const QString noProject = zip(QStringLiteral("Photos.zip"), {QStringLiteral("photo.png"), QStringLiteral("png")});

    struct Row {
        const char *name;
        QString package;
        Kind kind;
        // Sets up the condition a row needs. Rows without one leave it empty, and the loop then
        // skips the call.
        std::function<void()> before;
    };
    // The "too large" and "no space" rows use the good package, whose movie alone is 1 MiB,
    // against a limit or free space of 1000 bytes. Only the condition can make them fail, as the
    // same package imports at the end of the test.
    const Row rows[] = {
        {"wrong password", otherPassword, Kind::WrongPassword, {}},
        {"too large", good, Kind::TooLarge,
         [] { platform::UserDefaults::standard().setObject(ProjectPackage::maxUnpackedSizeKey(), qint64(1000)); }},
        {"no space", good, Kind::NoSpace, [] { platform::DiskSpace::setProbe([](const QString &) { return qint64(1000); }); }},
        {"damaged project file", damagedPlist, Kind::DamagedArchive, {}},
        {"no archive", notAZip, Kind::DamagedArchive, {}},
        {"missing file", outside(QStringLiteral("missing.qbp")), Kind::UnreadableFile, {}},
        {"no project inside", noProject, Kind::NotAProject, {}},
    };
    // Taken once before the loop, so something left behind by one row also fails the rows after
    // it.
    const QStringList before = projectsFolder();
    const std::size_t listed = store->videoProjects().size();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Stays in force for both imports of the row and is undone at the end of the loop body, so
        // it can't change the outcome of the next row.
        if (row.before) row.before();
        Error error;
        EXPECT_FALSE(store->importDocumentFromZipPath(row.package, &error));
        EXPECT_EQ(error.kind(), row.kind) << error.message().toStdString();
        EXPECT_FALSE(error.message().isEmpty());
        // The background import ends the same way.
        Error ended;
        auto job = store->startImportPackage(row.package, [&](const ProjectPtr &, const Error &e) { ended = e; });
        waitFor(*job);
        EXPECT_EQ(ended.kind(), row.kind);
        EXPECT_EQ(projectsFolder(), before);
        EXPECT_EQ(store->videoProjects().size(), listed);
        platform::DiskSpace::setProbe({});
        platform::UserDefaults::standard().removeObjectForKey(ProjectPackage::maxUnpackedSizeKey());
    }

    // And the good one imports.
    Error error;
    const ProjectPtr imported = store->importDocumentFromZipPath(good, &error);
    ASSERT_TRUE(imported) << error.message().toStdString();
    EXPECT_TRUE(error.isNull());
    // The project is named after the package file without its suffix, while its id comes from the
    // project file inside.
    EXPECT_EQ(imported->projectName(), QStringLiteral("Good"));
    EXPECT_EQ(imported->projectID(), QStringLiteral("77"));
}

TEST_F(ProjectJobs, ADiskThatFillsDuringAnImportOrACopyStopsItAndLeavesNothing)
{
    // Plenty of room when the work starts and at the first look while it
    // writes, none at the next.
    std::atomic<int> asked{0};
    // Calls 1 and 2 report 1 TiB and call 3 reports nothing free. With a look at the start and one
    // after every 16 MiB, the 40 MiB movie meets the full disk at 32 MiB, partway through the
    // write.
    platform::DiskSpace::setProbe([&](const QString &) { return ++asked <= 2 ? qint64(1) << 40 : qint64(0); });
    const QString package = zip(QStringLiteral("Big.qbp"), {QStringLiteral("quiblet.plist"), projectFile(),
                                                            QStringLiteral("movie.mov"), QStringLiteral("<40 MiB>")});
    const QStringList before = projectsFolder();
    Error error;
    EXPECT_FALSE(store->importDocumentFromZipPath(package, &error));
    EXPECT_EQ(error.kind(), Kind::NoSpace);
    // Exactly three looks: the work stops at the first one that finds no room and does not ask
    // again.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(projectsFolder(), before);

    // A copy that fails removes what it copied and says why.
    asked = 0;
    // Keep holds only about 5 KB, yet three looks are expected below as well, so a copy has to
    // check the space more often than once per 16 MiB.
    const ProjectPtr keep = store->videoProjects().front();
    Error ended;
    ProjectPtr copied;
    auto job = store->startCopyProject(keep, [&](const ProjectPtr &project, const Error &e) {
        copied = project;
        ended = e;
    });
    waitFor(*job);
    EXPECT_FALSE(copied);
    EXPECT_EQ(ended.kind(), Kind::NoSpace);
    EXPECT_FALSE(ended.message().isEmpty());
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(projectsFolder(), before);
}

TEST_F(ProjectJobs, FolderImportsAndCopiesRunAsJobs)
{
    const ProjectPtr keep = store->videoProjects().front();
    QList<double> progress;
    ProjectPtr copy;
    auto job = store->startCopyProject(keep, [&](const ProjectPtr &project, const Error &error) {
        EXPECT_TRUE(error.isNull());
        copy = project;
    });
    QObject::connect(job.get(), &platform::FileJob::progressChanged, [&](double p) { progress.append(p); });
    waitFor(*job);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->projectName(), QStringLiteral("Keep 1"));
    EXPECT_NE(copy->projectID(), keep->projectID());
    // Read back from the disk, because a new id held only in memory would leave the copied file
    // with Keep's id.
    EXPECT_EQ(PropertyList::readFile(copy->projectPath() + QStringLiteral("/quiblet.plist")).toMap().value(QStringLiteral("projectId")).toString(),
              copy->projectID());
    EXPECT_EQ(QFileInfo(copy->projectPath() + QStringLiteral("/media/photo.png")).size(), 2000);
    expectStrictlyRising(progress);
    // A job that succeeds ends on exactly 1.0, the counterpart of the cancelled import, which must
    // stay below it.
    EXPECT_EQ(progress.last(), 1.0);

    // A folder from elsewhere, then one that is not there.
    const QString elsewhere = outside(QStringLiteral("Holiday.proj"));
    QDir().mkpath(elsewhere);
    write(elsewhere + QStringLiteral("/quiblet.plist"), projectFile().toUtf8());
    ProjectPtr holiday;
    // The variable is reused only after the copy job has finished, since the assignment lets go of
    // the earlier job.
    job = store->startImportProject(elsewhere, [&](const ProjectPtr &project, const Error &) { holiday = project; });
    waitFor(*job);
    ASSERT_TRUE(holiday);
    EXPECT_EQ(holiday->projectName(), QStringLiteral("Holiday"));
    Error error;
    EXPECT_FALSE(store->importProjectWithPath(outside(QStringLiteral("missing")), &error));
    EXPECT_EQ(error.kind(), Kind::UnreadableFile);
    // No staging folder stays behind.
    for (const QString &entry : QDir(projects()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_FALSE(entry.startsWith(QLatin1Char('.'))) << entry.toStdString();
}

TEST_F(ProjectJobs, AnExportReplacesItsDestinationOnlyWhenComplete)
{
    const ProjectPtr keep = store->videoProjects().front();
    QString written;
    Error ended;
    // The destination is given as out.zip but the package is written as out.qbp, so callers have
    // to use the path the callback reports.
    auto job = ProjectPackage::startExport(*keep, outside(QStringLiteral("out.zip")), nullptr,
                                           [&](const QString &path, const Error &error) {
                                               written = path;
                                               ended = error;
                                           });
    waitFor(*job);
    ASSERT_TRUE(ended.isNull()) << ended.message().toStdString();
    EXPECT_EQ(written, outside(QStringLiteral("out.qbp")));
    // With -t, unzip decrypts every entry and compares its checksum without extracting, so this
    // proves both the password and the contents.
    EXPECT_TRUE(runTool(QStringLiteral("unzip"), {QStringLiteral("-P"), kPassword, QStringLiteral("-tq"), written}).ok());

    // A cancelled export leaves the earlier package and no temporary.
    write(written, "an earlier package");
    job = ProjectPackage::startExport(*keep, written, nullptr, [&](const QString &path, const Error &error) {
        written = path;
        ended = error;
    });
    // Cancelled before the event loop runs again. The end callback still has to come, with an
    // empty path and the Cancelled error.
    job->cancel();
    waitFor(*job);
    EXPECT_EQ(ended.kind(), Kind::Cancelled);
    EXPECT_TRUE(written.isEmpty());
    // The path is built anew because the callback has just emptied the variable that held it.
    QFile earlier(outside(QStringLiteral("out.qbp")));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("an earlier package"));
    // Hidden files are listed too, so a temporary with a leading dot would be noticed. The single
    // entry also shows that nothing was left under the name out.zip.
    EXPECT_EQ(QDir(outside(QString())).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("out.qbp")}));
}

} // namespace
