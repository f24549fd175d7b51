// The annotation pass: probes of ffmpeg's extracts of a 320 x 180 export at
// 20 fps (sticker square, GIF frames, the span's end, a text's field, sound
// that draws nothing, pictures that cannot be decoded), and the pass on its
// own over plain frames (layer order, caches, degenerate GIF loops, a plain
// text laid out at its keyed size).

#include "app/export/ExportAnnotations.h"
#include "app/export/VideoExport.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVImageSource.h"
#include "tests/export/AnnotationMedia.h"
#include "tests/export/ExportHarness.h"
#include "tests/export/ExportProjects.h"
#include "tests/export/MovieFrames.h"
#include "tests/media/support/MediaSamples.h"

#include <QtCore/QDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace export_test {
namespace {

using quiblet::test::MediaSamples;

// Probes count pixels from the top left of this size, while the records' frames are y-up; `upRect`
// converts with its default height of 180.
constexpr QSize kVideo(320, 180);
// Frame n of an export starting at 0 stands for n / 20 s, so frame 12 is 0.6 s.
constexpr double kFps = 20;

QVariantMap textRecord(const QString &text, int style, double angle = 0)
{
    return {{"text", text}, {"animationTextType", style}, {"roteAngle", angle}};
}

QVariantMap textParameter(const QString &field)
{
    QVariantMap parameter{{"textColor", "#FFFFFFFF"},
                          {"textFontName", "Helvetica"},
                          {"textFontSize", 18},
                          {"isSupportAnimationText", true},
                          {"textOpacity", 1.0}};
    // An empty `field` leaves the key out altogether instead of storing an empty colour.
    if (!field.isEmpty())
        parameter.insert("fieldColor", field);
    return parameter;
}

ClipRecord picture(const QString &name, const QString &path, int imageType, double start, double duration,
                   const QRectF &frame, const QVariantMap &more = {})
{
    QVariantMap record{{"imageType", imageType}};
    // Inserted after `imageType`, so an entry of the same name in `more` would replace it.
    for (auto it = more.begin(); it != more.end(); ++it)
        record.insert(it.key(), it.value());
    return annotationRecord(name, path, 2, start, duration, frame, record);
}

ClipRecord text(const QString &name, const QString &words, int style, double start, double duration,
                const QRectF &frame, const QString &field, double angle = 0)
{
    ClipRecord record = annotationRecord(name, QString(), 4, start, duration, frame, textRecord(words, style, angle));
    // Replaces the whole parameter map, so key frames for a text have to be inserted after this
    // call, as the growing text below does.
    record.parameter = textParameter(field);
    return record;
}

QImage blackFrame()
{
    // One fixed format and fill, so an untouched frame compares equal to a fresh one as a whole
    // image.
    QImage frame(kVideo, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::black);
    return frame;
}

bool anyPixel(const QImage &image, const QRect &area, int r, int g, int b, int tolerance = 20)
{
    // QRect's bottom() and right() are the last row and column inside it, hence `<=`. The area
    // must lie within the image, as pixel() has no valid answer outside.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixel(x, y), r, g, b, tolerance)) return true;
    return false;
}

// Some pixel of a white text on a blue field: blue clearly outweighing red
// and green (the field at any opacity), or light grey (the glyphs; the
// per-character styles draw no field).
bool anyTextPixel(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // A blue field at a tenth of its opacity over black is about (0, 0, 26) and still
            // counts. Black and the sticker's (0, 200, 0) fail both conditions, so neither is
            // taken for text.
            if ((qBlue(p) > 20 && qBlue(p) > 3 * (qRed(p) + qGreen(p)))
                || (qRed(p) > 50 && qGreen(p) > 50 && qBlue(p) > 50))
                return true;
        }
    return false;
}

TEST(ExportAnnotationMovie, ProbesOfTheExportedFrames)
{
    const QString folder = scratchFolder(QStringLiteral("annotation-probes"));
    const QString sticker = markedSticker(folder, QStringLiteral("sticker"), 100, QColor(0, 200, 0), Qt::red);
    const QString gif = solidGif(folder, QStringLiteral("loop"), {"red", "lime", "blue"}, 0.1, QSize(40, 40));
    const QString white = solidPicture(folder, QStringLiteral("white"), QSize(20, 20), Qt::white);
    const QString damaged = damagedPng(folder, QStringLiteral("damaged"));
    const QString huge = solidPicture(folder, QStringLiteral("huge"), QSize(20000, 10), Qt::yellow);
    const QString sound = MediaSamples::audio(1.0, QStringLiteral("wav"));
    // Checked before the export, because a file that was never made would also draw nothing and
    // the probes for absence would pass for the wrong reason.
    ASSERT_FALSE(sticker.isEmpty() || gif.isEmpty() || white.isEmpty() || damaged.isEmpty() || huge.isEmpty()
                 || sound.isEmpty());

    ProjectWriter writer(kVideo, kFps);
    // A 200 x 100 box keyed at (0, 0): the sticker lies in (50, 0, 100, 100).
    ClipRecord keyed = picture(QStringLiteral("sticker"), sticker, 0, 0, 1, QRectF(30, 30, 10, 10));
    // The keys take the place of the record's own frame of 10 x 10 at (30, 30). The square sticker
    // fits the height of 100 and is centred: (200 - 100) / 2 = 50. Seen y-down it covers rows 80
    // to 180.
    keyed.parameter = {{"positionKeyFrame", QVariantList{keyPoint(0, {0, 0})}},
                       {"scaleKeyFrame", QVariantList{keyPoint(0, {200, 100})}}};
    writer.add(keyed)
        .add(picture(QStringLiteral("gif"), gif, 0, 0, 1, upRect(220, 20, 40, 40),
                     {{"isGif", true}, {"gifDuration", 0.3}}))
        .add(picture(QStringLiteral("ending"), white, 0, 0.1, 0.5, upRect(280, 20, 20, 20)))
        .add(text(QStringLiteral("field"), QStringLiteral("Hi"), 0, 0, 1, upRect(180, 100, 100, 40),
                  QStringLiteral("#0000FFFF")))
        .add(annotationRecord(QStringLiteral("sound"), sound, 3, 0, 1, upRect(0, 0, 40, 40)))
        .add(picture(QStringLiteral("damaged"), damaged, 0, 0, 1, upRect(60, 0, 40, 40)))
        .add(picture(QStringLiteral("huge"), huge, 0, 0, 1, upRect(120, 0, 40, 40)));
    const auto project = writer.write(folder + QStringLiteral("/project"));
    ASSERT_TRUE(project);
    // All seven must have loaded, or the layers expected to stay invisible would prove nothing.
    ASSERT_EQ(project->annotationsAry().size(), 7u);

    const QString destination = folder + QStringLiteral("/probes");
    ExportRun run(project);
    ASSERT_TRUE(run.run(0, 20, 0, QSizeF(kVideo), kFps, destination));
    ASSERT_TRUE(run.success) << run.error.message().toStdString();
    ASSERT_TRUE(run.exporter().annotationPass());
    // Undecodable pictures are reported by their IDs and do not fail the export. The sound is
    // absent from the set: drawing nothing is no failure for it.
    EXPECT_EQ(run.exporter().annotationPass()->failedSources(),
              (QSet<QString>{QStringLiteral("ID-damaged"), QStringLiteral("ID-huge")}));
    // Nothing may stay cached once the export is over, though most of these layers are shown up to
    // the end.
    EXPECT_EQ(run.exporter().annotationPass()->heldCount(), 0);

    const std::vector<QImage> frames = movieFrames(destination + QStringLiteral(".mp4"), kVideo);
    ASSERT_EQ(frames.size(), 20u);
    // Frame 1 is 0.05 s, inside every span but that of the picture starting at 0.1 s.
    const QImage &first = frames[1];
    // The sticker in its square, right side up: the marker at the top left.
    EXPECT_TRUE(near(first.pixel(56, 86), 255, 0, 0)) << "marker";
    for (const QPoint p : {QPoint(140, 86), QPoint(56, 172), QPoint(140, 172), QPoint(100, 130)})
        EXPECT_TRUE(near(first.pixel(p), 0, 200, 0)) << p.x() << "," << p.y();
    // x = 44 and x = 156 are inside the 200 wide box but beside the square, so a sticker stretched
    // to its box would be caught. Row 74 is just above the box.
    for (const QPoint p : {QPoint(44, 130), QPoint(156, 130), QPoint(100, 74)})
        EXPECT_TRUE(near(first.pixel(p), 0, 0, 0)) << "outside " << p.x() << "," << p.y();

    // The GIF: frames 0, 1, 2, 2 at 0.05, 0.15, 0.25 and 0.6 s after its start.
    const struct {
        // The index of the exported frame, not of the GIF's. Frame 12 falls at 0.6 s, two whole
        // loops of 0.3 s, where the last colour is expected and not the first again.
        int frame;
        int r, g, b;
    } loops[] = {{1, 255, 0, 0}, {3, 0, 255, 0}, {5, 0, 0, 255}, {12, 0, 0, 255}};
    for (const auto &loop : loops)
        EXPECT_TRUE(near(frames[size_t(loop.frame)].pixel(240, 40), loop.r, loop.g, loop.b)) << loop.frame;

    // The picture whose span ends at 0.6 s: drawn then, gone a frame later.
    EXPECT_TRUE(near(frames[1].pixel(290, 30), 0, 0, 0));
    // The span runs from 0.1 to 0.1 + 0.5 = 0.6 s and includes its end: frame 12 still shows the
    // picture, frame 13 at 0.65 s does not.
    EXPECT_TRUE(near(frames[12].pixel(290, 30), 255, 255, 255));
    EXPECT_TRUE(near(frames[13].pixel(290, 30), 0, 0, 0));

    // The text's field fills its keyed box exactly, the glyphs inset.
    for (const QPoint p : {QPoint(275, 104), QPoint(275, 136), QPoint(230, 136), QPoint(184, 136)})
        EXPECT_TRUE(near(first.pixel(p), 0, 0, 255, 30)) << "field " << p.x() << "," << p.y();
    // Five pixels beyond each side of the box, which covers x 180 to 280 and y 100 to 140.
    for (const QPoint p : {QPoint(175, 120), QPoint(285, 120), QPoint(230, 95), QPoint(230, 145)})
        EXPECT_TRUE(near(first.pixel(p), 0, 0, 0)) << "around " << p.x() << "," << p.y();
    // Searched over an area because where a glyph's strokes fall depends on the font; the field
    // probes above keep clear of this corner.
    EXPECT_TRUE(anyPixel(first, QRect(184, 102, 40, 22), 255, 255, 255, 40)) << "the glyphs";

    // Sound and the pictures that cannot be decoded draw nothing.
    for (const QPoint p : {QPoint(20, 20), QPoint(80, 20), QPoint(140, 20)})
        EXPECT_TRUE(near(first.pixel(p), 0, 0, 0)) << p.x();
    EXPECT_TRUE(saveScreenshot(first, QStringLiteral("annotation-probes")));
}

// Draws with the pass directly on black frames, so these tests need no export and no movie to
// decode, and can ask for times in any order.
class AnnotationPass : public testing::Test {
protected:
    void SetUp() override { folder = scratchFolder(QStringLiteral("annotation-pass")); }

    std::shared_ptr<VideoDataManager> load(ProjectWriter &writer)
    {
        // The counter gives each project of a test its own folder, so a test that loads several
        // never writes over an earlier one.
        return writer.write(folder + QStringLiteral("/project-%1").arg(++projects));
    }

    QString folder;
    int projects = 0;
};

TEST_F(AnnotationPass, ALaterAnnotationIsDrawnOverAnEarlierOneAnimatedTextsIncluded)
{
    const QString sticker = solidPicture(folder, QStringLiteral("green"), QSize(100, 100), QColor(0, 200, 0));
    for (const int style : {1, 3, 4}) {
        SCOPED_TRACE(style);
        // A new writer for each style, or the layers of the previous style would be part of this
        // project too.
        ProjectWriter writer(kVideo, kFps);
        // The text covers x 40 to 160 and the sticker x 100 to 200, so they overlap from 100 to
        // 160. The text is added first and must end up underneath.
        writer.add(text(QStringLiteral("text"), QStringLiteral("Under"), style, 0, 2, upRect(40, 60, 120, 60),
                        QStringLiteral("#0000FFFF")))
            .add(picture(QStringLiteral("sticker"), sticker, 0, 0, 2, upRect(100, 40, 100, 100)));
        const auto project = load(writer);
        ASSERT_TRUE(project);
        ExportAnnotations pass(project->annotationsAry(), kVideo.width());
        QImage frame = blackFrame();
        pass.draw(frame, 1.0);
        // The text's field shows beside the sticker and never over it.
        EXPECT_TRUE(anyTextPixel(frame, QRect(30, 40, 68, 100)));
        // One pixel inside the sticker on each side, which keeps blended edge pixels out of the
        // search.
        EXPECT_FALSE(anyTextPixel(frame, QRect(101, 41, 98, 98)));
    }
}

TEST_F(AnnotationPass, SoundAndVideoDrawNothingAndCachesLiveWhileShown)
{
    const QString sticker = solidPicture(folder, QStringLiteral("green"), QSize(50, 50), QColor(0, 200, 0));
    const QString sound = MediaSamples::audio(1.0, QStringLiteral("wav"));
    const QString video = colourClip(folder, QStringLiteral("red"), QStringLiteral("red"), QSize(64, 36), 1, 20);
    ASSERT_FALSE(sticker.isEmpty() || sound.isEmpty() || video.isEmpty());
    ProjectWriter writer(kVideo, kFps);
    ClipRecord clip = clipRecord(QStringLiteral("clip"), video, 0, 1, 0);
    // Given the full frame, so that the clip would be plainly visible if the pass drew it.
    clip.baseFrame = QRectF(0, 0, 320, 180);
    writer.add(clip)
        .add(annotationRecord(QStringLiteral("sound"), sound, 3, 0, 1, QRectF(0, 0, 320, 180)))
        .add(picture(QStringLiteral("sticker"), sticker, 0, 0, 0.5, upRect(10, 10, 50, 50)))
        .add(text(QStringLiteral("text"), QStringLiteral("T"), 0, 0, 0.5, upRect(100, 10, 50, 30),
                  QStringLiteral("#0000FFFF")));
    const auto project = load(writer);
    ASSERT_TRUE(project);

    // A video clip and a sound handed to the pass as annotations: nothing.
    std::vector<std::shared_ptr<OVSource>> silent{project->videoMaterialAry().at(0), project->annotationsAry().at(0)};
    // Both sources span 0 to 1 s, so at 0.5 s it is their kind and not their time that keeps them
    // from being drawn.
    ExportAnnotations quiet(silent, kVideo.width());
    QImage frame = blackFrame();
    quiet.draw(frame, 0.5);
    EXPECT_EQ(frame, blackFrame());
    EXPECT_EQ(quiet.heldCount(), 0);

    ExportAnnotations pass(project->annotationsAry(), kVideo.width());
    // The two held are the sticker and the text; the sound runs on to 1 s and is never counted.
    // The shared end at 0.5 s still draws, 0.7 s drops both, and going back to 0.3 s must build
    // them again.
    const struct {
        double time;
        qsizetype held;
        bool drawn;
    } steps[] = {{0.2, 2, true}, {0.5, 2, true}, {0.7, 0, false}, {0.3, 2, true}};
    for (const auto &step : steps) {
        QImage shown = blackFrame();
        pass.draw(shown, step.time);
        EXPECT_EQ(pass.heldCount(), step.held) << step.time;
        EXPECT_EQ(near(shown.pixel(35, 35), 0, 200, 0), step.drawn) << step.time;
        // Near the right end of the field, away from the single letter at its left.
        EXPECT_EQ(near(shown.pixel(140, 35), 0, 0, 255), step.drawn) << step.time;
    }
    // The last step left two entries held, so there is something to drop here.
    pass.clear();
    EXPECT_EQ(pass.heldCount(), 0);
}

TEST_F(AnnotationPass, AGifWhoseLoopIsNoPositiveNumberShowsItsFirstFrame)
{
    const QString gif = solidGif(folder, QStringLiteral("loop"), {"red", "lime", "blue"}, 0.1, QSize(40, 40));
    ASSERT_FALSE(gif.isEmpty());
    ProjectWriter writer(kVideo, kFps);
    writer.add(picture(QStringLiteral("gif"), gif, 0, 0, 2, upRect(0, 0, 40, 40), {{"isGif", true}}));
    const auto project = load(writer);
    ASSERT_TRUE(project);
    // The pass below is built from the project's same source objects, so a loop length set through
    // this pointer reaches it.
    auto source = std::dynamic_pointer_cast<OVImageSource>(project->annotationsAry().at(0));
    ASSERT_TRUE(source);
    for (const double loop : {0.0, -0.3, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()}) {
        source->setGifDuration(loop);
        // A new pass for each loop length, so no frame cached under the previous value can answer.
        ExportAnnotations pass(project->annotationsAry(), kVideo.width());
        // With a proper loop of 0.3 s the time 0.25 would show blue, so red there proves that the
        // loop is ignored.
        for (const double time : {0.05, 0.25, 1.7}) {
            QImage frame = blackFrame();
            pass.draw(frame, time);
            EXPECT_TRUE(near(frame.pixel(20, 20), 255, 0, 0)) << loop << " at " << time;
        }
    }
}

TEST_F(AnnotationPass, APlainTextIsLaidOutAtItsKeyedSizeEachTime)
{
    ProjectWriter writer(kVideo, kFps);
    ClipRecord growing = text(QStringLiteral("text"), QStringLiteral("Grow"), 0, 0, 2, upRect(20, 40, 100, 40),
                              QStringLiteral("#0000FFFF"));
    growing.parameter.insert("scaleKeyFrame", QVariantList{keyPoint(0, {100, 40}), keyPoint(2, {260, 70})});
    writer.add(growing);
    const auto project = load(writer);
    ASSERT_TRUE(project);
    // One pass serves all three times, so a layout kept from the first draw would fail at the
    // later sizes.
    ExportAnnotations pass(project->annotationsAry(), kVideo.width());
    // The box keeps its bottom left at (20, 100) y-up; its size follows the keys.
    const struct {
        double time;
        // Halfway between the keys, at 1 s, the size is (100 + 260) / 2 = 180 by (40 + 70) / 2 =
        // 55.
        double width, height;
    } steps[] = {{0, 100, 40}, {1, 180, 55}, {2, 260, 70}};
    QImage glyphsAtStart;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.time);
        QImage frame = blackFrame();
        pass.draw(frame, step.time);
        const int right = int(20 + step.width);
        // The bottom edge stays at row 80, so the top moves up as the box grows: row 40, then 25,
        // then 10.
        const int top = int(180 - 100 - step.height);
        // Row 78 is just above the bottom edge. Two pixels either side of each border pin the size
        // down while leaving room for a soft edge.
        EXPECT_TRUE(near(frame.pixel(right - 2, 78), 0, 0, 255));
        EXPECT_TRUE(near(frame.pixel(right + 2, 78), 0, 0, 0));
        EXPECT_TRUE(near(frame.pixel(right - 2, top + 2), 0, 0, 255));
        EXPECT_TRUE(near(frame.pixel(right - 2, top - 2), 0, 0, 0));
        // The glyphs keep their size and place: only the box grows.
        const QImage glyphs = frame.copy(20, top, 60, 24);
        // The first step supplies the reference. Each copy starts at its own box's top, so the
        // glyphs are compared relative to the top left corner, which moves with the height.
        if (glyphsAtStart.isNull())
            glyphsAtStart = glyphs;
        else
            EXPECT_LT(MediaSamples::meanDifference(glyphs, glyphsAtStart), 1.0);
    }
}

} // namespace
} // namespace export_test
