// The project document and its file "quiblet.plist": defaults, reading,
// saving key by key, the modification stamp, renaming and the sync state.

#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/Model.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "tests/model/ProjectBuilder.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

using quiblet::test::describeNames;
using quiblet::test::ProjectBuilder;
using quiblet::test::sourceNamed;

namespace {

const QString kFile = QStringLiteral("quiblet.plist");

// Gives each test its own temporary directory and a counter of sync notices. GoogleTest makes a
// new fixture object for each test, so neither carries over to the next.
class ProjectFileTest : public ::testing::Test {
protected:
    // The handler captures this, and the notification centre lives on after the test. Without the
    // removal a later post would call into a destroyed fixture.
    ~ProjectFileTest() override { platform::NotificationCenter::defaultCenter().removeObserver(this); }

    // Names a path below the temporary directory but does not create it.
    QString folder(const QString &name = QStringLiteral("Project")) const { return m_dir.filePath(name); }
    // Reads the file from disk and not the document's memory, so it shows what a save really
    // wrote. An unreadable file gives an empty map.
    QVariantMap readBack(const VideoDataManager &doc) const
    {
        return platform::PropertyList::readFile(QDir(doc.projectPath()).filePath(kFile)).toMap();
    }
    // Counts "SyncStatusNotification" posts whose object is the document.
    int *countSyncNotices(VideoDataManager *doc)
    {
        // The centre is shared by all documents, so the handler compares the sender; notices of a
        // second document opened in a test are not counted.
        platform::NotificationCenter::defaultCenter().addObserver(
            this, QStringLiteral("SyncStatusNotification"), [this, doc](const platform::Notification &n) {
                if (n.object.value<VideoDataManager *>() == doc)
                    ++m_syncNotices;
            });
        // Returns the address of the counter, so a test sees later posts through the pointer. It
        // stays good as long as the fixture lives.
        return &m_syncNotices;
    }

    QTemporaryDir m_dir;
    int m_syncNotices = 0;
};

} // namespace

TEST_F(ProjectFileTest, FolderWithoutProjectFileGivesNewProjectDefaults)
{
    QDir().mkpath(folder(QStringLiteral("Trip ü")));
    // The slash at the end has to be dropped: both the project name and the path below are
    // expected without it.
    VideoDataManager doc(folder(QStringLiteral("Trip ü")) + QLatin1Char('/'));
    EXPECT_EQ(doc.projectName(), QStringLiteral("Trip ü"));
    EXPECT_EQ(doc.projectPath(), folder(QStringLiteral("Trip ü")));
    ASSERT_EQ(doc.orbits().size(), 1u);
    EXPECT_FALSE(doc.orbits()[0]->isInvisible());
    EXPECT_TRUE(doc.orbits()[0]->transitionInfo().empty());
    EXPECT_EQ(doc.frameRate(), 24);
    EXPECT_EQ(doc.videoSize(), QSizeF(1920, 1080));
    EXPECT_EQ(doc.videoCreatSizeType(), 3);
    EXPECT_EQ(doc.scale(), 1.0f);
    EXPECT_EQ(Model::hexStringWithAlphaColor(doc.backgroundColor()), QStringLiteral("#CCCCCCFF"));
    EXPECT_TRUE(doc.sourceLibraryAry().isEmpty());
    EXPECT_TRUE(doc.allSources().empty());
    EXPECT_EQ(doc.playDuration(), 0.0);
    EXPECT_FALSE(doc.isNeedSave());
    EXPECT_EQ(doc.syncStatus(), 0);
    // The ID has 13 to 18 digits, and the first six are today's date as yyMMdd in local time.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{13,18}$")).match(doc.projectID()).hasMatch())
        << doc.projectID().toStdString();
    EXPECT_TRUE(doc.projectID().startsWith(QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd"))));
    // Opening a folder does not write to it; the file comes with the first save.
    EXPECT_FALSE(QFile::exists(QDir(doc.projectPath()).filePath(kFile)));
    // Draws several IDs, so that the length limits are tried on more than a single value.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{13,18}$")).match(VideoDataManager::randomProjectID()).hasMatch());
}

TEST_F(ProjectFileTest, ReadingMendsMissingAndBrokenValues)
{
    // The four fields after the project are what the document must report once it has read the
    // file with one value changed, removed or broken.
    struct Row {
        const char *what;
        ProjectBuilder project;
        int64_t frameRate;
        float scale;
        size_t tracks;
        QSizeF size;
    };
    // A frame rate that is missing or 0 becomes 24, a missing or negative scale becomes 1. A track
    // index past the list makes the list grow, so index 2 gives 3 tracks, but 2^60 stops at 16. A
    // missing size stays 0 by 0 and does not turn into the 1920 by 1080 of a new project.
    const Row rows[] = {
        {"as written", ProjectBuilder().set(QStringLiteral("frameRate"), QStringLiteral("30")), 30, 1.0f, 1, {1920, 1080}},
        {"a number where a string is written", ProjectBuilder().set(QStringLiteral("frameRate"), 25), 25, 1.0f, 1, {1920, 1080}},
        {"leading digits of a string", ProjectBuilder().set(QStringLiteral("frameRate"), QStringLiteral("60fps")), 60, 1.0f, 1, {1920, 1080}},
        {"missing frame rate and scale",
         ProjectBuilder().set(QStringLiteral("frameRate"), {}).set(QStringLiteral("scale"), {}), 24, 1.0f, 1, {1920, 1080}},
        {"zero and negative",
         ProjectBuilder().set(QStringLiteral("frameRate"), QStringLiteral("0")).set(QStringLiteral("scale"), -2.0), 24, 1.0f, 1, {1920, 1080}},
        {"scale in single precision", ProjectBuilder().set(QStringLiteral("scale"), 0.3), 24, 0.3f, 1, {1920, 1080}},
        {"no tracks", ProjectBuilder().set(QStringLiteral("orbits"), QVariantList{}), 24, 1.0f, 1, {1920, 1080}},
        {"a clip on a track past the list", ProjectBuilder().clip(0, "A", 0, 2).set(QStringLiteral("orbits"), QVariantList{})
             .set(QStringLiteral("sources"), QVariantList{QVariantMap{{QStringLiteral("type"), 1}, {QStringLiteral("orbitIndex"), 2}}}),
         24, 1.0f, 3, {1920, 1080}},
        {"missing size", ProjectBuilder().set(QStringLiteral("videoSize"), {}), 24, 1.0f, 1, {0, 0}},
        {"a clip on an absurd track joins the last of at most 16",
         ProjectBuilder().set(QStringLiteral("sources"),
                              QVariantList{QVariantMap{{QStringLiteral("type"), 1}, {QStringLiteral("orbitIndex"), qint64(1) << 60}}}),
         24, 1.0f, 16, {1920, 1080}},
    };
    int n = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        const auto doc = r.project.load(folder(QStringLiteral("Row%1").arg(n++)));
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->frameRate(), r.frameRate);
        EXPECT_EQ(doc->scale(), r.scale);
        EXPECT_EQ(doc->orbits().size(), r.tracks);
        EXPECT_EQ(doc->videoSize(), r.size);
    }

    // "playDuration" comes back in single precision; a missing colour is none.
    const auto doc = ProjectBuilder()
                         .set(QStringLiteral("playDuration"), 12.3)
                         .set(QStringLiteral("backgroundColor"), {})
                         .set(QStringLiteral("projectId"), {})
                         .load(folder(QStringLiteral("Values")));
    // 12.3 is not exact in single precision; after the trip through float it is about 12.30000019,
    // and comparing with plain 12.3 would fail.
    EXPECT_EQ(doc->playDuration(), double(12.3f));
    EXPECT_FALSE(doc->backgroundColor().isValid());
    // A file without an ID gets a new one on loading, unlike the colour, which stays invalid.
    EXPECT_FALSE(doc->projectID().isEmpty());
}

TEST_F(ProjectFileTest, SaveKeepsOrderUnknownKeysAndTheLibrary)
{
    // T2 starts later than T1 and X sits on track 1 but is added first. Sorting by time or by
    // track would therefore show up in the names checked below.
    auto doc = ProjectBuilder()
                   .annotation("T2", 1, 2)
                   .annotation("M", 0, 3, 3, {{QStringLiteral("filePath"), QStringLiteral("/music/song.mp3")}})
                   .annotation("T1", 0, 2)
                   .clip(1, "X", 0, 2)
                   .videos(0, {{"A", 2}, {"B", 2}})
                   .set(QStringLiteral("sourcesLibrary"),
                        QVariantList{QVariantMap{{QStringLiteral("filePath"), QStringLiteral("/nonexistent/A.mov")}},
                                     QVariantMap{{QStringLiteral("filePath"), QStringLiteral("/only/imported.mov")}}})
                   .set(QStringLiteral("futureKey"), QVariantMap{{QStringLiteral("nested"), 7}})
                   .load(folder());
    ASSERT_TRUE(doc);
    EXPECT_EQ(describeNames(doc->annotationsAry()), QStringLiteral("T2 M T1"));
    EXPECT_EQ(describeNames(doc->videoMaterialAry()), QStringLiteral("X A B"));

    // Every clip and audio file is listed once, the saved entries first.
    QStringList library;
    for (const QVariant &entry : doc->sourceLibraryAry())
        library << entry.toMap().value(QStringLiteral("filePath")).toString();
    // A.mov appears once although the saved library and clip A both name it. The paths missing
    // from the saved list follow in source order, annotations first: the song of M, then X and B.
    // T1 and T2 have no file and add nothing.
    EXPECT_EQ(library, (QStringList{QStringLiteral("/nonexistent/A.mov"), QStringLiteral("/only/imported.mov"),
                                    QStringLiteral("/music/song.mp3"), QStringLiteral("/nonexistent/X.mov"),
                                    QStringLiteral("/nonexistent/B.mov")}));
    doc->addToLibrary(QStringLiteral("/music/song.mp3"));
    doc->addToLibrary(QString());
    // A path that is listed already and an empty one both leave the list at five entries.
    EXPECT_EQ(doc->sourceLibraryAry().size(), 5);

    // The clip list is saved after the annotations, both in list order.
    sourceNamed(*doc, QStringLiteral("A"))->setStartTime(0);
    ASSERT_TRUE(doc->save());
    const QVariantMap saved = readBack(*doc);
    QStringList names;
    for (const QVariant &entry : saved.value(QStringLiteral("sources")).toList())
        names << entry.toMap().value(QStringLiteral("tagName")).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("T2"), QStringLiteral("M"), QStringLiteral("T1"),
                                  QStringLiteral("X"), QStringLiteral("A"), QStringLiteral("B")}));
    // The document has no use for "futureKey" here but has to carry it through a save, nested
    // value included.
    EXPECT_EQ(saved.value(QStringLiteral("futureKey")).toMap().value(QStringLiteral("nested")).toInt(), 7);

    // Loading the saved file again must change nothing: the order stays, and the library still has
    // five entries, so the clips do not add their files a second time.
    VideoDataManager again(doc->projectPath());
    EXPECT_EQ(describeNames(again.annotationsAry()), QStringLiteral("T2 M T1"));
    EXPECT_EQ(describeNames(again.videoMaterialAry()), QStringLiteral("X A B"));
    EXPECT_EQ(again.orbits().size(), 2u);
    EXPECT_EQ(again.sourceLibraryAry().size(), 5);
    EXPECT_EQ(again.projectID(), doc->projectID());
}

TEST_F(ProjectFileTest, ModifiedVersionChangesOnlyAfterAChange)
{
    auto doc = ProjectBuilder().set(QStringLiteral("modifiedVersion"), QStringLiteral("1000")).load(folder());
    // Watching starts after loading, so the counts below begin with the first save.
    int *notices = countSyncNotices(doc.get());
    EXPECT_EQ(doc->modifiedVersion(), QStringLiteral("1000"));
    // No change was made, so the stamp stays at 1000. The save still posts a notice, because the
    // notice follows the write and not the change.
    ASSERT_TRUE(doc->save());
    EXPECT_EQ(readBack(*doc).value(QStringLiteral("modifiedVersion")).toString(), QStringLiteral("1000"));
    EXPECT_EQ(*notices, 1);

    const qint64 before = QDateTime::currentSecsSinceEpoch();
    doc->setNeedSave(true);
    ASSERT_TRUE(doc->save());
    // The clock is read before and after the save, since the exact second is not known. The upper
    // bound leaves one second of room above the later reading.
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    const qint64 stamp = readBack(*doc).value(QStringLiteral("modifiedVersion")).toString().toLongLong();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after + 1);
    // The document's own value has to match the file, and the successful save clears the need-save
    // mark.
    EXPECT_EQ(doc->modifiedVersion(), QString::number(stamp));
    EXPECT_FALSE(doc->isNeedSave());
    EXPECT_EQ(*notices, 2);

    // A new project has no stamp until a save follows a change.
    QDir().mkpath(folder(QStringLiteral("New")));
    VideoDataManager fresh(folder(QStringLiteral("New")));
    ASSERT_TRUE(fresh.save());
    EXPECT_FALSE(readBack(fresh).contains(QStringLiteral("modifiedVersion")));
}

TEST_F(ProjectFileTest, FailedWriteKeepsNeedSaveAndPostsNothing)
{
    auto doc = ProjectBuilder().load(folder());
    int *notices = countSyncNotices(doc.get());
    // With the project folder gone the file has no place to go, which makes the save fail.
    ASSERT_TRUE(QDir(doc->projectPath()).removeRecursively());
    doc->setNeedSave(true);
    EXPECT_FALSE(doc->save());
    // The mark has to survive a failed save, or the change would look as if it were on disk. For
    // the same reason no new stamp may stay in the document's info.
    EXPECT_TRUE(doc->isNeedSave());
    EXPECT_EQ(*notices, 0);
    EXPECT_FALSE(doc->videoInfo().contains(QStringLiteral("modifiedVersion")));
}

TEST_F(ProjectFileTest, UnreadableFileIsKeptAsideBeforeTheFirstWrite)
{
    QDir().mkpath(folder());
    // The text breaks off inside the dictionary, as after an interrupted write, so it cannot be
    // read as a property list.
    const QByteArray garbage("<?xml version=\"1.0\"?><plist><dict><key>sources</key>");
    {
        // The braces around this close the file, and so flush it, before the document opens it.
        QFile file(QDir(folder()).filePath(kFile));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    VideoDataManager doc(folder());
    EXPECT_EQ(doc.frameRate(), 24);
    EXPECT_EQ(doc.orbits().size(), 1u);
    // Neither opening nor updating may touch the broken file; the folder still holds just this one
    // entry.
    EXPECT_FALSE(doc.update());
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 1);

    ASSERT_TRUE(doc.save());
    // The star stands for the part of the name chosen at save time, so the test does not depend on
    // it.
    const QStringList aside = QDir(folder()).entryList({QStringLiteral("quiblet.unreadable-*.plist")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(folder()).filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The old content has to be kept byte for byte, while the usual file name now holds the
    // defaults.
    EXPECT_EQ(kept.readAll(), garbage);
    EXPECT_EQ(readBack(doc).value(QStringLiteral("frameRate")).toString(), QStringLiteral("24"));

    // The next save replaces the now readable file and moves nothing more.
    ASSERT_TRUE(doc.save());
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("quiblet.unreadable-*.plist")}, QDir::Files).size(), 1);
}

TEST_F(ProjectFileTest, UpdateReloadsWhenTheFileCanBeRead)
{
    auto doc = ProjectBuilder().videos(0, {{"A", 2}}).load(folder());
    // Writes a different project into the same folder while doc is open. The document returned
    // here is dropped at once; what counts is the changed file on disk.
    ASSERT_TRUE(ProjectBuilder().videos(0, {{"B", 2}, {"C", 1}}).annotation("T", 0, 1).load(folder()));
    ASSERT_TRUE(doc->update());
    // The old clip A is gone, so update() replaces the sources and does not add to them.
    EXPECT_EQ(describeNames(doc->allSources()), QStringLiteral("T B C"));
    EXPECT_EQ(doc->orbits().size(), 1u);

    QFile file(QDir(folder()).filePath(kFile));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a property list");
    file.close();
    // A file that cannot be read must leave the loaded sources as they were, not empty the
    // document.
    EXPECT_FALSE(doc->update());
    EXPECT_EQ(describeNames(doc->allSources()), QStringLiteral("T B C"));
}

TEST_F(ProjectFileTest, RenamingMovesTheFolder)
{
    auto doc = ProjectBuilder().load(folder(QStringLiteral("Trip")));
    // An existing folder, used below as a name that must not be taken over.
    QDir().mkpath(folder(QStringLiteral("Taken")));
    int renames = 0;
    QObject::connect(doc.get(), &VideoDataManager::projectNameChanged, [&](const QString &) { ++renames; });

    // The current name: nothing moves, observers are told all the same.
    EXPECT_TRUE(doc->setProjectName(QStringLiteral("Trip")));
    EXPECT_EQ(doc->projectPath(), folder(QStringLiteral("Trip")));
    // Counts the signal even though the name is the same, so listeners cannot take it as proof of
    // a move.
    EXPECT_EQ(renames, 1);

    struct Row { QString name; };
    // These names are empty, point to a directory itself or its parent, contain a separator or a
    // zero character, or belong to an existing folder. The zero is added as a QChar so that it
    // becomes part of the string and does not end it.
    const Row refused[] = {{QString()}, {QStringLiteral(".")}, {QStringLiteral("..")}, {QStringLiteral("a/b")},
                           {QStringLiteral("a") + QChar(0) + QStringLiteral("b")}, {QStringLiteral("Taken")}};
    for (const Row &r : refused) {
        SCOPED_TRACE(r.name.toStdString());
        EXPECT_FALSE(doc->setProjectName(r.name));
        EXPECT_EQ(doc->projectName(), QStringLiteral("Trip"));
        EXPECT_EQ(doc->projectPath(), folder(QStringLiteral("Trip")));
        EXPECT_TRUE(QFile::exists(QDir(folder(QStringLiteral("Trip"))).filePath(kFile)));
    }
    // None of the six refusals may emit the signal, so the count is still the 1 from above.
    EXPECT_EQ(renames, 1);

    EXPECT_TRUE(doc->setProjectName(QStringLiteral("Trip to the sea")));
    EXPECT_EQ(doc->projectName(), QStringLiteral("Trip to the sea"));
    EXPECT_EQ(doc->projectPath(), folder(QStringLiteral("Trip to the sea")));
    // The old folder must be gone and the project file present at the new place: a move, not a
    // copy.
    EXPECT_FALSE(QFile::exists(folder(QStringLiteral("Trip"))));
    EXPECT_TRUE(QFile::exists(QDir(doc->projectPath()).filePath(kFile)));
    EXPECT_EQ(renames, 2);

    // The folder vanished: the move fails and the document keeps its name.
    ASSERT_TRUE(QDir(doc->projectPath()).removeRecursively());
    EXPECT_FALSE(doc->setProjectName(QStringLiteral("Elsewhere")));
    EXPECT_EQ(doc->projectName(), QStringLiteral("Trip to the sea"));
    EXPECT_EQ(doc->projectPath(), folder(QStringLiteral("Trip to the sea")));
}

TEST_F(ProjectFileTest, SyncStatusPostsAndIsNotSaved)
{
    auto doc = ProjectBuilder().load(folder());
    int *notices = countSyncNotices(doc.get());
    doc->setSyncStatus(1);
    EXPECT_EQ(doc->syncStatus(), 1);
    EXPECT_EQ(*notices, 1);
    // Setting the same status again posts again, so the count follows the calls and not the
    // changes.
    doc->setSyncStatus(1);
    EXPECT_EQ(*notices, 2);
    ASSERT_TRUE(doc->save());
    EXPECT_EQ(*notices, 3);
    VideoDataManager again(doc->projectPath());
    // The status lives in the document object; one loaded from the same folder starts at 0
    // although the first one had 1 when it was saved.
    EXPECT_EQ(again.syncStatus(), 0);
}

TEST_F(ProjectFileTest, ObserversAreToldOfEveryAssignment)
{
    auto doc = ProjectBuilder().load(folder());
    int times = 0, durations = 0, colours = 0, sources = 0, orbits = 0;
    QObject::connect(doc.get(), &VideoDataManager::currentTimeChanged, [&](double) { ++times; });
    QObject::connect(doc.get(), &VideoDataManager::playDurationChanged, [&](double) { ++durations; });
    QObject::connect(doc.get(), &VideoDataManager::backgroundColorChanged, [&](const QColor &) { ++colours; });
    QObject::connect(doc.get(), &VideoDataManager::currentSourceChanged, [&] { ++sources; });
    QObject::connect(doc.get(), &VideoDataManager::orbitsChanged, [&] { ++orbits; });
    // The second round assigns the same values as the first. Each counter must reach 2, which
    // fails as soon as a setter skips its signal for an unchanged value.
    for (int i = 0; i < 2; ++i) {
        doc->setCurrentTime(1.5);
        doc->setPlayDuration(3);
        doc->setBackgroundColor(Qt::red);
        doc->setCurrentSource(nullptr);
        doc->setOrbits(doc->orbits());
    }
    EXPECT_EQ(times, 2);
    EXPECT_EQ(durations, 2);
    EXPECT_EQ(colours, 2);
    EXPECT_EQ(sources, 2);
    EXPECT_EQ(orbits, 2);
    // Reads through Qt's property system, which needs "currentTime" to be declared as a property
    // and not just as a getter.
    EXPECT_EQ(doc->property("currentTime").toDouble(), 1.5);
}

// Python's plistlib reads the saved file with the value types of the format,
// and xmllint accepts it.
TEST_F(ProjectFileTest, SavedFileReadsInPlistlibWithTheFormatsTypes)
{
    // Covers both transition forms, one between clips 0 and 1 and one on clip 2 alone. hidden(1)
    // makes a second track without clips, which has to reach the file as well.
    auto doc = ProjectBuilder()
                   .annotation("T", 0.5, 2, 4, {{QStringLiteral("text"), QStringLiteral("Hallo")}})
                   .annotation("M", 0, 3, 3, {{QStringLiteral("filePath"), QStringLiteral("/music/song.mp3")}})
                   .videos(0, {{"A", 4}, {"B", 3}})
                   .clip(0, "P", 7, 2, 2)
                   .transition(0, {0, 1}, 3, 4, {1.0})
                   .transition(0, {2}, 2, 10, {0.5})
                   .hidden(1)
                   .load(folder(QStringLiteral("Plist ü")));
    ASSERT_TRUE(doc);
    // Four different channel values show their order in "#12345678": red, green, blue, alpha. The
    // height of 720.5 shows that a size keeps its fraction while 1280 is written without one.
    doc->setBackgroundColor(QColor(0x12, 0x34, 0x56, 0x78));
    doc->setVideoSize(QSizeF(1280, 720.5));
    doc->setScale(0.5f);
    // The clips lie from 0 to 9 s. The script expects a play duration of 8.0, one second less,
    // which equals the transition between A and B; the 0.5 s transition on P alone does not
    // shorten it further.
    doc->resetPlayDuration();
    ASSERT_TRUE(doc->save());
    const QString path = QDir(doc->projectPath()).filePath(kFile);

    const auto lint = quiblet::test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    EXPECT_TRUE(lint.ok()) << lint.err.toStdString();

    // Checks types with type(x) is ..., because in Python True also counts as an int and 1 equals
    // 1.0. The stamp must be there too although the builder wrote none, so one of the setters
    // above has to mark the document as changed.
    const QString script = QStringLiteral(R"(
import plistlib, sys
with open(sys.argv[1], 'rb') as f:
    p = plistlib.load(f)
def check(cond, what):
    if not cond:
        print('FAIL', what); sys.exit(1)
check(isinstance(p['sources'], list) and len(p['sources']) == 5, 'sources')
check([s['tagName'] for s in p['sources']] == ['T', 'M', 'A', 'B', 'P'], 'order')
check(all(isinstance(s, dict) for s in p['sources']), 'source entries')
check(isinstance(p['orbits'], list) and len(p['orbits']) == 2, 'orbits')
for o in p['orbits']:
    check(type(o['isInvisible']) is bool, 'isInvisible')
    check(isinstance(o['transitions'], list), 'transitions')
check(p['orbits'][1]['isInvisible'] is True, 'hidden track')
t = p['orbits'][0]['transitions']
check(len(t) == 2, 'transition count')
check(t[0]['indexs'] == [0, 1] and all(type(i) is int for i in t[0]['indexs']), 'indexs')
check(type(t[0]['type']) is int and t[0]['type'] == 4, 'type')
check(type(t[0]['location']) is int and t[0]['location'] == 3, 'location')
check(all(type(d) is float for d in t[0]['durations']) and t[0]['durations'] == [1.0], 'durations')
check(type(p['frameRate']) is str and p['frameRate'] == '24', 'frameRate')
check(type(p['videoCreatSizeType']) is str and p['videoCreatSizeType'] == '3', 'videoCreatSizeType')
check(p['videoSize'] == '{1280, 720.5}', 'videoSize')
check(type(p['scale']) is float and p['scale'] == 0.5, 'scale')
check(p['backgroundColor'] == '#12345678', 'backgroundColor')
check(type(p['playDuration']) is float and p['playDuration'] == 8.0, 'playDuration')
check(type(p['projectId']) is str and p['projectId'].isdigit(), 'projectId')
check(type(p['modifiedVersion']) is str and p['modifiedVersion'].isdigit(), 'modifiedVersion')
lib = p['sourcesLibrary']
check(isinstance(lib, list) and all(type(e['filePath']) is str for e in lib), 'sourcesLibrary')
check(sorted(e['filePath'] for e in lib) == sorted(['/music/song.mp3', '/nonexistent/A.mov', '/nonexistent/B.mov', '/nonexistent/P.png']), 'library paths')
print('OK')
)");
    // The script stops at the first check that fails and prints its label to standard output,
    // which is why the message below includes both streams.
    const auto result = quiblet::test::runPython(script, {path});
    EXPECT_TRUE(result.ok()) << result.out.toStdString() << result.err.toStdString();
    EXPECT_EQ(result.out.trimmed(), "OK");
}

TEST_F(ProjectFileTest, LoadingReadsTheFoldersParameterFilesAndEveryPicture)
{
    const QDir project(folder());
    ASSERT_TRUE(project.mkpath(QStringLiteral(".")));
    // Starts from a complete default parameter and changes one value, so finding 0.25 later proves
    // that the file was read and not a default used.
    QVariantMap parameter = OVSourceParameter::init()->parameterInfo();
    parameter.insert(QStringLiteral("hue"), 0.25);
    ASSERT_TRUE(platform::PropertyList::writeFile(project.filePath(QStringLiteral("17650000001.plist")), parameter));
    // A directory with a file's name: a test by existence alone would take it for a parameter
    // file.
    ASSERT_TRUE(project.mkdir(QStringLiteral("folder.plist")));
    const QString png = project.filePath(QStringLiteral("dot.png"));
    // ffmpeg draws a single red frame of 6 by 4 pixels, a size small and odd enough to recognise
    // in the last check.
    const auto made = quiblet::test::runTool(QStringLiteral("ffmpeg"),
                                             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                              QStringLiteral("lavfi"), QStringLiteral("-i"),
                                              QStringLiteral("color=c=red:s=6x4"), QStringLiteral("-frames:v"),
                                              QStringLiteral("1"), png});
    ASSERT_TRUE(made.ok()) << made.err.toStdString();

    // Texts with a parameter file that is there, one that is missing, one
    // that is a folder and one outside the project; then pictures.
    QVariantList sources;
    // The order matters, as the checks below expect a parameter at index 0 and none at 1 to 3. The
    // last name matches a file inside the project once its "../" is stripped, so it must not be
    // shortened to that.
    for (const QString &name : {QStringLiteral("17650000001.plist"), QStringLiteral("missing.plist"),
                                QStringLiteral("folder.plist"), QStringLiteral("../17650000001.plist")}) {
        sources.append(QVariantMap{{QStringLiteral("type"), 4}, {QStringLiteral("parameterSaveName"), name}});
    }
    constexpr int kPictures = 12;
    for (int i = 0; i < kPictures; ++i) {
        sources.append(QVariantMap{{QStringLiteral("type"), 2},
                                   {QStringLiteral("imageType"), 2},
                                   {QStringLiteral("filePath"), png},
                                   {QStringLiteral("tagName"), QStringLiteral("picture %1").arg(i)}});
    }
    // The file holds nothing but the sources; the other root keys are left to the defaults of
    // loading.
    ASSERT_TRUE(platform::PropertyList::writeFile(project.filePath(kFile),
                                                  QVariantMap{{QStringLiteral("sources"), sources}}));

    VideoDataManager doc(project.path());
    // Stops the test when sources are missing, because the lines below index the first four
    // directly.
    ASSERT_EQ(doc.allSources().size(), size_t(4 + kPictures));
    ASSERT_NE(doc.allSources()[0]->parameter(), nullptr);
    EXPECT_EQ(doc.allSources()[0]->parameter()->hue(), 0.25);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(doc.allSources()[i]->parameter(), nullptr) << i;

    // Every picture arrives on the main thread.
    int arrived = 0;
    std::vector<std::shared_ptr<OVImageSource>> pictures;
    for (const auto &source : doc.allSources()) {
        if (auto picture = std::dynamic_pointer_cast<OVImageSource>(source)) {
            pictures.push_back(picture);
            // A picture may be loaded by now or arrive later. No events are processed between this
            // check and the connection, so one that is delivered through the event loop is counted
            // by one way or the other.
            if (!picture->image().isNull())
                ++arrived;
            else
                QObject::connect(picture.get(), &OVImageSource::imageChanged, [&arrived] { ++arrived; });
        }
    }
    ASSERT_EQ(pictures.size(), size_t(kPictures));
    // Waits at most 400 rounds, roughly 2 to 6 seconds, and leaves early once the twelve pictures
    // are there. processEvents returns at once when nothing is pending, so the sleep keeps the
    // loop from using up its rounds too soon.
    for (int i = 0; i < 400 && arrived < kPictures; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    EXPECT_EQ(arrived, kPictures);
    // Counting signals alone would not show that an image came with them, so the size is checked
    // for each picture.
    for (const auto &picture : pictures)
        EXPECT_EQ(picture->image().size(), QSize(6, 4)) << picture->tagName().toStdString();
}
