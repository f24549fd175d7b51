// The renderer end to end on a fixture project: a red clip and a blue clip
// joined by a 0.5 s cross-fade, a hidden track with a green clip, and a
// half-transparent picture keyed to move on a third track, exported while
// another project of another size is open. The movie is read back by
// ffprobe and ffmpeg; progress, refusals, failures and a cancel are
// checked against what is left at the destination.

#include "app/export/VideoExport.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/render/SourceFrameFilter.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/export/ExportHarness.h"
#include "tests/export/ExportProjects.h"
#include "tests/export/MovieFrames.h"
#include "tests/media/support/MediaSamples.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <sys/stat.h>
#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

#include <unistd.h>

namespace export_test {
namespace {

using quiblet::test::MediaSamples;

constexpr QSize kSize(160, 96);
constexpr double kFps = 24;
// At 24 frames a second this makes 4.5 x 24 = 108 frames.
constexpr double kLength = 4.5; // 2.5 s + 2.5 s less the 0.5 s cross-fade
constexpr QSize kPicture(40, 24);
constexpr QPointF kFirstPlace(10, 10); // y up
constexpr QPointF kLastPlace(100, 50);

// Builds the four-clip project under folder. With redLook empty the red clip carries no filter
// parameters; otherwise the text is read as the number of the look.
std::shared_ptr<VideoDataManager> fixtureProject(const QString &folder, const QString &redLook = {})
{
    const QString media = folder + QStringLiteral("/media");
    const QRectF full{QPointF(), QSizeF(kSize)};
    ClipRecord red = clipRecord("red", colourClip(media, "red", "red", kSize, 2.5, int(kFps)), 0, 2.5, 0);
    red.baseFrame = full;
    if (!redLook.isEmpty()) red.parameter = {{"isSupportFilter", true}, {"filterType", redLook.toInt()}};
    // Blue is recorded from 2.5 s, where red ends; the 0.5 s transition added below is what
    // shortens the whole to 4.5 s.
    ClipRecord blue = clipRecord("blue", colourClip(media, "blue", "blue", kSize, 2.5, int(kFps)), 2.5, 2.5, 0);
    blue.baseFrame = full;
    ClipRecord green =
        clipRecord("green", colourClip(media, "green", "green", kSize, kLength, int(kFps)), 0, kLength, 1);
    green.baseFrame = full;
    ClipRecord picture = clipRecord("picture", solidPicture(media, "white", kPicture, Qt::white), 0, kLength, 2, 2);
    picture.baseFrame = QRectF(kFirstPlace, QSizeF(kPicture));
    // Both opacity keys hold 0.5, so only the position changes over the movie and the expected
    // blend stays half white at every frame.
    picture.parameter = {{"positionKeyFrame", QVariantList{keyPoint(0, kFirstPlace), keyPoint(kLength, kLastPlace)}},
                         {"opacityKeyFrame", QVariantList{keyValue(0, 0.5), keyValue(kLength, 0.5)}}};
    // An empty path means the media could not be made. The null result stops the calling test at
    // its ASSERT_TRUE instead of letting it export a project with a clip lacking.
    for (const ClipRecord *clip : {&red, &blue, &green, &picture})
        if (clip->path.isEmpty()) return nullptr;
    return ProjectWriter(kSize, kFps)
        .add(red)
        .add(blue)
        .add(green)
        .add(picture)
        .transition(0, 0, 3, 0.5)
        .hide(1)
        .write(folder + QStringLiteral("/project"));
}

// The picture's centre in the frame at time t (y down).
QPoint pictureCentre(double t)
{
    // Positions are keyed with y up and give the box's lower left corner, while QImage counts y
    // down. At 2.25 s the box is at (55, 30), so its centre is x = 55 + 20 = 75 and y = 96 - 30 -
    // 12 = 54.
    const QPointF at = kFirstPlace + (kLastPlace - kFirstPlace) * (t / kLength);
    return QPoint(int(at.x() + kPicture.width() / 2.0), int(kSize.height() - at.y() - kPicture.height() / 2.0));
}

// Gives each test its own project and output folder, with a second project set as the current one
// in the shared manager, so an export that took its size or rate from there would be noticed.
class ExportMovie : public testing::Test {
protected:
    void SetUp() override
    {
        // Named after the running test, so the tests do not write over each other's media and
        // movies.
        folder = scratchFolder(QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name()));
        project = fixtureProject(folder);
        ASSERT_TRUE(project);
        // Another project is open meanwhile: its size must not matter.
        open = ProjectWriter(QSize(1920, 1080), 30).hide(0).write(folder + QStringLiteral("/open"));
        ASSERT_TRUE(open);
        OVQuibletManager::defaultManager().setCurrentVideo(open);
        out = folder + QStringLiteral("/out");
        ASSERT_TRUE(QDir().mkpath(out));
    }
    // The manager outlives the fixture, so the open project is taken out again before the next
    // test.
    void TearDown() override { OVQuibletManager::defaultManager().setCurrentVideo(nullptr); }

    QString folder;
    QString out;
    std::shared_ptr<VideoDataManager> project;
    std::shared_ptr<VideoDataManager> open;
};

TEST_F(ExportMovie, TracksBecomeASilentQuickTimeH264MovieInEitherFormat)
{
    // The mask belongs to the whole process and decides the mode of new files. Fixing it at 022
    // turns 0666 into the 0644 expected below, whatever mask the user has set; the old one is put
    // back at the end.
    const mode_t userMask = ::umask(022);
    for (const qint32 format : {0, 1}) {
        SCOPED_TRACE(format);
        ExportRun run(project);
        const QString destination = out + QStringLiteral("/movie");
        // Begin and end are counted in frames, not seconds: 0 to 108. The destination has no
        // extension, as the exporter adds the one that belongs to the format.
        ASSERT_TRUE(run.run(0, kLength * kFps, format, QSizeF(kSize), kFps, destination));
        ASSERT_TRUE(run.success) << run.error.message().toStdString();
        const QString movie = destination + (format == 0 ? QStringLiteral(".mp4") : QStringLiteral(".mov"));
        EXPECT_EQ(run.exporter().exportFilePath(), movie);
        EXPECT_TRUE(hiddenEntries(out).isEmpty());
        // A movie the user saves is readable as any file they make.
        struct stat made {};
        ASSERT_EQ(::stat(QFile::encodeName(movie).constData(), &made), 0);
        EXPECT_EQ(made.st_mode & 0777, 0644u) << std::oct << (made.st_mode & 0777);

        const QJsonObject probed = probeMovie(movie);
        // The brand is a four-character code, hence the two trailing spaces. It is expected for
        // .mp4 as well as .mov: the format changes the name, not the container.
        EXPECT_EQ(probed["format"].toObject()["tags"].toObject()["major_brand"].toString(), QStringLiteral("qt  "));
        const QJsonArray streams = probed["streams"].toArray();
        ASSERT_EQ(streams.size(), 1); // no audio
        const QJsonObject video = streams[0].toObject();
        EXPECT_EQ(video["codec_name"].toString(), QStringLiteral("h264"));
        EXPECT_EQ(video["width"].toInt(), kSize.width());
        EXPECT_EQ(video["height"].toInt(), kSize.height());
        EXPECT_EQ(video["r_frame_rate"].toString(), QStringLiteral("24/1"));

        const std::vector<QImage> frames = movieFrames(movie, kSize);
        ASSERT_EQ(frames.size(), size_t(kLength * kFps));
        // The picture never reaches this point: its right edge ends at 100 + 40 = 140. The pixel
        // therefore shows the track below alone in every frame.
        const QPoint corner(150, 5);
        struct Row {
            int frame;
            int r, g, b;   // the background at the corner
            int pr, pg, pb; // the picture's centre: half white over it
        };
        // Half white adds 127.5 to half of each background channel: over the dissolve's (128, 0,
        // 128) that gives about (191, 128, 191). Frame 54 is 54 / 24 = 2.25 s, the middle of the
        // fade from 2.0 to 2.5 s.
        const Row rows[] = {
            {12, 255, 0, 0, 255, 128, 128},   // red
            {54, 128, 0, 128, 191, 128, 191}, // the dissolve's midpoint (2.25 s)
            {96, 0, 0, 255, 128, 128, 255},   // blue
        };
        for (const Row &row : rows) {
            SCOPED_TRACE(row.frame);
            const QImage &frame = frames[size_t(row.frame)];
            EXPECT_TRUE(near(frame.pixel(corner), row.r, row.g, row.b)) << std::hex << frame.pixel(corner);
            const QPoint centre = pictureCentre(row.frame / kFps);
            EXPECT_TRUE(near(frame.pixel(centre), row.pr, row.pg, row.pb)) << std::hex << frame.pixel(centre);
            // Beside the box the picture leaves the clip alone.
            const QPoint beside = centre - QPoint(kPicture.width() / 2 + 6, 0);
            // The point lies 26 pixels left of the centre, which is 6 beyond the box's edge, so a
            // picture drawn too wide or too far left shows up here.
            EXPECT_TRUE(near(frame.pixel(beside), row.r, row.g, row.b)) << std::hex << frame.pixel(beside);
        }
        // The hidden track never shows.
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_LT(qGreen(frames[i].pixel(corner)), 40) << "frame " << i;
    }
    ::umask(userMask);
}

TEST_F(ExportMovie, ProgressRisesToTheFramePassShareThenIsOneOnce)
{
    ExportRun run(project);
    // Frames 48 to 95 are exported; the end is not included. Starting past zero shows that
    // progress is measured within the range and not from the project's start.
    ASSERT_TRUE(run.run(48, 96, 0, QSizeF(kSize), kFps, out + QStringLiteral("/range")));
    ASSERT_TRUE(run.success) << run.error.message().toStdString();
    // One value for each of the 48 frames and the closing 1.0 make 49; the audio pass may add more
    // in between.
    ASSERT_GE(run.progress.size(), 49u);
    EXPECT_EQ(run.progress.front(), 0.0);
    EXPECT_EQ(run.progress.back(), 1.0);
    EXPECT_EQ(std::count(run.progress.begin(), run.progress.end(), 1.0), 1);
    // The last frame's share, then the audio pass's 0.98 + 0.02 p (below 1)
    // for as long as it runs.
    const auto last = std::find_if(run.progress.begin(), run.progress.end(),
                                   [](double value) { return std::abs(value - 47.0 / 48.0 * 0.98) < 1e-12; });
    // Frame 95 is the 48th of the range, with a share of 47 / 48 x 0.98, about 0.96. Without this
    // check the loop below could start from the end iterator.
    ASSERT_NE(last, run.progress.end());
    // The condition stops one short of the end, because the last value is the closing 1.0 and
    // would fail the upper bound.
    for (auto it = last + 1; it + 1 < run.progress.end(); ++it) {
        EXPECT_GE(*it, 0.98);
        EXPECT_LT(*it, 1.0);
    }
    EXPECT_TRUE(std::is_sorted(run.progress.begin(), run.progress.end()));
    // The exporter's own value stays at the last frame's share; the later values are only posted.
    EXPECT_DOUBLE_EQ(run.exporter().progress(), 47.0 / 48.0 * 0.98);
    EXPECT_EQ(movieFrames(out + QStringLiteral("/range.mp4"), kSize).size(), 48u);
}

// Refuses the first frames it is asked to filter, then passes them on.
class RefusingFilter : public SourceFrameFilter {
public:
    // Counts down with every filterFrame call and goes on below zero. Five calls are refused and
    // leave 0; the sixth passes its frame and leaves -1, so a negative value proves that the
    // filter was asked again after its last refusal.
    int refusals = 5;
    QImage filterPicture(const QImage &picture, qint32, const OVSource &) override { return picture; }
    QImage filterFrame(const QImage &frame, qint32, const OVSource &, QObject *) override
    {
        return refusals-- > 0 ? QImage() : frame;
    }
};

TEST_F(ExportMovie, AFilterThatRefusesFramesStillGivesEveryFrame)
{
    // The red clip needs a look here, since the plain fixture gives it no filter parameters.
    const auto looked = fixtureProject(folder + QStringLiteral("/looked"), QStringLiteral("1"));
    ASSERT_TRUE(looked);
    ExportRun run(looked);
    const auto filter = std::make_shared<RefusingFilter>();
    run.exporter().setFrameFilter(filter);
    ASSERT_TRUE(run.run(0, 24, 0, QSizeF(kSize), kFps, out + QStringLiteral("/refused")));
    ASSERT_TRUE(run.success) << run.error.message().toStdString();
    EXPECT_LT(filter->refusals, 0);
    const std::vector<QImage> frames = movieFrames(out + QStringLiteral("/refused.mp4"), kSize);
    ASSERT_EQ(frames.size(), 24u);
    // The count shows that no refused frame was dropped, and the colour that none was written
    // blank in its place.
    for (const QImage &frame : frames) EXPECT_TRUE(near(frame.pixel(150, 5), 255, 0, 0));
}

TEST_F(ExportMovie, FailuresReportAnErrorAndLeaveNothing)
{
    const QString missingClip = folder + QStringLiteral("/gone.mp4");
    // The clip's file is never created, so the project itself can be written and the failure comes
    // from the export.
    ClipRecord gone = clipRecord("gone", missingClip, 0, 2, 0);
    gone.baseFrame = QRectF(QPointF(), QSizeF(kSize));
    const auto broken = ProjectWriter(kSize, kFps).add(gone).write(folder + QStringLiteral("/broken"));
    ASSERT_TRUE(broken);
    const QString readOnly = folder + QStringLiteral("/read-only");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    // Without the owner's write bit no file can be created in the folder, though it can still be
    // entered and listed. The bit is restored after the loop so the folder can be cleared later.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);

    struct Row {
        const char *what;
        std::shared_ptr<VideoDataManager> project;
        QString folder;
        double begin, end;
        qint32 format;
        QSizeF size;
        QString file; // the error names it
    };
    std::vector<Row> rows = {
        {"a missing clip", broken, out, 0, 48, 0, QSizeF(kSize), missingClip},
        {"a folder that does not exist", project, folder + QStringLiteral("/nowhere"), 0, 24, 0, QSizeF(kSize), {}},
        {"format 2", project, out, 0, 24, 2, QSizeF(kSize), {}},
        {"an empty range", project, out, 24, 24, 0, QSizeF(kSize), {}},
        {"a size below one pixel", project, out, 0, 24, 0, QSizeF(0.5, 96), {}},
    };
    if (geteuid() != 0) // the owner of every folder writes anywhere
        rows.push_back({"a folder that cannot be written", project, readOnly, 0, 24, 0, QSizeF(kSize), {}});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ExportRun run(row.project);
        // A failure comes at once, not when a frame's time runs out.
        run.exporter().setFrameTimeBudget(600000);
        const QString destination = row.folder + QStringLiteral("/failed");
        // The wait lasts 120000 ms at most, so with the frame budget raised, a failure that came
        // only when a frame's time ran out would show as a time-out here.
        ASSERT_TRUE(run.run(row.begin, row.end, row.format, row.size, kFps, destination));
        // Leaves time for a second completion to arrive before exactly one is expected.
        MediaSamples::spin(50);
        EXPECT_EQ(run.completions, 1);
        EXPECT_FALSE(run.success);
        EXPECT_FALSE(run.error.isNull());
        if (!row.file.isEmpty()) {
            EXPECT_EQ(run.error.userInfo.value("filePath").toString(), row.file);
        }
        // The empty extension covers a file left under the bare destination name.
        for (const char *extension : {".mp4", ".mov", ""})
            EXPECT_FALSE(QFileInfo::exists(destination + QString::fromLatin1(extension))) << extension;
        EXPECT_TRUE(hiddenEntries(row.folder).isEmpty());
    }
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(ExportMovie, ACancelCallsNothingAndLeavesTheEarlierFileAsItWas)
{
    const QString destination = out + QStringLiteral("/kept");
    QFile earlier(destination + QStringLiteral(".mp4"));
    // The earlier movie stands at the very path the export would write, so any write to it before
    // completion would change its bytes.
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier movie");
    earlier.close();

    ExportRun run(project);
    bool cancelled = false;
    platform::NotificationCenter::defaultCenter().addObserver(
        &cancelled, QString::fromLatin1(VideoExport::kExportProgress), [&](const platform::Notification &notice) {
            // Cancels from inside a progress post, while the export is under way. Over 108 frames
            // the share first reaches 0.3 at frame 34: 34 / 108 x 0.98 is 0.309, while frame 33
            // gives 0.299. The flag keeps later posts from cancelling again.
            if (!cancelled && notice.object.toDouble() >= 0.3) {
                cancelled = true;
                run.exporter().cancelExport();
            }
        });
    // Called directly and not through run.run(), which would wait for a completion that a
    // cancelled export does not send.
    run.exporter().exportVideoWithStartTime(0, kLength * kFps, 0, QSizeF(kSize), kFps, destination);
    ASSERT_TRUE(MediaSamples::waitUntil([&] { return cancelled; }, 120000));
    const size_t posted = run.progress.size();
    // Turns the event loop long enough for steps already queued at the cancel to show themselves,
    // as a completion or as further posts.
    MediaSamples::spin(1500);
    platform::NotificationCenter::defaultCenter().removeObserver(&cancelled);
    EXPECT_EQ(run.completions, 0);
    // Must be compared before the second export starts, because run still listens to the shared
    // centre and would record that export's posts as well.
    EXPECT_EQ(run.progress.size(), posted); // every later step is dropped
    QFile kept(destination + QStringLiteral(".mp4"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("an earlier movie"));
    EXPECT_TRUE(hiddenEntries(out).isEmpty());

    // A finished export replaces it.
    ExportRun again(project);
    // The same destination is used again, so 12 readable frames prove that the old text was
    // replaced.
    ASSERT_TRUE(again.run(0, 12, 0, QSizeF(kSize), kFps, destination));
    ASSERT_TRUE(again.success);
    EXPECT_EQ(movieFrames(destination + QStringLiteral(".mp4"), kSize).size(), 12u);
}

} // namespace
} // namespace export_test
