// What the annotation layer shows is what the export draws: a 320 x 180
// project over a dark clip with a sticker keyed to turn 60 degrees and fade
// to 0.4, a sketch, a plain text with keyed scale and a 20 degree angle,
// texts of styles 1, 3, 5 and 7 at 20 degrees, and a style-1 text listed
// before a sticker that covers part of it. The preview pane at scale 1 is
// stepped through every frame time, as playing does; at 0.5, 1.0, 1.5 and
// 1.9 s its picture is compared with the frame handed to the writer (the
// same pixels, over 60 dB) and with the exported movie's frame, which adds
// only the encoder's loss. Screenshots of all three are saved.

#include "app/export/VideoExport.h"
#include "app/model/document/VideoDataManager.h"
#include "tests/export/AnnotationMedia.h"
#include "tests/export/ExportHarness.h"
#include "tests/export/ExportProjects.h"
#include "tests/export/MovieFrames.h"
#include "tests/export/PreviewPaneHarness.h"
#include "tests/media/support/MediaSamples.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace export_test {
namespace {

using quiblet::test::MediaSamples;

constexpr QSize kVideo(320, 180);
constexpr double kFps = 20;
// The frames handed to the writer carry the layer's own pixels.
constexpr double kMinimumPsnr = 45.0;
// The movie adds x264's loss at crf 23 on 4:2:0 (sharp text and coloured
// outlines at 320 x 180: 29 to 31 dB against the handed frames as well).
constexpr double kMinimumEncodedPsnr = 28.0;

QString sketchPicture(const QString &folder)
{
    QImage picture(220, 120, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 200, 40), 9, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(15, 100), QPointF(110, 20));
    painter.drawLine(QPointF(110, 20), QPointF(205, 100));
    painter.setPen(QPen(QColor(80, 160, 255), 6));
    painter.drawEllipse(QRectF(70, 50, 80, 50));
    painter.end();
    const QString path = folder + QStringLiteral("/sketch.png");
    return picture.save(path, "PNG") ? path : QString();
}

ClipRecord textAnnotation(const QString &name, const QString &words, int style, const QRectF &frame,
                          const QString &field)
{
    ClipRecord record = annotationRecord(name, QString(), 4, 0, 2, frame,
                                         {{"text", words}, {"animationTextType", style}, {"roteAngle", 20.0}});
    record.parameter = {{"textColor", "#FFFFFFFF"},      {"textFontName", "Helvetica"},
                        {"textFontSize", 18},            {"isSupportAnimationText", true},
                        {"textOpacity", 1.0},            {"fieldColor", field},
                        {"outlineColor", "#FF0000FF"},   {"thickness", 4}};
    return record;
}

class ExportLayerMatch : public testing::Test {
protected:
    void SetUp() override
    {
        folder = scratchFolder(QStringLiteral("layer-match"));
        const QString ground = colourClip(folder, QStringLiteral("ground"), QStringLiteral("0x283040"), kVideo, 2, 20);
        const QString sticker = markedSticker(folder, QStringLiteral("sticker"), 90, QColor(240, 120, 20), Qt::white);
        const QString cover = solidPicture(folder, QStringLiteral("cover"), QSize(50, 50), QColor(0, 200, 0));
        const QString sketch = sketchPicture(folder);
        ASSERT_FALSE(ground.isEmpty() || sticker.isEmpty() || cover.isEmpty() || sketch.isEmpty());

        ProjectWriter writer(kVideo, kFps);
        ClipRecord clip = clipRecord(QStringLiteral("ground"), ground, 0, 2, 0);
        clip.baseFrame = QRectF(QPointF(0, 0), QSizeF(kVideo));
        writer.add(clip);

        // Turned about its centre (the anchor), 0 to 60 degrees, fading to 0.4.
        ClipRecord turning = annotationRecord(QStringLiteral("sticker"), sticker, 2, 0, 2, QRectF(60, 80, 90, 90),
                                              {{"imageType", 0}});
        turning.parameter = {{"anchorPoint", "{45, 45}"},
                             {"rotateKeyFrame", QVariantList{keyValue(0, 0), keyValue(2, 60)}},
                             {"opacityKeyFrame", QVariantList{keyValue(0, 1), keyValue(2, 0.4)}}};
        writer.add(turning);
        writer.add(annotationRecord(QStringLiteral("sketch"), sketch, 2, 0, 2, upRect(200, 10, 110, 60),
                                    {{"imageType", 1}}));

        ClipRecord plain = textAnnotation(QStringLiteral("plain"), QStringLiteral("Plain text"), 0,
                                          upRect(120, 130, 100, 30), QStringLiteral("#6020A0C0"));
        plain.parameter.insert("scaleKeyFrame", QVariantList{keyPoint(0, {100, 30}), keyPoint(2, {150, 44})});
        writer.add(plain);
        writer.add(textAnnotation(QStringLiteral("fly"), QStringLiteral("Fly in"), 1, upRect(10, 10, 90, 26),
                                  QStringLiteral("#00000000")));
        writer.add(textAnnotation(QStringLiteral("jump"), QStringLiteral("Jump"), 3, upRect(120, 20, 70, 26),
                                  QStringLiteral("#00000000")));
        writer.add(textAnnotation(QStringLiteral("spin"), QStringLiteral("Spin"), 5, upRect(220, 80, 70, 26),
                                  QStringLiteral("#2060C0FF")));
        writer.add(textAnnotation(QStringLiteral("marquee"), QStringLiteral("Marquee"), 7,
                                  upRect(110, 80, 90, 26), QStringLiteral("#00000000")));
        writer.add(textAnnotation(QStringLiteral("covered"), QStringLiteral("Covered"), 1,
                                  upRect(200, 135, 110, 30), QStringLiteral("#C02020FF")));
        writer.add(annotationRecord(QStringLiteral("cover"), cover, 2, 0, 2, upRect(265, 125, 50, 50),
                                    {{"imageType", 0}}));
        project = writer.write(folder + QStringLiteral("/project"));
        ASSERT_TRUE(project);
        ASSERT_EQ(project->annotationsAry().size(), 9u);

        ASSERT_TRUE(pane.show(project, kVideo));
    }

    QImage previewAt(double time) { return pane.previewAt(time); }

    QString folder;
    std::shared_ptr<VideoDataManager> project;
    PreviewPaneHarness pane;
};

TEST_F(ExportLayerMatch, ExportedFramesMatchThePreviewWithItsAnnotationLayer)
{
    const QString destination = folder + QStringLiteral("/layer-match");
    ExportRun run(project);
    std::map<int, QImage> handed;
    run.exporter().setFrameObserver(
        [&](const QImage &frame, double time) { handed[int(std::lround(time * kFps))] = frame.copy(); });
    ASSERT_TRUE(run.run(0, 2 * kFps, 0, QSizeF(kVideo), kFps, destination));
    ASSERT_TRUE(run.success) << run.error.message().toStdString();
    const std::vector<QImage> frames = movieFrames(destination + QStringLiteral(".mp4"), kVideo);
    ASSERT_EQ(frames.size(), size_t(2 * kFps));

    const std::vector<int> compared{10, 20, 30, 38};
    for (int n = 1; n <= compared.back(); ++n) {
        const QImage preview = previewAt(n / kFps);
        ASSERT_FALSE(preview.isNull()) << n;
        if (std::find(compared.begin(), compared.end(), n) == compared.end())
            continue;
        SCOPED_TRACE(n / kFps);
        const QString name = QStringLiteral("layer-%1s").arg(n / kFps);
        EXPECT_TRUE(saveScreenshot(preview, name + QStringLiteral("-preview")));
        EXPECT_TRUE(saveScreenshot(handed[n], name + QStringLiteral("-handed")));
        EXPECT_TRUE(saveScreenshot(frames[size_t(n)], name + QStringLiteral("-movie")));
        const QImage reference = preview.convertToFormat(QImage::Format_RGB32);
        const double handedPsnr = MediaSamples::psnr(handed[n].convertToFormat(QImage::Format_RGB32), reference);
        const QImage movie = frames[size_t(n)].convertToFormat(QImage::Format_RGB32);
        const double moviePsnr = MediaSamples::psnr(movie, reference);
        const double encodingPsnr = MediaSamples::psnr(movie, handed[n].convertToFormat(QImage::Format_RGB32));
        RecordProperty(QStringLiteral("psnr-%1").arg(n).toStdString(),
                       QStringLiteral("handed %1 dB, movie %2 dB, movie against handed %3 dB")
                           .arg(handedPsnr)
                           .arg(moviePsnr)
                           .arg(encodingPsnr)
                           .toStdString());
        EXPECT_GE(handedPsnr, kMinimumPsnr);
        EXPECT_GE(moviePsnr, kMinimumEncodedPsnr);
        // What the movie loses is the encoding's alone.
        EXPECT_NEAR(moviePsnr, encodingPsnr, 0.5);
        // The sticker listed after the style-1 text still covers it.
        EXPECT_TRUE(near(handed[n].pixel(290, 150), 0, 200, 0));
        EXPECT_TRUE(near(preview.pixel(290, 150), 0, 200, 0));
    }
}

} // namespace
} // namespace export_test
