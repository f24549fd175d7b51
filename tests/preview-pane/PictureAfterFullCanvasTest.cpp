// A picture that follows a full-canvas picture on the same track is drawn
// in its own box: a 640 x 360 project, a red picture over the whole canvas
// from 0 to 4 s, then a green picture in a smaller box from 4 to 8 s. The
// green box is checked in the pane as drawn, after showing 1 s then 5 s,
// and stepping frame by frame across 4 s as playback does.

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/preview/PixovaTrackView.h"
#include "app/preview/PlayPixovaView.h"
#include "app/preview/PlayPreviewView.h"
#include "app/preview/PlayView.h"
#include "platform/foundation/PropertyList.h"
#include "tests/media/support/MediaSamples.h"
#include "tests/preview-pane/PaneHarness.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

// Rectangles read as "(x, y) w x h" in failure messages.
static void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << "(" << rect.x() << ", " << rect.y() << ") " << rect.width() << " x " << rect.height();
}

namespace {

using quiblet::test::MediaSamples;

// The project's videoSize and the pane's size both come from this, so one project pixel is one
// pane pixel and boxes can be compared without scaling.
constexpr QSize kCanvas(640, 360);
constexpr double kFrameRate = 30;

struct BoxRow {
    const char *name;
    // The second picture's box in project pixels, y up.
    QRectF box;
};

// Found by gtest through the argument's namespace. Without it a failing row would be printed as
// raw bytes instead of its name.
void PrintTo(const BoxRow &row, std::ostream *out) { *out << row.name; }

QString sizeText(QSizeF size) { return QStringLiteral("{%1, %2}").arg(size.width()).arg(size.height()); }

// The size is nested as a braced pair of its own: the Square box becomes {{200, 100}, {100, 100}}.
QString rectText(const QRectF &rect)
{
    return QStringLiteral("{{%1, %2}, %3}").arg(rect.x()).arg(rect.y()).arg(sizeText(rect.size()));
}

// Both pictures get orbitIndex 0, which puts them on one track, and last 4 s. With starts of 0 and
// 4 the second begins exactly where the first ends, with no gap or overlap.
QVariantMap pictureRecord(const QString &name, const QString &path, double start, const QRectF &box)
{
    return {{"type", 2},
            {"imageType", 2},
            {"tagName", name},
            {"sourceID", "ID-" + name},
            {"startTime", start},
            {"transtionStartTime", start},
            {"duration", 4.0},
            {"orbitIndex", 0},
            {"speed", 1.0},
            {"filePath", path},
            {"exportSize", sizeText(box.size())},
            {"baseFrame", rectText(box)},
            {"opacity", 1.0},
            {"parameterSaveName", name + ".plist"}};
}

// The project folder with its two pictures; empty on failure.
QString makeProject(const QRectF &secondBox)
{
    const QDir folder(quiblet::test::scratchFolder(QStringLiteral("picture-after-full")));
    const QString red = folder.filePath(QStringLiteral("red.png"));
    const QString green = folder.filePath(QStringLiteral("green.png"));
    QImage picture(kCanvas, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // An empty path is the failure signal that SetUp asserts on, so a failed write stops the test
    // before a pane exists.
    if (!picture.save(red, "PNG")) return {};
    // The file has as many pixels as its box, so the green picture fills the box without being
    // scaled.
    QImage small(secondBox.size().toSize(), QImage::Format_ARGB32);
    small.fill(Qt::green);
    if (!small.save(green, "PNG")) return {};
    // Written once for each picture below, under the names that the records give as
    // parameterSaveName (P.plist and Q.plist).
    const QVariantMap plain{{"isSupportTransform", false}, {"isSupportFilter", false}};
    const QVariantMap project{
        {"sources", QVariantList{pictureRecord("P", red, 0, QRectF(QPointF(), QSizeF(kCanvas))),
                                 pictureRecord("Q", green, 4, secondBox)}},
        {"orbits", QVariantList{QVariantMap{{"isInvisible", false}, {"transitions", QVariantList{}}}}},
        {"frameRate", QString::number(kFrameRate)},
        {"videoCreatSizeType", "3"},
        {"videoSize", sizeText(kCanvas)},
        {"scale", 1.0},
        {"backgroundColor", "#000000FF"},
        {"playDuration", 8.0},
        {"projectId", "2612160000003"},
        {"sourcesLibrary", QVariantList{}},
    };
    using platform::PropertyList;
    if (!PropertyList::writeFile(folder.filePath("P.plist"), plain) ||
        !PropertyList::writeFile(folder.filePath("Q.plist"), plain) ||
        !PropertyList::writeFile(folder.filePath("quiblet.plist"), project))
        return {};
    return folder.path();
}

// The pixels of the pane that are mostly green.
QRect greenPixels(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Red (255, 0, 0) and the black backdrop both fail the green half of the test, and the
            // red limit also rejects yellow. Uniting with the null starting box gives just the new
            // pixel.
            if (qGreen(pixel) >= 128 && qRed(pixel) < 128) box |= QRect(x, y, 1, 1);
        }
    return box;
}

class PictureAfterFullCanvas : public testing::TestWithParam<BoxRow> {
protected:
    void SetUp() override
    {
        const QString folder = makeProject(GetParam().box);
        ASSERT_FALSE(folder.isEmpty());
        project = std::make_shared<VideoDataManager>(folder);
        // The project is made current before the pane is built, and is then handed to the pane
        // once the pane has its size and is shown.
        OVQuibletManager::defaultManager().setCurrentVideo(project);
        pane = std::make_unique<PlayPreviewView>(PixovaTrackView::factory(&sound.engine()), nullptr, &sound.engine());
        pane->resize(kCanvas);
        pane->showPreview();
        pane->show();
        pane->setVideoDataManger(project);
        // The pixel comparisons depend on this: if the canvas were inset or scaled in the pane,
        // expectedPixels would need a conversion.
        ASSERT_EQ(pane->canvasFrame(), QRectF(QPointF(), QSizeF(kCanvas)));
        ASSERT_EQ(pane->playView()->playItemsArray().size(), 1u);
    }
    // The pane goes first, while its project is still current. The manager outlives the test, so
    // the project is then cleared to keep it from reaching the next one.
    void TearDown() override
    {
        pane.reset();
        OVQuibletManager::defaultManager().setCurrentVideo(nullptr);
    }

    PlayPixovaView &track() const
    {
        // The cast holds because the pane was built with PixovaTrackView's factory, and front() is
        // valid because SetUp asserted one view.
        return *static_cast<PixovaTrackView *>(pane->playView()->playItemsArray().front())->pixovaView();
    }

    // Moves the playhead and waits until the track has drawn its frames.
    bool showAt(double time)
    {
        // The spy listens before the time changes, so a draw signalled from inside setCurrentTime
        // is counted too.
        QSignalSpy drawn(&track(), &PlayPixovaView::framesDrawn);
        project->setCurrentTime(time);
        return MediaSamples::waitUntil(
            [&] {
                // Exact equality is meant: the signal has to carry the very time that was set, so
                // a late draw for an earlier time does not end the wait.
                return std::any_of(drawn.begin(), drawn.end(),
                                   [time](const QList<QVariant> &signal) { return signal.at(0).toDouble() == time; });
            },
            10000);
    }

    QImage shownPicture() const
    {
        QImage shown(kCanvas, QImage::Format_ARGB32_Premultiplied);
        // Starts from opaque black so that parts no child paints have defined pixels, which
        // greenPixels does not count.
        shown.fill(Qt::black);
        pane->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        return shown;
    }

    // The box in the pane's pixels (y down).
    QRect expectedPixels() const
    {
        const QRectF box = GetParam().box;
        // Flips y using the box's upper edge. The Square box spans y 100 to 200, so its top row in
        // the pane is 360 - 200 = 160. QRectF::bottom() is y + height, without QRect's minus one.
        return QRectF(box.x(), kCanvas.height() - box.bottom(), box.width(), box.height()).toRect();
    }

    // Declared before the pane, which keeps a pointer to this engine, so that it is destroyed
    // after the pane.
    quiblet::test::SoundHarness sound;
    std::shared_ptr<VideoDataManager> project;
    std::unique_ptr<PlayPreviewView> pane;
};

TEST_P(PictureAfterFullCanvas, ShownAfterTheFirstPicture)
{
    // The full-canvas picture has to be drawn first, so that the green one follows it in the same
    // track view.
    ASSERT_TRUE(showAt(1.0));
    ASSERT_TRUE(showAt(5.0));
    EXPECT_EQ(greenPixels(shownPicture()), expectedPixels());
}

TEST_P(PictureAfterFullCanvas, SteppedFrameByFrameAcrossTheJoin)
{
    // At 30 fps these frames run from 3.9 s to 4.1 s, and frame 120 falls exactly on the join at
    // 4.0 s.
    for (int frame = 117; frame <= 123; ++frame) {
        const double time = frame / kFrameRate;
        ASSERT_TRUE(showAt(time)) << time;
        // Frames 117 to 120 are drawn but not compared. Frames 121 to 123 must show the green box,
        // the first of them at about 4.033 s.
        if (time <= 4.0) continue;
        EXPECT_EQ(greenPixels(shownPicture()), expectedPixels()) << "at " << time << " s";
    }
}

// None of the boxes has the canvas's 16:9 shape, so a picture still laid out in the canvas's
// proportions cannot match. The lambda puts the row's name into the test name, which may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Boxes, PictureAfterFullCanvas,
                         testing::Values(BoxRow{"Square", QRectF(200, 100, 100, 100)},
                                         BoxRow{"Wide", QRectF(50, 60, 320, 90)},
                                         BoxRow{"Tall", QRectF(100, 40, 90, 160)}),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
