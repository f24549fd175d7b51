// The timeline's layer rows wired as the workspace wires them: row
// geometry and headers, bar gestures through real mouse events, audio
// trims with their undo, expanding keyframes, removal, and reordering by
// header drag with its undo, read back from the project file with Python.

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/timeline/keyframes/KeyFrameToolbar.h"
#include "app/timeline/keyframes/KeyFramesPanel.h"
#include "app/timeline/parts/StartEndTimeView.h"
#include "app/timeline/view/IndexScrollDocumentView.h"
#include "app/timeline/view/TagIndexView.h"
#include "app/timeline/view/TimeLineTagView.h"
#include "app/timeline/view/TimelineScrollArea.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "tests/model/ProjectBuilder.h"
#include "tests/model/UndoExpectations.h"
#include "tests/support/ExternalTool.h"
#include "tests/timeline/view/TimelineFixture.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>

using quiblet::test::ProjectBuilder;

namespace {

void send(QWidget *widget, QEvent::Type type, QPointF local, Qt::MouseButtons buttons,
          Qt::MouseButton button = Qt::NoButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, buttons, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

// Presses the bar at x, moves the pointer by each offset from the press
// point in turn (the first move only records) and releases at the last.
void dragBar(TimeLineTagView *bar, double x, std::initializer_list<double> offsets)
{
    const QPointF press(x, 10);
    const QPointF global = bar->mapToGlobal(press);
    send(bar, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    QPointF last = global;
    for (double dx : offsets) {
        last = global + QPointF(dx, 0);
        QMouseEvent move(QEvent::MouseMove, bar->mapFromGlobal(last), last, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, bar->mapFromGlobal(last), last, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &release);
}

class PostCount {
public:
    explicit PostCount(const char *name)
    {
        platform::NotificationCenter::defaultCenter().addObserver(
            this, QString::fromLatin1(name), [this](const platform::Notification &) { ++count; });
    }
    ~PostCount() { platform::NotificationCenter::defaultCenter().removeObserver(this); }
    PostCount(const PostCount &) = delete;
    PostCount &operator=(const PostCount &) = delete;
    int count = 0;
};

} // namespace

class TimelineRows : public TimelineFixture {
protected:
    using SourcePtr = std::shared_ptr<OVSource>;

    // A 10 s project: 480 points per second at O 1.
    void open(const ProjectBuilder &builder, float objectScale = 1)
    {
        openBuilt(builder);
        m_timeline->setObjectScale(objectScale);
        ASSERT_DOUBLE_EQ(m_timeline->scaleWidth(), 480 * double(objectScale));
    }
    TagIndexView *header(int row) const { return m_timeline->tagIndexViews().at(size_t(row)); }
    QString storedOrder() const
    {
        QStringList names;
        for (const auto &source : m_project->allSources()) names << source->tagName();
        return names.join(QLatin1Char(' '));
    }
    // The tag names of the project file's sources as Python reads them.
    QString savedOrder() const
    {
        const auto read = quiblet::test::runPython(
            QStringLiteral("import plistlib, sys\n"
                           "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
                           "print(' '.join(s['tagName'] for s in d['sources']))\n"),
            {QDir(m_project->projectPath()).filePath(QStringLiteral("quiblet.plist"))});
        EXPECT_TRUE(read.ok()) << read.err.toStdString();
        return QString::fromUtf8(read.out).trimmed();
    }
    // Presses row `row`'s header and drags its centre through the given y
    // (y up in the header document), releasing at the last.
    void dragHeader(int row, std::initializer_list<double> yUps)
    {
        TagIndexView *dragged = header(row);
        IndexScrollDocumentView *document = m_timeline->indexDocumentView();
        const QPointF press = dragged->rect().center();
        send(dragged, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        QPointF global;
        for (double y : yUps) {
            global = document->mapToGlobal(QPointF(50, document->height() - y));
            QMouseEvent move(QEvent::MouseMove, dragged->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(dragged, &move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, dragged->mapFromGlobal(global), global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dragged, &release);
    }

};

TEST_F(TimelineRows, RowGeometryAtObjectScalesOneAndThreeByGrab)
{
    for (float O : {1.0f, 3.0f}) {
        SCOPED_TRACE(O);
        open(ProjectBuilder().annotation("T", 1, 3).annotation("M", 2, 4, 3, {{QStringLiteral("audioType"), 1}}), O);
        const int h = int(24 * O);
        const int pitch = h + 5;
        const int H = 2 * pitch;
        ASSERT_EQ(m_timeline->tagViews().size(), 2u);
        EXPECT_EQ(m_timeline->barDocumentView()->height(), H);
        EXPECT_EQ(m_timeline->indexDocumentView()->height(), H);
        // The first layer lowest; x = start x scale, width = duration x scale.
        const double scale = 480 * double(O);
        EXPECT_EQ(bar(0)->geometry(), QRect(int(1 * scale), H - h, int(3 * scale), h));
        EXPECT_EQ(bar(1)->geometry(), QRect(int(2 * scale), H - pitch - h, int(4 * scale), h));
        for (int row : {0, 1}) {
            EXPECT_EQ(header(row)->geometry(), QRect(0, bar(row)->y(), TimeLineView::kHeaderColumnWidth, h));
            EXPECT_EQ(header(row)->index(), row + 1);
        }
        // Unnamed layers show these; music gets none.
        EXPECT_EQ(bar(0)->tempTagName(), QStringLiteral("Text(1)"));
        EXPECT_EQ(bar(1)->tempTagName(), QString());

        // The text bar's gradient from its kind's bottom colour to its top.
        const QImage bars = m_timeline->barDocumentView()->grab().toImage();
        const QColor bottom = bars.pixelColor(int(2 * scale), H - 2);
        const QColor top = bars.pixelColor(int(2 * scale), H - h + 2);
        EXPECT_NEAR(bottom.red(), 234, 12);
        EXPECT_NEAR(top.green(), 202, 12);
        // The music bar is blue.
        EXPECT_GT(bars.pixelColor(int(4 * scale), H - pitch - h / 2).blue(), 200);
        // Highlighted: a 2-point "#00FFB4" border.
        bar(0)->setHighlighted(true);
        const QImage highlighted = bar(0)->grab().toImage();
        EXPECT_EQ(highlighted.pixelColor(bar(0)->width() / 2, 0), QColor(0x00, 0xFF, 0xB4));
        EXPECT_EQ(highlighted.pixelColor(bar(0)->width() / 2, 1), QColor(0x00, 0xFF, 0xB4));
        EXPECT_NE(highlighted.pixelColor(bar(0)->width() / 2, 3), QColor(0x00, 0xFF, 0xB4));
        EXPECT_EQ(m_project->currentSource(), named("T"));
        EXPECT_TRUE(header(0)->isSelected());
        saveShot(QStringLiteral("rows-O%1").arg(O));
    }
}

TEST_F(TimelineRows, PressZonesHoverAndTheTenPointClick)
{
    // A bar 200 points wide: 1.0 s to 1.4166 s at 480 points per second.
    open(ProjectBuilder().annotation("T", 1, 200.0 / 480));
    TimeLineTagView *layer = bar(0);
    ASSERT_EQ(layer->width(), 200);
    struct Row {
        double x;
        timeline::BarGesture gesture;
    };
    for (const Row &row : {Row{19, timeline::BarGesture::LeftTrim}, Row{181, timeline::BarGesture::RightTrim},
                           Row{100, timeline::BarGesture::Move}}) {
        send(layer, QEvent::MouseButtonPress, QPointF(row.x, 10), Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(layer->gesture(), row.gesture) << row.x;
        ASSERT_NE(layer->startEndView(), nullptr);
        send(layer, QEvent::MouseButtonRelease, QPointF(row.x, 10), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(layer->startEndView(), nullptr);
    }

    // Hover: the trim cursor from 40 points outside an end to 10 inside.
    auto isTrimCursor = [](const QCursor &cursor) { return cursor.hotSpot() == QPoint(20, 10); };
    send(layer, QEvent::MouseMove, QPointF(15, 10), Qt::NoButton);
    EXPECT_EQ(layer->cursor().shape(), Qt::ArrowCursor);
    send(layer, QEvent::MouseMove, QPointF(5, 10), Qt::NoButton);
    EXPECT_TRUE(isTrimCursor(layer->cursor()));
    QWidget *document = m_timeline->barDocumentView();
    const QPointF outside = document->mapFromGlobal(layer->mapToGlobal(QPointF(-30, 10)));
    send(document, QEvent::MouseMove, outside, Qt::NoButton);
    EXPECT_TRUE(isTrimCursor(document->cursor()));
    send(document, QEvent::MouseMove, outside - QPointF(20, 0), Qt::NoButton);
    EXPECT_FALSE(isTrimCursor(document->cursor()));

    // Each of those three presses was a click: the bar is selected.
    EXPECT_TRUE(layer->isSelected());
    EXPECT_EQ(m_project->currentSource(), named("T"));
    // A release at most 10 points from the press is a click: it toggles
    // the selection (the moved start stays rounded where it was).
    PostCount selected("SelectedViewNotification");
    PostCount preview("UpdatePreview");
    dragBar(layer, 100, {0, 6});
    EXPECT_FALSE(layer->isSelected());
    EXPECT_EQ(m_project->currentSource(), nullptr);
    EXPECT_FLOAT_EQ(float(named("T")->startTime()), 1.0f);
    dragBar(layer, 100, {0});
    EXPECT_TRUE(layer->isSelected());
    EXPECT_EQ(m_project->currentSource(), named("T"));
    EXPECT_EQ(selected.count, 1);
    // Farther: a drag, no current source, "UpdatePreview".
    dragBar(layer, 100, {0, 60});
    EXPECT_EQ(preview.count, 1);
    EXPECT_EQ(m_project->currentSource(), nullptr);
    EXPECT_FLOAT_EQ(float(named("T")->startTime()), 1.1f);
}

TEST_F(TimelineRows, TrimsRoundOnlyTheMovedEdgeAndAudioKeepsItsMedia)
{
    open(ProjectBuilder()
             .annotation("T", 1, 3)
             .annotation("M", 0, 4, 3,
                         {{QStringLiteral("audioType"), 1}, {QStringLiteral("trimLocation"), 2.0},
                          {QStringLiteral("originalDuration"), 8.0}})
             .annotation("V", 2, 4, 3,
                         {{QStringLiteral("audioType"), 1}, {QStringLiteral("trimLocation"), 1.0},
                          {QStringLiteral("originalDuration"), 8.0}}));
    // A left trim of 1.0-4.0 by +120 points (0.25 s): 1.3 and 2.7.
    dragBar(bar(0), 5, {0, 120});
    EXPECT_FLOAT_EQ(float(named("T")->startTime()), 1.3f);
    EXPECT_FLOAT_EQ(float(named("T")->duration()), 2.7f);
    EXPECT_EQ(bar(0)->geometry().x(), 624);

    // A music right trim (8 s file, trim 2) stops where the sound ends.
    dragBar(bar(1), bar(1)->width() - 5, {0, 1440});
    EXPECT_FLOAT_EQ(float(named("M")->duration()), 6.0f);
    EXPECT_FLOAT_EQ(float(named("M")->trimLocation()), 2.0f);

    // An audio left trim of -960 points on an 8 s file (start 2, duration
    // 4, trim 1): the trim location stops at 0, the edge with it.
    OVUndoManager &undo = OVUndoManager::defaultManager();
    undo.manager()->endUndoGrouping(); // the user events above are over
    ASSERT_TRUE(quiblet::test::madeOneUndoGroup(undo, [&] { dragBar(bar(2), 5, {0, -960}); }));
    EXPECT_FLOAT_EQ(float(named("V")->startTime()), 1.0f);
    EXPECT_FLOAT_EQ(float(named("V")->duration()), 5.0f);
    EXPECT_FLOAT_EQ(float(named("V")->trimLocation()), 0.0f);
    undo.undo();
    EXPECT_FLOAT_EQ(float(named("V")->startTime()), 2.0f);
    EXPECT_FLOAT_EQ(float(named("V")->duration()), 4.0f);
    EXPECT_FLOAT_EQ(float(named("V")->trimLocation()), 1.0f);
}

TEST_F(TimelineRows, ExpandingRowZeroOfTwoAndCollapsing)
{
    open(ProjectBuilder().annotation("A", 1, 3).annotation("B", 2, 2));
    const QRect bar0 = bar(0)->geometry();
    const QRect bar1 = bar(1)->geometry();
    ASSERT_EQ(m_timeline->barDocumentView()->height(), 58);
    named("A")->setIsShowKeyFrames(true);
    m_timeline->isShowKeyFramePanel(true, bar(0));
    KeyFramesPanel *panel = m_timeline->keyFramesPanelOf(named("A"));
    KeyFrameToolbar *toolbar = m_timeline->keyFrameToolbarOf(named("A"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(toolbar, nullptr);
    // Both documents grow by the panel's height; the panel takes bar 0's
    // place, the bars and headers above move up by it (y down: their y
    // stays while the document grows beneath them).
    EXPECT_EQ(m_timeline->barDocumentView()->height(), 158);
    EXPECT_EQ(m_timeline->indexDocumentView()->height(), 158);
    EXPECT_EQ(panel->geometry(), QRect(bar0.x(), 58, bar0.width(), 100));
    EXPECT_EQ(toolbar->geometry(), QRect(0, 58, TimeLineView::kHeaderColumnWidth, 100));
    EXPECT_EQ(bar(0)->geometry(), bar0);
    EXPECT_EQ(bar(1)->geometry(), bar1);
    EXPECT_EQ(header(0)->y(), bar0.y());
    saveShot(QStringLiteral("rows-expanded"));

    named("A")->setIsShowKeyFrames(false);
    m_timeline->isShowKeyFramePanel(false, bar(0));
    EXPECT_EQ(m_timeline->barDocumentView()->height(), 58);
    EXPECT_EQ(m_timeline->keyFramesPanelOf(named("A")), nullptr);
    EXPECT_EQ(bar(0)->geometry(), bar0);
    // Collapsing with no panel moves nothing.
    m_timeline->isShowKeyFramePanel(false, bar(1));
    EXPECT_EQ(m_timeline->barDocumentView()->height(), 58);
}

TEST_F(TimelineRows, RemovalAndTheCurrentHeaderAcrossRebuilds)
{
    open(ProjectBuilder().annotation("A", 1, 3).annotation("B", 2, 2));
    m_project->setCurrentSource(named("B"));
    EXPECT_TRUE(header(1)->isSelected());
    EXPECT_FALSE(header(0)->isSelected());
    // A rebuild keeps the highlight.
    m_timeline->setShowType(128);
    EXPECT_TRUE(header(1)->isSelected());

    PostCount variations("VideoSourcesVariation");
    m_timeline->removeAnnotation(bar(0));
    EXPECT_EQ(variations.count, 1);
    EXPECT_EQ(storedOrder(), QStringLiteral("B"));
    ASSERT_EQ(m_timeline->tagViews().size(), 1u);
    EXPECT_TRUE(header(0)->isSelected());
    // The undo puts the layer back in its row and in the stored order, so
    // a reorder afterwards starts from what the rows show.
    OVUndoManager::defaultManager().undo();
    ASSERT_EQ(m_timeline->tagViews().size(), 2u);
    EXPECT_EQ(bar(0)->tagInfo(), named("A"));
    EXPECT_EQ(storedOrder(), QStringLiteral("A B"));
}

TEST_F(TimelineRows, ReorderingThreeLayersWithUndo)
{
    // Rows from the bottom A, B, C; pitch 29, document 87 high: mid lines
    // (y up) 67.5, 38.5, 9.5 from the top row down.
    struct Row {
        const char *name;
        int row;
        std::initializer_list<double> path;
        const char *order;
    };
    for (const Row &row : {Row{"A to the top", 0, {20, 30, 45, 60, 72}, "B C A"},
                           Row{"C to the bottom", 2, {65, 50, 35, 20, 8}, "C A B"},
                           Row{"B up one", 1, {50, 62, 72}, "A C B"},
                           Row{"A away and back", 0, {20, 35, 50, 35, 20, 8}, "A B C"},
                           Row{"B dropped in place", 1, {44, 41}, "A B C"}}) {
        SCOPED_TRACE(row.name);
        open(ProjectBuilder().annotation("A", 0, 2).annotation("B", 0, 2).annotation("C", 0, 2));
        ASSERT_EQ(m_timeline->indexDocumentView()->height(), 87);
        PostCount adjusted("AdjustOrderNotification");
        OVUndoManager &undo = OVUndoManager::defaultManager();
        ASSERT_TRUE(quiblet::test::madeOneUndoGroup(undo, [&] { dragHeader(row.row, row.path); }));
        EXPECT_EQ(storedOrder(), QString::fromLatin1(row.order));
        EXPECT_EQ(savedOrder(), QString::fromLatin1(row.order));
        EXPECT_EQ(adjusted.count, 1);
        // The rows rebuilt in the new order, numbered from the bottom.
        QStringList rows;
        for (TimeLineTagView *each : m_timeline->tagViews()) rows << each->tagInfo()->tagName();
        EXPECT_EQ(rows.join(QLatin1Char(' ')), QString::fromLatin1(row.order));
        undo.undo();
        EXPECT_EQ(storedOrder(), QStringLiteral("A B C"));
        EXPECT_EQ(savedOrder(), QStringLiteral("A B C"));
    }
}

TEST_F(TimelineRows, HeaderClicksSelectTheLayerAndMutedAudioIsGrey)
{
    open(ProjectBuilder().annotation("A", 1, 3).annotation("M", 2, 4, 3, {{QStringLiteral("audioType"), 1}}));
    PostCount selected("SelectedViewNotification");
    // A click (less than 15 points of travel) toggles the header and
    // selects or clears its layer; the other header is cleared.
    header(1)->setSelected(true);
    send(header(0), QEvent::MouseButtonPress, QPointF(20, 10), Qt::LeftButton, Qt::LeftButton);
    send(header(0), QEvent::MouseButtonRelease, QPointF(30, 12), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(header(0)->isSelected());
    EXPECT_FALSE(header(1)->isSelected());
    EXPECT_EQ(m_project->currentSource(), named("A"));
    EXPECT_EQ(selected.count, 1);
    send(header(0), QEvent::MouseButtonPress, QPointF(20, 10), Qt::LeftButton, Qt::LeftButton);
    send(header(0), QEvent::MouseButtonRelease, QPointF(20, 10), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(header(0)->isSelected());
    EXPECT_EQ(m_project->currentSource(), nullptr);

    // A muted music layer: bar and header flat "#CCCCCC", its colours back
    // once unmuted.
    named("M")->parameter()->setIsMute(true);
    const QColor grey(0xCC, 0xCC, 0xCC);
    EXPECT_EQ(header(1)->grab().toImage().pixelColor(50, 12), grey);
    EXPECT_EQ(bar(1)->grab().toImage().pixelColor(100, 12), grey);
    named("M")->parameter()->setIsMute(false);
    EXPECT_NE(header(1)->grab().toImage().pixelColor(50, 12), grey);

    // The Start/End tooltip during a move shows the times on the clock.
    const QPointF press(100, 10);
    send(bar(0), QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    for (double dx : {0.0, 48.0}) {
        const QPointF global = bar(0)->mapToGlobal(press) + QPointF(dx, 0);
        QMouseEvent move(QEvent::MouseMove, bar(0)->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(bar(0), &move);
    }
    ASSERT_NE(bar(0)->startEndView(), nullptr);
    EXPECT_EQ(bar(0)->startEndView()->startText(), QStringLiteral("Start:00:00:01.1"));
    EXPECT_EQ(bar(0)->startEndView()->endText(), QStringLiteral("End:00:00:04.1"));
}

TEST_F(TimelineRows, TrimAndZoomToolsOnABar)
{
    open(ProjectBuilder().annotation("T", 1, 3));
    TimeLineTagView *layer = bar(0);
    // Trim tool, a press in the middle: the highlight toggles, nothing moves.
    GeneralModel::shared().setCurrentCursorType(2);
    dragBar(layer, 300, {0, 100});
    EXPECT_FLOAT_EQ(float(named("T")->startTime()), 1.0f);
    EXPECT_FLOAT_EQ(float(named("T")->duration()), 3.0f);
    // Zoom tool: no gesture at all.
    GeneralModel::shared().setCurrentCursorType(5);
    dragBar(layer, 5, {0, 100});
    EXPECT_EQ(layer->gesture(), timeline::BarGesture::None);
    EXPECT_FLOAT_EQ(float(named("T")->startTime()), 1.0f);
    // Position tool: a press at an end moves the bar.
    GeneralModel::shared().setCurrentCursorType(3);
    dragBar(layer, 5, {0, 48});
    EXPECT_FLOAT_EQ(float(named("T")->startTime()), 1.1f);
    EXPECT_FLOAT_EQ(float(named("T")->duration()), 3.0f);
    GeneralModel::shared().setCurrentCursorType(1);
}

TEST_F(TimelineRows, HeaderDragDimsTheOthersAndScrollsNearTheEdge)
{
    // Twelve rows (348 points) in a header column about 250 high.
    ProjectBuilder builder;
    const char *names[] = {"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "L11"};
    for (const char *name : names) builder.annotation(name, 0, 2);
    open(builder);
    IndexScrollDocumentView *document = m_timeline->indexDocumentView();
    TimelineScrollArea *column = m_timeline->indexScrollView();
    ASSERT_GT(document->height(), column->viewport()->height());
    column->scrollContentTo(QPoint(0, document->height() - column->viewport()->height()));
    const int before = column->visibleOrigin().y();

    TagIndexView *dragged = header(0);
    send(dragged, QEvent::MouseButtonPress, QPointF(20, 10), Qt::LeftButton, Qt::LeftButton);
    auto moveTo = [&](double yUp) {
        const QPointF global = document->mapToGlobal(QPointF(50, document->height() - yUp));
        QMouseEvent move(QEvent::MouseMove, dragged->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(dragged, &move);
    };
    moveTo(12);
    moveTo(20);
    EXPECT_DOUBLE_EQ(header(1)->alphaValue(), 0.7);
    EXPECT_DOUBLE_EQ(dragged->alphaValue(), 1.0);
    EXPECT_DOUBLE_EQ(bar(1)->alphaValue(), 0.7);
    EXPECT_DOUBLE_EQ(bar(0)->alphaValue(), 1.0);
    // Held within a third of a row of the visible top: a quarter row every
    // 0.3 s.
    const double visibleTopUp = document->height() - column->visibleOrigin().y();
    moveTo(visibleTopUp - 5);
    ASSERT_NE(document->autoScrollTimer(), nullptr);
    EXPECT_EQ(document->autoScrollTimer()->interval(), 300);
    document->autoScroll();
    document->autoScroll();
    EXPECT_EQ(column->visibleOrigin().y(), before - 14);
    // Moving away stops it; the release restores every row.
    moveTo(visibleTopUp - 60);
    EXPECT_EQ(document->autoScrollTimer(), nullptr);
    const QPointF global = document->mapToGlobal(QPointF(50, 60));
    QMouseEvent release(QEvent::MouseButtonRelease, dragged->mapFromGlobal(global), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dragged, &release);
    for (TagIndexView *each : m_timeline->tagIndexViews()) EXPECT_DOUBLE_EQ(each->alphaValue(), 1.0);
}
