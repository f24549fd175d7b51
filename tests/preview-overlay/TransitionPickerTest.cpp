// The transition picker: what it offers for each pending transition, what a
// click answers, the start-of-clip rule for Spotlight, and the drag with the
// frame the drop target reports.
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/FilterDragRecord.h"
#include "app/preview/TransitionDragFrame.h"
#include "app/preview/TransitionItemCell.h"
#include "app/preview/TransitionsListView.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtGui/QDragMoveEvent>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace {

// Posted by a pressed cell when a transition is pending; the object is the chosen type.
const QString kAddTransition = QStringLiteral("addTransition");

// The information the model holds about a pending transition, cut down to its location. Location 1
// is a clip's start; an empty map means nothing is pending.
QVariantMap pendingAt(int location)
{
    return {{QStringLiteral("location"), location}};
}

// The offered types in display order, so a comparison checks both the selection and its order.
QList<quint32> typesOf(const TransitionsListView &list)
{
    QList<quint32> types;
    for (TransitionItemCell *cell : list.cells())
        types.append(cell->representedObject().transitionType);
    return types;
}

// Records both possible outcomes of a press, an answer by notification or a started drag, so each
// test can check that one happened and the other did not.
class TransitionPicker : public testing::Test {
protected:
    void SetUp() override
    {
        platform::NotificationCenter::defaultCenter().addObserver(
            this, kAddTransition, [this](const platform::Notification &note) { added.append(note.object); });
        // Stands in for the real drag, so that a press returns at once. The mime data is owned by
        // this call and gone after it, so the record is read here.
        list.setDragStarter([this](QWidget *, std::unique_ptr<QMimeData> mime, const QPixmap &, const QPoint &) {
            drags.append(FilterDragRecord::recordFromMimeData(*mime));
        });
    }
    void TearDown() override
    {
        // The observer captures this fixture and must not outlive it. The model is shared by all
        // tests, so a pending transition left in it would change what the next picker offers.
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        GeneralModel::shared().setWillAddTransitionInfo({});
    }
    // Returns null when the type is not offered, as for type 10 while location 1 is pending.
    TransitionItemCell *cellOfType(quint32 type) const
    {
        for (TransitionItemCell *cell : list.cells())
            if (cell->representedObject().transitionType == type)
                return cell;
        return nullptr;
    }

    TransitionsListView list;
    QVariantList added;
    QList<std::optional<FilterDragRecord>> drags;
};

TEST_F(TransitionPicker, TheTableNamesPicturesAndTypes)
{
    const QList<TransitionEntry> entries = TransitionEntry::contents();
    ASSERT_EQ(entries.size(), 6);
    // The type is a number of its own and cannot be derived from the index: index 2 has type 7.
    const struct {
        int index;
        const char *name;
        const char *picture;
        quint32 type;
    } rows[] = {{0, "Fade into white", "transition_fadeintowhite01", 1},
                {1, "Fade into black", "transition_fadeintoblack01", 2},
                {2, "Horizontal blur", "transition_horizontalblur01", 7},
                {3, "Vertical blur", "transition_verticalblur01", 8},
                {4, "Cross zoom", "transition_crosszoom01", 9},
                {5, "Spotlight", "transition_spotlight01", 10}};
    for (const auto &row : rows) {
        const TransitionEntry &entry = entries.at(row.index);
        EXPECT_EQ(entry.index, row.index);
        EXPECT_EQ(entry.name, QString::fromLatin1(row.name));
        EXPECT_EQ(entry.pictureName(), QString::fromLatin1(row.picture));
        EXPECT_EQ(entry.transitionType, row.type);
    }
    // Every cell finds its picture among the application's images.
    for (TransitionItemCell *cell : list.cells())
        EXPECT_FALSE(cell->imageView()->pixmap().isNull()) << cell->representedObject().pictureName().toStdString();
}

TEST_F(TransitionPicker, SpotlightIsOfferedExceptAtAClipsStart)
{
    const QList<quint32> all{1, 2, 7, 8, 9, 10};
    EXPECT_EQ(typesOf(list), all);
    // One list goes through all rows, so they also check that Spotlight comes back after being
    // withheld and is withheld again in the last row.
    const struct {
        QVariantMap pending;
        QList<quint32> offered;
    } rows[] = {{pendingAt(1), {1, 2, 7, 8, 9}}, {pendingAt(0), all}, {pendingAt(2), all}, {{}, all},
                {pendingAt(1), {1, 2, 7, 8, 9}}};
    for (const auto &row : rows) {
        GeneralModel::shared().setWillAddTransitionInfo(row.pending);
        // Carries out outstanding deleteLater calls, which would otherwise wait for an event loop
        // that does not run here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(typesOf(list), row.offered) << row.pending.value(QStringLiteral("location")).toInt();
        EXPECT_EQ(int(list.cells().size()), int(row.offered.size()));
    }
}

TEST_F(TransitionPicker, APendingTransitionIsAnsweredWithTheType)
{
    for (int location : {0, 2, 1}) {
        GeneralModel::shared().setWillAddTransitionInfo(pendingAt(location));
        // The log grows across locations, so it is emptied before each round of presses.
        added.clear();
        for (TransitionItemCell *cell : list.cells())
            cell->press(QPoint(2, 2));
        QList<quint32> types;
        for (const QVariant &object : added)
            types.append(object.value<quint32>());
        EXPECT_EQ(types, (location == 1 ? QList<quint32>{1, 2, 7, 8, 9} : QList<quint32>{1, 2, 7, 8, 9, 10}));
        // With a transition pending, a press answers only and starts no drag.
        EXPECT_TRUE(drags.isEmpty());
    }
}

TEST_F(TransitionPicker, SpotlightIsRefusedAtAClipsStartEvenWhenPressed)
{
    // The list would not offer Spotlight at location 1, so the cell is made by hand. This shows
    // that the cell itself refuses too and does not rely on the list's selection.
    TransitionItemCell spotlight(&list);
    spotlight.setRepresentedObject(TransitionEntry::contents().at(5));
    GeneralModel::shared().setWillAddTransitionInfo(pendingAt(1));
    // A known starting value: a drag that began after all would store 10 here.
    GeneralModel::shared().setDragedTransitionType(0);
    spotlight.press(QPoint(2, 2));
    EXPECT_TRUE(added.isEmpty());
    EXPECT_TRUE(drags.isEmpty());
    EXPECT_EQ(GeneralModel::shared().dragedTransitionType(), 0);
}

// The clip row's part in a transition drag, as any drop target does it.
class DropTarget : public QWidget {
public:
    explicit DropTarget(QWidget *parent)
        : QWidget(parent)
    {
        setAcceptDrops(true);
    }

    // Qt hands drag moves only to the target of a running drag: the test
    // hands one over itself.
    void deliver(QDragMoveEvent &event) { dragMoveEvent(&event); }

protected:
    // The position is in this widget's coordinates, so the widget is passed along for converting
    // it to the window's.
    void dragMoveEvent(QDragMoveEvent *event) override { TransitionDragFrame::moved(*this, event->position()); }
};

TEST_F(TransitionPicker, WithoutAPendingTransitionACellDragsItsRecord)
{
    QWidget window;
    window.resize(600, 400);
    list.setParent(&window);
    list.move(10, 20);
    // Owned by the window, which deletes it at the end of the test.
    auto *target = new DropTarget(&window);
    target->setGeometry(300, 200, 200, 100);
    window.show();
    // Includes Spotlight (10), which can be dragged freely because no clip's start is involved
    // yet.
    for (quint32 type : {9u, 10u, 1u}) {
        drags.clear();
        TransitionItemCell *cell = cellOfType(type);
        ASSERT_NE(cell, nullptr);
        // A point 5 right and 4 down in the picture. Being off the corner, it shows whether the
        // frame keeps the pointer's offset during the drag.
        const QPoint press = cell->imageView()->geometry().topLeft() + QPoint(5, 4);
        cell->press(press);
        ASSERT_EQ(drags.size(), 1);
        EXPECT_EQ(drags[0], FilterDragRecord(FilterDragRecord::Use::Transition, type));
        EXPECT_EQ(GeneralModel::shared().dragedTransitionType(), qint64(type));
        EXPECT_TRUE(added.isEmpty());

        // The picture's frame in window coordinates follows the pointer.
        const QRect image = cell->imageView()->geometry();
        const QPoint start = cell->mapTo(&window, image.topLeft());
        // Pressing already stores the picture's place, before the first move arrives.
        EXPECT_EQ(GeneralModel::shared().draggingItemFrame(), QRectF(start, image.size()));
        QMimeData mime;
        QDragMoveEvent move(QPoint(50, 30), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        target->deliver(move);
        // The position (50, 30) in the target, which stands at (300, 200) in the window. The
        // frame's corner then belongs 5 left of and 4 above it, at (345, 226).
        const QPointF pointer(350, 230);
        const QPointF pressed = cell->mapTo(&window, QPointF(press));
        EXPECT_EQ(GeneralModel::shared().draggingItemFrame(),
                  QRectF(QPointF(start) + (pointer - pressed), QSizeF(image.size())));
    }
    // The list is a member of the fixture, and the window would delete it as its child when it
    // goes out of scope; it is detached first.
    list.setParent(nullptr);
}

} // namespace
