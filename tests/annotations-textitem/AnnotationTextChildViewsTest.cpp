// A text annotation item made with its text views: what shows when, the
// entry it opens and how editing ends (Ctrl+Return from the entry or as a
// shortcut, an undoable first edit), and the source changes that reach the
// views.

#include "app/annotations/item/AnnotationItemBaseViewDelegate.h"
#include "app/annotations/item/AnnotationItemView.h"
#include "app/annotations/textitem/AnnotationAnimationTextView.h"
#include "app/annotations/textitem/AnnotationItemTextView.h"
#include "app/annotations/textitem/AnnotationTextChildViews.h"
#include "app/annotations/textitem/TextInputVC.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/ShortcutEvent.h"
#include "tests/annotations-textitem/TextSourceFixture.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QPlainTextEdit>

#include <gtest/gtest.h>

using namespace annotations;

namespace {

constexpr int kLayerWidth = 1160;
constexpr int kLayerHeight = 640;

// Counts what the item tells its layer.
struct LayerRecorder : AnnotationItemBaseViewDelegate {
    void annotationItemBaseViewDidChangeAnnotation(AnnotationItemBaseView *, const std::shared_ptr<OVSource> &) override
    {
        // Only the number of calls is kept. Making or selecting an item may report too, so tests
        // compare the count before and after a step.
        ++changes;
    }
    int changes = 0;
};

// Holds one live item at a time in a shown view and works it with scene mouse events, as a user
// would. The path to the entry runs through select and openEntry; each test then looks at the text
// views, the source or the shared models.
class TextItemWithViews : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_project = std::make_shared<VideoDataManager>(m_folder.path());
        m_project->setScale(0.5f);
        m_scene.setSceneRect(0, 0, kLayerWidth, kLayerHeight);
        m_view.setScene(&m_scene);
        m_view.resize(kLayerWidth + 40, kLayerHeight + 40);
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        // This setting is shared by the whole process, so it is cleared here and not taken over
        // from whatever ran before.
        GeneralModel::shared().setOpenAnnotationType(QString());
    }
    void TearDown() override
    {
        // The item goes while the scene and the project still exist. A test that deleted it itself
        // sets the pointer to null, which makes this a no-op.
        delete m_item;
        // An entry closed by the deletion above is only marked for later deletion. No event loop
        // follows, so it is delivered here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An item in the reference layout: scale 0.5, the canvas at
    // (100, 60, 960, 540) y up in the 1160 × 640 layer.
    AnnotationItemView *makeItem(const QString &text, int style = 0,
                                 qint32 context = AnnotationItemView::Stored)
    {
        // At scale 0.5 a frame of 900 × 300 takes up about 450 × 150 in the layer.
        m_source = makeTextSource(text, style, QRectF(200, 200, 900, 300), 60);
        m_project->addSource(m_source);
        m_item = AnnotationItemView::create(m_source, m_project, context, AnnotationTextChildViews::factory());
        // The layer is set before refreshFrame, which needs the canvas and the layer height to
        // place the box.
        m_item->setLayer(QRectF(100, 60, 960, 540), kLayerHeight);
        m_item->setDelegate(&m_recorder);
        m_scene.addItem(m_item);
        m_item->refreshFrame();
        // Every test thus starts with an idle item at 0.5 s.
        m_item->setCurrentTime(0.5);
        return m_item;
    }
    // Null for an item without text children; the tests call it for text items only.
    AnnotationTextChildViews *views() const { return dynamic_cast<AnnotationTextChildViews *>(m_item->textChildren()); }

    void send(QEvent::Type type, const QPointF &scenePos)
    {
        // A graphics scene event carries no position of its own, so each one a handler may read is
        // filled in by hand.
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(scenePos);
        event.setScreenPos(scenePos.toPoint());
        event.setButtonDownScenePos(Qt::LeftButton, scenePos);
        event.setButton(Qt::LeftButton);
        // buttons() tells what is held after the event: nothing after a release, the left button
        // otherwise. button() names the left one in both cases.
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        // Sent to the scene, not to the item, so the scene finds the item under the position as it
        // does for real clicks.
        QCoreApplication::sendEvent(&m_scene, &event);
    }
    // Worked out at each call, because the box can move or grow between clicks.
    QPointF centre() const { return m_item->sceneBoundingRect().center(); }
    void select()
    {
        // Press and release at one point make a plain click without any drag.
        send(QEvent::GraphicsSceneMousePress, centre());
        send(QEvent::GraphicsSceneMouseRelease, centre());
    }
    TextInputVC *openEntry()
    {
        // The first click only selects. The double click event then stands for the second press
        // and gets its own release. The result is null when no entry opened, which the callers
        // check before they use it.
        select();
        send(QEvent::GraphicsSceneMouseDoubleClick, centre());
        send(QEvent::GraphicsSceneMouseRelease, centre());
        return views()->textInputVC();
    }

    // Pixels drawn inside the item's box on a transparent layer.
    int inkInsideBox()
    {
        QImage image(kLayerWidth, kLayerHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter painter(&image);
            m_scene.render(&painter, QRectF(0, 0, kLayerWidth, kLayerHeight), m_scene.sceneRect());
        }
        // Rounded outwards so that partly covered edge pixels count, then cut to the image so that
        // no pixel outside it is read.
        const QRect box = m_item->sceneBoundingRect().toAlignedRect().intersected(image.rect());
        int count = 0;
        // bottom() and right() of a QRect are the last row and column inside it, hence <=.
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                count += qAlpha(image.pixel(x, y)) > 0;
        return count;
    }

    QTemporaryDir m_folder;
    std::shared_ptr<VideoDataManager> m_project;
    std::shared_ptr<OVTextSource> m_source;
    QGraphicsScene m_scene;
    QGraphicsView m_view;
    LayerRecorder m_recorder;
    AnnotationItemView *m_item = nullptr;
};

TEST_F(TextItemWithViews, EachContextMakesItsViews)
{
    struct Row {
        qint32 context;
        bool hasStatic;
        bool animatedShown;
    };
    for (const Row &row : {Row{AnnotationItemView::Stored, true, false}, Row{AnnotationItemView::Placed, true, false},
                           Row{AnnotationItemView::Export, false, true}}) {
        SCOPED_TRACE(row.context);
        auto source = makeTextSource(QStringLiteral("Hello"), 0, QRectF(200, 200, 900, 300));
        // This item never enters a scene, so the test owns it.
        std::unique_ptr<AnnotationItemView> item(
            AnnotationItemView::create(source, m_project, row.context, AnnotationTextChildViews::factory()));
        auto *children = dynamic_cast<AnnotationTextChildViews *>(item->textChildren());
        ASSERT_NE(children, nullptr);
        ASSERT_NE(children->animationTextView(), nullptr);
        EXPECT_EQ(children->animationTextView()->parentItem(), item.get());
        EXPECT_EQ(children->animationTextView()->isVisible(), row.animatedShown);
        // Export makes the animated view alone and leaves the static one null, so the static
        // checks run only for the other two contexts.
        EXPECT_EQ(children->staticTextView() != nullptr, row.hasStatic);
        if (row.hasStatic) {
            EXPECT_FALSE(children->staticTextView()->isVisible());
            // Both start with the static text hidden, but a placed one is already in edit mode.
            EXPECT_EQ(children->staticTextView()->isEdit(), row.context == AnnotationItemView::Placed);
        }
    }
    // Other kinds keep no text children at all.
    auto picture = OVSource::init();
    // The same factory is passed as for the texts, so it is the kind of source that decides.
    std::unique_ptr<AnnotationItemView> other(
        AnnotationItemView::create(picture, m_project, 0, AnnotationTextChildViews::factory()));
    EXPECT_EQ(other->textChildren(), nullptr);
}

TEST_F(TextItemWithViews, IdleShowsTheAnimatedTextInsideTheBoxAndSelectedTheStaticOne)
{
    makeItem(QStringLiteral("Hello"));
    AnnotationTextChildViews *children = views();
    EXPECT_TRUE(children->animationTextView()->isVisible());
    EXPECT_FALSE(children->staticTextView()->isVisible());
    // The time makeItem gave to the item has been handed on to its child view.
    EXPECT_DOUBLE_EQ(children->animationTextView()->currentTime(), 0.5);
    const int idleInk = inkInsideBox();
    EXPECT_GT(idleInk, 200);
    // The ink is the animated view's: hidden, the box draws nothing idle.
    children->animationTextView()->setVisible(false);
    // A tenth of the idle ink is allowed for, so a few stray pixels do not fail the check.
    EXPECT_LT(inkInsideBox(), idleInk / 10);
    children->animationTextView()->setVisible(true);
    QImage shot(kLayerWidth, kLayerHeight, QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::black);
    {
        QPainter painter(&shot);
        m_scene.render(&painter);
    }
    shot.save(screenshotFolder() + QStringLiteral("/text-item-idle.png"));

    select();
    EXPECT_EQ(m_item->gestureType(), AnnotationItemView::Selected);
    EXPECT_TRUE(children->staticTextView()->isVisible());
    EXPECT_FALSE(children->animationTextView()->isVisible());
    // The static view fills the whole text area instead of shrinking to its text.
    EXPECT_EQ(children->staticTextView()->boundingRect().size(), children->bounds().size());
    EXPECT_GT(inkInsideBox(), 200);

    // A new time shows the animated text again, whatever the gesture.
    m_item->setCurrentTime(1.0);
    EXPECT_TRUE(children->animationTextView()->isVisible());
    EXPECT_FALSE(children->staticTextView()->isVisible());
    EXPECT_DOUBLE_EQ(children->animationTextView()->currentTime(), 1.0);
}

TEST_F(TextItemWithViews, DoubleClickOpensTheEntryWithTheText)
{
    makeItem(QStringLiteral("Hello"));
    // The entry deletes itself after closing; a QPointer then turns null where a plain pointer
    // would dangle.
    QPointer<TextInputVC> entry = openEntry();
    ASSERT_FALSE(entry.isNull());
    EXPECT_TRUE(entry->isOpen());
    EXPECT_TRUE(views()->isEntryOpen());
    EXPECT_EQ(entry->source(), m_source);
    EXPECT_EQ(entry->textView()->toPlainText(), QStringLiteral("Hello"));
    EXPECT_TRUE(views()->staticTextView()->isEdit());
    EXPECT_EQ(m_item->closesType(), quint64(AnnotationItemView::OnlyBottomRight));
    // Another double click while the entry is open opens no second one.
    send(QEvent::GraphicsSceneMouseDoubleClick, centre());
    EXPECT_EQ(views()->textInputVC(), entry.data());
    // Closed here so that TearDown deletes an item without an open entry.
    entry->close();
}

TEST_F(TextItemWithViews, AnOpenEntryClosesWhenItsItemGoes)
{
    makeItem(QStringLiteral("Hello"));
    QPointer<TextInputVC> entry = openEntry();
    ASSERT_FALSE(entry.isNull());
    // Typed but not committed. The checks below show that this text is dropped when the item goes.
    QTest::keyClicks(entry->textView(), QStringLiteral(" typed"));
    const int changes = m_recorder.changes;
    delete m_item;
    // TearDown deletes m_item as well, so a pointer left here would be deleted twice.
    m_item = nullptr;
    ASSERT_FALSE(entry.isNull()) << "closed, deleted later";
    EXPECT_FALSE(entry->isVisible());
    EXPECT_FALSE(entry->isOpen());
    // This flag is shared by the whole editor; left on, it would outlive the entry that set it.
    EXPECT_FALSE(GeneralModel::shared().isEditText());
    // Nothing reached the gone item or its source.
    EXPECT_EQ(m_recorder.changes, changes);
    EXPECT_EQ(m_source->text(), QStringLiteral("Hello"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(entry.isNull());
}

TEST_F(TextItemWithViews, CtrlReturnCommitsTheTypingAndTheBoxNeverShrinks)
{
    struct Row {
        const char *typed;
        bool grows;
    };
    for (const Row &row : {Row{"Hi", false}, Row{"A much longer line than the box holds now", true}}) {
        SCOPED_TRACE(row.typed);
        // Takes away the item of the previous row; in the first row the pointer is null and
        // nothing happens.
        delete m_item;
        makeItem(QStringLiteral("Hello there"));
        const QSizeF before = m_item->frameUp().size();
        QPointer<TextInputVC> entry = openEntry();
        ASSERT_FALSE(entry.isNull());
        // With everything selected the first key replaces the old text; otherwise the typing would
        // be added to it.
        entry->textView()->selectAll();
        QTest::keyClicks(entry->textView(), QString::fromUtf8(row.typed));
        QTest::keyClick(entry->textView(), Qt::Key_Return, Qt::ControlModifier);

        EXPECT_EQ(m_source->text(), QString::fromUtf8(row.typed));
        EXPECT_EQ(views()->staticTextView()->textString(), QString::fromUtf8(row.typed));
        EXPECT_FALSE(views()->isEntryOpen());
        EXPECT_EQ(views()->textInputVC(), nullptr);
        EXPECT_FALSE(GeneralModel::shared().isEditText());
        // Ctrl+Return also deselects: the animated text shows again.
        EXPECT_EQ(m_item->gestureType(), AnnotationItemView::Idle);
        EXPECT_TRUE(views()->animationTextView()->isVisible());

        const QSizeF after = m_item->frameUp().size();
        EXPECT_GE(after.width(), before.width());
        EXPECT_GE(after.height(), before.height());
        // "Hi" is shorter than "Hello there", yet the width stays as it was. Only the long line
        // widens the box.
        EXPECT_EQ(after.width() > before.width(), row.grows);
        const QSizeF needed = views()->textSize();
        // The box must be at least 16 wider than its text: a text 400 wide needs 416.
        EXPECT_GE(after.width(), needed.width() + 16);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(entry.isNull());
    }
}

TEST_F(TextItemWithViews, CtrlReturnEndsEditingTheSameWayFromTheEntryAndAsAShortcut)
{
    struct Row {
        const char *name;
        bool fromEntry;
    };
    for (const Row &row : {Row{"in the entry", true}, Row{"as a shortcut", false}}) {
        SCOPED_TRACE(row.name);
        delete m_item;
        makeItem(QStringLiteral("Hello"));
        // Made current first, so the check for null at the end proves that ending the edit cleared
        // it.
        m_project->setCurrentSource(m_source);
        if (row.fromEntry) {
            QPointer<TextInputVC> entry = openEntry();
            ASSERT_FALSE(entry.isNull());
            QTest::keyClick(entry->textView(), Qt::Key_Return, Qt::ControlModifier);
        } else {
            // Here the item is only selected and no entry is open, so the key has to reach it
            // through the notification.
            select();
            platform::ShortcutEvent event;
            event.key = Qt::Key_Return;
            event.modifiers = Qt::ControlModifier;
            event.kind = platform::ShortcutEvent::KeyRelease;
            // The checks follow with no event loop in between, so the whole deselection has to
            // happen inside this call.
            platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("pressShortcuts"),
                                                                           QVariant::fromValue(event));
        }
        EXPECT_EQ(m_item->gestureType(), AnnotationItemView::Idle);
        EXPECT_FALSE(views()->isEdit());
        EXPECT_FALSE(views()->isEntryOpen());
        EXPECT_FALSE(GeneralModel::shared().isEditText());
        EXPECT_EQ(m_project->currentSource(), nullptr) << "the text stayed the project's current source";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(TextItemWithViews, EveryWayIntoTheEntryLetsItsFirstEditBeUndone)
{
    // A text placed a moment ago starts in edit mode, so its first double
    // click reaches the entry by another way than a stored text's does.
    OVQuibletManager::defaultManager().setCurrentVideo(m_project);
    struct Row {
        const char *name;
        qint32 context;
    };
    for (const Row &row : {Row{"just placed", AnnotationItemView::Placed}, Row{"stored", AnnotationItemView::Stored}}) {
        SCOPED_TRACE(row.name);
        delete m_item;
        makeItem(QStringLiteral("Double Click to Edit"), 0, row.context);
        OVUndoManager &undo = OVUndoManager::defaultManager();
        // Drops what making the item or the previous row recorded, so that canUndo below can only
        // speak of this edit.
        undo.clearVideoDataActions();
        QPointer<TextInputVC> entry = openEntry();
        ASSERT_FALSE(entry.isNull());
        entry->textView()->selectAll();
        QTest::keyClicks(entry->textView(), QStringLiteral("Hi"));
        QTest::keyClick(entry->textView(), Qt::Key_Return, Qt::ControlModifier);
        ASSERT_EQ(m_source->text(), QStringLiteral("Hi"));
        // The edit sits in an undo group, which has to be closed before it can be undone as a
        // whole.
        undo.manager()->endUndoGrouping();
        ASSERT_TRUE(undo.manager()->canUndo());
        undo.undo();
        // A single undo brings back the whole old text, not just the last key typed.
        EXPECT_EQ(m_source->text(), QStringLiteral("Double Click to Edit"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    OVQuibletManager::defaultManager().setCurrentVideo(nullptr);
}

TEST_F(TextItemWithViews, LookChangesReachTheViewsOnlyWhileSelected)
{
    makeItem(QStringLiteral("Hello"));
    // Counted after makeItem, so reports made while the item was being set up do not matter.
    const int idleChanges = m_recorder.changes;
    m_source->parameter()->setTextColor(Qt::green);
    EXPECT_EQ(m_recorder.changes, idleChanges);

    select();
    const int selectedChanges = m_recorder.changes;
    // Another colour than before: setting green again would be no change to report.
    m_source->parameter()->setTextColor(Qt::blue);
    // More than before, not exactly one more, because one change may be reported several times.
    EXPECT_GT(m_recorder.changes, selectedChanges);
}

TEST_F(TextItemWithViews, AStyleChangeReachesTheAnimatedView)
{
    makeItem(QStringLiteral("one\ntwo"));
    AnnotationTextChildViews *children = views();
    EXPECT_EQ(children->animationTextView()->animationTextType(), 0);

    struct Row {
        int style;
        const char *text;
    };
    // The per-character styles show one line; the others keep the lines.
    for (const Row &row : {Row{1, "one\ntwo"}, Row{3, "onetwo"}, Row{2, "onetwo"}}) {
        SCOPED_TRACE(row.style);
        m_source->setAnimationTextType(row.style);
        EXPECT_EQ(children->animationTextView()->animationTextType(), row.style);
        EXPECT_EQ(m_source->text(), QString::fromUtf8(row.text));
        // The static view must follow although it is hidden, or selecting the item would bring
        // back the old lines.
        EXPECT_EQ(children->staticTextView()->textString(), QString::fromUtf8(row.text));
    }
    // Turning animation off in the record shows the still text.
    m_source->parameter()->setIsSupportAnimationText(false);
    EXPECT_EQ(children->animationTextView()->animationTextType(), 0);
}

} // namespace
