// The selected clip of a track compositor, on a compositor stand-in that
// records what it is asked and answers frames when the test says so: the
// still frame (from the selected clip's own player, with its look, within
// 40 dB of the frame the views showed, never waited for), the
// views' alpha on selecting and deselecting, the playhead leaving and coming
// back, edits made elsewhere with the pipeline builds they cause, and "Auto
// Fit".
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/preview/ClipAutoFit.h"
#include "app/preview/ClipSelection.h"
#include "app/preview/ClipSelectionHost.h"
#include "app/preview/ClipStillFrame.h"
#include "app/preview/PlayItemView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/gpu/ProcessingQueue.h"
#include "tests/preview-overlay/OverlayTestSupport.h"
#include "tests/support/QueueHold.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace overlaytest;
using quiblet::test::ProjectBuilder;

namespace {

// One recorded updateVideoWithTime call, its fields in the order of the arguments, so {1, true,
// false} reads as time 1, seek, no refresh. The defaulted comparison lets a test compare the whole
// list of calls, in order, with an expected one.
struct Update {
    double time;
    bool seek;
    bool refresh;
    bool operator==(const Update &other) const = default;
};

// The host's questions are answered from plain public fields, and its commands are appended to
// lists or counted. Nothing here tells the selection that a field changed: a test sets the clip
// and the time itself and then calls the selection.
class Compositor : public ClipSelectionHost {
public:
    std::shared_ptr<OVSource> currentClip() const override { return clip; }
    double currentTime() const override { return time; }
    bool isPlaying() const override { return playing; }
    void setOutputAlpha(double value) override { alpha = value; }
    // The frames are answered when the test says so (answerFrames), as a
    // player answers later.
    void askClipFrame(const std::shared_ptr<OVSource> &of, std::function<void(QImage)> answer) override
    {
        // The request goes into two lists: framesAsked keeps counting requests after their answers
        // were given, while pendingAnswers holds only those still to be answered.
        framesAsked.push_back(of);
        pendingAnswers.emplace_back(of, std::move(answer));
    }
    void answerFrames()
    {
        // The list is emptied before the first answer runs, so a request made from inside an
        // answer lands in the fresh list and waits for the next call, instead of growing the
        // vector being walked.
        const auto answers = std::exchange(pendingAnswers, {});
        for (const auto &[of, answer] : answers)
            answer(frames.value(of.get()));
    }
    qint32 clipOrientation(const std::shared_ptr<OVSource> &) override { return 3; }
    void refreshItemImageView() override { ++itemRefreshes; }
    void clearOutputSources() override { ++sourceClears; }
    void updateVideoWithTime(double at, bool seek, bool refresh) override { updates.push_back({at, seek, refresh}); }
    void pixovaViewClearColor() override { ++clearColors; }
    void changeFrameAspect() override { ++aspectChanges; }
    void reloadData() override { ++reloads; }
    void deleteClip(const std::shared_ptr<OVSource> &of) override { deleted.push_back(of); }

    int pipelineBuilds() const
    {
        // Counts only the updates that ask for a refresh; a plain seek, such as {1, true, false},
        // is not a pipeline build.
        return int(std::count_if(updates.begin(), updates.end(), [](const Update &u) { return u.refresh; }));
    }

    std::shared_ptr<OVSource> clip;
    double time = 0;
    bool playing = false;
    // Starts outside the 0 to 1 range, so a later 0 proves that the selection set it and is not
    // just the initial value.
    double alpha = -1;
    // Keyed by the clip's address. A clip without an entry is answered with a null image, as
    // QHash::value gives a default one.
    QHash<const OVSource *, QImage> frames;
    std::vector<std::shared_ptr<OVSource>> framesAsked;
    std::vector<std::pair<std::shared_ptr<OVSource>, std::function<void(QImage)>>> pendingAnswers;
    std::vector<Update> updates;
    std::vector<std::shared_ptr<OVSource>> deleted;
    int itemRefreshes = 0, sourceClears = 0, clearColors = 0, aspectChanges = 0, reloads = 0;
};

// Peak signal-to-noise ratio in dB over the red, green and blue values. A difference of 1 in every
// channel gives a mean square error of 1 and about 48.1 dB; the 40 dB the tests ask for allows an
// error of about 6.5. Different sizes give 0, which fails such a check, and identical pictures
// give 99 in place of a division by zero. Two null images give 0 / 0, a NaN, which fails a >=
// check as well.
double psnr(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 0;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += d * d;
        }
    const double mse = sum / (3.0 * x.width() * x.height());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Track 0: A (video, 0-3) and B (video, 3-5) whose media files exist.
class Selection : public OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        ASSERT_TRUE(media.isValid());
        ProjectBuilder builder;
        builder.videos(0, {{"A", 3}, {"B", 2}});
        for (const char *name : {"A", "B"}) {
            const QString path = media.filePath(QString::fromLatin1(name) + QStringLiteral(".mov"));
            QFile file(path);
            // Opening for writing creates the file, and it stays empty: the path exists, but the
            // pictures come from the compositor's frames, not from decoding.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            builder.with(name, {{QStringLiteral("filePath"), path}});
        }
        open(builder);
        for (const char *name : {"A", "B"}) {
            // Base frame and export size agree, so A fills a 1920 x 1080 canvas until a test
            // changes one of them.
            named(name)->setBaseFrame(QRectF(0, 0, 1920, 1080));
            named(name)->setExportSize(QSizeF(1920, 1080));
        }
        // The two pictures are easy to tell apart, a coloured ramp for A and plain blue for B, so
        // a frame of the wrong clip fails the PSNR check.
        compositor.frames.insert(named("A").get(), rampPicture(192, 108));
        QImage blue(192, 108, QImage::Format_ARGB32_Premultiplied);
        blue.fill(Qt::blue);
        compositor.frames.insert(named("B").get(), blue);
        compositor.clip = named("A");
        compositor.time = 1;
        scene.setSceneRect(0, 0, 1160, 640);
        selection = std::make_unique<ClipSelection>(compositor, project, scene, 0);
        // The layer is 960 x 540 in a scene 640 high, which matches the 1920 x 1080 canvas at the
        // scale of 0.5 set next. Its y counts from below: 640 - 60 - 540 = 40 is the top of A's
        // box in scene coordinates.
        selection->setLayer(QRectF(100, 60, 960, 540), 640);
        project->setScale(0.5f);
    }
    void TearDown() override
    {
        // The selection was built on the project, which this class does not own, so it goes before
        // the base fixture tears down. Some tests have reset it already, and a second reset does
        // nothing.
        selection.reset();
        OverlayTest::TearDown();
    }
    // Selects the compositor's clip and then forgets what selecting asked for, so a test sees only
    // what its own steps cause. The dropped request is never answered, so no still frame arrives
    // from it. The counters (sourceClears, aspectChanges, reloads and the like) are not reset; a
    // test that calls this repeatedly has to compare differences.
    void select()
    {
        project->setCurrentSource(compositor.clip);
        selection->setIsSeleted(true);
        compositor.framesAsked.clear();
        compositor.pendingAnswers.clear();
        compositor.updates.clear();
    }
    // Answers the frames asked for and waits until the still frame shows.
    bool stillFrameShown()
    {
        // The answer has to come first, as it is what starts the work whose end the event loop
        // then brings. The wait gives false after 20 s, and true at once if nothing is pending.
        compositor.answerFrames();
        return QTest::qWaitFor([this] { return !selection->isStillFramePending(); }, 20000);
    }
    // Time and clip are both set before the call, because currentTimeChanged carries no arguments
    // and the selection has to ask the host for the new position.
    void moveTo(double time, const char *clip)
    {
        compositor.time = time;
        compositor.clip = named(clip);
        selection->currentTimeChanged();
    }

    QTemporaryDir media;
    QGraphicsScene scene;
    Compositor compositor;
    // Declared last and so destroyed first, while the compositor and the scene it refers to still
    // exist.
    std::unique_ptr<ClipSelection> selection;
};

TEST_F(Selection, SelectingHidesTheViewsAndShowsTheClipsStillFrame)
{
    selection->setIsSeleted(true);
    EXPECT_TRUE(selection->isMove());
    EXPECT_EQ(compositor.alpha, 0);
    ASSERT_NE(selection->overlay(), nullptr);
    EXPECT_TRUE(selection->isOverlayShown());
    EXPECT_EQ(selection->overlay()->gestureType(), PlayItemView::Selected);
    EXPECT_EQ(selection->overlay()->source(), named("A"));
    ASSERT_EQ(compositor.framesAsked.size(), 1u);
    EXPECT_EQ(compositor.framesAsked[0], named("A"));
    ASSERT_TRUE(stillFrameShown());
    // Without a look the still frame is the frame the views showed.
    const QImage still = selection->overlay()->contentImage();
    EXPECT_GE(psnr(still, compositor.frames.value(named("A").get())), 40.0);
    // While the overlay shows, the opacity a view would have had (0.8) is overridden with 0;
    // otherwise the clip would be drawn twice, by its view and by the overlay.
    EXPECT_EQ(selection->outputAlpha(0.8), 0);
}

TEST_F(Selection, TheStillFrameIsTheSelectedClipsOwnWithItsLook)
{
    // The last player built is B's (a cross-fade into B); A is selected.
    compositor.clip = named("A");
    // Both settings are needed: the look type counts only while the switch is on, as the second
    // half of the test shows.
    named("A")->parameter()->setIsSupportFilter(true);
    named("A")->parameter()->setFilterType(3);
    selection->setIsSeleted(true);
    ASSERT_EQ(compositor.framesAsked.size(), 1u);
    EXPECT_EQ(compositor.framesAsked[0], named("A"));
    ASSERT_TRUE(stillFrameShown());
    const QImage still = selection->overlay()->contentImage();
    ASSERT_EQ(still.size(), QSize(192, 108));
    // Look 3 is black and white: the ramp loses its colour.
    const QColor pixel = still.pixelColor(150, 20);
    EXPECT_NEAR(pixel.red(), pixel.green(), 3);
    EXPECT_NEAR(pixel.green(), pixel.blue(), 3);
    // Without the look switch the look does not apply.
    named("A")->parameter()->setIsSupportFilter(false);
    // Asks for the still frame again, since the first request was used up; stillFrameShown then
    // answers this new one, made from the changed parameters.
    selection->didSeletedView();
    ASSERT_TRUE(stillFrameShown());
    EXPECT_GE(psnr(selection->overlay()->contentImage(), compositor.frames.value(named("A").get())), 40.0);
}

// Everything asked of the processing queue so far has run, and what it
// posted to the main thread too.
void settle()
{
    // The order matters: work on the queue posts its results to the main thread, so draining the
    // queue first makes sure those posts exist when they are delivered. The other way round a
    // result could be left lying in the event queue.
    platform::gpu::performOnProcessingQueueSync([] {});
    QCoreApplication::sendPostedEvents();
}

// The still frame is never waited for: selecting returns with the frame
// still to come while the event loop turns, and only the newest answer for
// the clip the overlay still shows counts; an answer after the overlay or
// the whole selection went changes nothing.
TEST_F(Selection, TheStillFrameComesWithTheAnswerAndOnlyTheNewestCounts)
{
    selection->setIsSeleted(true);
    ASSERT_TRUE(selection->isOverlayShown());
    // With queue and events drained, a frame that is still pending is waiting for the host's
    // answer and is not merely slow.
    settle();
    EXPECT_TRUE(selection->isStillFramePending());
    EXPECT_TRUE(selection->overlay()->contentImage().isNull());

    ASSERT_EQ(compositor.pendingAnswers.size(), 1u);
    // Takes the first request out of the list, so that stillFrameShown answers only the second. It
    // is called by hand afterwards with B's blue picture, which would pull the PSNR against the
    // ramp far below 40 if it were accepted.
    const auto older = std::exchange(compositor.pendingAnswers, {}).front().second;
    selection->didSeletedView();
    ASSERT_EQ(compositor.pendingAnswers.size(), 1u);
    ASSERT_TRUE(stillFrameShown());
    const QImage ramp = compositor.frames.value(named("A").get());
    EXPECT_GE(psnr(selection->overlay()->contentImage(), ramp), 40.0);
    older(compositor.frames.value(named("B").get()));
    settle();
    EXPECT_GE(psnr(selection->overlay()->contentImage(), ramp), 40.0) << "an older answer came last";

    // The playhead leaves the clip before the answer comes.
    selection->didSeletedView();
    // A's request is still open when the overlay goes. Its answer, given next, must neither fill
    // the hidden overlay nor leave the pending flag set.
    moveTo(4, "B");
    ASSERT_FALSE(selection->isOverlayShown());
    compositor.answerFrames();
    settle();
    EXPECT_FALSE(selection->isStillFramePending());
    EXPECT_TRUE(selection->overlay()->contentImage().isNull());

    // The selection goes before the answer comes.
    moveTo(1, "A");
    ASSERT_FALSE(compositor.pendingAnswers.empty());
    // The stored answer outlives the selection that made it. Calling it must not touch the
    // destroyed object; there is nothing left to compare, so the test passes by getting through
    // these calls.
    selection.reset();
    compositor.answerFrames();
    settle();
}

// A look's pass waits on a busy processing queue, the selection does not:
// the still frame shows once the queue runs again.
TEST_F(Selection, AStillFrameWithALookDoesNotWaitForABusyQueue)
{
    named("A")->parameter()->setIsSupportFilter(true);
    named("A")->parameter()->setFilterType(3);
    // Held before the selection starts, so the look's pass queues up behind it. The posted events
    // are delivered while it is held to show that the picture cannot have arrived by another way.
    quiblet::test::QueueHold hold;
    selection->setIsSeleted(true);
    compositor.answerFrames();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(selection->isStillFramePending());
    EXPECT_TRUE(selection->overlay()->contentImage().isNull());
    ASSERT_TRUE(hold.release()) << "the main thread waited for the processing queue";
    ASSERT_TRUE(QTest::qWaitFor([this] { return !selection->isStillFramePending(); }, 20000));
    const QColor pixel = selection->overlay()->contentImage().pixelColor(150, 20);
    EXPECT_NEAR(pixel.red(), pixel.blue(), 3);
}

// A's window is 0 to 3 with both ends included: at 0 and at 3 the views get the clip's opacity, at
// -0.1 and 3.5 they get 0. The expected 0.6f is a float widened to double, like the stored
// opacity; a plain 0.6 differs from it by about 2e-8, too much for EXPECT_DOUBLE_EQ.
TEST_F(Selection, DeselectingGivesTheViewsTheStaticOpacityInsideTheWindow)
{
    named("A")->setOpacity(0.6f);
    const struct {
        double time;
        double alpha;
    } rows[] = {{1, 0.6f}, {3, 0.6f}, {0, 0.6f}, {3.5, 0}, {-0.1, 0}};
    for (const auto &row : rows) {
        compositor.time = 1;
        selection->setIsSeleted(true);
        // The time changes without currentTimeChanged, so the alpha can be right only if
        // deselecting asks the host for the time itself. Each round starts at 1 again, inside the
        // clip.
        compositor.time = row.time;
        selection->setIsSeleted(false);
        EXPECT_FALSE(selection->isMove());
        EXPECT_FALSE(selection->isOverlayShown());
        EXPECT_EQ(selection->overlay()->gestureType(), PlayItemView::Idle);
        EXPECT_TRUE(selection->overlay()->contentImage().isNull());
        EXPECT_DOUBLE_EQ(compositor.alpha, row.alpha) << row.time;
    }
}

TEST_F(Selection, APlayheadLeavingTheClipShowsTheTrackAndComingBackTheStillFrame)
{
    select();
    // Time 4 lies in B. Leaving ends only the overlay: outputAlpha passes its value through again,
    // while the selection and the project's current source stay on A, which is what lets the
    // overlay return without a new selection.
    moveTo(4, "B");
    EXPECT_FALSE(selection->isOverlayShown());
    EXPECT_FALSE(selection->isMove());
    EXPECT_EQ(selection->outputAlpha(0.7), 0.7);
    EXPECT_TRUE(selection->isSeleted());
    EXPECT_EQ(project->currentSource(), named("A"));
    EXPECT_TRUE(compositor.framesAsked.empty());

    moveTo(2, "A");
    EXPECT_TRUE(selection->isOverlayShown());
    EXPECT_TRUE(selection->isMove());
    EXPECT_EQ(compositor.alpha, 0);
    ASSERT_EQ(compositor.framesAsked.size(), 1u);
    EXPECT_EQ(compositor.framesAsked[0], named("A"));
}

TEST_F(Selection, PlayingDoesNotRebuildTheStillFrame)
{
    select();
    compositor.playing = true;
    moveTo(1.5, "A");
    moveTo(2.0, "A");
    EXPECT_TRUE(compositor.framesAsked.empty());
    // Clearing the field tells the selection nothing; the one frame expected is asked for by the
    // time change that follows.
    compositor.playing = false;
    moveTo(2.5, "A");
    EXPECT_EQ(compositor.framesAsked.size(), 1u);
}

// Each row gives the posted name and state, then the still frames, updates and source clears it
// must cause. The adjustments with a non-zero state (hue 0.4, contrast 1) ask for a new still
// frame; those with state 0 (saturation, brightness) refresh the pipeline instead. The look switch
// does both, a crop change clears the sources and seeks without a refresh, and opacity causes none
// of these.
TEST_F(Selection, ParameterChangesRebuildTheStillFrameOrThePipeline)
{
    const struct {
        const char *name;
        double state;
        size_t stillFrames;
        std::vector<Update> updates;
        int sourceClears;
    } rows[] = {
        {"hue", 0.4, 1, {}, 0},
        {"contrast", 1, 1, {}, 0},
        {"saturation", 0, 0, {{1, false, true}}, 0},
        {"brightness", 0, 0, {{1, false, true}}, 0},
        {"isSupportFilter", 0, 1, {{1, true, true}}, 0},
        {"Opacity", 1, 0, {}, 0},
        {"cropType", 0, 0, {{1, true, false}}, 1},
    };
    for (const auto &row : rows) {
        select();
        const int clears = compositor.sourceClears;
        // The expectations follow with no turn of the event loop, so the selection has to react
        // within this call.
        platform::NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("SoureModifyParameter"),
            QVariantMap{{QStringLiteral("name"), QString::fromLatin1(row.name)},
                        {QStringLiteral("parameter"), QVariant()},
                        {QStringLiteral("state"), row.state}});
        EXPECT_EQ(compositor.framesAsked.size(), row.stillFrames) << row.name;
        EXPECT_EQ(compositor.updates, row.updates) << row.name;
        EXPECT_EQ(compositor.sourceClears - clears, row.sourceClears) << row.name;
    }
    // Not selected: nothing reacts.
    selection->setIsSeleted(false);
    compositor.updates.clear();
    platform::NotificationCenter::defaultCenter().postNotification(
        QStringLiteral("SoureModifyParameter"),
        QVariantMap{{QStringLiteral("name"), QStringLiteral("hue")}, {QStringLiteral("state"), 0}});
    EXPECT_EQ(compositor.pipelineBuilds(), 0);
}

// The undo steps go through the undo manager, as the inspector records
// them: a look's undo (action "filter") leaves the clip alone; a keyframe
// step undone or redone (action "keyFrames") reloads the clip at the
// playhead.
TEST_F(Selection, ALookOrAKeyframeUndoUpdatesTheClip)
{
    select();
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("selectedItem"));
    EXPECT_EQ(compositor.framesAsked.size(), 1u);
    EXPECT_EQ(compositor.updates, (std::vector<Update>{{1, true, true}}));
    // Counted since the fixture was built, because select() leaves this counter alone.
    EXPECT_EQ(compositor.aspectChanges, 2);

    OVUndoManager &undoManager = OVUndoManager::defaultManager();
    OVSourceParameter &parameter = *named("A")->parameter();
    const auto opacityKey = [](double value) {
        return QVariant(QVariantMap{{QStringLiteral("time"), 0.0}, {QStringLiteral("value"), value}});
    };
    const QVariantList before{opacityKey(1.0)};
    const QVariantList after{opacityKey(0.25)};
    parameter.setOpacityAry(before);
    const qint32 look = parameter.filterType();
    // Each backup is taken before its change, since it has to hold the old value, and each
    // endUserEvent closes a step. The look and the keyframes thus become two steps, the keyframes
    // on top.
    undoManager.backupFilterWithSource(named("A"));
    parameter.setFilterType(look + 7);
    endUserEvent();
    undoManager.backupKeyFrames(parameter.opacityAry(), named("A"), QStringLiteral("Opacity"));
    parameter.setOpacityAry(after);
    endUserEvent();
    observe(QStringLiteral("UndoManagerNotification"));

    struct Row {
        const char *name;
        void (OVUndoManager::*step)();
        QString action;
        bool reloads;
        QVariantList opacityKeys;
    };
    // The order follows the undo stack: the keyframe step was recorded last, so it is undone,
    // redone and undone again before the look below it can be reached. The last column is what the
    // clip's opacity keys must be after each step.
    const Row rows[] = {
        {"the keyframe step undone", &OVUndoManager::undo, QStringLiteral("keyFrames"), true, before},
        {"the keyframe step redone", &OVUndoManager::redo, QStringLiteral("keyFrames"), true, after},
        {"the keyframe step undone again", &OVUndoManager::undo, QStringLiteral("keyFrames"), true, before},
        {"the look undone", &OVUndoManager::undo, QStringLiteral("filter"), false, before},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        notes.clear();
        compositor.updates.clear();
        const int reloads = compositor.reloads;
        (undoManager.*row.step)();
        ASSERT_EQ(posted(QStringLiteral("UndoManagerNotification")).size(), 1);
        EXPECT_EQ(posted(QStringLiteral("UndoManagerNotification"))
                      .front()
                      .toMap()
                      .value(QStringLiteral("action"))
                      .toString(),
                  row.action);
        EXPECT_EQ(parameter.opacityAry(), row.opacityKeys);
        EXPECT_EQ(compositor.reloads - reloads, row.reloads ? 1 : 0);
        // A keyframe step reloads with neither seek nor refresh, at the playhead's time 1; the
        // look step must cause no update at all.
        const std::vector<Update> updates =
            row.reloads ? std::vector<Update>{{1, false, false}} : std::vector<Update>{};
        EXPECT_EQ(compositor.updates, updates);
    }
    EXPECT_EQ(parameter.filterType(), look);
}

TEST_F(Selection, OverlayGesturesReachTheCompositor)
{
    select();
    PlayItemView &overlay = *selection->overlay();
    // Called directly with no event, as the end of a gesture: the compositor must drop its output
    // sources and seek to the current time, without a pipeline refresh.
    selection->playItemViewMouseUp(overlay, nullptr);
    EXPECT_EQ(compositor.sourceClears, 1);
    EXPECT_EQ(compositor.updates, (std::vector<Update>{{1, true, false}}));
    selection->annotationItemBaseViewDeleteAnnotation(overlay, named("A"));
    ASSERT_EQ(compositor.deleted.size(), 1u);
    EXPECT_EQ(compositor.deleted[0], named("A"));
    EXPECT_EQ(compositor.reloads, 1);
}

TEST_F(Selection, ThePressThatSelectsGoesOnAsTheDrag)
{
    // A's box lies at (100, 40, 960, 540) in the scene.
    project->setCurrentSource(nullptr);
    // Left of the box, which starts at x = 100. The next press is inside the box but at time 4,
    // past A's end at 3, and must fail too although the compositor still names A as its clip.
    EXPECT_FALSE(selection->pressAt(QPointF(50, 300)));
    EXPECT_EQ(project->currentSource(), nullptr);
    compositor.time = 4;
    EXPECT_FALSE(selection->pressAt(QPointF(300, 300)));
    compositor.time = 1;
    ASSERT_TRUE(selection->pressAt(QPointF(300, 300)));
    EXPECT_EQ(project->currentSource(), named("A"));
    EXPECT_TRUE(selection->isMove());
    ASSERT_TRUE(selection->isOverlayShown());
    // Being the mouse grabber is what sends the following move and release to the overlay, though
    // the scene itself never got a press event.
    EXPECT_EQ(scene.mouseGrabberItem(), selection->overlay());

    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setScenePos(QPointF(320, 290));
    move.setButtons(Qt::LeftButton);
    QCoreApplication::sendEvent(&scene, &move);
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    release.setScenePos(QPointF(320, 290));
    release.setButton(Qt::LeftButton);
    QCoreApplication::sendEvent(&scene, &release);
    // 20 points right and 10 up at scale 0.5.
    EXPECT_EQ(named("A")->baseFrame(), QRectF(40, 20, 1920, 1080));
    EXPECT_EQ(compositor.clearColors, 2);
}

// A frame whose chain changes nothing comes back as it is; a look or an
// adjustment away from its neutral value still takes it through the
// pipeline (both below take the colour out of the ramp).
TEST_F(Selection, TheStillFrameSkipsOnlyAChainThatChangesNothing)
{
    // The first row shows that the look switch rules over both the look and the adjustments: look
    // 3 and saturation -100 are set, yet nothing changes. In the second the saturation is ignored
    // because its group is off. Every row sets all four values, so none is left over from the row
    // before.
    const struct {
        const char *name;
        bool filter;
        int look;
        bool hueGroup;
        double saturation;
        bool grey;
    } rows[] = {
        {"look switch off", false, 3, true, -100, false},
        {"no look, no group", true, 0, false, -100, false},
        {"no look, neutral adjustments", true, 0, true, 0, false},
        {"black and white look", true, 3, false, 0, true},
        {"saturation taken out", true, 0, true, -100, true},
    };
    const QImage ramp = rampPicture(192, 108);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        OVSourceParameter &parameter = *named("A")->parameter();
        parameter.setIsSupportFilter(row.filter);
        parameter.setFilterType(row.look);
        parameter.setIsSupportHue(row.hueGroup);
        parameter.setSaturation(row.saturation);
        // Orientation 3 is upright.
        const QImage still = ClipStillFrame::videoFrame(ramp, named("A"), 3);
        ASSERT_EQ(still.size(), ramp.size());
        const QColor pixel = still.pixelColor(150, 20);
        if (row.grey) {
            EXPECT_NEAR(pixel.red(), pixel.blue(), 3);
        } else {
            // Exact equality, not a PSNR limit: a skipped chain must hand back untouched pixels.
            // Both sides are converted so that a different image format alone does not count.
            EXPECT_EQ(still.convertToFormat(QImage::Format_RGB32), ramp.convertToFormat(QImage::Format_RGB32));
        }
    }
}

// A picture clip's still frame takes its look only with the look switch
// on, and comes through the event loop either way.
TEST_F(Selection, APicturesStillFrameTakesItsLookOnlyWithTheSwitch)
{
    const QImage ramp = rampPicture(192, 108);
    for (const bool filter : {false, true}) {
        SCOPED_TRACE(filter);
        named("A")->parameter()->setIsSupportFilter(filter);
        named("A")->parameter()->setFilterType(3);
        // The optional tells an answer not yet given from an answer that is a null image. The
        // callback writes to this local, so the round has to wait for it before going on.
        std::optional<QImage> still;
        ClipStillFrame::pictureFrameAsync(ramp, named("A"), [&still](QImage answered) { still = std::move(answered); });
        // Even with the switch off, where there is no look to apply, the answer must not arrive
        // inside the call; a caller can rely on one order of events.
        EXPECT_FALSE(still);
        ASSERT_TRUE(QTest::qWaitFor([&still] { return still.has_value(); }, 20000));
        ASSERT_EQ(still->size(), ramp.size());
        const QColor pixel = still->pixelColor(150, 20);
        if (filter) {
            EXPECT_NEAR(pixel.red(), pixel.blue(), 3);
        } else {
            EXPECT_EQ(*still, ramp);
        }
    }
}

// For a 640 x 480 clip on 1920 x 1080 the ratios are 3 and 2.25; the smaller gives 1440 x 1080,
// and half of the 480 left over puts it at x = 240. Clips are scaled down the same way, as 2000 x
// 1000 becomes 1920 x 960.
TEST(ClipAutoFit, FitsByTheSmallerRatioAndCentres)
{
    const struct {
        QSizeF canvas;
        QSizeF clip;
        QRectF frame;
    } rows[] = {
        {{1920, 1080}, {1280, 720}, {0, 0, 1920, 1080}},
        {{1920, 1080}, {640, 480}, {240, 0, 1440, 1080}},
        {{1920, 1080}, {1000, 400}, {0, 156, 1920, 768}},
        {{1920, 1080}, {2000, 1000}, {0, 60, 1920, 960}},
        {{1080, 1080}, {1920, 1080}, {0, 236.25, 1080, 607.5}},
        {{1080, 1080}, {1080, 1920}, {236.25, 0, 607.5, 1080}},
        {{1080, 1080}, {500, 500}, {0, 0, 1080, 1080}},
        {{1080, 1920}, {1920, 1080}, {0, 656.25, 1080, 607.5}},
    };
    for (const auto &row : rows) {
        const auto frame = ClipAutoFit::fittedFrame(row.canvas, row.clip);
        ASSERT_TRUE(frame);
        EXPECT_EQ(*frame, row.frame) << row.clip.width() << "x" << row.clip.height();
        EXPECT_LE(frame->right(), row.canvas.width());
        EXPECT_LE(frame->bottom(), row.canvas.height());
    }
    // Sizes without a usable ratio give no frame. NaN needs its own case because every ordered
    // comparison with it is false, so a test such as width <= 0 would let it through.
    for (const QSizeF &clip : {QSizeF(0, 720), QSizeF(1280, 0), QSizeF(-4, 3), QSizeF(qQNaN(), 1)})
        EXPECT_FALSE(ClipAutoFit::fittedFrame({1920, 1080}, clip));
}

TEST_F(Selection, AutoFitWritesTheFrameDeselectsAndUpdatesInAnyCase)
{
    select();
    named("A")->setExportSize(QSizeF(2000, 1000));
    // The canvas frame in points at scale 0.5 is 1920 x 1080 project pixels.
    selection->autoFitFrame(QSizeF(960, 540));
    // The ratios are 1920 / 2000 = 0.96 and 1080 / 1000 = 1.08. The smaller gives 1920 x 960,
    // centred with (1080 - 960) / 2 = 60 below it.
    EXPECT_EQ(named("A")->baseFrame(), QRectF(0, 60, 1920, 960));
    EXPECT_FALSE(selection->isMove());
    EXPECT_FALSE(selection->isOverlayShown());
    EXPECT_EQ(compositor.updates, (std::vector<Update>{{1, true, false}}));

    // A default QSizeF is -1 x -1, which cannot be fitted: the base frame must keep its last
    // value, but the update is still sent. The list was not cleared, so a size of 2 means one more
    // call.
    named("A")->setExportSize(QSizeF());
    selection->autoFitFrame(QSizeF(960, 540));
    EXPECT_EQ(named("A")->baseFrame(), QRectF(0, 60, 1920, 960));
    EXPECT_EQ(compositor.updates.size(), 2u);
}

} // namespace
