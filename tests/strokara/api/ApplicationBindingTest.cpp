// The interface the application binds, used the way the application uses
// it and linked against the shared library only: every name here must be
// exported (inline members included, through what they call), and a
// subclass of the canvas view must work from outside the library.

#include "strokara/Strokara.h"
#include "strokara/brush/OBRFile.h"
#include "strokara/brush/OVBrushManager.h"
#include "strokara/canvas/ImageOperations.h"
#include "strokara/canvas/OVDrawView.h"
#include "strokara/canvas/PointValue.h"
#include "strokara/canvas/Tools.h"
#include "strokara/gl/Mat4f.h"
#include "strokara/recognize/ClosedShapeRecognition.h"
#include "strokara/stroke/LineProcess.h"

#include "platform/foundation/StandardFolders.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using strokara::OVDrawView;

constexpr int kSide = 64;

QString shippedBrush(const char *name)
{
    return quiblet::test::sourcePath(QStringLiteral("resources/BrushConfig/%1/brush_parameters.obr"))
        .arg(QLatin1String(name));
}

// Counts pixels that are not fully transparent, whatever their colour, so 0 means an empty canvas.
int paintedPixels(const QImage &picture)
{
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) n += qAlpha(picture.pixel(x, y)) != 0 ? 1 : 0;
    return n;
}

// The application's sketch item subclasses the view and listens as its delegate.
class SketchView : public OVDrawView, public strokara::OVDrawViewDelegate {
public:
    // The view is its own delegate, so the overrides below record what the library reports during
    // a stroke and the test can look at it afterwards.
    explicit SketchView(QSizeF size) : OVDrawView(size) { setDelegate(this); }

    void drawViewDidDrawEnd(OVDrawView *view, QPointF) override { pictureAtEnd = view->image(); }
    void drawViewDidUpdateUndoStatus(OVDrawView *, bool value) override { canUndoNow = value; }

    QImage pictureAtEnd;
    bool canUndoNow = false;
};

class ApplicationBindingTest : public testing::Test {
protected:
    // The resources folder is a setting of the whole process. It is pointed at the source tree for
    // one test and cleared in TearDown(), so that it does not carry over into the next.
    void SetUp() override
    {
        platform::StandardFolders::setResourcesDirectory(quiblet::test::sourcePath(QStringLiteral("resources")));
    }
    void TearDown() override { platform::StandardFolders::setResourcesDirectory(QString()); }
};

TEST_F(ApplicationBindingTest, SketchSubclassPaintsReadsBackAndUndoes)
{
    SketchView view(QSizeF(kSide, kSide));
    // Without an OpenGL context nothing below could paint, so the test ends here with the reason.
    ASSERT_TRUE(view.isValid()) << "no OpenGL 3.2 core context (run under xvfb-run on Mesa)";
    view.setAutoMark(true);
    view.setRadius(8);
    view.setRenderColor(QColor(0, 0, 255));
    view.setOpacity(1);
    ASSERT_TRUE(view.resetWithOBRPath(shippedBrush("pen")));

    // The stroke runs in twelve moves from (8, 8) to (8 + 48, 8 + 36) = (56, 44), the point where
    // it also ends.
    view.drawingWithBeginPoint(QPointF(8, 8));
    for (int i = 1; i <= 12; ++i) view.drawingWithMoveToPoint(QPointF(8 + 4 * i, 8 + 3 * i));
    view.drawingWithEndPoint(QPointF(56, 44));

    // The picture is set in the end-of-stroke callback alone, so a null image means that the
    // library did not reach the subclass.
    ASSERT_FALSE(view.pictureAtEnd.isNull());
    EXPECT_EQ(view.pictureAtEnd.size(), QSize(kSide, kSide));
    EXPECT_GT(paintedPixels(view.pictureAtEnd), 0);
    EXPECT_TRUE(view.canUndoNow);

    ASSERT_TRUE(view.undo().has_value());
    // The stroke was the first on an empty canvas, so undoing it must leave no painted pixel; redo
    // must then restore the picture pixel for pixel.
    EXPECT_EQ(paintedPixels(view.image()), 0);
    ASSERT_TRUE(view.redo().has_value());
    EXPECT_EQ(view.image(), view.pictureAtEnd);
}

TEST_F(ApplicationBindingTest, StoredSketchPictureGoesInAndComesBackThroughPng)
{
    std::unique_ptr<OVDrawView> view = OVDrawView::create(QSizeF(kSide, kSide));
    ASSERT_NE(view, nullptr);
    // Opaque red is the same with and without premultiplied alpha, so the way through PNG loses
    // nothing and the colour can be compared exactly at the end.
    QImage stored(kSide, kSide, QImage::Format_RGBA8888_Premultiplied);
    stored.fill(QColor(255, 0, 0));
    const QImage decoded = strokara::ImageOperations::imageWithData(strokara::UIImagePNGRepresentation(stored));
    ASSERT_FALSE(decoded.isNull());

    view->drawImage(decoded, QRectF(view->rect()));
    const QImage picture = view->image();
    EXPECT_EQ(paintedPixels(picture), kSide * kSide);
    EXPECT_EQ(picture.pixelColor(kSide / 2, kSide / 2), QColor(255, 0, 0));
}

TEST_F(ApplicationBindingTest, PlainFunctionFamiliesAreReachable)
{
    EXPECT_STREQ(strokara::libraryVersion(), "0.1.0");

    // Scaling: ties go to even.
    EXPECT_EQ(strokara::CGPointApplyScale(QPointF(3, 3), QSizeF(2, 2)), QPointF(2, 2));
    EXPECT_EQ(strokara::PointValue::CGPointValue(strokara::PointValue::valueWithCGPoint(QPointF(1, 2))),
              QPointF(1, 2));
    // 128 is the first power of two that is not below 100.
    EXPECT_EQ(strokara::ExponentialWithInter(100), 128);

    // Matrices: translation times scale moves a scaled point.
    float scale[16], move[16], both[16];
    const float s[3] = {2, 3, 4}, t[3] = {1, 1, 1};
    mat4f_LoadScale(s, scale);
    mat4f_LoadTranslation(t, move);
    // The right-hand matrix acts first: the point is scaled, then moved. Element 12, the shift in
    // x, therefore stays 1; with the factors swapped it would be scaled to 2.
    mat4f_MultiplyMat4f(move, scale, both);
    EXPECT_FLOAT_EQ(both[0], 2);
    EXPECT_FLOAT_EQ(both[12], 1);

    // The stroke engine lays dabs along a line.
    LPParaObj block;
    lpInitParaObj(&block);
    // Makes the local block the current one and returns the one before it. That one has to be put
    // back before this function ends, or the engine would keep a pointer to a block that no longer
    // exists.
    LPParaObj *previous = lpSetParaObj(&block);
    lpStartLine(LPPosition{0, 0});
    EXPECT_GT(lpAppendingLine(true, LPPosition{100, 0}), 0u);
    lpSetParaObj(previous);

    // A closed square is recognised as a rectangle or square (code 2 or 5).
    std::vector<RecognitionPoint> square;
    // Walks round a square of side 200 in steps of 5, giving 41 + 40 + 40 + 39 = 160 points. The
    // later sides start at 1 so that no corner appears twice, and the last stops at (0, 5), one
    // step short of the first point.
    for (int i = 0; i <= 40; ++i) square.push_back({float(i * 5), 0});
    for (int i = 1; i <= 40; ++i) square.push_back({200, float(i * 5)});
    for (int i = 1; i <= 40; ++i) square.push_back({float(200 - i * 5), 200});
    for (int i = 1; i < 40; ++i) square.push_back({0, float(200 - i * 5)});
    // The first call has no output array and just returns the number of points, which sizes the
    // array for the second. Both calls need the same input, or the count would not fit.
    const int32_t count = PreprocessPoints(square.data(), int32_t(square.size()), nullptr);
    std::vector<RecognitionPoint> prepared(static_cast<size_t>(count));
    PreprocessPoints(square.data(), int32_t(square.size()), prepared.data());
    RecognitionResult result = RecogniseEleShape_P(prepared.data(), count);
    EXPECT_TRUE(result.type == 2 || result.type == 5) << result.type;
    // The result holds memory of the library, so it goes back through the library's own function.
    strokara::releaseShapeMemory(result);
}

TEST_F(ApplicationBindingTest, BrushFileWrittenThroughTheRecordsReadsBackThroughTheManager)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = folder.filePath(QStringLiteral("brush_parameters.obr")).toUtf8();
    FILE *file = OBRCreate(path.constData());
    ASSERT_NE(file, nullptr);
    // The header states version 100 and one brush, and the assertions at the end expect to read
    // the same two numbers back.
    ASSERT_TRUE(AddOBRInfo(file, 100, kOBRInfoFlag, 1));
    ASSERT_TRUE(AddBrushName(file, "ink"));
    OBRParamValue radius{};
    radius.floatValue = 12.5f;
    ASSERT_TRUE(AddValue(file, 0x2002, "setRadius:", kOBRTypeFloat, radius));
    // An entry with id 0 and no name ends the parameters of the brush.
    ASSERT_TRUE(AddValue(file, 0, "", 0, OBRParamValue{}));
    // The file has to be closed before it is read, because written bytes may still wait in the
    // stream's buffer.
    OBRClose(file);

    int32_t version = 0;
    const std::optional<QVariantList> brushes =
        strokara::OVBrushManager::brushesWithOBRPath(QString::fromUtf8(path), &version);
    ASSERT_TRUE(brushes.has_value());
    EXPECT_EQ(version, 100);
    ASSERT_EQ(brushes->size(), 1);
}

} // namespace
