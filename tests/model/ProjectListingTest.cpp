// The store lists many projects by their project files alone: nothing of a
// project that is not open is decoded, and a project's sources, pictures,
// animation frames and sound extraction come when it is opened.
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/SourceMediaServices.h"
#include "app/model/store/OVQuibletManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/TempHome.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using ProjectPtr = OVQuibletManager::ProjectPtr;

// Counts every decode asked of the media services, from any thread.
class CountingMedia : public SourceMediaServices {
public:
    // The counters are atomic because workers may raise them while the test thread compares them.
    std::atomic<int> pictures{0};
    // Frames, delays and frame counts share this one counter, so a test that expects 1 also proves
    // that the other two were not asked for separately.
    std::atomic<int> gifDecodes{0};
    std::atomic<int> extractions{0};

    // Returns a copy made under the lock, so the caller can loop over the paths without holding
    // the mutex while a worker appends.
    QStringList decodedPaths() const
    {
        QMutexLocker lock(&m_mutex);
        return m_paths;
    }

    // The requested size is ignored: a small filled image is enough, since a null one could pass
    // for a picture that failed to load.
    QImage pictureImage(const QString &path, const QSizeF &) override
    {
        note(path);
        ++pictures;
        QImage picture(4, 4, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        return picture;
    }
    QList<QImage> gifFrames(const QString &path) override
    {
        note(path);
        ++gifDecodes;
        QImage frame(2, 2, QImage::Format_ARGB32);
        frame.fill(Qt::blue);
        return {frame, frame, frame};
    }
    // Three delays for the three frames of gifFrames and the count of 3 in gifFrameCount; they add
    // up to the 0.3 seconds makeProject stores as gifDuration.
    QList<double> gifFrameDelays(const QString &path) override
    {
        note(path);
        ++gifDecodes;
        return {0.1, 0.1, 0.1};
    }
    qint64 gifFrameCount(const QString &path) override
    {
        note(path);
        ++gifDecodes;
        return 3;
    }
    // The answer is a null image, posted through dispatchMain with the caller's context, so a test
    // has to process events, as settle does, before the callback counts as done.
    void videoFrameImage(const QString &path, double, const QSize &, QObject *context,
                         std::function<void(QImage)> done) override
    {
        note(path);
        ++pictures;
        platform::dispatchMain(context, [done = std::move(done)] { done(QImage()); });
    }
    std::shared_ptr<ThumbnailStream> startThumbnailStream(const QString &path, float, float, qint64, bool,
                                                          const QSize &, QObject *, ThumbnailContent) override
    {
        note(path);
        ++pictures;
        return nullptr;
    }
    // No sound file is written; only the call is counted and the completion posted, so a test can
    // check that extraction was asked for but not what it produced.
    void extractAudio(const QString &path, const QString &, QObject *context, std::function<void()> finished) override
    {
        note(path);
        ++extractions;
        platform::dispatchMain(context, std::move(finished));
    }

private:
    // Each override calls this before it raises its counter, so the path list covers the pictures,
    // animations and extractions alike.
    void note(const QString &path)
    {
        QMutexLocker lock(&m_mutex);
        m_paths.append(path);
    }
    // Mutable so that the const decodedPaths can lock it too.
    mutable QMutex m_mutex;
    QStringList m_paths;
};

// Gives each test its own home folder and a counting media service. The store is left null: a test
// first writes its projects and settings, then creates the store, so that the store finds them
// when it starts.
class ProjectListing : public testing::Test {
protected:
    void SetUp() override
    {
        // The home is replaced before the defaults are reloaded, so that the settings are read
        // again with the temporary home in place.
        m_home = std::make_unique<quiblet::test::TempHome>();
        platform::UserDefaults::standard().reload();
        auto counting = std::make_unique<CountingMedia>();
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty and
        // hands the object to SourceMediaServices.
        media = counting.get();
        SourceMediaServices::setShared(std::move(counting));
    }
    void TearDown() override
    {
        // Teardown runs against the order of setup. Pending work ends while the store and the
        // counting service still exist, the store goes before the service it uses, and the home
        // folder goes last, followed by a reload that drops the test's settings.
        settle();
        store.reset();
        SourceMediaServices::setShared(nullptr);
        m_home.reset();
        platform::UserDefaults::standard().reload();
    }

    // Lets every background load hand over.
    static void settle()
    {
        // One round is not enough: a finished worker may post a result whose handling starts
        // another worker. Five rounds follow such a chain for up to five steps, and the loop ends
        // even if work keeps coming.
        for (int i = 0; i < 5; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }

    // Writes five bytes that are no real media. That is enough while CountingMedia is installed,
    // because it answers without opening the file.
    static QString touch(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("media");
        return path;
    }

    // A project with a picture, an animation, a sketch, a picture on a
    // track and a clip whose sound has not been extracted.
    static QString makeProject(const QString &name)
    {
        const QString folder = platform::StandardFolders::projectsDirectory() + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        // Builds a source of type 2 and creates its file. The sourceID is the file name up to the
        // first dot, so "photo.png" gets "photo".
        auto picture = [&](const char *file, int imageType) {
            return QVariantMap{{QStringLiteral("type"), 2},
                               {QStringLiteral("imageType"), imageType},
                               {QStringLiteral("filePath"), touch(folder + QLatin1Char('/') + QLatin1String(file))},
                               {QStringLiteral("duration"), 4.0},
                               {QStringLiteral("sourceID"), QString::fromLatin1(file).section(QLatin1Char('.'), 0, 0)}};
        };
        // The animation has the same type and imageType as the photo; only the isGif entry tells
        // them apart.
        QVariantMap gif = picture("anim.gif", 0);
        gif.insert(QStringLiteral("isGif"), true);
        gif.insert(QStringLiteral("gifDuration"), 0.3);
        // There is no audioFilePath entry, which leaves the sound to be extracted when the project
        // is opened.
        const QVariantMap clip{{QStringLiteral("type"), 1},
                               {QStringLiteral("filePath"), touch(folder + QStringLiteral("/clip.mov"))},
                               {QStringLiteral("duration"), 3.0},
                               {QStringLiteral("orbitIndex"), 0},
                               {QStringLiteral("sourceID"), QStringLiteral("clip")}};
        // The tests rely on this order: index 0 is the photo they rename and index 1 the animation
        // whose frames they ask for.
        const QVariantList sources{picture("photo.png", 0), gif, picture("sketch.png", 1), picture("track.png", 2), clip};
        EXPECT_TRUE(platform::PropertyList::writeFile(
            folder + QStringLiteral("/quiblet.plist"),
            QVariantMap{{QStringLiteral("sources"), sources},
                        {QStringLiteral("playDuration"), 12.5},
                        {QStringLiteral("backgroundColor"), QStringLiteral("#112233FF")},
                        {QStringLiteral("videoSize"), QStringLiteral("{1280, 720}")},
                        {QStringLiteral("frameRate"), QStringLiteral("30")},
                        {QStringLiteral("modifiedVersion"), QStringLiteral("1700000000")},
                        {QStringLiteral("projectId"), QStringLiteral("2601010000") + name}}));
        return folder;
    }

    // Searches the store's list by name and returns null when there is no match, so callers check
    // the result before they use it.
    ProjectPtr named(const QString &name) const
    {
        for (const ProjectPtr &project : store->videoProjects())
            if (project->projectName() == name) return project;
        return nullptr;
    }

    // Borrowed from SourceMediaServices; it must not be used once setShared has installed
    // something else.
    CountingMedia *media = nullptr;
    std::unique_ptr<OVQuibletManager> store;

private:
    std::unique_ptr<quiblet::test::TempHome> m_home;
};

// Follows projects through listing, reading, opening and leaving. The counters are never reset, so
// each block builds on the totals of the one before and the order of the blocks matters.
TEST_F(ProjectListing, ThirtyProjectsAreListedWithoutDecodingAnything)
{
    // The number is padded to two digits, giving P00 to P29.
    for (int i = 0; i < 30; ++i) makeProject(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')));
    // A folder without a project file is listed too, which makes 31 projects. As the last open
    // project it becomes the current one, so none of the thirty is opened at the start. The
    // setting has to be stored before the store is created.
    QDir().mkpath(platform::StandardFolders::projectsDirectory() + QStringLiteral("/Empty"));
    platform::UserDefaults::standard().setObject(QStringLiteral("lastOpenProject"), QStringLiteral("Empty"));
    store = std::make_unique<OVQuibletManager>();
    settle();
    ASSERT_EQ(store->videoProjects().size(), 31u);
    EXPECT_EQ(store->currentVideo()->projectName(), QStringLiteral("Empty"));
    EXPECT_EQ(media->pictures, 0);
    EXPECT_EQ(media->gifDecodes, 0);
    EXPECT_EQ(media->extractions, 0);

    // What a list shows is there without the contents.
    const ProjectPtr listed = named(QStringLiteral("P03"));
    ASSERT_TRUE(listed);
    // Asked before allSources is called below, because that call loads the contents.
    EXPECT_FALSE(listed->isContentsLoaded());
    EXPECT_EQ(listed->playDuration(), 12.5);
    // The stored text ends in FF for full opacity, which is also the alpha QColor takes when given
    // three values.
    EXPECT_EQ(listed->backgroundColor(), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(listed->videoSize(), QSizeF(1280, 720));
    EXPECT_EQ(listed->frameRate(), 30);
    EXPECT_EQ(listed->projectID(), QStringLiteral("2601010000P03"));
    EXPECT_EQ(listed->modifiedVersion(), QStringLiteral("1700000000"));
    // The cover is the picture with imageType 2, although it stands fourth among the sources.
    EXPECT_EQ(listed->coverSourcePath(), listed->projectPath() + QStringLiteral("/track.png"));

    // Asking for the sources of a project that is not open reads them, and
    // still decodes nothing.
    ASSERT_EQ(listed->allSources().size(), 5u);
    EXPECT_TRUE(listed->isContentsLoaded());
    EXPECT_EQ(listed->videoMaterialAry().size(), 2u);
    settle();
    EXPECT_EQ(media->pictures, 0);
    EXPECT_EQ(media->gifDecodes, 0);
    EXPECT_EQ(media->extractions, 0);

    // Opening a project loads its pictures (not the animation's frames) and
    // extracts its sound; nothing of any other project.
    const ProjectPtr opened = named(QStringLiteral("P07"));
    store->setCurrentVideo(opened);
    settle();
    // Reading the sources of P03 left the counters at zero, so these totals come from opening P07
    // alone.
    EXPECT_EQ(media->pictures, 4);
    EXPECT_EQ(media->gifDecodes, 0);
    EXPECT_EQ(media->extractions, 1);
    // The slash after the folder keeps a folder whose name merely begins with the same letters
    // from matching.
    for (const QString &path : media->decodedPaths())
        EXPECT_TRUE(path.startsWith(opened->projectPath() + QLatin1Char('/'))) << path.toStdString();

    // The animation decodes its frames when an item first shows it, on a
    // worker, once.
    auto gif = std::dynamic_pointer_cast<OVImageSource>(opened->allSources()[1]);
    ASSERT_TRUE(gif && gif->isGif());
    EXPECT_FALSE(gif->hasGifFrames());
    // The first request returns a null image and starts the decoding. The second comes before
    // settle, while no frames have been handed over, and must not start another decode; the count
    // of 1 below proves it.
    EXPECT_TRUE(gif->gifWithAspect(0.5).isNull());
    gif->gifWithAspect(0.6);
    settle();
    EXPECT_TRUE(gif->hasGifFrames());
    EXPECT_FALSE(gif->gifWithAspect(0.5).isNull());
    EXPECT_EQ(media->gifDecodes, 1);

    // A project left with nothing unsaved drops its contents; one with
    // changes keeps them.
    store->setCurrentVideo(named(QStringLiteral("Empty")));
    EXPECT_FALSE(opened->isContentsLoaded());
    // The rename is saved first, then the colour change makes the project unsaved again, so
    // leaving it has to attempt another save.
    store->setCurrentVideo(listed);
    listed->allSources()[0]->setTagName(QStringLiteral("renamed"));
    listed->setNeedSave(true);
    ASSERT_TRUE(listed->save());
    listed->setBackgroundColor(Qt::green);
    listed->setNeedSave(true);
    // The save of the project left fails (its folder is read-only to the
    // save: the project file is a folder now), so it keeps its contents.
    const QString file = listed->projectPath() + QStringLiteral("/quiblet.plist");
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    store->setCurrentVideo(opened);
    EXPECT_TRUE(listed->isNeedSave());
    // Checked before the next line calls allSources, which would load dropped contents again and
    // hide the loss.
    EXPECT_TRUE(listed->isContentsLoaded());
    EXPECT_EQ(listed->allSources()[0]->tagName(), QStringLiteral("renamed"));
}

// Runs the real decoder on two files that differ only in their declared width, so the limit alone
// decides whether a frame comes back.
TEST_F(ProjectListing, AnimationsBeyondThePictureLimitsAreNotDecoded)
{
    SourceMediaServices::setShared(nullptr);   // the built-in picture readers
    // One 1 x 1 frame on a logical screen of the given width.
    auto gif = [](int screenWidth) {
        QByteArray bytes("GIF89a");
        // The width goes in low byte first: 16384 is written as 00 40 and 16385 as 01 40. The
        // height is 1 in both files.
        bytes.append(char(screenWidth & 0xff)).append(char(screenWidth >> 8)).append(char(1)).append(char(0));
        bytes.append(char(0)).append(char(0)).append(char(0));
        bytes.append(QByteArray::fromHex("2c000000000100010080"));
        bytes.append(QByteArray::fromHex("000000ffffff"));
        bytes.append(QByteArray::fromHex("0202440100"));
        bytes.append(char(0x3b));
        return bytes;
    };
    QTemporaryDir dir;
    // The rows sit on both sides of the limit: a width of 16384 still gives its one frame, and
    // 16385 gives an empty list rather than a frame cut to size.
    const struct {
        const char *name;
        int width;
        int frames;
    } rows[] = {{"within the limits", 16384, 1}, {"one pixel beyond", 16385, 0}};
    for (const auto &row : rows) {
        const QString path = dir.filePath(QString::fromLatin1(row.name) + QStringLiteral(".gif"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(gif(row.width));
        // Closed before decoding, so that the buffered bytes are on disk when the reader opens the
        // path.
        file.close();
        EXPECT_EQ(SourceMediaServices::shared().gifFrames(path).size(), row.frames) << row.name;
    }
}

} // namespace
