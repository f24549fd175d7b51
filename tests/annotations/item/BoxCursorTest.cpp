// The cursors a box shows under the pointer: our own pictures, hot spot
// (17, 17).

#include "tests/annotations/item/AnnotationItemViewFixture.h"

#include "app/annotations/item/BoxCursor.h"
#include "tests/support/TestPaths.h"

#include <QtGui/QImage>
#include <QtWidgets/QGraphicsSceneHoverEvent>

using namespace annotations;
using namespace annotations::test;

namespace {

class BoxCursorTest : public AnnotationItemViewFixture {
protected:
    // Sends a hover move straight to the item through the scene, so neither a view nor a real
    // pointer is needed. Scene and item position are both filled in and describe the same point.
    void hover(AnnotationItemView *item, const QPointF &itemPoint)
    {
        QGraphicsSceneHoverEvent event(QEvent::GraphicsSceneHoverMove);
        event.setScenePos(item->mapToScene(itemPoint));
        event.setPos(itemPoint);
        m_scene.sendEvent(item, &event);
    }
    // Reads the picture from the source tree. Image comparison also looks at the pixel format, so
    // this side and the cursor's pixmap are both converted to the same one.
    static QImage picture(const char *name)
    {
        return QImage(quiblet::test::sourcePath(QStringLiteral("resources/cursors/%1.png")).arg(QLatin1String(name)))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
};

} // namespace

TEST_F(BoxCursorTest, HandlesShowTheirResizeCursorAndRotationTheClosedHand)
{
    AnnotationItemView *item = makeItem(pictureSource(OVImageSource::ImageOverlay), 0);
    const double w = item->boundingRect().width();
    const double h = item->boundingRect().height();
    struct Case {
        QPointF point; // item (Qt) coordinates: the centre of a handle square
        const char *cursor;
    };
    // The centres of the handle squares lie 8 points inside the edges. Diagonally opposite corners
    // share a cursor. The middle comes last on purpose of order: the handle before it has set a
    // cursor, so the check also shows that leaving a handle removes it.
    const Case cases[] = {
        {{w - 8, 8}, "cur_resizenortheastsouthwest"},     // top right
        {{8, h - 8}, "cur_resizenortheastsouthwest"},     // bottom left
        {{8, 8}, "cur_resizenorthwestsoutheast"},         // top left
        {{w - 8, h - 8}, "cur_resizenorthwestsoutheast"}, // bottom right
        {{8, h / 2}, "cur_resizeeastwest"},
        {{w / 2, 8}, "cur_resizenorthsouth"},
        {{w / 2, h / 2}, nullptr}, // no handle in the middle
    };

    // The same point gives a resize cursor once the item is selected, so here the missing gesture
    // is the only reason for none.
    hover(item, QPointF(w - 8, 8));
    EXPECT_FALSE(item->hasCursor()) << "an idle box shows no resize cursor";

    item->setGestureType(AnnotationItemBaseView::Selected);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cursor ? c.cursor : "none");
        hover(item, c.point);
        if (!c.cursor) {
            EXPECT_FALSE(item->hasCursor());
            continue;
        }
        ASSERT_TRUE(item->hasCursor());
        EXPECT_EQ(item->cursor().hotSpot(), QPoint(17, 17));
        EXPECT_EQ(item->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  picture(c.cursor));
    }

    // Hidden handles (closesType 2) react to nothing.
    item->setClosesType(2);
    hover(item, QPointF(w - 8, 8));
    EXPECT_FALSE(item->hasCursor());

    // The handles are brought back first, so that the gesture alone decides the next cursor. While
    // rotating, the middle shows the closed hand, although it showed nothing while selected.
    item->setClosesType(0);
    item->setGestureType(AnnotationItemBaseView::Rotating);
    hover(item, QPointF(w / 2, h / 2));
    ASSERT_TRUE(item->hasCursor());
    EXPECT_EQ(item->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              picture("cur_closedhand"));
}

TEST_F(BoxCursorTest, CursorPicturesAreOursAndCentred)
{
    for (const char *name : {"cur_resizenortheastsouthwest", "cur_resizeeastwest", "cur_resizenorthwestsoutheast",
                             "cur_resizenorthsouth", "cur_closedhand"}) {
        SCOPED_TRACE(name);
        const QImage image = picture(name);
        // A missing or unreadable file gives a null image, which has no pixel to look at below.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(35, 35));
        EXPECT_GT(qAlpha(image.pixel(17, 17)), 0) << "the hot spot lies on the shape";
        EXPECT_EQ(boxCursor(QString::fromLatin1(name)).hotSpot(), QPoint(17, 17));
    }
    // A name without a picture falls back to the plain arrow instead of an empty cursor.
    EXPECT_EQ(boxCursor(QStringLiteral("no such cursor")).shape(), Qt::ArrowCursor);
}
