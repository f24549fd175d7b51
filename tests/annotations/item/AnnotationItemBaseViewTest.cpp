/*
 * Drives a box item with synthetic mouse events and checks what reaches the source, the screen and
 * the notifications. A press chooses the gesture from the place it hits, moves write through to
 * the source at once, and the release adds no record. Events carry scene coordinates with y down,
 * while base frames are in project pixels with y up, so at scale 0.5 a drag of 10 points right and
 * 4 up becomes 20 and 8 pixels. The project, source, item and record list are shared through the
 * fixture.
 */
#include "app/annotations/item/AnnotationItemBaseView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/undo/OVUndoManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <gtest/gtest.h>

using namespace annotations;

namespace {

// The reference layout: scale 0.5, the canvas at (100, 40, 960, 540) in the
// scene of a 1160 x 640 layer, the source at (200, 100, 400, 300).
class AnnotationItemBaseViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_project = std::make_shared<VideoDataManager>(m_folder.path());
        m_project->setScale(0.5f);
        m_source = OVSource::init();
        m_source->setBaseFrame(QRectF(200, 100, 400, 300));
        m_scene.setSceneRect(0, 0, 1160, 640);
        // The scene owns the item once it is added, so the fixture keeps a plain pointer and does
        // not delete it.
        m_item = new AnnotationItemBaseView(m_source, m_project);
        // The layer's canvas is given with y up: its bottom is 640 - 40 - 540 = 60. The item needs
        // this before refreshFrame can place it.
        m_item->setLayer(QRectF(100, 60, 960, 540), 640);
        m_scene.addItem(m_item);
        m_item->refreshFrame();
        platform::NotificationCenter::defaultCenter().addObserver(
            this, QStringLiteral("KeyFrameChangeNotification"),
            [this](const platform::Notification &n) { m_records.append(n.object.toMap()); });
    }
    void TearDown() override { platform::NotificationCenter::defaultCenter().removeObserver(this); }

    // Sends the event straight to the scene, so no view or window is needed. As in Qt's own
    // events, a move names no button but reports the left one as held, and a release names the
    // button but no longer reports it as held.
    void send(QEvent::Type type, const QPointF &scenePos, Qt::KeyboardModifiers modifiers = {})
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(scenePos);
        event.setScreenPos(scenePos.toPoint());
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        event.setModifiers(modifiers);
        QCoreApplication::sendEvent(&m_scene, &event);
    }

    // Positions are computed from the starting point, not added up, so the last move lands exactly
    // on from + by for any number of events. The release repeats that point.
    void drag(const QPointF &from, const QPointF &by, int events, Qt::KeyboardModifiers modifiers = {})
    {
        send(QEvent::GraphicsSceneMousePress, from, modifiers);
        for (int i = 1; i <= events; ++i)
            send(QEvent::GraphicsSceneMouseMove, from + by * i / events, modifiers);
        send(QEvent::GraphicsSceneMouseRelease, from + by, modifiers);
    }

    QTemporaryDir m_folder;
    std::shared_ptr<VideoDataManager> m_project;
    std::shared_ptr<OVSource> m_source;
    QGraphicsScene m_scene;
    AnnotationItemBaseView *m_item = nullptr;
    QList<QVariantMap> m_records;
};

} // namespace

TEST_F(AnnotationItemBaseViewTest, PlacesTheReferenceFrame)
{
    EXPECT_EQ(m_item->pos(), QPointF(192, 372));
    EXPECT_EQ(m_item->boundingRect(), QRectF(0, 0, 216, 166));
    EXPECT_EQ(m_item->gestureType(), AnnotationItemBaseView::Idle);
    // The stored angle is 0, but the item shows it nudged by 0.01.
    EXPECT_NEAR(m_item->rotation(), 0.01, 1e-9);
}

TEST_F(AnnotationItemBaseViewTest, TopRightDragInOneEventOrTwenty)
{
    for (int events : {1, 20}) {
        m_source->setBaseFrame(QRectF(200, 100, 400, 300));
        m_item->refreshFrame();
        m_records.clear();
        // (400, 380) is the centre of the top right handle: 8 in from the frame's right edge at
        // 408 and from its top at 372.
        drag(QPointF(400, 380), QPointF(20, -20), events);
        EXPECT_EQ(m_source->baseFrame(), QRectF(200, 100, 440, 340)) << events;
        // Two records per drag event, none at the release.
        EXPECT_EQ(m_records.size(), 2 * events);
        // The size is posted after the position, so it is the last record of a resize.
        EXPECT_EQ(m_records.last().value("type").toString(), "Scale");
        EXPECT_EQ(m_records.last().value("value").toSizeF(), QSizeF(440, 340));
    }
    EXPECT_TRUE(m_project->isNeedSave());
}

TEST_F(AnnotationItemBaseViewTest, BottomLeftDragKeepsTheTopRightCorner)
{
    // The bottom left handle is centred at y = 372 + 166 - 8 = 530. The base grows downwards, and
    // its top right corner stays at (600, 400).
    drag(QPointF(200, 530), QPointF(20, 20), 5);
    EXPECT_EQ(m_source->baseFrame(), QRectF(240, 60, 360, 340));
    EXPECT_EQ(m_item->gestureType(), AnnotationItemBaseView::Selected);
}

TEST_F(AnnotationItemBaseViewTest, MoveFollowsThePointerAndShiftKeepsTheLargerAxis)
{
    drag(QPointF(300, 450), QPointF(10, -4), 3);
    EXPECT_EQ(m_source->baseFrame(), QRectF(220, 108, 400, 300));
    ASSERT_EQ(m_records.size(), 3);
    EXPECT_EQ(m_records.last().value("type").toString(), "Position");
    EXPECT_EQ(m_records.last().value("value").toPointF(), QPointF(220, 108));
    // With Shift a tie goes to the horizontal axis: x gains 6 / 0.5 = 12 and y keeps 108.
    drag(QPointF(300, 450), QPointF(6, 6), 1, Qt::ShiftModifier);
    EXPECT_EQ(m_source->baseFrame(), QRectF(232, 108, 400, 300));
}

TEST_F(AnnotationItemBaseViewTest, DisabledBoxIgnoresPressesButNotesTheDrag)
{
    m_item->setIsEnabled(false);
    drag(QPointF(300, 450), QPointF(10, 0), 1);
    EXPECT_EQ(m_source->baseFrame(), QRectF(200, 100, 400, 300));
    EXPECT_TRUE(m_records.isEmpty());
    EXPECT_TRUE(m_item->isEnabled() == false);
}

TEST_F(AnnotationItemBaseViewTest, MoveStartsFromTheKeyedPosition)
{
    // One position key at (500, 300): the box shows there, and a drag of
    // 10 points adds 20 pixels to it, not to the static origin.
    m_source->parameter()->setIsSupportTransform(true);
    m_source->parameter()->setPositionArray(
        QVariantList{QVariantMap{{"time", 0.0}, {"point", QPointF(500, 300)}}});
    m_item->refreshFrame();
    // x = 500 * 0.5 + 100 - 8 = 342. With y up the frame starts at 300 * 0.5 + 60 - 8 = 202, which
    // flips to 640 - 202 - 166 = 272.
    EXPECT_EQ(m_item->pos(), QPointF(342, 272));
    drag(QPointF(450, 350), QPointF(10, 0), 2);
    ASSERT_FALSE(m_records.isEmpty());
    EXPECT_EQ(m_records.last().value("value").toPointF(), QPointF(520, 300));
}

TEST_F(AnnotationItemBaseViewTest, DragsRecordNoUndoStep)
{
    // The undo history watches this project, so any step a drag recorded
    // would be in it once the event is over.
    OVUndoManager &undo = OVUndoManager::defaultManager();
    undo.recordEditsOf(m_project);
    // The undo manager is shared, so the test compares with the count at the start instead of
    // expecting zero.
    const int before = undo.manager()->undoCount();
    struct Row {
        const char *name;
        bool positionKey;
        std::function<void()> gesture;
    };
    const Row rows[] = {
        {"move", false, [&] { drag(QPointF(300, 450), QPointF(10, -4), 3); }},
        {"move from a position key", true, [&] { drag(QPointF(450, 350), QPointF(10, 0), 2); }},
        {"resize", false, [&] { drag(QPointF(400, 380), QPointF(20, -20), 4); }},
        {"rotate", false,
         [&] {
             m_item->roateAction();
             // The press is 50 to the right of the pivot (200, 530) and the drag ends at (201,
             // 580), almost straight below it.
             drag(QPointF(250, 530), QPointF(-49, 50), 2);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the same frame and its own keys, because the row before has moved
        // the box. The refresh brings the item to that place so that the press hits it.
        m_source->setBaseFrame(QRectF(200, 100, 400, 300));
        m_source->parameter()->setIsSupportTransform(row.positionKey);
        m_source->parameter()->setPositionArray(
            row.positionKey ? QVariantList{QVariantMap{{"time", 0.0}, {"point", QPointF(500, 300)}}} : QVariantList{});
        m_item->refreshFrame();
        m_records.clear();
        row.gesture();
        // Lets work queued for the end of the event run first, so that a step recorded late is
        // counted too.
        QCoreApplication::processEvents();
        // Without this check a gesture that missed the box would pass, since it records no undo
        // step either.
        EXPECT_FALSE(m_records.isEmpty()) << "the drag wrote";
        EXPECT_EQ(undo.manager()->undoCount(), before);
    }
    // The shared manager outlives this test, so it has to let go of the project.
    undo.recordEditsOf(nullptr);
}

TEST_F(AnnotationItemBaseViewTest, RotateDragSnapsAndDisplaysTheNudgedAngle)
{
    m_item->roateAction();
    // The pivot is the anchor (0, 0) of the content: box (8, 8), scene (200, 530).
    const QPointF pivot(200, 530);
    send(QEvent::GraphicsSceneMousePress, pivot + QPointF(50, 0));
    // A quarter turn clockwise on screen: from east to south (y down).
    send(QEvent::GraphicsSceneMouseMove, pivot + QPointF(1, 50));
    EXPECT_EQ(m_source->roteAngle(), 90);
    EXPECT_NEAR(m_item->rotation(), 90.01, 1e-9);
    ASSERT_FALSE(m_records.isEmpty());
    EXPECT_EQ(m_records.last().value("type").toString(), "Rotation");
    EXPECT_EQ(m_records.last().value("value").toDouble(), 90);
    const qsizetype before = m_records.size();
    send(QEvent::GraphicsSceneMouseRelease, pivot + QPointF(1, 50));
    EXPECT_EQ(m_records.size(), before);
    // The item stays in the rotating gesture after the release.
    EXPECT_EQ(m_item->gestureType(), AnnotationItemBaseView::Rotating);
}

TEST_F(AnnotationItemBaseViewTest, ResizeOfATurnedBoxFollowsItsAxesAndKeepsTheCorner)
{
    // Turned 90 degrees clockwise about the anchor (0, 0), whose box point
    // (8, 8) is the bottom-left handle's centre, at scene (200, 530).
    m_source->setRoteAngle(90);
    m_item->refreshFrame();
    EXPECT_NEAR(m_item->rotation(), 90.01, 1e-9);
    // On screen the box's x axis points down and its y axis right: a drag of
    // (-20, +20) in the scene is (+20, -20) along the box.
    drag(QPointF(200, 530), QPointF(-20, 20), 4);
    // The frame becomes 196 x 186, so the base is 360 x 340. The origin moves as well, because the
    // kept top right corner lies at (500, -300) on the turned box.
    EXPECT_EQ(m_source->baseFrame(), QRectF(160, 60, 360, 340));
    EXPECT_EQ(m_source->roteAngle(), 90);
}
