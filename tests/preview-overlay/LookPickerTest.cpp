// The look picker: its twenty entries, which entry shows the look in force,
// the starting picture, applying a look (undo, save, "selectedItem",
// analytics), the drag without a selected track clip, the cell preview,
// the pictures going through their looks without waiting for a busy
// processing queue, and a late first frame or thumbnail of a clip no
// longer shown.
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/FilterDragRecord.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/model/sources/SourceMediaServices.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/preview/FilterCellItem.h"
#include "app/preview/FilterListView.h"
#include "tests/preview-overlay/OverlayTestSupport.h"
#include "platform/gpu/ProcessingQueue.h"
#include "tests/support/QueueHold.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace overlaytest;
using quiblet::test::ProjectBuilder;

namespace {

// Notifications the tests count: the first follows a look applied by a click, the second a change
// to a different clip.
const QString kSelectedItem = QStringLiteral("selectedItem");
const QString kWillPlayVideo = QStringLiteral("willPlayVideo");

// What the picker handed to the drag starter. The record is empty when the MIME data could not be
// read back as one.
struct CapturedDrag {
    QWidget *cell = nullptr;
    std::optional<FilterDragRecord> record;
    QSize picture;
};

// Gives each test a project with clips A and B and the annotation T. Analytics events and drags
// are diverted into the two vectors at the end, so a test can check what a press caused.
class LookPicker : public OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        open(ProjectBuilder().videos(0, {{"A", 3}, {"B", 2}}).annotation("T", 0, 2));
        // Observing starts after the project is open, so notifications posted while it loads are
        // not counted.
        observe(kSelectedItem);
        observe(kWillPlayVideo);
        GeneralModel::setTrackers(
            [this](const QString &category, const QString &action, const QString &label, const QVariant &) {
                events.append(category + QLatin1Char('/') + action + QLatin1Char('/') + label);
            },
            nullptr);
    }
    void TearDown() override
    {
        // The tracker is static and its lambda holds this fixture, so it must go before the
        // fixture does.
        GeneralModel::setTrackers(nullptr, nullptr);
        OverlayTest::TearDown();
    }

    // A picker on the project whose frames are `frame`, showing clip A.
    std::unique_ptr<FilterListView> picker(const QImage &frame = rampPicture(1920, 1080))
    {
        auto list = std::make_unique<FilterListView>(project);
        // The pane answers from the event loop.
        list->setImageBlock([frame](std::function<void(QImage)> answer) {
            // The answer is queued, so setSource() returns before the cells exist. The wait in
            // thumbnailsShown() runs the event loop that delivers it.
            platform::gpu::performOnMainQueueAsync([answer = std::move(answer), frame] { answer(frame); });
        });
        list->setDragStarter([this](QWidget *cell, std::unique_ptr<QMimeData> mime, const QPixmap &picture,
                                    const QPoint &) {
            drags.push_back({cell, FilterDragRecord::recordFromMimeData(*mime), picture.size()});
        });
        // Both hooks must be in place by now, because setSource() asks the image block for a frame
        // straight away.
        list->setSource(named("A"));
        // An ASSERT cannot be used here, since it would return without a value from a function
        // that has to return the picker.
        EXPECT_TRUE(thumbnailsShown(*list));
        return list;
    }
    // Waits until the twenty cells are there and each shows its picture.
    static bool thumbnailsShown(const FilterListView &list)
    {
        // The count is tested first because none_of is true for an empty list, which would end the
        // wait before any cell was built.
        return QTest::qWaitFor([&list] {
            return list.cells().size() == 20u && std::none_of(list.cells().begin(), list.cells().end(),
                                [](const FilterCellItem *cell) { return cell->isImagePending(); });
        }, 20000);
    }
    static bool previewFrameShown(FilterCellItem &cell)
    {
        return QTest::qWaitFor([&cell] { return !cell.isImagePending(); }, 20000);
    }
    // Here index() is the look type, not the position in the list: past the gap at 6 the two
    // differ by one. Gives null when no cell has the type.
    static FilterCellItem *cellOfType(const FilterListView &list, qint32 type)
    {
        for (FilterCellItem *cell : list.cells())
            if (cell->index() == type)
                return cell;
        return nullptr;
    }
    // Returns all highlighted types in cell order, so comparing the list also catches two cells
    // highlighted at once.
    static QList<qint32> highlighted(const FilterListView &list)
    {
        QList<qint32> types;
        for (FilterCellItem *cell : list.cells())
            if (cell->isHighlighted())
                types.append(cell->index());
        return types;
    }
    // Writes the clip's parameters directly, past the picker's own click handling.
    void setLook(const char *clip, bool supportFilter, qint32 type)
    {
        named(clip)->parameter()->setIsSupportFilter(supportFilter);
        named(clip)->parameter()->setFilterType(type);
    }

    QStringList events;
    std::vector<CapturedDrag> drags;
};

TEST_F(LookPicker, EntriesSkipTypeSixAndKeepTheirNames)
{
    const auto list = picker();
    ASSERT_EQ(list->cells().size(), 20u);
    // Up to entry 5 the type equals the position. From entry 6 on it is one more, so entry 6 has
    // type 7 and the last entry, 19, has type 20.
    const struct {
        int entry;
        const char *name;
        qint32 type;
    } rows[] = {{0, "None", 0}, {5, "Forest", 5}, {6, "Gold", 7}, {7, "Sky", 8}, {16, "Blue Velvet", 17},
                {19, "Thames", 20}};
    for (const auto &row : rows) {
        const LookEntry &entry = list->cells().at(size_t(row.entry))->representedObject();
        EXPECT_EQ(entry.name, QString::fromLatin1(row.name)) << row.entry;
        EXPECT_EQ(entry.type, row.type) << row.entry;
    }
    EXPECT_EQ(cellOfType(*list, 6), nullptr);
}

TEST_F(LookPicker, TheCellsFitTheWidthOfThePickerColumn)
{
    // The workspace's column is 288 points wide: the cells wrap inside it
    // and the list scrolls only downwards.
    const auto list = picker();
    list->resize(288, 433);
    list->show();
    QCoreApplication::processEvents();
    ASSERT_FALSE(list->cells().empty());
    for (FilterCellItem *cell : list->cells()) {
        // mapTo() adds up the offsets of every widget between the cell and the list, so the edge
        // is measured in the list's own coordinates.
        const QRect inList(cell->mapTo(list.get(), QPoint()), cell->size());
        EXPECT_LE(inList.right(), list->width()) << cell->representedObject().name.toStdString();
    }
}

TEST_F(LookPicker, OnlyTheLookInForceIsHighlighted)
{
    // With the look switch off nothing is highlighted, not even "None" for type 0. Type 6
    // highlights nothing either, as it has no cell.
    const struct {
        bool supportFilter;
        qint32 type;
        QList<qint32> highlighted;
    } rows[] = {{true, 8, {8}}, {false, 8, {}}, {true, 0, {0}}, {false, 0, {}}, {true, 6, {}}, {true, 20, {20}}};
    for (const auto &row : rows) {
        setLook("A", row.supportFilter, row.type);
        // A new picker for each row, so the highlight comes from the clip's state at building time
        // and not from a later refresh.
        const auto list = picker();
        EXPECT_EQ(highlighted(*list), row.highlighted) << row.supportFilter << " " << row.type;
        for (FilterCellItem *cell : list->cells())
            EXPECT_EQ(cell->representedObject().isHighlight, cell->isHighlighted());
    }
}

TEST_F(LookPicker, StartingPictureIs400OnItsLongerSide)
{
    // 1920x1080 shrinks by 400/1920, which makes the height 1080 * 400 / 1920 = 225. The 200x100
    // frame shows that small pictures are enlarged too.
    const struct {
        QSize frame;
        QSize start;
    } rows[] = {{{1920, 1080}, {400, 225}}, {{1080, 1920}, {225, 400}}, {{200, 100}, {400, 200}}};
    for (const auto &row : rows) {
        EXPECT_EQ(FilterListView::startImage(rampPicture(row.frame.width(), row.frame.height())).size(), row.start);
        const auto list = picker(rampPicture(row.frame.width(), row.frame.height()));
        ASSERT_FALSE(list->cells().empty());
        // The first cell is "None" and the last has type 20: going through a look keeps the
        // picture's size.
        EXPECT_EQ(list->cells().front()->image().size(), row.start);
        EXPECT_EQ(list->cells().back()->image().size(), row.start);
    }
}

TEST_F(LookPicker, TheSameClipAgainRebuildsNothing)
{
    const auto list = picker();
    // A copy of the cell pointers. Equal pointers afterwards mean that the same cells are still in
    // place.
    const auto cells = list->cells();
    list->setSource(named("A"));
    // The one notification comes from picker(), which has already shown clip A.
    EXPECT_EQ(posted(kWillPlayVideo).size(), 1);
    EXPECT_EQ(list->cells(), cells);
    list->setSource(named("B"));
    EXPECT_EQ(posted(kWillPlayVideo).size(), 2);
}

TEST_F(LookPicker, ClickAppliesTheLookWithUndoSaveAndAnalytics)
{
    const auto list = picker();
    // With a track clip as the current source a press applies the look; without one it starts a
    // drag.
    project->setCurrentSource(named("A"));
    project->setNeedSave(false);
    FilterCellItem *gold = cellOfType(*list, 7);
    gold->press(QPoint(5, 5));
    // Closes the undo group, so that this click and the next are separate steps. In one shared
    // group the first undo would take back both.
    endUserEvent();
    const OVSourceParameter *parameter = named("A")->parameter();
    EXPECT_EQ(parameter->filterType(), 7);
    EXPECT_TRUE(parameter->isSupportFilter());
    EXPECT_TRUE(project->isNeedSave());
    EXPECT_TRUE(QFile::exists(named("A")->parameterFilePathWithProjectPath(project->projectPath())));
    EXPECT_EQ(events, QStringList{QStringLiteral("Effect/Success/Effect_Success_Filter_gav3")});
    ASSERT_EQ(posted(kSelectedItem).size(), 1);
    // The notification carries the applied entry itself as its object.
    EXPECT_EQ(posted(kSelectedItem).at(0).value<LookEntry>(), gold->representedObject());
    EXPECT_EQ(highlighted(*list), QList<qint32>{7});
    EXPECT_TRUE(drags.empty());

    // "None" sets type 0 and leaves the look switch as it was; no event.
    cellOfType(*list, 0)->press(QPoint(5, 5));
    endUserEvent();
    EXPECT_EQ(parameter->filterType(), 0);
    EXPECT_TRUE(parameter->isSupportFilter());
    EXPECT_EQ(events.size(), 1);
    EXPECT_EQ(highlighted(*list), QList<qint32>{0});

    // Undo restores Gold, and the picker highlights it again.
    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(parameter->filterType(), 7);
    EXPECT_EQ(highlighted(*list), QList<qint32>{7});
    // The second undo takes back the first click. Type 0 is highlighted only while the look switch
    // is on, so this also shows that the switch is still on.
    OVUndoManager::defaultManager().undo();
    EXPECT_EQ(parameter->filterType(), 0);
    EXPECT_EQ(highlighted(*list), QList<qint32>{0});
}

TEST_F(LookPicker, WithoutASelectedTrackClipACellDrags)
{
    const auto list = picker();
    // No source at all and an annotation: neither is a clip on the track, so both must lead to a
    // drag.
    for (const SourcePtr &current : {SourcePtr(), named("T")}) {
        drags.clear();
        project->setCurrentSource(current);
        // Type 3 with the switch off differs from what applying look 20 would leave, so the checks
        // below would notice a press that also changed clip A.
        setLook("A", false, 3);
        cellOfType(*list, 20)->press(QPoint(5, 5));
        ASSERT_EQ(drags.size(), 1u);
        EXPECT_EQ(drags[0].cell, cellOfType(*list, 20));
        EXPECT_EQ(drags[0].record, FilterDragRecord(FilterDragRecord::Use::Filter, 20));
        EXPECT_FALSE(drags[0].picture.isEmpty());
        EXPECT_EQ(named("A")->parameter()->filterType(), 3);
        EXPECT_FALSE(named("A")->parameter()->isSupportFilter());
        EXPECT_TRUE(posted(kSelectedItem).isEmpty());
        EXPECT_TRUE(events.isEmpty());
    }
}

TEST_F(LookPicker, APreviewRunsTheStripThroughTheLookAndStopsAtItsEnd)
{
    const auto list = picker();
    project->setCurrentSource(named("A"));
    auto *video = dynamic_cast<OVVideoSource *>(named("A").get());
    ASSERT_NE(video, nullptr);
    auto frame = [](const QImage &image) { return QVariantMap{{QStringLiteral("image"), image}}; };
    // Four frames, counted from 0, with frame 2 empty. The last has its own size so that the
    // picture's size tells which frame is shown.
    video->setThumbnailsArray({frame(rampPicture(64, 36)), frame(rampPicture(64, 36)), frame(QImage()),
                               frame(rampPicture(48, 27))});
    FilterCellItem *kyoto = cellOfType(*list, 16);
    FilterCellItem *sky = cellOfType(*list, 8);
    // Starting the second preview must stop the first, so one cell plays at a time.
    sky->playAction();
    kyoto->playAction();
    EXPECT_FALSE(sky->isPlaying());
    ASSERT_TRUE(kyoto->isPlaying());
    EXPECT_TRUE(kyoto->playButton()->isHidden());
    kyoto->timerAction();  // frame 1
    // The frame reaches the cell asynchronously through the processing queue, so each tick is
    // followed by a wait before the picture is checked.
    ASSERT_TRUE(previewFrameShown(*kyoto));
    // Preview frames keep their own size and are not scaled to 400 like the starting picture.
    EXPECT_EQ(kyoto->image().size(), QSize(64, 36));
    kyoto->timerAction();  // frame 2 is empty: frame 3
    ASSERT_TRUE(previewFrameShown(*kyoto));
    EXPECT_EQ(kyoto->image().size(), QSize(48, 27));
    // Frame 3 was the last one. Two more ticks are certain to run past it.
    kyoto->timerAction();
    kyoto->timerAction();  // past the end
    EXPECT_FALSE(kyoto->isPlaying());
    EXPECT_FALSE(kyoto->playButton()->isHidden());

    // A clip without frames ends the preview at its first tick.
    video->setThumbnailsArray({});
    kyoto->playAction();
    kyoto->timerAction();
    EXPECT_FALSE(kyoto->isPlaying());
}

// The twenty thumbnails and a preview's frames go through their looks on
// the processing queue: with the queue busy the picker is built and the
// preview ticks without waiting, and the pictures show once the queue runs
// again (the newest frame of the preview last).
TEST_F(LookPicker, ThumbnailsAndPreviewFramesDoNotWaitForABusyQueue)
{
    project->setCurrentSource(named("A"));
    auto *video = dynamic_cast<OVVideoSource *>(named("A").get());
    ASSERT_NE(video, nullptr);
    auto frame = [](const QImage &image) { return QVariantMap{{QStringLiteral("image"), image}}; };
    video->setThumbnailsArray({frame(rampPicture(64, 36)), frame(rampPicture(64, 36)), frame(rampPicture(48, 27))});
    std::unique_ptr<FilterListView> list;
    {
        // Keeps the processing queue busy until release(), so no look can be finished inside this
        // block.
        quiblet::test::QueueHold hold;
        list = std::make_unique<FilterListView>(project);
        // This block answers at once, unlike the one in picker(), so the cells exist as soon as
        // setSource() returns and need no event loop.
        list->setImageBlock([](std::function<void(QImage)> answer) { answer(rampPicture(1920, 1080)); });
        list->setSource(named("A"));
        ASSERT_EQ(list->cells().size(), 20u);
        FilterCellItem *kyoto = cellOfType(*list, 16);
        kyoto->playAction();
        kyoto->timerAction();
        // The second tick reaches the last frame while the picture of the first is still waiting
        // for the queue.
        kyoto->timerAction();
        // Delivers whatever is already posted, so the empty pictures below are not merely results
        // waiting in the event loop.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(kyoto->image().isNull());
        EXPECT_TRUE(list->cells().front()->isImagePending());
        ASSERT_TRUE(hold.release()) << "the main thread waited for the processing queue";
    }
    ASSERT_TRUE(thumbnailsShown(*list));
    EXPECT_EQ(list->cells().front()->image().size(), QSize(400, 225));
    // The newest frame, 48x27, has to win over the cell's own 400x225 thumbnail and the 64x36
    // frame, both requested earlier.
    EXPECT_EQ(cellOfType(*list, 16)->image().size(), QSize(48, 27));
}

// Media services whose first frames arrive when the test says so.
class HeldFrames : public SourceMediaServices {
public:
    // Stores the answer instead of loading anything. The receiver object is not kept, so a stored
    // answer should be run only while the picker still exists.
    void videoFrameImage(const QString &path, double, const QSize &, QObject *,
                         std::function<void(QImage)> done) override
    {
        pending.emplace_back(path, std::move(done));
    }
    std::vector<std::pair<QString, std::function<void(QImage)>>> pending;
};

TEST_F(LookPicker, ALateFirstThumbnailOfAnotherClipIsIgnored)
{
    QTemporaryDir media;
    auto held = std::make_unique<HeldFrames>();
    // setShared() takes the ownership; this plain pointer is for reaching the stored answers until
    // the services are replaced at the end.
    HeldFrames *frames = held.get();
    SourceMediaServices::setShared(std::move(held));
    std::vector<SourcePtr> clips;
    for (const char *name : {"M", "N"}) {
        const QString path = media.filePath(QString::fromLatin1(name) + QStringLiteral(".mov"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        clips.push_back(quiblet::test::makeSource(name, 1, 0, 2, 0, {{QStringLiteral("filePath"), path}}));
    }
    // Only the picker's own requests count.
    frames->pending.clear();
    FilterListView list(project);
    // The pane has no frame of either clip: each starts from its thumbnail.
    std::vector<std::function<void(QImage)>> paneAnswers;
    // Holds the pane's answers in request order: the first belongs to clip M, the second to clip
    // N.
    list.setImageBlock([&paneAnswers](std::function<void(QImage)> answer) { paneAnswers.push_back(std::move(answer)); });
    list.setSource(clips[0]);
    ASSERT_EQ(paneAnswers.size(), 1u);
    EXPECT_TRUE(frames->pending.empty()) << "the thumbnail is asked for only when the pane gives no frame";
    // A null picture means that the pane has no frame, which sends the picker to the clip's first
    // thumbnail.
    paneAnswers[0](QImage());
    list.setSource(clips[1]);
    ASSERT_EQ(paneAnswers.size(), 2u);
    paneAnswers[1](QImage());
    ASSERT_EQ(frames->pending.size(), 2u);
    // The answer for M arrives while N is shown. The sizes 40x30 and 32x32 tell the two clips'
    // pictures apart.
    frames->pending[0].second(rampPicture(40, 30));
    EXPECT_TRUE(list.cells().empty());
    // A late frame of the first clip from the pane is ignored too.
    paneAnswers[0](rampPicture(1920, 1080));
    EXPECT_TRUE(list.cells().empty());
    frames->pending[1].second(rampPicture(32, 32));
    ASSERT_EQ(list.cells().size(), 20u);
    ASSERT_TRUE(thumbnailsShown(list));
    EXPECT_EQ(list.cells().front()->representedObject().source, clips[1]);
    // The thumbnail is used at its own size, while a frame from the pane is scaled to 400 on its
    // longer side.
    EXPECT_EQ(list.cells().front()->image().size(), QSize(32, 32));
    SourceMediaServices::setShared(nullptr);
}

} // namespace
