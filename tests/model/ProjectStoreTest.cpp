/*
 * Runs OVQuibletManager against real folders on disk and compares the project list it holds in
 * memory with the files it leaves behind. The fixture gives a test its own home and temporary
 * folder. A test then seeds project folders and defaults and calls startStore, because the manager
 * reads both while it is constructed. From there the tests follow a project through opening,
 * switching, saving, deleting, copying, packing and importing, and check at the edges that nothing
 * outside the projects folder is touched and no existing project is overwritten. External zip
 * tools stand in for other archive writers and readers.
 */
#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/model/sources/SourceProjectContext.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/store/ProjectPackage.h"
#include "platform/foundation/FileJob.h"
#include "platform/foundation/FolderAccess.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RecentDocuments.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Uuid.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TempHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

using platform::PropertyList;
using quiblet::test::runTool;

namespace {

// Used in both directions: unzip must open an exported package with it, and a package made by the
// zip tool with it must import. If the app's package password changes, this has to change with it.
const QString kPassword = QStringLiteral("mova80916257");
using ProjectPtr = OVQuibletManager::ProjectPtr;

// Every test gets its own home (projects folder, defaults, temporary folder).
class ProjectStoreTest : public testing::Test {
protected:
    // The order matters. The home comes first because the temporary folder lies inside it, and the
    // old TMPDIR is read before it is overwritten so that TearDown can put it back.
    void SetUp() override
    {
        m_home = std::make_unique<quiblet::test::TempHome>();
        m_savedTmp = qgetenv("TMPDIR");
        m_tmp = m_home->path() + QStringLiteral("/tmp");
        QDir().mkpath(m_tmp);
        // Imports unpack below TMPDIR, so a private one lets the package tests demand that it is
        // empty afterwards, undisturbed by other processes.
        qputenv("TMPDIR", QFile::encodeName(m_tmp));
        // The standard defaults object outlives a single test. It is reloaded once the new home is
        // in place, or a lastOpenProject left by the previous test could decide which project
        // opens.
        platform::UserDefaults::standard().reload();
    }

    // Takes things down in reverse: the store goes while its home still exists, and the defaults
    // are reloaded last, when the temporary home is gone.
    void TearDown() override
    {
        store.reset();
        // A fake installed by a test holds a pointer to a list local to that test's body, so it
        // must not stay installed for the next test.
        platform::FolderAccess::setShared(nullptr);
        qputenv("TMPDIR", m_savedTmp);
        m_home.reset();
        platform::UserDefaults::standard().reload();
    }

    static QString projects() { return platform::StandardFolders::projectsDirectory(); }
    // Builds a path in a sibling of the projects folder and creates nothing; write or mkpath does
    // that. An empty argument gives the folder itself, which the nested archive case uses as its
    // working directory.
    QString outside(const QString &relative) const { return m_home->path() + QStringLiteral("/elsewhere/") + relative; }
    QString tmp() const { return m_tmp; }

    // Creates missing parent folders and returns the path, so a call can be used where the path is
    // needed. The check is EXPECT because gtest's ASSERT macros need a function returning void.
    static QString write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // A file that cannot be opened reads as a marker text instead of empty bytes, so a failed
    // comparison tells a missing file from an empty one.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // A project folder with a project file holding these sources.
    static QString makeProject(const QString &name, const QVariantList &sources = {}, const QVariantList &library = {})
    {
        const QString folder = projects() + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        // The id ends in the length of the name: "A" gives 260101000001 and "Trip.2024" gives
        // 260101000009. Names of equal length therefore share an id, so don't use these ids to
        // tell P0 from P1. The frame rate of 30 differs from the 24 of a project without a file,
        // which shows whether the file was read.
        EXPECT_TRUE(PropertyList::writeFile(folder + QStringLiteral("/quiblet.plist"),
                                            QVariantMap{{QStringLiteral("sources"), sources},
                                                        {QStringLiteral("sourcesLibrary"), library},
                                                        {QStringLiteral("frameRate"), QStringLiteral("30")},
                                                        {QStringLiteral("projectId"), QStringLiteral("26010100000%1").arg(name.size())}}));
        return folder;
    }

    // A record of type 1 loads as an OVVideoSource, which the package test relies on in its cast.
    // The sourceID is new on each call, so two clips with the same file name remain two sources.
    static QVariantMap clip(const QString &path, const QString &sound = {})
    {
        QVariantMap record{{QStringLiteral("type"), 1}, {QStringLiteral("filePath"), path},
                           {QStringLiteral("duration"), 2.0}, {QStringLiteral("orbitIndex"), 0},
                           {QStringLiteral("sourceID"), platform::uuidString()}};
        // Without a sound the key is left out altogether, not stored as an empty path.
        if (!sound.isEmpty()) record.insert(QStringLiteral("audioFilePath"), sound);
        return record;
    }

    // Keeps the order of the list, so comparing the result checks the order of the projects as
    // well as their names.
    static QStringList names(const std::vector<ProjectPtr> &list)
    {
        QStringList result;
        for (const ProjectPtr &project : list) result.append(project->projectName());
        return result;
    }

    // Looks at the disk, not at the store's list; comparing it before and after a call shows
    // whether a folder was made or left behind.
    static QStringList projectFolders()
    {
        return QDir(projects()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Searches the store's list, so the store must be running, and a folder made after the start
    // is not found. The result is null when no name matches, and callers here use it directly.
    ProjectPtr projectNamed(const QString &name) const
    {
        for (const ProjectPtr &project : store->videoProjects())
            if (project->projectName() == name) return project;
        return nullptr;
    }

    // Kept out of SetUp because construction already scans the projects folder and picks the
    // current project: whatever a test wants found must be on disk before this call.
    void startStore() { store = std::make_unique<OVQuibletManager>(); }

    std::unique_ptr<OVQuibletManager> store;

private:
    std::unique_ptr<quiblet::test::TempHome> m_home;
    QByteArray m_savedTmp;
    QString m_tmp;
};

} // namespace

TEST_F(ProjectStoreTest, FirstStartMakesTheFolderAndASavedUntitledProject)
{
    // Makes sure the temporary home does not bring the folder along; otherwise the checks below
    // would not show that the store creates it.
    ASSERT_FALSE(QFileInfo::exists(projects()));
    startStore();
    ASSERT_EQ(names(store->videoProjects()), QStringList{QStringLiteral("Untitled Project")});
    EXPECT_EQ(store->currentVideo(), store->videoProjects().front());
    EXPECT_TRUE(QFileInfo::exists(projects() + QStringLiteral("/Untitled Project/quiblet.plist")));
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(QStringLiteral("lastOpenProject")), QStringLiteral("Untitled Project"));
    EXPECT_EQ(platform::RecentDocuments::recentDocumentPaths().value(0), projects() + QStringLiteral("/Untitled Project"));
    // The open project's records see it, and the frame it is shown in,
    // through their document.
    const SourceProjectContext *first = store->currentVideo()->projectContext().get();
    EXPECT_EQ(first->currentProject(), store->currentVideo().get());
    EXPECT_EQ(first->currentProjectScale(), 1.0);
    // A project the store makes itself runs at 24, unlike the ones from makeProject, which are
    // written with 30.
    EXPECT_EQ(first->currentFPS(), 24);
    // The frame arrives after the first project was opened, so its context must follow later
    // changes and not keep the value it had at opening.
    store->setContentViewFrame(QRectF(10, 20, 640, 360));
    EXPECT_EQ(first->contentViewFrame(), QRectF(10, 20, 640, 360));
    // A project opened later is shown in the same frame.
    const auto second = store->createNewProject();
    ASSERT_TRUE(second);
    EXPECT_EQ(store->currentVideo(), second);
    EXPECT_EQ(second->projectContext()->contentViewFrame(), QRectF(10, 20, 640, 360));
}

// Four starts over the same folders, differing in the remembered name. "Gone" has no folder and
// the empty name matches none, so both fall back to A, the first in the list. A folder without a
// project file still counts as a project, while notes.txt is not listed.
TEST_F(ProjectStoreTest, StartOpensTheRememberedProjectElseTheFirstAndSkipsFiles)
{
    makeProject(QStringLiteral("A"));
    makeProject(QStringLiteral("B"));
    QDir().mkpath(projects() + QStringLiteral("/C without file"));
    write(projects() + QStringLiteral("/notes.txt"), "not a project");

    const struct {
        const char *remembered;
        const char *current;
    } rows[] = {{"B", "B"}, {"Gone", "A"}, {"", "A"}, {"C without file", "C without file"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.remembered);
        // Set again before every start, because opening a project writes this key and the previous
        // row would otherwise carry over.
        platform::UserDefaults::standard().setObject(QStringLiteral("lastOpenProject"), QString::fromUtf8(row.remembered));
        startStore();
        EXPECT_EQ(names(store->videoProjects()),
                  (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C without file")}));
        EXPECT_EQ(store->currentVideo()->projectName(), QString::fromUtf8(row.current));
        // The folder without a project file reports 24; A and B report the 30 from their files.
        // The first letter of the expected name picks the value.
        EXPECT_EQ(store->currentVideo()->frameRate(), row.current[0] == 'C' ? 24 : 30);
        // The store is released before the next row, so the next one starts from the disk alone.
        store.reset();
    }
}

TEST_F(ProjectStoreTest, FreeNamesAndRefusedNames)
{
    startStore();
    // These names are taken after the store has started and are not in its list, so the answers
    // below have to come from the disk.
    QDir().mkpath(projects() + QStringLiteral("/Trip"));
    QDir().mkpath(projects() + QStringLiteral("/Trip 1"));
    write(projects() + QStringLiteral("/Notes"), "a file takes a name too");
    // "Trip" and "Trip 1" are both taken, so the count goes on to 2. The call only returns a free
    // path: asking for "New" further down gives the plain name.
    EXPECT_EQ(store->projectFilePathWithName(QStringLiteral("Trip")), projects() + QStringLiteral("/Trip 2"));
    EXPECT_EQ(store->projectFilePathWithName(QStringLiteral("Notes")), projects() + QStringLiteral("/Notes 1"));
    EXPECT_EQ(store->projectFilePathWithName(QStringLiteral("New")), projects() + QStringLiteral("/New"));
    EXPECT_TRUE(store->projectIsExistWithFileName(QStringLiteral("Trip 1")));
    EXPECT_TRUE(store->projectIsExistWithFileName(QStringLiteral("Notes")));
    // Case counts: "trip" is not reported although "Trip" is there. On a disk that ignores case, a
    // plain existence check would find it.
    EXPECT_FALSE(store->projectIsExistWithFileName(QStringLiteral("trip")));

    // Untitled Project exists (first start): the next is "Untitled Project 1".
    const ProjectPtr second = store->createNewProject();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->projectName(), QStringLiteral("Untitled Project 1"));
    EXPECT_EQ(store->currentVideo(), second);

    const QStringList before = projectFolders();
    // Names that are empty, are a dot entry or hold a slash or backslash are refused. The
    // existence check says no as well, even for "." and "..", which do name folders that exist.
    for (const char *bad : {"", ".", "..", "a/b", "../escape", "/tmp/abs", "back\\slash"}) {
        EXPECT_FALSE(store->createNewProjectWithName(QString::fromUtf8(bad))) << bad;
        EXPECT_FALSE(store->projectIsExistWithFileName(QString::fromUtf8(bad))) << bad;
    }
    EXPECT_EQ(projectFolders(), before);
    // "../escape" would land beside the projects folder, where the listing compared above does not
    // look, so it is checked separately.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(projects()).absolutePath() + QStringLiteral("/escape")));
    EXPECT_EQ(store->currentVideo(), second);
}

TEST_F(ProjectStoreTest, SettingTheCurrentProjectSavesTheOneLeftAndTellsObservers)
{
    makeProject(QStringLiteral("A"));
    makeProject(QStringLiteral("B"));
    startStore();
    const ProjectPtr a = projectNamed(QStringLiteral("A"));
    const ProjectPtr b = projectNamed(QStringLiteral("B"));
    ASSERT_EQ(store->currentVideo(), a);
    QStringList events;
    QObject::connect(store.get(), &OVQuibletManager::currentVideoWillChange, [&] { events.append(QStringLiteral("will")); });
    // Reads currentVideo inside the handler, which proves that the switch is already done when the
    // changed signal arrives.
    QObject::connect(store.get(), &OVQuibletManager::currentVideoChanged,
                     [&] { events.append(QStringLiteral("changed ") + store->currentVideo()->projectName()); });

    // Making the current project current again saves it too.
    QFile::remove(a->projectPath() + QStringLiteral("/quiblet.plist"));
    store->setCurrentVideo(a);
    EXPECT_TRUE(QFileInfo::exists(a->projectPath() + QStringLiteral("/quiblet.plist")));
    // The same folder with and without a trailing slash must count as one project: the two calls
    // together give a single will and changed pair. Setting A through setCurrentVideo, in
    // contrast, signals even though A was already current.
    store->openVedioProjectWithPath(b->projectPath() + QLatin1Char('/'));
    store->openVedioProjectWithPath(b->projectPath());
    EXPECT_EQ(store->currentVideo(), b);
    EXPECT_EQ(events, (QStringList{QStringLiteral("will"), QStringLiteral("changed A"), QStringLiteral("will"),
                                   QStringLiteral("changed B")}));
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(QStringLiteral("lastOpenProject")), QStringLiteral("B"));

    // The autosave writes the current project when it needs a save, in
    // the background; otherwise it does nothing.
    QFile::remove(b->projectPath() + QStringLiteral("/quiblet.plist"));
    EXPECT_FALSE(store->autoSave());
    EXPECT_FALSE(QFileInfo::exists(b->projectPath() + QStringLiteral("/quiblet.plist")));
    b->setNeedSave(true);
    const auto save = store->autoSave();
    ASSERT_TRUE(save);
    // The write runs in the background, so the file and the flag can be looked at only after the
    // job has finished.
    save->waitForFinished();
    EXPECT_TRUE(save->error().isNull());
    EXPECT_TRUE(QFileInfo::exists(b->projectPath() + QStringLiteral("/quiblet.plist")));
    EXPECT_FALSE(b->isNeedSave());
}

// Covers the choice by position. Removing P1 from P0, P1, P2, P3 leaves P2 at position 1, so P2
// becomes current.
TEST_F(ProjectStoreTest, DeletingChoosesTheNextCurrentProject)
{
    for (const char *name : {"P0", "P1", "P2", "P3"}) makeProject(QString::fromUtf8(name));
    platform::UserDefaults::standard().setObject(QStringLiteral("lastOpenProject"), QStringLiteral("P1"));
    startStore();
    ASSERT_EQ(store->currentVideo()->projectName(), QStringLiteral("P1"));

    // The current project at position 1: the one now at position 1.
    store->deleteVideoProject(store->currentVideo());
    EXPECT_EQ(names(store->videoProjects()), (QStringList{QStringLiteral("P0"), QStringLiteral("P2"), QStringLiteral("P3")}));
    EXPECT_EQ(store->currentVideo()->projectName(), QStringLiteral("P2"));
    EXPECT_FALSE(QFileInfo::exists(projects() + QStringLiteral("/P1")));
    // A project that is not current: the current one stays.
    store->deleteVideoProject(projectNamed(QStringLiteral("P0")));
    EXPECT_EQ(store->currentVideo()->projectName(), QStringLiteral("P2"));
    // The current last project: the new last one.
    store->setCurrentVideo(projectNamed(QStringLiteral("P3")));
    // The list is now P2, P3. With P3 gone, position 1 is past the end, so the choice moves back
    // to the last entry, P2.
    store->deleteVideoProject(store->currentVideo());
    EXPECT_EQ(store->currentVideo()->projectName(), QStringLiteral("P2"));
    // The last project of all: it stays current, and is not written again.
    const ProjectPtr last = store->currentVideo();
    store->deleteVideoProject(last);
    EXPECT_TRUE(store->videoProjects().empty());
    EXPECT_EQ(store->currentVideo(), last);
    // Saving the deleted project would bring its folder back, which the next two checks would
    // notice.
    store->autoSave();
    EXPECT_TRUE(projectFolders().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(projects() + QStringLiteral("/P2")));
}

// Deletion is tried on a link inside the projects folder and on a project whose path points
// elsewhere. In both cases keep.txt in the target must survive.
TEST_F(ProjectStoreTest, DeletingNeverReachesOutsideTheProjectsFolder)
{
    makeProject(QStringLiteral("A"));
    const QString target = outside(QStringLiteral("Linked"));
    write(target + QStringLiteral("/keep.txt"), "keep");
    ASSERT_TRUE(QFile::link(target, projects() + QStringLiteral("/Linked")));
    startStore();
    ASSERT_EQ(names(store->videoProjects()), (QStringList{QStringLiteral("A"), QStringLiteral("Linked")}));
    store->deleteVideoProject(projectNamed(QStringLiteral("Linked")));
    // Asks about the link itself. A plain exists check follows links and would miss one left
    // dangling.
    EXPECT_FALSE(QFileInfo(projects() + QStringLiteral("/Linked")).isSymLink());
    EXPECT_EQ(read(target + QStringLiteral("/keep.txt")), QByteArray("keep"));

    // A project whose folder is not in the projects folder is only unlisted.
    const ProjectPtr imported = store->importProjectWithPath(target);
    ASSERT_TRUE(imported);
    // The import made its own folder in the projects folder. Pointing the project back at the
    // original gives a listed project whose path lies outside, so a delete that trusted the path
    // would remove keep.txt.
    imported->setProjectPath(target);
    store->deleteVideoProject(imported);
    EXPECT_EQ(read(target + QStringLiteral("/keep.txt")), QByteArray("keep"));
}

// Copying and importing share the rules for free names, and neither changes the current project.
// Importing the projects folder itself places the destination inside the source, so the copy must
// not keep descending into its own output.
TEST_F(ProjectStoreTest, CopyAndImportOfFoldersGetFreeNamesAndCopiesGetNewIds)
{
    const QString folder = makeProject(QStringLiteral("A"), {clip(outside(QStringLiteral("cam/clip.mov")))});
    write(folder + QStringLiteral("/voice.m4a"), "voice");
    write(folder + QStringLiteral("/sub/deep.txt"), "deep");
    makeProject(QStringLiteral("Trip.2024"));
    startStore();
    const ProjectPtr a = projectNamed(QStringLiteral("A"));
    const ProjectPtr current = store->currentVideo();

    const ProjectPtr copy = store->copyVideoProject(a);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->projectName(), QStringLiteral("A 1"));
    EXPECT_NE(copy->projectID(), a->projectID());
    // The new id must also be in the copied project file, or the copy would return to the
    // original's id when it is next loaded.
    EXPECT_EQ(PropertyList::readFile(copy->projectPath() + QStringLiteral("/quiblet.plist")).toMap().value(QStringLiteral("projectId")),
              copy->projectID());
    EXPECT_EQ(read(copy->projectPath() + QStringLiteral("/voice.m4a")), QByteArray("voice"));
    EXPECT_EQ(read(copy->projectPath() + QStringLiteral("/sub/deep.txt")), QByteArray("deep"));
    ASSERT_EQ(copy->allSources().size(), 1u);
    // The clip lies outside the project folder, so the copy goes on naming the same file.
    EXPECT_EQ(copy->allSources()[0]->filePath(), outside(QStringLiteral("cam/clip.mov")));
    EXPECT_EQ(store->currentVideo(), current);

    // The part after the last dot is dropped when choosing the name.
    const ProjectPtr trip = store->copyVideoProject(projectNamed(QStringLiteral("Trip.2024")));
    ASSERT_TRUE(trip);
    EXPECT_EQ(trip->projectName(), QStringLiteral("Trip"));
    // "Trip" was taken by the copy just made, so the same source now yields "Trip 1".
    EXPECT_EQ(store->copyVideoProject(projectNamed(QStringLiteral("Trip.2024")))->projectName(), QStringLiteral("Trip 1"));

    // A folder from anywhere on disk.
    write(outside(QStringLiteral("Holiday.proj/quiblet.plist")), PropertyList::xmlData(QVariantMap{}));
    const ProjectPtr holiday = store->importProjectWithPath(outside(QStringLiteral("Holiday.proj")));
    ASSERT_TRUE(holiday);
    EXPECT_EQ(holiday->projectName(), QStringLiteral("Holiday"));
    EXPECT_TRUE(QFileInfo::exists(outside(QStringLiteral("Holiday.proj/quiblet.plist"))));
    // A folder that does not exist gives null instead of an empty project.
    EXPECT_FALSE(store->importProjectWithPath(outside(QStringLiteral("missing"))));
    // Importing the projects folder into itself ends.
    EXPECT_TRUE(store->importProjectWithPath(projects()));
    EXPECT_EQ(store->currentVideo(), current);
}

TEST_F(ProjectStoreTest, PackageRoundTripPointsSourcesIntoTheNewProject)
{
    // Two files share a name in different folders, with different contents, so the package has to
    // rename one, and the contents show later whether each source got its own.
    const QString cam = write(outside(QStringLiteral("cam/IMG_0001.MOV")), "first camera");
    const QString other = write(outside(QStringLiteral("other/IMG_0001.MOV")), "second camera");
    const QString sound = write(outside(QStringLiteral("cache/cam_IMG_0001.mp4")), "sound");
    makeProject(QStringLiteral("Trip"), {clip(cam, sound), clip(other)});
    startStore();
    const ProjectPtr trip = projectNamed(QStringLiteral("Trip"));
    const QString writtenId = trip->projectID();

    write(outside(QStringLiteral("out.qbp")), "an older package");
    // The path asks for .zip, yet the package is written as .qbp. It replaces the older file of
    // that name; the unzip test below would fail on the old text.
    ASSERT_TRUE(ProjectPackage::exportDocumentToFilePath(*trip, outside(QStringLiteral("out.zip"))).isNull());
    const QString package = outside(QStringLiteral("out.qbp"));
    EXPECT_FALSE(QFileInfo::exists(outside(QStringLiteral("out.zip"))));
    // Checks the package with an independent reader, which also proves that the password and the
    // encryption are ones ordinary zip tools understand.
    const auto test = runTool(QStringLiteral("unzip"), {QStringLiteral("-P"), kPassword, QStringLiteral("-t"), package});
    EXPECT_TRUE(test.ok()) << test.out.constData();
    // zipinfo lists the project file, then the media (the sources' parameter
    // files, named by time, are left out here).
    const auto listing = runTool(QStringLiteral("zipinfo"), {QStringLiteral("-1"), package});
    QStringList entries = QString::fromUtf8(listing.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    entries.removeIf([](const QString &name) { return QRegularExpression(QStringLiteral("^[0-9]+\\.plist$")).match(name).hasMatch(); });
    // Media follow the order of the sources, a clip's sound straight after the clip. The second
    // IMG_0001.MOV meets a taken name and becomes "IMG_0001 1.MOV", with the number before the
    // extension.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("quiblet.plist"), QStringLiteral("IMG_0001.MOV"), QStringLiteral("cam_IMG_0001.mp4"),
                                    QStringLiteral("IMG_0001 1.MOV")}));

    // "Another computer": the media and the project are gone.
    QDir(outside(QStringLiteral("cam"))).removeRecursively();
    QDir(outside(QStringLiteral("other"))).removeRecursively();
    // Also frees the name: with the Trip folder still there, the first import would become "Trip
    // 1".
    store->deleteVideoProject(trip);
    const ProjectPtr current = store->currentVideo();

    // The package's own name names the project; twice gives "name 1".
    const QString renamed = outside(QStringLiteral("Trip.qbp"));
    // Copied under another name to show that the project is named after the package file, not
    // after anything stored inside it.
    ASSERT_TRUE(QFile::copy(package, renamed));
    const ProjectPtr first = store->importDocumentFromZipPath(renamed);
    const ProjectPtr second = store->importDocumentFromZipPath(renamed);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->projectName(), QStringLiteral("Trip"));
    EXPECT_EQ(second->projectName(), QStringLiteral("Trip 1"));
    EXPECT_EQ(store->currentVideo(), current);
    for (const ProjectPtr &project : {first, second}) {
        // Unlike a folder copy, an import keeps the id it finds, so both imports carry the same
        // one.
        EXPECT_EQ(project->projectID(), writtenId);
        ASSERT_EQ(project->allSources().size(), 2u);
        const auto *video = dynamic_cast<const OVVideoSource *>(project->allSources()[0].get());
        ASSERT_TRUE(video);
        EXPECT_EQ(video->filePath(), project->projectPath() + QStringLiteral("/IMG_0001.MOV"));
        // The original sound file is still on disk, as only the two camera folders were removed.
        // Comparing the path is therefore what shows that the project uses its own copy.
        EXPECT_EQ(video->audioFilePath(), project->projectPath() + QStringLiteral("/cam_IMG_0001.mp4"));
        EXPECT_EQ(read(video->filePath()), QByteArray("first camera"));
        EXPECT_EQ(read(video->audioFilePath()), QByteArray("sound"));
        // This clip's file was renamed in the package, so reading it through the source shows that
        // the reference followed the rename.
        EXPECT_EQ(read(project->allSources()[1]->filePath()), QByteArray("second camera"));
        // The project file on disk says the same.
        const QVariantList stored =
            PropertyList::readFile(project->projectPath() + QStringLiteral("/quiblet.plist")).toMap().value(QStringLiteral("sources")).toList();
        ASSERT_EQ(stored.size(), 2);
        EXPECT_EQ(stored[0].toMap().value(QStringLiteral("filePath")).toString(), video->filePath());
    }
    // The working folders are gone.
    EXPECT_TRUE(QDir(tmp()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(ProjectStoreTest, ImportsArchivesOfOtherWritersAndNeverOverwritesAProject)
{
    const QString existing = makeProject(QStringLiteral("Beach"));
    write(existing + QStringLiteral("/mine.txt"), "mine");
    startStore();
    const std::size_t before = store->videoProjects().size();

    // A package made by zip -P from a project folder elsewhere.
    const QString folder = outside(QStringLiteral("export"));
    write(folder + QStringLiteral("/clip.mov"), "clip");
    // The clip's path comes from another machine and does not exist here. Its file name alone
    // matches an archive entry, and that must be enough to connect the two.
    PropertyList::writeFile(folder + QStringLiteral("/quiblet.plist"),
                            QVariantMap{{QStringLiteral("sources"), QVariantList{clip(QStringLiteral("/Users/someone/Movies/clip.mov"))}},
                                        {QStringLiteral("projectId"), QStringLiteral("2512241200004242")}});
    const QString package = outside(QStringLiteral("Beach.qbp"));
    // -j drops the folder names, which puts quiblet.plist at the top level of the archive, where
    // the import needs it.
    const auto zipped = runTool(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-j"), QStringLiteral("-P"), kPassword, package,
                                                        folder + QStringLiteral("/quiblet.plist"), folder + QStringLiteral("/clip.mov")});
    ASSERT_TRUE(zipped.ok()) << zipped.err.constData();
    const ProjectPtr beach = store->importDocumentFromZipPath(package);
    ASSERT_TRUE(beach);
    // "Beach" is taken by the project made at the start, so the import moves on to the next free
    // name, and the checks below confirm that nothing was unpacked into the old folder.
    EXPECT_EQ(beach->projectName(), QStringLiteral("Beach 1"));
    EXPECT_EQ(beach->projectID(), QStringLiteral("2512241200004242"));
    ASSERT_EQ(beach->allSources().size(), 1u);
    EXPECT_EQ(read(beach->allSources()[0]->filePath()), QByteArray("clip"));
    EXPECT_EQ(read(existing + QStringLiteral("/mine.txt")), QByteArray("mine"));
    EXPECT_FALSE(QFileInfo::exists(existing + QStringLiteral("/clip.mov")));

    // Archives without a top-level project file, a damaged project file, or
    // no archive at all give none, and leave nothing behind.
    const QString nested = outside(QStringLiteral("nested.zip"));
    // Zipping from the parent folder gives entries such as export/quiblet.plist, so the project
    // file is one level too deep. The two paths reach the shell as $0 and $1, which keeps them out
    // of the command text.
    ASSERT_TRUE(runTool(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cd \"$0\" && zip -q -r \"$1\" export"),
                                               outside(QString()), nested})
                    .ok());
    const QString damaged = outside(QStringLiteral("damaged.qbp"));
    // -0 stores the file uncompressed, so its bytes stand in the archive as they are and can be
    // damaged in place.
    ASSERT_TRUE(runTool(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-j"), QStringLiteral("-0"), damaged,
                                                folder + QStringLiteral("/quiblet.plist")})
                    .ok());
    // Asserted because an archive left undamaged would import normally and make the loop below
    // fail for a misleading reason.
    ASSERT_TRUE(modeltest::damageStoredProjectFile(damaged));
    for (const QString &bad : {nested, damaged, folder + QStringLiteral("/clip.mov"), outside(QStringLiteral("missing.qbp"))}) {
        EXPECT_FALSE(store->importDocumentFromZipPath(bad)) << bad.toStdString();
    }
    // One more than before: the good package counts, the four bad ones add nothing.
    EXPECT_EQ(store->videoProjects().size(), before + 1);
    EXPECT_TRUE(QDir(tmp()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

namespace {

// Records each folder asked for, and grants or refuses.
class FakeFolderAccess : public platform::FolderAccess {
public:
    // The list is borrowed, not owned, and must outlive any request made through this object.
    FakeFolderAccess(QStringList *asked, bool grant) : m_asked(asked), m_grant(grant) {}
    // A grant calls back before returning, so a walk that continues from the callback is finished
    // when the call that started it returns, and tests need no event loop. A refusal simply never
    // calls back.
    void requestAccess(const QString &folder, QObject *, std::function<void()> granted) override
    {
        m_asked->append(folder);
        if (m_grant) granted();
    }

private:
    QStringList *m_asked;
    bool m_grant;
};

} // namespace

TEST_F(ProjectStoreTest, AccessWalkAsksForUnreadableMediaOnlyAndStopsWhenRefused)
{
    const QString readable = write(outside(QStringLiteral("ok/clip.mov")), "clip");
    // The first clip exists; the other paths were never created, which is enough to make them
    // unreadable. The voice record, type 3 with audioType 0, is unreadable too but is not asked
    // for, while audioType 1 is. The last record has no path at all.
    const QVariantList sources{
        clip(readable),
        clip(outside(QStringLiteral("locked/clip2.mov"))),
        QVariantMap{{QStringLiteral("type"), 3}, {QStringLiteral("audioType"), 0}, {QStringLiteral("filePath"), outside(QStringLiteral("voice/v.m4a"))}},
        QVariantMap{{QStringLiteral("type"), 3}, {QStringLiteral("audioType"), 1}, {QStringLiteral("filePath"), outside(QStringLiteral("music/m.mp3"))}},
        QVariantMap{{QStringLiteral("type"), 4}},
    };
    makeProject(QStringLiteral("A"), sources, {QVariantMap{{QStringLiteral("filePath"), outside(QStringLiteral("lib/x.mov"))}}});
    makeProject(QStringLiteral("B"));
    // Opening B at the start keeps A's walk from running before the fake is installed.
    platform::UserDefaults::standard().setObject(QStringLiteral("lastOpenProject"), QStringLiteral("B"));
    startStore();
    const ProjectPtr a = projectNamed(QStringLiteral("A"));

    // Every unreadable entry the walk looks at, in walk order: clips, music,
    // then the library (which loading completed with the sources' files).
    QStringList expected{outside(QStringLiteral("locked")), outside(QStringLiteral("music"))};
    // Loading adds entries to the library, so the expectation is built from the loaded list
    // instead of being written out. Repeated folders are kept, because the walk asks per entry and
    // not once per folder.
    for (const QVariant &entry : a->sourceLibraryAry()) {
        const QString path = entry.toMap().value(QStringLiteral("filePath")).toString();
        if (!QFileInfo(path).isReadable()) expected.append(QFileInfo(path).absolutePath());
    }
    // Guards the loop above: if the library entry were lost while loading, the expected list would
    // shrink with it and the comparison would still pass.
    ASSERT_TRUE(expected.contains(outside(QStringLiteral("lib"))));

    QStringList asked;
    platform::FolderAccess::setShared(std::make_unique<FakeFolderAccess>(&asked, true));
    store->setCurrentVideo(a);
    EXPECT_EQ(asked, expected);

    asked.clear();
    platform::FolderAccess::setShared(std::make_unique<FakeFolderAccess>(&asked, false));
    // The first clip is readable and passed over, the second asks for "locked", and the refusal
    // ends the walk before music is reached.
    store->checkSourceFilePathAccessPermissionsWithIndex(0);
    EXPECT_EQ(asked, QStringList{outside(QStringLiteral("locked"))});
    asked.clear();
    // Starting at 2 passes over both clips, so the first and only request is for the music folder.
    store->checkSourceFilePathAccessPermissionsWithIndex(2);
    EXPECT_EQ(asked, QStringList{outside(QStringLiteral("music"))});
}

TEST_F(ProjectStoreTest, AddingAProjectMadeElsewhereListsOnlyAFolderDirectlyInTheProjectsFolderOnce)
{
    makeProject(QStringLiteral("A"));
    startStore();
    // Makes the folder first and then a project object for it that the store does not know, as
    // code outside the store would.
    const auto made = [](const QString &folder) {
        QDir().mkpath(folder);
        return std::make_shared<VideoDataManager>(folder, VideoDataManager::Load::Listing);
    };
    const ProjectPtr arrived = made(makeProject(QStringLiteral("Arrived")));
    EXPECT_TRUE(store->addVideoProject(arrived));
    EXPECT_FALSE(store->addVideoProject(arrived));
    // The folder of a project that was listed at the start is refused just like one added by hand.
    EXPECT_FALSE(store->addVideoProject(projectNamed(QStringLiteral("A"))));

    const QString linkTarget = outside(QStringLiteral("Target"));
    QDir().mkpath(linkTarget);
    ASSERT_TRUE(QFile::link(linkTarget, projects() + QStringLiteral("/Link")));
    // Four ways to fail: outside the projects folder, one level too deep, no folder at all, and a
    // link in the right place that leads outside. The last two skip the helper, since it would
    // create the missing folder.
    const ProjectPtr refused[] = {
        made(outside(QStringLiteral("Away"))),
        made(projects() + QStringLiteral("/A/Nested")),
        std::make_shared<VideoDataManager>(projects() + QStringLiteral("/Missing"), VideoDataManager::Load::Listing),
        std::make_shared<VideoDataManager>(projects() + QStringLiteral("/Link"), VideoDataManager::Load::Listing),
    };
    for (const ProjectPtr &project : refused)
        EXPECT_FALSE(store->addVideoProject(project)) << project->projectPath().toStdString();
    EXPECT_FALSE(store->addVideoProject(nullptr));
    // Confirms that the refusals left the list alone and that Arrived is in it once despite being
    // added twice.
    EXPECT_EQ(names(store->videoProjects()), (QStringList{QStringLiteral("A"), QStringLiteral("Arrived")}));
}
