// The crop dialog: where the hole opens for a stored crop, dragging its
// corners within the limits, Reset and Apply, the completion, no Apply
// without a picture, and the upright first frame of a turned video clip
// against ffmpeg's own.

#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/render/FFmpegSourceMediaServices.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/tracks/dialogs/CropGeometry.h"
#include "app/tracks/dialogs/CropMaskView.h"
#include "app/tracks/dialogs/CutWindowController.h"
#include "app/tracks/dialogs/HoleView.h"
#include "platform/foundation/YUpCoordinates.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Presses at `from` (mask y-up), moves through `steps` and releases, as a
// mouse would, on the hole view.
void drag(HoleView *hole, QPointF from, const std::vector<QPointF> &steps)
{
    // The callers give positions in the mask's y-up space, while Qt events need positions local to
    // the hole view, so the mask is looked up here as the hole's parent.
    QWidget *mask = hole->parentWidget();
    // Flips y by the mask's height, then maps into the hole view. This runs anew for each event,
    // so the position stays right even if the hole view moves or grows while it is being dragged.
    const auto local = [hole, mask](QPointF yUp) {
        return QPointF(hole->mapFrom(mask, platform::flippedPoint(yUp, mask->height()).toPoint()));
    };
    // `button` is the one that caused the event and `held` is the state after it: a press has both
    // set to left, a move has no causing button, and a release has nothing held. sendEvent
    // delivers synchronously, so the crop can be read as soon as drag returns.
    auto send = [hole](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, hole->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(hole, &event);
    };
    send(QEvent::MouseButtonPress, local(from), Qt::LeftButton, Qt::LeftButton);
    for (const QPointF &step : steps) send(QEvent::MouseMove, local(step), Qt::NoButton, Qt::LeftButton);
    // The release happens where the last move ended, or at the press when there were no moves, so
    // it adds no movement of its own.
    send(QEvent::MouseButtonRelease, local(steps.empty() ? from : steps.back()), Qt::LeftButton, Qt::NoButton);
}

// Gives each test a fresh 600 × 400 picture on disk, an image clip made from it and a record of
// the dialog's completions. The clip starts without a crop; a test that wants one sets it before
// calling open().
class CropDialog : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QImage picture(600, 400, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        m_picturePath = m_folder.filePath(QStringLiteral("clip.png"));
        ASSERT_TRUE(picture.save(m_picturePath));
        m_clip = OVImageSource::initWithFilePath(m_picturePath);
        m_clip->setImageType(OVImageSource::ImageTrack);
    }

    // A dialog whose picture area is exactly the picture's size (scale 1).
    std::unique_ptr<CutWindowController> open(const QImage &picture)
    {
        // The picture goes in last, once the window is exposed and the clip and callback are set.
        // The exposure check is an EXPECT because gtest's ASSERT macros need a function that
        // returns void.
        auto dialog = std::make_unique<CutWindowController>();
        dialog->setSource(m_clip);
        // The callback captures the fixture, so a dialog must not outlive the test body; the tests
        // keep it in a local variable for that reason.
        dialog->setCropCompleteBlock([this](bool applied) { m_completions.push_back(applied); });
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->setOriginalImage(picture);
        return dialog;
    }

    // Declared first and so destroyed last: the folder and its files are removed only after the
    // clip has been released.
    QTemporaryDir m_folder;
    QString m_picturePath;
    std::shared_ptr<OVImageSource> m_clip;
    // One entry per completion, true for applied. Comparing the whole vector checks the number of
    // calls and their value together.
    std::vector<bool> m_completions;
};

TEST(CropGeometry, TheStoredRectangleAndTheHoleConvertBothWays)
{
    // On a 400 × 200 mask the quarter insets give x 100 and a height of 100; the stored top is 50
    // down, so the y-up lower edge is 200 - 50 - 100 = 50. This centred crop would look the same
    // without the flip, which is why the top strip below is needed: at scale 2 the mask is 800 ×
    // 400 and the strip starts at 400 - 100 = 300.
    const QRectF hole = tracks::holeFromCropRect(QRectF(0.25, 0.25, 0.5, 0.5), QSizeF(400, 200), 1.0);
    EXPECT_EQ(hole, QRectF(100, 50, 200, 100));
    EXPECT_EQ(tracks::cropRectFromHole(QRectF(100, 50, 200, 100), QSizeF(400, 200), 1.0), QRectF(0.25, 0.25, 0.5, 0.5));
    // A crop in the top strip of the picture is a hole high in the y-up mask.
    EXPECT_EQ(tracks::holeFromCropRect(QRectF(0, 0, 1, 0.25), QSizeF(400, 200), 2.0), QRectF(0, 300, 800, 100));
}

TEST_F(CropDialog, OpensOnTheStoredCropAndAppliesWhatTheCornersMade)
{
    // Crop and type are stored before the dialog gets the clip, since the test is about what it
    // shows on opening.
    m_clip->setCropRect(QRectF(0.25, 0.25, 0.5, 0.5));
    m_clip->setCropType(2);
    auto dialog = open(QImage(m_picturePath));
    // The expected values are multiplied by the dialog's own scale, so the test doesn't depend on
    // how large the picture is shown.
    const double scale = dialog->imageScale();
    ASSERT_GT(scale, 0);
    CropMaskView *mask = dialog->cropMaskView();
    EXPECT_TRUE(mask->isVisible());
    EXPECT_EQ(mask->size(), QSize(int(600 * scale), int(400 * scale)));
    // The middle half of 600 × 400 starts at (150, 100) and is 300 wide, times the scale. The
    // half-point tolerance allows for rounding to whole pixels.
    const QRectF opened = mask->cropRect();
    EXPECT_NEAR(opened.x(), 150 * scale, 0.5);
    EXPECT_NEAR(opened.y(), 100 * scale, 0.5);
    EXPECT_NEAR(opened.width(), 300 * scale, 0.5);
    EXPECT_TRUE(dialog->resetIsHighlighted());
    // A type-2 crop opens with "Crop to Fit" checked.
    EXPECT_TRUE(dialog->selectedBtn()->isSelected());

    // The top-right corner follows the pointer; the bottom-left stays.
    HoleView *hole = mask->holeView();
    // QRectF calls the smallest y "top", but in the y-up mask that is the lower edge. topLeft() is
    // therefore the corner seen at the bottom left, and this point lies 5 inside the one seen at
    // the top right: (445, 295) at scale 1.
    const QPointF topRight = opened.topLeft() + QPointF(opened.width() - 5, opened.height() - 5);
    drag(hole, topRight, {topRight + QPointF(20, 10)});
    // right() and bottom() are the far edges, x + width and y + height, so a drag by (20, 10)
    // takes them from 450 and 300 to 470 and 310 at scale 1.
    EXPECT_NEAR(mask->cropRect().right(), opened.right() + 20, 0.5);
    EXPECT_NEAR(mask->cropRect().bottom(), opened.bottom() + 10, 0.5);
    EXPECT_EQ(mask->cropRect().topLeft(), opened.topLeft());

    QTest::mouseClick(dialog->applyBtn(), Qt::LeftButton);
    EXPECT_EQ(m_completions, std::vector<bool>{true});
    EXPECT_EQ(m_clip->cropType(), 2);
    const QRectF stored = m_clip->cropRect();
    // The expectation comes from the hole as it stands after the drag, so this checks that Apply
    // stores what is on screen. At scale 1 the stored y is 1 - 310 / 400 = 0.225 and the width 320
    // / 600.
    const QRectF expected = tracks::cropRectFromHole(mask->cropRect(), QSizeF(600, 400), scale);
    EXPECT_NEAR(stored.x(), expected.x(), 1e-9);
    EXPECT_NEAR(stored.y(), expected.y(), 1e-9);
    EXPECT_NEAR(stored.width(), expected.width(), 1e-9);
    EXPECT_NEAR(stored.height(), expected.height(), 1e-9);
}

TEST_F(CropDialog, CornersStopAtTheLimitsAndAMiddlePressMovesNothing)
{
    auto dialog = open(QImage(m_picturePath));
    CropMaskView *mask = dialog->cropMaskView();
    HoleView *hole = mask->holeView();
    const QSizeF size = mask->size();
    const QRectF whole(0, 0, size.width(), size.height());
    // A clip without a stored crop opens with the hole over the whole mask, and Reset has nothing
    // to undo.
    EXPECT_EQ(mask->cropRect(), whole);
    EXPECT_FALSE(dialog->resetIsHighlighted());

    struct Row {
        const char *name;
        QPointF press;
        std::vector<QPointF> steps;
        QRectF expected;
    };
    const double W = size.width();
    const double H = size.height();
    // The rows share one dialog, and each starts from the rectangle the row before it left, so
    // their order matters. Corners move by the pointer's offset from the press: from (5, 5) to
    // (45, 25) shifts the lower left by (40, 20), leaving W - 100 - 40 = W - 140. In the last row
    // the upper edge would drop to 55, a height of 55 - 20 = 35, under the limit of 50, so nothing
    // changes.
    const Row rows[] = {
        {"middle press", QPointF(W / 2, H / 2), {QPointF(W / 2 + 40, H / 2 + 40)}, whole},
        {"past the right edge", QPointF(W - 5, H - 5), {QPointF(W + 30, H - 5)}, whole},
        {"narrower than 50, then back within the limit", QPointF(W - 5, H - 5),
         {QPointF(30, H - 5), QPointF(W - 105, H - 5)}, QRectF(0, 0, W - 100, H)},
        {"bottom-left up and right", QPointF(5, 5), {QPointF(45, 25)}, QRectF(40, 20, W - 140, H - 20)},
        {"bottom-left below the mask", QPointF(45, 25), {QPointF(45, -10)}, QRectF(40, 20, W - 140, H - 20)},
        {"top-left lower than 50", QPointF(45, H - 5), {QPointF(45, 50)}, QRectF(40, 20, W - 140, H - 20)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        drag(hole, row.press, row.steps);
        const QRectF got = mask->cropRect();
        EXPECT_NEAR(got.x(), row.expected.x(), 0.5);
        EXPECT_NEAR(got.y(), row.expected.y(), 0.5);
        EXPECT_NEAR(got.width(), row.expected.width(), 0.5);
        EXPECT_NEAR(got.height(), row.expected.height(), 0.5);
    }
    EXPECT_TRUE(dialog->resetIsHighlighted());

    // Reset, then Apply: the whole picture with the unchecked box's type.
    QTest::mouseClick(dialog->resetBtn(), Qt::LeftButton);
    EXPECT_FALSE(dialog->resetIsHighlighted());
    EXPECT_EQ(mask->cropRect(), whole);
    QTest::mouseClick(dialog->applyBtn(), Qt::LeftButton);
    // The full picture is stored as the unit rectangle, not as the empty one that a clip without a
    // crop has.
    EXPECT_EQ(m_clip->cropRect(), QRectF(0, 0, 1, 1));
    EXPECT_EQ(m_clip->cropType(), 1);
    EXPECT_EQ(m_completions, std::vector<bool>{true});
}

TEST_F(CropDialog, WithoutAPictureNothingCanBeAppliedAndClosingTellsNo)
{
    auto dialog = open(QImage());
    EXPECT_FALSE(dialog->applyBtn()->isEnabled());
    EXPECT_FALSE(dialog->cropMaskView()->isVisible());
    // An image with no width counts as no picture, just like the null image before it.
    dialog->setOriginalImage(QImage(QSize(0, 10), QImage::Format_RGB32));
    EXPECT_FALSE(dialog->applyBtn()->isEnabled());
    // Calls the action directly, past the disabled button. It must neither write a crop nor report
    // a completion; the single false after close() shows the latter.
    dialog->applyAction();
    EXPECT_TRUE(m_clip->cropRect().isEmpty());
    dialog->close();
    EXPECT_EQ(m_completions, std::vector<bool>{false});
    EXPECT_TRUE(m_clip->cropRect().isEmpty());
}

TEST_F(CropDialog, ATurnedVideoShowsItsFirstFrameUpright)
{
    // Installed before the video source is created, so that the source can be read through FFmpeg.
    FFmpegSourceMediaServices::install();
    const QString plain = m_folder.filePath(QStringLiteral("plain.mp4"));
    const QString turned = m_folder.filePath(QStringLiteral("turned.mp4"));
    const QString reference = m_folder.filePath(QStringLiteral("reference.png"));
    using quiblet::test::runTool;
    ASSERT_TRUE(runTool(QStringLiteral("ffmpeg"),
                        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                         QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240:rate=25:duration=1"),
                         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), plain})
                    .ok());
    // Copies the stream without encoding it again: the stored pixels stay 320 × 240 and only the
    // rotation is added.
    ASSERT_TRUE(runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), plain,
                                                   QStringLiteral("-c"), QStringLiteral("copy"),
                                                   QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=90"), turned})
                    .ok());
    // Makes sure the file really carries a rotation. Without this check an ffmpeg that ignores the
    // metadata key would leave the test with an unturned clip.
    const quiblet::test::ToolResult probe =
        runTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                                            QStringLiteral("-show_entries"), QStringLiteral("stream_side_data"), turned});
    ASSERT_TRUE(probe.out.contains("Display Matrix")) << probe.out.toStdString();
    // ffmpeg applies the display matrix when it decodes, so the reference picture is already
    // upright.
    ASSERT_TRUE(runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), turned,
                                                   QStringLiteral("-frames:v"), QStringLiteral("1"), reference})
                    .ok());

    auto clip = OVVideoSource::initWithFilePath(turned);
    ASSERT_NE(clip, nullptr);
    CutWindowController dialog;
    dialog.setSource(clip);
    dialog.show();
    // With a null image the dialog has to get the frame from the clip itself. The frame may come
    // later, so the loop below keeps the event loop running for up to 10 s.
    dialog.setOriginalImage(QImage());
    QElapsedTimer timer;
    timer.start();
    while (dialog.shownImage().isNull() && timer.elapsed() < 10000) QTest::qWait(10);
    const QImage frame = dialog.shownImage().convertToFormat(QImage::Format_RGB32);
    // A quarter turn swaps the sides of 320 × 240. The size checks also keep the pixel loop inside
    // both images.
    ASSERT_EQ(frame.size(), QSize(240, 320));
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), frame.size());
    double squared = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QColor a = frame.pixelColor(x, y), b = expected.pixelColor(x, y);
            for (const int d : {a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue()}) squared += double(d) * d;
        }
    // Mean over three channels of each pixel, here 3 × 240 × 320 = 230400 differences.
    const double mse = squared / (3.0 * frame.width() * frame.height());
    // Identical pictures would divide by zero, so they get a fixed 99. The 35 dB demanded below
    // allows a mean squared error of about 20.6, roughly 4.5 levels per channel.
    const double psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
    EXPECT_GE(psnr, 35.0);
    EXPECT_TRUE(dialog.applyBtn()->isEnabled());
    dialog.close();
}

} // namespace
