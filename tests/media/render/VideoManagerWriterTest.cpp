// The movie writer: what it asks its delegate for, and what ffprobe and
// ffmpeg find in the movie it writes.

#include "app/render/VideoManager.h"
#include "tests/media/support/MediaSamples.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QThread>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

using quiblet::test::MediaSamples;

namespace {

// Answers every request at once with `render(time)` (a null picture
// refuses the time) and records what happens.
class RecordingDelegate : public VideoManagerDelegate {
public:
    // The default picture is 200x100, matching no export size used here, so the writer always has
    // to scale it.
    std::function<QImage(double)> render = [](double) {
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        return picture;
    };
    QList<double> asked;
    // Stays false once a single request has come on another thread, so one check at the end covers
    // them all.
    bool askedOnMain = true;
    int successes = 0;
    int failures = 0;
    platform::Error error;

    void videoManagerRequestImageForTime(VideoManager *, double time, ImageCompletion complention) override
    {
        // Recorded before `render` runs, so a `render` that reads `asked.size()` counts the
        // request it is answering: it sees 1 on the first. The tests that act on the third or
        // fifth request rely on this order.
        asked.append(time);
        askedOnMain = askedOnMain && QThread::currentThread() == QCoreApplication::instance()->thread();
        // The answer is given before the request returns, so the writer must cope with its
        // completion being called from inside its own call.
        complention(render(time));
    }
    void videoDidExportSuccess(VideoManager *) override { ++successes; }
    void videoDidExportFaile(VideoManager *, const platform::Error &failure) override
    {
        ++failures;
        error = failure;
    }
    // True for either outcome; a test that needs a success has to check the counts as well.
    bool ended() const { return successes + failures > 0; }
};

QString freshFolder(const QString &name)
{
    const QString folder = MediaSamples::folder() + QLatin1Char('/') + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The presentation times of the video packets, in order, from ffprobe.
std::vector<double> probedPacketTimes(const QString &path)
{
    // `csv=p=0` leaves out the section name, so each output line is a bare time that can be parsed
    // directly.
    const auto result = quiblet::test::runTool(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                    QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("packet=pts_time"),
                                    QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    std::vector<double> times;
    for (const QByteArray &line : result.out.split('\n')) {
        // The output ends with a line break, so splitting it yields an empty last piece, which
        // would otherwise be read as a packet at time 0.
        if (!line.trimmed().isEmpty()) times.push_back(line.trimmed().toDouble());
    }
    // ffprobe lists packets in stored order, which for H.264 with reordered frames is not the
    // order in which they are shown.
    std::sort(times.begin(), times.end());
    return times;
}

// The result says only that the export ended in time, not that it succeeded. The delegate is set
// before the start, because requests may follow at once. Callers declare the writer first, so they
// must not return while an export is still using the delegate.
bool write(VideoManager &writer, RecordingDelegate &delegate, const QString &path, double fps, QSizeF size,
           double start, double end)
{
    writer.setDelegate(&delegate);
    writer.generateVideoToPath(path, fps, size, start, end);
    return MediaSamples::waitUntil([&] { return delegate.ended(); }, 120000);
}

} // namespace

TEST(VideoManagerWriter, WritesAQuickTimeMovieOfEveryRequestedFrame)
{
    const QString folder = freshFolder(QStringLiteral("quicktime"));
    const QString path = folder + QStringLiteral("/movie.mp4"); // the extension does not choose the container
    VideoManager writer;
    RecordingDelegate delegate;
    writer.setDelegate(&delegate);
    // The exporter starts the writer from a background thread.
    std::thread starter([&] { writer.generateVideoToPath(path, 30, QSizeF(320, 240), 0, 300.5); });
    // The main thread is blocked here, so starting an export must not wait for a request to be
    // answered on it; that would never finish. The requests come during the wait below.
    starter.join();
    ASSERT_TRUE(MediaSamples::waitUntil([&] { return delegate.ended(); }, 120000));
    ASSERT_EQ(delegate.successes, 1) << delegate.error.message().toStdString();
    EXPECT_EQ(delegate.failures, 0);
    EXPECT_TRUE(delegate.askedOnMain);

    // End frame 300.5: frames 0 to 300, each asked once, at index / fps.
    ASSERT_EQ(delegate.asked.size(), 301);
    for (int i = 0; i < delegate.asked.size(); ++i) EXPECT_DOUBLE_EQ(delegate.asked[i], i / 30.0);

    const QJsonObject probe = MediaSamples::probe(path);
    const QJsonObject format = probe.value(QStringLiteral("format")).toObject();
    // Brand codes are four characters long, hence the two trailing spaces. A file written as MP4
    // would carry a different brand, whatever its extension.
    EXPECT_EQ(format.value(QStringLiteral("tags")).toObject().value(QStringLiteral("major_brand")).toString(),
              QStringLiteral("qt  "));
    const QJsonArray streams = probe.value(QStringLiteral("streams")).toArray();
    ASSERT_EQ(streams.size(), 1); // no sound
    const QJsonObject video = streams.first().toObject();
    EXPECT_EQ(video.value(QStringLiteral("codec_type")).toString(), QStringLiteral("video"));
    EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(video.value(QStringLiteral("pix_fmt")).toString(), QStringLiteral("yuv420p"));
    EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 320);
    EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), 240);
    // The last frame lasts one frame time too: 301 frames make 301 / 30 s.
    EXPECT_NEAR(video.value(QStringLiteral("duration")).toString().toDouble(), 301 / 30.0, 1e-3);
    EXPECT_EQ(video.value(QStringLiteral("avg_frame_rate")).toString(), QStringLiteral("30/1"));

    const std::vector<double> times = probedPacketTimes(path);
    ASSERT_EQ(times.size(), 301u);
    for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], i / 30.0, 1e-4) << i;
    // The movie must be alone in its folder, so no working file outlives a successful export.
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("movie.mp4")});
}

TEST(VideoManagerWriter, RequestsFromTheStartFrameAndWritesFromZero)
{
    struct Row {
        double fps;
        double start;
        double end;
        int frames;
    };
    // The count is the number of whole frames from the truncated start that lie before the end: 0
    // to 4.2 gives 0, 1, 2, 3, 4, five frames, while 0 to 3 gives three.
    const Row rows[] = {
        {30, 60, 66, 6},         // from 2.0 s; the movie starts at 0
        {25, 0, 3, 3},           // a whole end frame is not written
        {29.97, 0, 4.2, 5},      // a fractional rate
        {24, 10.9, 13, 3},       // the start frame is cut to a whole number: 10, 11, 12
    };
    for (const Row &row : rows) {
        const QString path = freshFolder(QStringLiteral("start")) + QStringLiteral("/movie.mov");
        VideoManager writer;
        RecordingDelegate delegate;
        ASSERT_TRUE(write(writer, delegate, path, row.fps, QSizeF(64, 48), row.start, row.end));
        ASSERT_EQ(delegate.successes, 1) << row.fps;
        ASSERT_EQ(delegate.asked.size(), row.frames) << row.fps;
        // The cast cuts as the writer does, 10.9 to 10, so the second request of that row is
        // expected at 11 / 24 s.
        const int first = static_cast<int>(row.start);
        for (int i = 0; i < row.frames; ++i) EXPECT_DOUBLE_EQ(delegate.asked[i], (first + i) / row.fps) << row.fps;
        const std::vector<double> times = probedPacketTimes(path);
        ASSERT_EQ(times.size(), size_t(row.frames)) << row.fps;
        // Times in the file count from its own start: the frame requested at 2.0 s in the first
        // row is stored at 0.
        for (int i = 0; i < row.frames; ++i) EXPECT_NEAR(times[size_t(i)], i / row.fps, 1e-3) << row.fps;
    }
}

TEST(VideoManagerWriter, PicturesAreStretchedToTheExportSizeWithoutAlpha)
{
    // Left half opaque red, right half green at half opacity: the movie
    // shows red, and green taken over black, whatever the picture's format
    // (the look pipeline hands premultiplied RGBA).
    QImage picture(40, 10, QImage::Format_ARGB32);
    QPainter painter(&picture);
    // Source mode stores the half-transparent green as it is. The default mode would blend it with
    // the image's pixels, which are not initialised.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 0, 20, 10, QColor(255, 0, 0));
    painter.fillRect(20, 0, 20, 10, QColor(0, 255, 0, 128));
    painter.end();

    struct Row {
        QSizeF size;
        QSize movie;
        QImage::Format format;
    };
    // Sizes are first cut to whole pixels and then raised to even ones, since yuv420p halves the
    // colour planes both ways: 100.9x60.2 becomes 100x60, and 101x75 becomes 102x76. The 40x10
    // rows need no scaling, so each format is also tried without a resize that might convert it.
    const Row rows[] = {{{320, 240}, {320, 240}, QImage::Format_ARGB32},
                        {{101, 75}, {102, 76}, QImage::Format_ARGB32},
                        {{100.9, 60.2}, {100, 60}, QImage::Format_ARGB32},
                        {{40, 10}, {40, 10}, QImage::Format_ARGB32},
                        {{40, 10}, {40, 10}, QImage::Format_RGBA8888_Premultiplied},
                        {{320, 240}, {320, 240}, QImage::Format_RGBA8888_Premultiplied},
                        {{40, 10}, {40, 10}, QImage::Format_RGBA8888},
                        {{40, 10}, {40, 10}, QImage::Format_ARGB32_Premultiplied},
                        {{40, 10}, {40, 10}, QImage::Format_RGBA64}};
    for (const Row &row : rows) {
        const QString path = freshFolder(QStringLiteral("stretch")) + QStringLiteral("/movie.mov");
        VideoManager writer;
        RecordingDelegate delegate;
        const QImage given = picture.convertToFormat(row.format);
        delegate.render = [&](double) { return given; };
        ASSERT_TRUE(write(writer, delegate, path, 30, row.size, 0, 3));
        ASSERT_EQ(delegate.successes, 1) << row.size.width() << " format " << row.format;
        const QImage frame = MediaSamples::numberedFrame(path, 0);
        ASSERT_EQ(frame.size(), row.movie);
        // The samples are taken in the middle of each half, away from the border where scaling and
        // shared colour samples mix red with green.
        const QColor left = frame.pixelColor(frame.width() / 4, frame.height() / 2);
        const QColor right = frame.pixelColor(frame.width() * 3 / 4, frame.height() / 2);
        EXPECT_NEAR(left.red(), 255, 12) << "format " << row.format;
        EXPECT_NEAR(left.green(), 0, 12) << "format " << row.format;
        EXPECT_NEAR(right.red(), 0, 12) << "format " << row.format;
        // Green 255 at alpha 128 over black is 255 * 128 / 255 = 128. A result near 255 would mean
        // the alpha was dropped, and one near 64 that it was applied twice. The margin allows for
        // colour conversion and lossy coding.
        EXPECT_NEAR(right.green(), 128, 12) << "format " << row.format;
        EXPECT_NEAR(right.blue(), 0, 12) << "format " << row.format;
    }
}

TEST(VideoManagerWriter, ARefusedTimeIsAskedForAgain)
{
    const QString path = freshFolder(QStringLiteral("refused")) + QStringLiteral("/movie.mov");
    VideoManager writer;
    RecordingDelegate delegate;
    int refusals = 2;
    // A copy is needed because `render` is replaced next; calling `delegate.render` from the new
    // function would call itself without end.
    const auto plain = delegate.render;
    delegate.render = [&](double time) {
        // The time is a computed fraction, so it is compared within a margin. After two refusals
        // the counter is 0 and the same time is answered normally.
        if (std::abs(time - 1 / 30.0) < 1e-9 && refusals > 0) {
            --refusals;
            return QImage();
        }
        return plain(time);
    };
    ASSERT_TRUE(write(writer, delegate, path, 30, QSizeF(64, 48), 0, 3));
    EXPECT_EQ(delegate.successes, 1);
    // Frame 1 is asked for three times, two refusals and one answer, and frame 2 follows only
    // then: the writer does not skip a refused frame.
    const QList<double> expected{0, 1 / 30.0, 1 / 30.0, 1 / 30.0, 2 / 30.0};
    EXPECT_EQ(delegate.asked, expected);
    // Refused attempts leave no packets behind, so the movie still has three frames.
    EXPECT_EQ(probedPacketTimes(path).size(), 3u);
}

TEST(VideoManagerWriter, FailuresAreReportedAndLeaveNoFile)
{
    struct Row {
        const char *name;
        QSizeF size;
        bool folderMissing;
        bool refuseEverything;
        bool folderGoesWhileWriting;
    };
    const Row rows[] = {
        {"zero size", {0, 240}, false, false, false},
        {"size below one pixel", {0.5, 240}, false, false, false},
        {"unwritable destination", {64, 48}, true, false, false},
        {"no frame within the budget", {64, 48}, false, true, false},
        {"the movie cannot be completed", {64, 48}, false, false, true},
    };
    for (const Row &row : rows) {
        const QString folder = freshFolder(QStringLiteral("failures"));
        const QString inner = folder + QStringLiteral("/inner");
        QDir().mkpath(inner);
        // The first case names a folder that is never made, so writing cannot start; the second a
        // folder that exists at the start and is deleted midway; the rest use the path where the
        // earlier movie lies.
        const QString target = row.folderMissing            ? folder + QStringLiteral("/gone/movie.mov")
                               : row.folderGoesWhileWriting ? inner + QStringLiteral("/movie.mov")
                                                            : folder + QStringLiteral("/movie.mov");
        // An earlier movie at the path is replaced, also by a failed export.
        QFile earlier(folder + QStringLiteral("/movie.mov"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier export");
        earlier.close();
        // In these two rows the target is elsewhere, so the writer would not replace this file and
        // the check for an empty folder would find it.
        if (row.folderMissing || row.folderGoesWhileWriting) QFile::remove(earlier.fileName());

        VideoManager writer;
        // Keeps the row that refuses every picture short, as its export ends only when this budget
        // runs out.
        writer.setFrameTimeBudget(300);
        RecordingDelegate delegate;
        if (row.refuseEverything) delegate.render = [](double) { return QImage(); };
        if (row.folderGoesWhileWriting) {
            const auto plain = delegate.render;
            // `plain` is captured by value because it goes out of scope with this block, before
            // the export calls the function. The rest is captured by reference and lives until the
            // end of the loop body.
            delegate.render = [&, plain](double time) {
                // The third request comes when two frames have already been answered, so the
                // export is under way when its folder disappears and fails later than the rows
                // that cannot start.
                if (delegate.asked.size() == 3) QDir(inner).removeRecursively();
                return plain(time);
            };
        }
        if (!row.folderGoesWhileWriting) QDir(inner).removeRecursively();
        ASSERT_TRUE(write(writer, delegate, target, 30, row.size, 0, 10)) << row.name;
        // Leaves time for a second report, since a failure must be told exactly once.
        MediaSamples::spin(200);
        EXPECT_EQ(delegate.successes, 0) << row.name;
        EXPECT_EQ(delegate.failures, 1) << row.name;
        EXPECT_FALSE(delegate.error.isNull()) << row.name;
        // Also holds for the rows whose target was the earlier movie: a failed export does not
        // bring the old file back.
        EXPECT_TRUE(entriesOf(folder).isEmpty()) << row.name << ": " << entriesOf(folder).join(u' ').toStdString();
        if (row.refuseEverything) {
            EXPECT_EQ(delegate.error.domain, QStringLiteral("VideoManager"));
            EXPECT_EQ(delegate.error.code, VideoManager::FrameTimedOut);
            EXPECT_GT(delegate.asked.size(), 3); // asked again and again, then given up
            // The writer never gets past frame 0, so each repeated request carries the same time.
            for (double time : delegate.asked) EXPECT_EQ(time, 0.0);
        }
    }
}

TEST(VideoManagerWriter, ACancelStopsTheRequestsAndReportsNothing)
{
    const QString folder = freshFolder(QStringLiteral("cancel"));
    VideoManager writer;
    RecordingDelegate delegate;
    const auto plain = delegate.render;
    delegate.render = [&](double time) {
        // The cancel comes from inside the fifth request, and that request is still answered with
        // a picture afterwards. The late answer must not lead to a sixth request.
        if (delegate.asked.size() == 5) writer.cancelGenerate();
        return plain(time);
    };
    writer.setDelegate(&delegate);
    // A cancel asked before the start has no effect.
    writer.cancelGenerate();
    writer.generateVideoToPath(folder + QStringLiteral("/movie.mov"), 30, QSizeF(64, 48), 0, 300);
    ASSERT_TRUE(MediaSamples::waitUntil([&] { return delegate.asked.size() >= 5; }));
    // Long enough for stray requests or a late report to arrive before the counts are checked.
    MediaSamples::spin(500);
    EXPECT_EQ(delegate.asked.size(), 5);
    // Neither outcome is reported after a cancel, so a caller that waits for one of them must end
    // its own wait when it cancels.
    EXPECT_EQ(delegate.successes + delegate.failures, 0);
    EXPECT_TRUE(entriesOf(folder).isEmpty());
}

TEST(VideoManagerWriter, FrameOfAFile)
{
    quiblet::test::VideoRecipe recipe;
    recipe.seconds = 3;
    // A rotated clip makes the comparison cover orientation as well as the time of the frame.
    recipe.rotateTag = 90;
    const QString path = MediaSamples::video(recipe);
    // No time is given, and the frame at 2.0 s is expected; the clip lasts 3 s so that it has one.
    const QImage atTwo = VideoManager::getImageFromVideoPath(path);
    EXPECT_GT(MediaSamples::psnr(atTwo, MediaSamples::seekFrame(path, 2.0)), 40.0);
    EXPECT_TRUE(VideoManager::getImageFromVideoPath(MediaSamples::folder() + QStringLiteral("/none.mov"), 1).isNull());
}
