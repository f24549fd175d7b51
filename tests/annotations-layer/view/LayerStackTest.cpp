// Stacking on the layer: views made by the time step take their place in
// the project's annotation order whatever order they open in; a view the
// user adds goes on top until the stack is rebuilt on a reorder notice.
// The order is checked the way a press sees it, the topmost item under a
// point, and the way the user sees it: the colour the grabbed layer shows
// there is the top picture's.

#include "app/annotations/item/AnnotationItemView.h"
#include "app/model/sources/OVImageSource.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/annotations-layer/view/LayerFixture.h"

#include <QtCore/QHash>
#include <QtGui/QColor>
#include <QtWidgets/QGraphicsItem>

namespace quiblet::test {
namespace {

using annotations::AnnotationItemView;

class LayerStack : public LayerFixture {
protected:
    // The names of the annotations under the middle of the canvas, top first.
    QStringList stackUnderCentre()
    {
        QStringList names;
        for (QGraphicsItem *item : layer().scene()->items(QPointF(520, 300))) {
            if (item->parentItem())
                continue;
            if (auto *view = dynamic_cast<AnnotationItemView *>(item))
                names << view->source()->tagName();
        }
        // What the layer draws there is the top picture's colour.
        const QColor shown = layer().grab().toImage().pixelColor(520, 300);
        if (!names.isEmpty()) {
            EXPECT_EQ(shown.rgb(), m_colours.value(names.first()).rgb()) << names.first().toStdString();
        }
        return names;
    }

    std::shared_ptr<OVImageSource> named(const char *name, double start)
    {
        // Each name its own opaque colour.
        static const QColor colours[] = {QColor(200, 30, 30), QColor(30, 160, 40), QColor(40, 60, 210),
                                         QColor(220, 200, 20)};
        const QColor colour = colours[m_colours.size() % 4];
        m_colours.insert(QString::fromLatin1(name), colour);
        auto source = picture(start, 10, QRectF(760, 340, 400, 400), colour);
        source->setTagName(QString::fromLatin1(name));
        return source;
    }

    QHash<QString, QColor> m_colours;
};

TEST_F(LayerStack, ViewsOpeningOutOfOrderStackInStoredOrder)
{
    // A, B, C in stored order; C opens first, then A, then B.
    const auto a = named("A", 2);
    const auto b = named("B", 3);
    const auto c = named("C", 1);
    for (const auto &source : {a, b, c})
        project().addSource(source);
    layer().reloadData();
    struct Row {
        double time;
        QStringList expected;
    };
    const Row rows[] = {
        {1.5, {"C"}},
        {2.5, {"C", "A"}},
        {3.5, {"C", "B", "A"}},
    };
    for (const Row &row : rows) {
        showAt(row.time);
        EXPECT_EQ(stackUnderCentre(), row.expected) << row.time;
    }
}

TEST_F(LayerStack, AUserAddStaysOnTopUntilAReorderRebuildsTheStack)
{
    const auto first = named("First", 0);
    const auto a = named("A", 0);
    const auto b = named("B", 0);
    for (const auto &source : {first, a, b})
        project().addSource(source);
    // The first annotation is shown from later on; the preview then puts it
    // on the layer as a notice (already in the project).
    first->setStartTime(50);
    layer().reloadData();
    showAt(1);
    ASSERT_EQ(stackUnderCentre(), (QStringList{"B", "A"}));
    layer().addAnnotation(first, QPointF(520, 300), true);
    first->setBaseFrame(QRectF(760, 340, 400, 400));
    layer().refreshBoxes();
    EXPECT_EQ(stackUnderCentre(), (QStringList{"First", "B", "A"}));
    EXPECT_TRUE(delegate().calls.isEmpty());
    showAt(1.5);
    EXPECT_EQ(stackUnderCentre(), (QStringList{"First", "B", "A"})) << "a time step keeps it";
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("AdjustOrderNotification"));
    EXPECT_EQ(stackUnderCentre(), (QStringList{"B", "A", "First"}));
    flushDeletes();
    screenshot(QStringLiteral("stack-rebuilt"));
}

} // namespace
} // namespace quiblet::test
