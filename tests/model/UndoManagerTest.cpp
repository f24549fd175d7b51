// The undo history of project edits, driven through the open project of the
// store: every recorded edit is undone, redone and undone again, and the
// special flows (removal, cut, text edits, sketches, transfers, the group
// limit). The workspace, the clip list and the sketch canvas that act on
// some notices are small fakes here.

#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/Model.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/model/undo/SourceUndoManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UndoManager.h"
#include "tests/model/ProjectBuilder.h"
#include "tests/model/UndoExpectations.h"

#include <QtCore/QDir>
#include <QtCore/QStringList>
#include <QtGui/QFont>

#include <gtest/gtest.h>

#include <functional>

using quiblet::test::describeClips;
using quiblet::test::describeNames;
using quiblet::test::describeTransitions;
using quiblet::test::madeOneUndoGroup;
using quiblet::test::makeSource;
using quiblet::test::ProjectBuilder;
using quiblet::test::sourceNamed;
using quiblet::test::undoPostsExactly;

namespace {

using SourcePtr = VideoDataManager::SourcePtr;
using ProjectPtr = std::shared_ptr<VideoDataManager>;

// UndoNoticeLog spells out the same name for its own observer, so the two have to stay equal for
// the log and the fakes to see the same notices.
const QString kNotice = QStringLiteral("UndoManagerNotification");

// A keyframe list as "t:value" pairs.
QString keyFramesText(const QVariantList &list)
{
    // Rotation keyframes of 10 at time 0 and 20 at time 1 give "0:10 1:20"; an empty list gives an
    // empty string.
    QStringList parts;
    for (const QVariant &record : list)
        parts << record.toMap().value(QStringLiteral("time")).toString() + QLatin1Char(':')
                     + record.toMap().value(QStringLiteral("value")).toString();
    return parts.join(QLatin1Char(' '));
}

// Builds the record shape that keyFramesText() reads back and that the expected notices print as
// {time=0,value=10}.
QVariantMap keyFrame(double time, double value)
{
    return {{QStringLiteral("time"), time}, {QStringLiteral("value"), value}};
}

// Fixture with a small open project, the shared undo manager and a log of what gets posted. Its
// members are public because the row lambdas reach them through a UndoManagerTest reference, which
// protected access from a TEST_F body would not allow. The first test calls TearDown() and SetUp()
// itself between rows, so the two have to work as a repeatable pair.
class UndoManagerTest : public testing::Test {
public:
    void SetUp() override
    {
        // This is the shared manager and not one made for the test, so its history outlives the
        // fixture unless TearDown() empties it.
        undoManager = &OVUndoManager::defaultManager();
        auto &center = platform::NotificationCenter::defaultCenter();
        // What the views of the other subsystems do with some notices.
        center.addObserver(this, kNotice, [this](const platform::Notification &note) {
            // The payload is read as a map. Where "data" holds a project or a track instead of a
            // source, value<SourcePtr>() yields null; the dynamic_cast below then yields null too
            // and the speed branch does nothing.
            const QVariant &object = note.object;
            const QVariantMap notice = object.toMap();
            const QString action = notice.value(QStringLiteral("action")).toString();
            const SourcePtr data = notice.value(QStringLiteral("data")).value<SourcePtr>();
            // The workspace applies the speed.
            if (action == QLatin1String("speed"))
                if (auto *video = dynamic_cast<OVVideoSource *>(data.get()))
                    video->setSpeed(notice.value(QStringLiteral("others")).toDouble());
            // The clip list replaces the source.
            if (action == QLatin1String("replaceSource"))
                project->replaceOriginalSource(data, notice.value(QStringLiteral("others")).value<SourcePtr>());
        });
        // Track 0 starts as A:0-3 B:3-5 C:5-9 with one transition of 0.5 between its clips, and
        // track 1 holds D. With the annotations T, U and V this makes seven sources. Several tests
        // spell out these times and that count, so a change here has to be carried over to them.
        open(ProjectBuilder()
                 .videos(0, {{"A", 3}, {"B", 2}, {"C", 4}})
                 .videos(1, {{"D", 2}})
                 .transition(0, {0, 1}, 3, 1, {0.5})
                 .annotation("T", 1, 3)
                 .annotation("U", 2, 2)
                 .annotation("V", 0, 5));
    }

    // The fake's callback captures this, so it is unregistered before the fixture goes away, and
    // before SetUp() registers it again in the row loop. The log registers under its own address
    // and therefore keeps listening across such a restart.
    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        undoManager->clearVideoDataActions();
    }

    // Opens the project in the store (which drops the history).
    void open(const ProjectBuilder &builder)
    {
        // The counter goes up with each call, giving undo1, undo2 and so on, so a second project
        // opened within one test does not share the first one's folder.
        const QString folder = QDir(platform::StandardFolders::projectsDirectory())
                                   .filePath(QStringLiteral("undo%1").arg(++projectCount));
        // Takes over ownership from the loader and drops the fixture's reference to the earlier
        // project. The store lets go of that project when setCurrentVideo() runs below. The last
        // test needs both releases to see a project expire.
        project = ProjectPtr(builder.load(folder).release());
        ASSERT_TRUE(project);
        OVQuibletManager::defaultManager().setCurrentVideo(project);
        // Texts carry a saved parameter record with a font and colours.
        for (const char *name : {"T", "U"}) {
            // Some tests open projects without these texts, so a missing name is skipped.
            const SourcePtr source = named(name);
            if (!source) continue;
            // The starting values matter to the expected logs and states: size 18, red as
            // #FF0000FF, and a field colour whose alpha of 0x80 comes last in #11223380.
            textOf(name).setText(QStringLiteral("before"));
            auto parameter = OVSourceParameter::init();
            QFont font(QStringLiteral("Helvetica"));
            font.setPointSizeF(18);
            parameter->setTextFont(font);
            parameter->setTextColor(QColor(255, 0, 0));
            parameter->setFieldColor(QColor(0x11, 0x22, 0x33, 0x80));
            parameter->setOutlineColor(QColor(Qt::transparent));
            parameter->setRotateArray({keyFrame(0, 10), keyFrame(1, 20)});
            source->setParameter(parameter);
            // Written to disk as well, so rows that compare the saved record with the one in
            // memory begin with the two in agreement.
            source->saveParameterWithProjectPath(project->projectPath());
        }
        // Fills in the sources that have no parameter yet, because parameterOf() dereferences it
        // unchecked. T and U keep the records made above.
        for (const auto &source : project->allSources())
            if (!source->parameter()) source->setParameter(OVSourceParameter::init());
        // Tests count groups from zero, so nothing done while opening may be left in the history.
        ASSERT_EQ(undoManager->manager()->undoCount(), 0);
    }

    // Looks the name up in the current project on each call. A source that was removed, renamed or
    // replaced is no longer found, so tests that need it afterwards hold on to the pointer
    // instead.
    SourcePtr named(const char *name) const { return sourceNamed(*project, QString::fromUtf8(name)); }
    OVSourceParameter &parameterOf(const char *name) const { return *named(name)->parameter(); }
    // The cast to a reference has no fallback: the name has to exist and belong to a text, as the
    // next helper needs a video.
    OVTextSource &textOf(const char *name) const { return *dynamic_cast<OVTextSource *>(named(name).get()); }
    OVVideoSource &videoOf(const char *name) const { return *dynamic_cast<OVVideoSource *>(named(name).get()); }
    // The parameter record as saved in the source's parameter file.
    QVariantMap savedParameter(const char *name) const
    {
        // Reads the file anew on each call, so it shows what was last written and not what the
        // parameter in memory holds.
        const SourcePtr source = named(name);
        return platform::PropertyList::readFile(source->parameterFilePathWithProjectPath(project->projectPath())).toMap();
    }
    // One user event ends.
    void closeGroup() { undoManager->manager()->endUndoGrouping(); }

    // Not owned; points at the shared manager from SetUp() on.
    OVUndoManager *undoManager = nullptr;
    // Shared with the store while it is the open project.
    ProjectPtr project;
    // The notices and variations posted, in order (sources by tag name).
    quiblet::test::UndoNoticeLog notices;
    // Refers into notices, so it has to be declared after it: members are initialised in
    // declaration order.
    QStringList &log = notices.lines;
    // Lives as long as the fixture and is not reset by SetUp(), which keeps folder names apart
    // across the rows of one test.
    int projectCount = 0;
};

// One row: an edit recorded by its caller (as the editing views do), and
// a description of the state it changes. Undo must bring back the state
// from before, redo the state after, and undo again the state from before.
struct ActionRow {
    // Names the row in failure messages through SCOPED_TRACE.
    const char *what;
    // Calls the backup before making the change, because the step has to hold the old state. It
    // leaves the group open; madeOneUndoGroup() closes it.
    std::function<void(UndoManagerTest &)> edit;
    // Runs repeatedly against the live project, so it looks objects up again each time. Whatever
    // the edit changes has to show in this string, or a missed restore goes unnoticed.
    std::function<QString(UndoManagerTest &)> state;
    // What undo posts (notices and variations).
    QStringList undoLog;
};

} // namespace

// Each row starts from a fresh project and passes through edit, undo, redo and undo, comparing
// state strings at each stop. The posted lines are checked on the first undo only; the later steps
// are judged by state alone.
TEST_F(UndoManagerTest, EveryRecordedEditIsUndoneRedoneAndUndoneAgain)
{
    using T = UndoManagerTest;
    // Shows both tracks, so a clip that leaves one and lands on the other changes both halves of
    // the text.
    const auto clips = [](T &t) {
        return describeClips(*t.project, 0) + QStringLiteral(" | ") + describeClips(*t.project, 1);
    };
    // Transitions that a removal drops come back only through their own
    // steps, which the editing views record beside the clip's.
    const auto transitions = [](T &t) { return describeTransitions(*t.project, 0); };
    // Gives the names in list order first, then start and duration for each, such as "T:1+3". A
    // change of order and a change of time are therefore both visible.
    const auto annotations = [](T &t) {
        QString out = describeNames(t.project->annotationsAry()) + QStringLiteral(" |");
        for (const auto &source : t.project->annotationsAry())
            out += QStringLiteral(" %1:%2+%3").arg(source->tagName()).arg(source->startTime()).arg(source->duration());
        return out;
    };
    // Rows without a backup call, the insert and the two cuts, rely on the project to record the
    // step itself. Adding a backup there would record the edit a second time.
    const std::vector<ActionRow> rows = {
        {"add a source (the insert records itself)",
         [](T &t) { t.project->insertSource(makeSource("N", 4, 1, 2), 1, 1); }, annotations,
         {"notice removeSource N"}},
        {"remove a track clip",
         [](T &t) {
             // The backup comes first, while B is still in the project with its place and times.
             // Undo reports the clip's return as a VideoSourcesVariation instead of an undo
             // notice, hence the "variation" line.
             t.undoManager->backupRemoveSource(t.named("B"));
             t.project->removeSource(t.named("B"));
         },
         clips, {"variation Add [B] ondo"}},
        {"remove an annotation",
         [](T &t) {
             // Annotations take the same path as track clips, but their return shows in the
             // annotation list, so this row uses the other state function.
             t.undoManager->backupRemoveSource(t.named("U"));
             t.project->removeSource(t.named("U"));
         },
         annotations, {"variation Add [U] ondo"}},
        {"move in time",
         [](T &t) {
             // Only the source is passed, so its old times are read at this call. Recording after
             // updateStartTime() would store the new position and undo would change nothing.
             t.undoManager->backupPositionOfSource(t.named("T"));
             t.project->updateStartTime(4, 1.5, t.named("T"));
         },
         annotations, {"notice position T"}},
        {"one-sided trim",
         [](T &t) {
             // B runs from 3 to 5 and loses 0.5 at the front: start 3.5 with duration 1.5 still
             // ends at 5, and the trim location moves by the same 0.5. The clip text holds names
             // and times only, so the row's state appends the trim.
             t.undoManager->backupHaldSource(t.named("B"), 0.5f);
             t.named("B")->setTrimLocation(0.5);
             t.project->updateStartTime(3.5, 1.5, t.named("B"));
         },
         [clips](T &t) { return clips(t) + QStringLiteral(" trim %1").arg(t.named("B")->trimLocation()); },
         {"notice halfBlade B"}},
        {"clip to another track",
         [](T &t) {
             // Recorded as a move from track 0 to track 1; undo posts the way back, [1,0].
             t.undoManager->backupLayerOrderOfSource(t.named("B"), 0, 1);
             t.project->willMoveVideoMaterial(t.named("B"));
             t.project->moveVideoMaterialFromSource(t.named("B"), 0, 1);
         },
         clips, {"notice adjustLayer B [1,0]"}},
        {"annotation layer order",
         [](T &t) {
             const auto &all = t.project->allSources();
             // An annotation is recorded with its orbitIndex and its place in allSources(), both
             // read before moveAnnotation() runs. The search compares pointers, so it finds this
             // very source and not one of the same name.
             const qsizetype at = std::find(all.begin(), all.end(), t.named("V")) - all.begin();
             t.undoManager->backupLayerOrderOfSource(t.named("V"), t.named("V")->orbitIndex(), at);
             t.project->moveAnnotation(t.named("V"), 0, 0);
         },
         annotations, {"notice adjustLayer V [0,0]"}},
        {"cut a track clip", [](T &t) { t.project->bladeSource(t.named("A"), 1); }, clips, {"notice blade A"}},
        {"cut an annotation", [](T &t) { t.project->bladeSource(t.named("T"), 2); }, annotations,
         {"notice blade T"}},
        {"keyframes (moved after recording)",
         [](T &t) {
             // A reference to the live list, changed right after it was handed to the backup. The
             // step has to keep its own copy: the state goes from "0:10 1:20 saved 2" to "0.5:15
             // 1:20 2:30 saved 3", and undo must return to the first pair.
             QVariantList &live = t.parameterOf("T").rotateArray();
             t.undoManager->backupKeyFrames(live, t.named("T"), QStringLiteral("Rotation"));
             live[0] = keyFrame(0.5, 15);
             live.append(keyFrame(2, 30));
             t.named("T")->saveParameterWithProjectPath(t.project->projectPath());
         },
         // The parameter file follows, so a reopened project keeps the undo.
         [](T &t) {
             // The first part comes from memory and the count from the file, so undo has to
             // restore the list and write it out too.
             return keyFramesText(t.parameterOf("T").rotateArray()) + QStringLiteral(" saved ")
                    + QString::number(t.savedParameter("T").value(QStringLiteral("rotateKeyFrame")).toList().size());
         },
         {"notice keyFrames T {array=[{time=0,value=10},{time=1,value=20}],name=Rotation}"}},
        {"track visibility",
         [](T &t) {
             // The second argument is the flag's value before the edit, which the caller supplies.
             // The track itself renders as nothing in the log, so the expected line ends after the
             // action.
             t.undoManager->backupOrbit(t.project->orbits()[1], false);
             t.project->orbits()[1]->setIsInvisible(true);
         },
         [](T &t) { return QString::number(t.project->orbits()[1]->isInvisible()); }, {"notice orbitInvisible"}},
        {"delete a track (one step: the track, its transitions and clips come back)",
         [](T &t) {
             // Recorded by index while the track still stands, since its clips and transitions
             // have to come back with it in one step.
             t.undoManager->backupRemoveOrbit(0);
             EXPECT_TRUE(t.project->removeOrbitWithIndex(0));
         },
         [clips, transitions](T &t) {
             // Reads orbits()[0] both before and after the deletion, so the project needs a second
             // track for this to stay valid. The track count tells a restored track from one that
             // merely moved into its place.
             return clips(t) + QStringLiteral(" / ") + transitions(t)
                    + QStringLiteral(" hidden %1").arg(t.project->orbits()[0]->isInvisible())
                    + QStringLiteral(" tracks %1").arg(t.project->orbits().size());
         },
         {"orbit add 0"}},
        {"a clip move or trim restores its whole track",
         [](T &t) {
             // One record covers the track of the given source, and the string becomes the action
             // of the posted notice. The lines below then change two clips and a transition
             // without any further backup, and a single undo has to revert them together.
             t.undoManager->backupOrbitState(t.named("B"), QStringLiteral("halfBlade"));
             // The trim pushes C, shortens the transition and trims B's media.
             t.named("B")->setTrimLocation(0.4);
             // B starts at 3, so a duration of 2.6 ends it at 5.6; C therefore moves from 5 to 5.6
             // to stay adjacent.
             t.named("B")->setDuration(2.6);
             t.named("C")->setStartTime(5.6);
             t.project->orbits()[0]->transitionInfo().front()->setDurations({0.25});
         },
         [clips, transitions](T &t) {
             // Covers each thing the edit touched: clip times, the transition's duration and B's
             // trim.
             return clips(t) + QStringLiteral(" / ") + transitions(t)
                    + QStringLiteral(" trim %1").arg(t.named("B")->trimLocation());
         },
         {"notice halfBlade B"}},
        {"text size (applied with no text panel, and saved)",
         [](T &t) {
             // The old size is taken from T's parameter at this point, which is why the notice
             // carries value=18. The state then reads "18 saved 18" before and "40 saved 40"
             // after.
             t.undoManager->backupTextSizeWithSource(t.named("T"));
             QFont font = t.parameterOf("T").textFont();
             font.setPointSizeF(40);
             t.parameterOf("T").setTextFont(font);
             t.named("T")->saveParameterWithProjectPath(t.project->projectPath());
         },
         [](T &t) {
             return QStringLiteral("%1 saved %2")
                 .arg(t.parameterOf("T").textFont().pointSizeF())
                 .arg(t.savedParameter("T").value(QStringLiteral("textFontSize")).toDouble());
         },
         {"notice textSize T {value=18}"}},
        {"text colour",
         [](T &t) {
             // The caller passes the old colour as text, so it has to be read before
             // setTextColor(). The second argument selects the colour to restore and is also the
             // action posted.
             t.undoManager->backupTextColorWithString(Model::hexStringWithAlphaColor(t.parameterOf("T").textColor()),
                                                      QStringLiteral("textColor"), t.named("T"));
             t.parameterOf("T").setTextColor(QColor(0, 0, 255));
             t.named("T")->saveParameterWithProjectPath(t.project->projectPath());
         },
         [](T &t) {
             return Model::hexStringWithAlphaColor(t.parameterOf("T").textColor()) + QStringLiteral(" saved ")
                    + t.savedParameter("T").value(QStringLiteral("textColor")).toString();
         },
         {"notice textColor T {value=#FF0000FF}"}},
        {"translucent background keeps its alpha",
         [](T &t) {
             // Both the old and the new colour are translucent, 0x80 and 0x40. An undo that lost
             // the alpha would bring back a different string than #11223380.
             t.undoManager->backupTextColorWithString(Model::hexStringWithAlphaColor(t.parameterOf("T").fieldColor()),
                                                      QStringLiteral("fieldColor"), t.named("T"));
             t.parameterOf("T").setFieldColor(QColor(0xAA, 0xBB, 0xCC, 0x40));
             t.named("T")->saveParameterWithProjectPath(t.project->projectPath());
         },
         [](T &t) {
             return Model::hexStringWithAlphaColor(t.parameterOf("T").fieldColor()) + QStringLiteral(" saved ")
                    + t.savedParameter("T").value(QStringLiteral("fieldColor")).toString();
         },
         {"notice fieldColor T {value=#11223380}"}},
        {"clear outline colour",
         [](T &t) {
             // Here the caller hands over QString() instead of the colour's hex text. The check is
             // that undo still brings back the outline colour, in memory and in the file.
             t.undoManager->backupTextColorWithString(QString(), QStringLiteral("outlineColor"), t.named("T"));
             t.parameterOf("T").setOutlineColor(QColor(0, 255, 0, 0x99));
             t.named("T")->saveParameterWithProjectPath(t.project->projectPath());
         },
         [](T &t) {
             return Model::hexStringWithAlphaColor(t.parameterOf("T").outlineColor()) + QStringLiteral(" saved ")
                    + t.savedParameter("T").value(QStringLiteral("outlineColor")).toString();
         },
         {"notice outlineColor T {value=}"}},
        {"text animation",
         [](T &t) {
             // Animation type belongs to text sources, so the change goes through textOf() and not
             // through the parameter.
             t.undoManager->backupTextAnimationedTypeWithSource(t.named("T"));
             t.textOf("T").setAnimationTextType(3);
         },
         [](T &t) { return QString::number(t.textOf("T").animationTextType()); }, {"notice animationTextType T"}},
        {"layer name",
         [](T &t) {
             // After the edit named("D") finds nothing, so the state lists the names of the video
             // sources instead of asking for this one.
             t.undoManager->backupSoureTagName(t.named("D"));
             t.named("D")->setTagName(QStringLiteral("Renamed"));
         },
         [](T &t) { return describeNames(t.project->videoMaterialAry()); }, {"notice tagName D"}},
        {"look",
         [](T &t) {
             // The filter sits in the clip's parameter and not in the clip, so the row saves that
             // parameter and compares the file as well.
             t.undoManager->backupFilterWithSource(t.named("A"));
             t.parameterOf("A").setFilterType(7);
             t.named("A")->saveParameterWithProjectPath(t.project->projectPath());
         },
         // The clip's parameter file follows, so a reopened project keeps the undo.
         [](T &t) {
             return QString::number(t.parameterOf("A").filterType()) + QStringLiteral(" saved ")
                    + QString::number(t.savedParameter("A").value(QStringLiteral("filterType")).toInt());
         },
         {"notice filter A"}},
        {"add a transition",
         [](T &t) {
             auto transition = std::make_shared<OrbitTransition>(QVariantMap{{QStringLiteral("indexs"), QVariantList{2}},
                                                                        {QStringLiteral("location"), 2},
                                                                        {QStringLiteral("type"), 1},
                                                                        {QStringLiteral("durations"), QVariantList{1.0}}});
             // The same shared object is recorded and then added, so the step refers to the
             // transition that really sits on the track.
             t.undoManager->backupAddTransition(transition, t.project->orbits()[0]);
             EXPECT_TRUE(t.project->addTransition(t.project->orbits()[0], transition));
         },
         transitions, {"notice transition"}},
        {"remove a transition",
         [](T &t) {
             // A copy of the shared pointer, not a reference into the list: removal takes the
             // element out of the list while the transition is still needed.
             const auto first = t.project->orbits()[0]->transitionInfo().front();
             t.undoManager->backupRemoveTransition(first, t.project->orbits()[0]);
             t.project->removeTransition(t.project->orbits()[0], first);
         },
         transitions, {"notice transition"}},
        {"transition durations",
         [](T &t) {
             auto transition = t.project->orbits()[0]->transitionInfo().front();
             // The old durations are passed by the caller and have to be read before
             // setDurations() overwrites 0.5 with 1.5.
             t.undoManager->backupOrbitTransition(transition, transition->durations());
             transition->setDurations({1.5});
         },
         transitions, {"notice transition"}},
        {"speed and reversal (the workspace sets the speed)",
         [](T &t) {
             // One step covers speed and reversal. The notice carries the old speed, 1, which the
             // fake in SetUp() applies; the fake does not touch the reversal, so that has to come
             // back through the step itself.
             t.undoManager->backupVideoClipSpeedWithVideoSource(t.named("A"));
             t.videoOf("A").setSpeed(2);
             t.videoOf("A").setIsRewind(true);
         },
         [](T &t) { return QStringLiteral("%1 %2").arg(t.videoOf("A").speed()).arg(t.videoOf("A").isRewind()); },
         {"notice speed A 1"}},
        {"crop",
         [](T &t) {
             // Type and rectangle change together and have to return together, so the state prints
             // both.
             t.undoManager->backupVideoClipCropWithVideoSource(t.named("A"));
             t.named("A")->setCropType(2);
             t.named("A")->setCropRect(QRectF(0.1, 0.2, 0.5, 0.5));
         },
         [](T &t) {
             const QRectF r = t.named("A")->cropRect();
             return QStringLiteral("%1 %2,%3,%4,%5").arg(t.named("A")->cropType()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
         },
         {"notice crop A"}},
        {"replace a source (the clip list replaces)",
         [](T &t) {
             // Undo posts R as the data and B as the replacement, and the fake in SetUp() feeds
             // them to replaceOriginalSource() in that order. Without the fake the names would
             // stay as they are.
             const SourcePtr replacement = makeSource("R", 1, 0, 2);
             t.undoManager->backupReplaceSource(t.named("B"), replacement);
             t.project->replaceOriginalSource(t.named("B"), replacement);
         },
         [](T &t) { return describeNames(t.project->videoMaterialAry()); }, {"notice replaceSource R B"}},
        {"mute",
         [](T &t) {
             // Muting is kept in the parameter, so the row also checks that undo rewrites the
             // file.
             t.undoManager->backupSourceMuteWithSource(t.named("C"));
             t.parameterOf("C").setIsMute(true);
             t.named("C")->saveParameterWithProjectPath(t.project->projectPath());
         },
         [](T &t) {
             return QString::number(t.parameterOf("C").isMute()) + QStringLiteral(" saved ")
                    + QString::number(t.savedParameter("C").value(QStringLiteral("isMute")).toBool());
         },
         {"notice mute C"}},
        {"project size",
         [](T &t) {
             // Project-wide edits are recorded with the project instead of a source. The log
             // prints it as nothing, so another test checks which object the notice carries.
             t.undoManager->backupProjectSize(t.project);
             t.project->setVideoSize(QSizeF(720, 1280));
         },
         [](T &t) { return QStringLiteral("%1x%2").arg(t.project->videoSize().width()).arg(t.project->videoSize().height()); },
         {"notice projectSize"}},
        {"background colour",
         [](T &t) {
             t.undoManager->backupProjectColor(t.project);
             t.project->setBackgroundColor(QColor(10, 20, 30, 40));
         },
         [](T &t) { return Model::hexStringWithAlphaColor(t.project->backgroundColor()); }, {"notice projectColor"}},
        {"frame rate",
         [](T &t) {
             // Any rate other than the initial one would do; the state only has to differ.
             t.undoManager->backupProjectFPS(t.project);
             t.project->setFrameRate(60);
         },
         [](T &t) { return QString::number(t.project->frameRate()); }, {"notice projectFPS"}},
        {"text content",
         [](T &t) {
             // The old text is "before", set by open(). The notice names the source but not the
             // text, so the state is what proves the restore.
             t.undoManager->backupSourceText(t.named("T"));
             t.textOf("T").setText(QStringLiteral("after"));
         },
         [](T &t) { return t.textOf("T").text(); }, {"notice text T"}},
    };
    for (const ActionRow &row : rows) {
        SCOPED_TRACE(row.what);
        // Restarts the fixture by hand so that no row sees another's edits or history. TearDown()
        // goes first because gtest has already run SetUp() once; gtest's own TearDown() then
        // matches the last SetUp() of the loop.
        TearDown();
        SetUp();
        const QString before = row.state(*this);
        // A fatal check: without exactly one group the undo below would act on the wrong step. It
        // ends the whole test, so the rows after it do not run.
        ASSERT_TRUE(madeOneUndoGroup(*undoManager, [&] { row.edit(*this); }));
        const QString after = row.state(*this);
        // Guards against an edit that changes nothing, for which the comparisons below would pass
        // without proving anything.
        ASSERT_NE(before, after);

        // "data" names the source or is absent; the project and tracks show
        // as nothing here.
        EXPECT_TRUE(undoPostsExactly(*undoManager, notices, row.undoLog));
        EXPECT_EQ(row.state(*this), before);

        // Redo has to rebuild the edited state from what the undo recorded, and the second undo
        // from what the redo recorded. A step that forgets to record its opposite fails here.
        undoManager->redo();
        EXPECT_EQ(row.state(*this), after);
        undoManager->undo();
        EXPECT_EQ(row.state(*this), before);
        // The single group is used up, so neither redo nor undo may have left an extra one behind.
        EXPECT_FALSE(undoManager->manager()->canUndo());
    }
}

// The text log prints projects and tracks as nothing, so this test collects the raw "data" values
// and compares the pointers.
TEST_F(UndoManagerTest, ProjectNoticesCarryTheProjectAndTrackNoticesTheTrack)
{
    QVariantList data;
    // Registered under the fixture's address like the fake, so TearDown() takes out both.
    platform::NotificationCenter::defaultCenter().addObserver(this, kNotice, [&data](const platform::Notification &note) {
        const QVariant &object = note.object;
        data << object.toMap().value(QStringLiteral("data"));
    });
    // Both records fall into one group, and a single undo posts two notices. Steps run newest
    // first, so the track arrives at index 0 and the project at index 1.
    undoManager->backupProjectSize(project);
    undoManager->backupOrbit(project->orbits()[0], true);
    closeGroup();
    undoManager->undo();
    ASSERT_EQ(data.size(), 2);
    EXPECT_EQ(data[0].value<std::shared_ptr<OrbitProperty>>(), project->orbits()[0]);
    EXPECT_EQ(data[1].value<ProjectPtr>(), project);
}

// Rows share one project and history here. Each leaves its group redone, the next row adds its own
// on top, and undo therefore reaches the newest one.
TEST_F(UndoManagerTest, UndoAndRedoMarkTheirProjectModified)
{
    // Size, colour and speed: the last only posts (the workspace applies
    // it), yet the project needs a save all the same.
    const struct {
        const char *name;
        std::function<void(UndoManagerTest &)> edit;
    } rows[] = {
        {"size",
         [](UndoManagerTest &t) {
             t.undoManager->backupProjectSize(t.project);
             t.project->setVideoSize(QSizeF(640, 480));
         }},
        {"colour",
         [](UndoManagerTest &t) {
             t.undoManager->backupProjectColor(t.project);
             t.project->setBackgroundColor(Qt::red);
         }},
        {"speed",
         [](UndoManagerTest &t) {
             t.undoManager->backupVideoClipSpeedWithVideoSource(t.named("A"));
             t.videoOf("A").setSpeed(2);
         }},
        {"keyframes",
         [](UndoManagerTest &t) {
             // The recorded list is empty and nothing is edited, yet running the step still has to
             // mark the project.
             t.undoManager->backupKeyFrames({}, t.named("A"), QStringLiteral("Opacity"));
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        row.edit(*this);
        closeGroup();
        // Undo goes first because redo needs an undone step. Each round starts from a saved
        // project, so the mark can only come from the call under test.
        for (const bool undo : {true, false}) {
            ASSERT_TRUE(project->save());
            // Set after the save and far below the version that undo or redo should give, so a
            // renewed number is easy to tell. The next check makes sure that setting it does not
            // itself ask for a save.
            project->setModifiedVersion(QStringLiteral("100"));
            ASSERT_FALSE(project->isNeedSave());
            if (undo) undoManager->undo();
            else undoManager->redo();
            EXPECT_TRUE(project->isNeedSave()) << (undo ? "undo" : "redo");
            // Text that is not a number converts to 0 and fails this comparison as well.
            EXPECT_GT(project->modifiedVersion().toLongLong(), 100) << (undo ? "undo" : "redo");
            // The save writes the renewed version.
            ASSERT_TRUE(project->save());
            EXPECT_GT(platform::PropertyList::readFile(project->projectPath() + QStringLiteral("/quiblet.plist"))
                          .toMap()
                          .value(QStringLiteral("modifiedVersion"))
                          .toString()
                          .toLongLong(),
                      100);
        }
    }
}

TEST_F(UndoManagerTest, RemovalRecordedTwiceIsOneStepAndRedoRemovesAgain)
{
    // The pointer is kept because named("B") finds nothing once the clip is removed.
    const SourcePtr b = named("B");
    undoManager->backupRemoveSource(b);
    // Recorded again before the removal, as two views might do for the same clip. The canUndo()
    // check after one undo shows that no second step was made.
    undoManager->backupRemoveSource(b);
    project->removeSource(b);
    closeGroup();
    EXPECT_FALSE(b->isShowKeyFrames());
    // The manager remembers the source of the recorded removal; undo clears that memory again, as
    // checked below.
    EXPECT_EQ(undoManager->removeSource(), b);

    undoManager->undo();
    // Removal closes the gap, so undo has to push C back from 3-7 to 5-9 as well as reinsert B.
    EXPECT_EQ(describeClips(*project, 0), QStringLiteral("A:0-3 B:3-5 C:5-9"));
    EXPECT_EQ(undoManager->removeSource(), nullptr);
    // The parameter file that the removal deleted is back.
    EXPECT_TRUE(QFileInfo::exists(b->parameterFilePathWithProjectPath(project->projectPath())));
    EXPECT_FALSE(undoManager->manager()->canUndo());

    // C lasts 4, so with B gone it follows A directly at 3-7.
    undoManager->redo();
    EXPECT_EQ(describeClips(*project, 0), QStringLiteral("A:0-3 C:3-7"));
    // The project file on disk agrees.
    const VideoDataManager reread(project->projectPath());
    // The test never calls save(), so the file that is read back was written by the undo and redo
    // steps.
    EXPECT_EQ(describeClips(reread, 0), QStringLiteral("A:0-3 C:3-7"));
}

TEST_F(UndoManagerTest, TextEditsOfAnotherTextDropEarlierStepsButKeyFrames)
{
    // T is the text being edited.
    undoManager->backupSourceText(named("T"));
    // Empties the history so that the counts below start from zero; T remains the text being
    // edited.
    undoManager->clearVideoDataActions();
    undoManager->backupPositionOfSource(named("A"));
    closeGroup();
    undoManager->backupKeyFrames({keyFrame(0, 1)}, named("U"), QStringLiteral("Opacity"));
    closeGroup();
    undoManager->backupSourceText(named("T"));
    closeGroup();
    // The position of A, the keyframes of U and the text of T make three groups, and the text step
    // of T drops none of them.
    EXPECT_EQ(undoManager->manager()->undoCount(), 3);
    // The same text again keeps everything.
    undoManager->backupSourceText(named("T"));
    closeGroup();
    EXPECT_EQ(undoManager->manager()->undoCount(), 4);

    // Set before the backup, so "first" is what the step stores and what undo has to bring back.
    textOf("U").setText(QStringLiteral("first"));
    undoManager->backupSourceText(named("U"));
    textOf("U").setText(QStringLiteral("second"));
    closeGroup();
    EXPECT_EQ(undoManager->textSource(), named("U"));
    // Switching to U drops the position step and both text steps of T. The keyframe step stays,
    // and with the new text step that makes two.
    EXPECT_EQ(undoManager->manager()->undoCount(), 2);

    log.clear();
    undoManager->undo();
    undoManager->undo();
    EXPECT_EQ(textOf("U").text(), QStringLiteral("first"));
    // U had no opacity keyframes of its own here; the list comes from the record passed to
    // backupKeyFrames().
    EXPECT_EQ(keyFramesText(parameterOf("U").opacityAry()), QStringLiteral("0:1"));
    // Newest first: the text step, then the keyframe step that survived the change of text.
    EXPECT_EQ(log, (QStringList{"notice text U", "notice keyFrames U {array=[{time=0,value=1}],name=Opacity}"}));
    EXPECT_FALSE(undoManager->manager()->canUndo());
}

TEST_F(UndoManagerTest, UnknownKeyFrameNamesChangeNothingAndKeyFrameStepsClearAlone)
{
    // The name matches no keyframe list. The step still runs and posts, but it has nowhere to put
    // its array.
    undoManager->backupKeyFrames({keyFrame(0, 1)}, named("T"), QStringLiteral("Bogus"));
    closeGroup();
    log.clear();
    undoManager->undo();
    undoManager->redo();
    // Undo posts the recorded array. Redo posts an empty one, because nothing was found under this
    // name when the undo recorded its opposite.
    EXPECT_EQ(log, (QStringList{"notice keyFrames T {array=[{time=0,value=1}],name=Bogus}",
                                "notice keyFrames T {array=[],name=Bogus}"}));
    EXPECT_TRUE(parameterOf("T").positionArray().isEmpty());
    EXPECT_TRUE(parameterOf("T").opacityAry().isEmpty());

    undoManager->clearVideoDataActions();
    parameterOf("A").scaleArray() = {keyFrame(0, 2)};
    undoManager->backupKeyFrames(parameterOf("A").scaleArray(), named("A"), QStringLiteral("Scale"));
    // Puts a keyframe step and a position step into the same group; the group after it holds
    // keyframes alone.
    undoManager->backupPositionOfSource(named("A"));
    closeGroup();
    undoManager->backupKeyFrames(parameterOf("A").scaleArray(), named("A"), QStringLiteral("Scale"));
    closeGroup();
    undoManager->clearSourceAction();
    // The second group is gone since nothing was left in it, while the first stays for its
    // position step.
    EXPECT_EQ(undoManager->manager()->undoCount(), 1);
    log.clear();
    undoManager->undo();
    // Only the position is posted, so the keyframe step was taken out of the mixed group too.
    EXPECT_EQ(log, QStringList{"notice position A"});
}

TEST_F(UndoManagerTest, NothingHappensDuringTransfersAndSketchesTakeUndoAndRedo)
{
    undoManager->backupProjectFPS(project);
    project->setFrameRate(60);
    closeGroup();
    for (int status : {1, 2}) {
        // With a status of 1 or 2, undo and redo neither change the project nor post. The recorded
        // step also has to survive, because the end of this test still undoes it.
        project->setSyncStatus(status);
        log.clear();
        undoManager->undo();
        undoManager->redo();
        EXPECT_EQ(project->frameRate(), 60);
        EXPECT_TRUE(log.isEmpty());
    }
    // Lets undo and redo through again.
    project->setSyncStatus(0);

    // The insert records itself, which makes a second group on top of the frame rate.
    const SourcePtr sketch = makeSource("S", 2, 0, 3, 0, {{QStringLiteral("imageType"), 1}});
    project->insertSource(sketch, 0, 1);
    closeGroup();
    // While this source is current, undo and redo are posted as sketch notices and leave the
    // project's history alone, which the unchanged step count confirms.
    project->setCurrentSource(sketch);
    const int steps = undoManager->manager()->undoCount();
    log.clear();
    undoManager->undo();
    undoManager->redo();
    EXPECT_EQ(log, (QStringList{"sketchUndo S", "sketchRedo S"}));
    EXPECT_EQ(undoManager->manager()->undoCount(), steps);
    EXPECT_EQ(project->frameRate(), 60);

    // With T current the history answers again. The first undo takes out the sketch, leaving the
    // seven original sources, and the second brings back the old frame rate.
    project->setCurrentSource(named("T"));
    undoManager->undo();
    undoManager->undo();
    EXPECT_EQ(project->allSources().size(), size_t(7));
    EXPECT_NE(project->frameRate(), 60);
}

TEST_F(UndoManagerTest, TheTwentyFirstGroupDropsTheOldestAndOpeningAProjectDropsAll)
{
    for (int k = 0; k < 21; ++k) {
        // Each step stores the rate before its change: round k records k and then sets k + 1, so
        // the 21 steps hold 0 to 20.
        undoManager->backupProjectFPS(project);
        project->setFrameRate(k + 1);
        closeGroup();
    }
    // The step holding 0 was dropped; undoing the remaining 20 ends at the rate stored by the
    // second step, which is 1.
    EXPECT_EQ(undoManager->manager()->undoCount(), 20);
    while (undoManager->manager()->canUndo()) undoManager->undo();
    // The first change (0 -> 1) cannot be undone any more.
    EXPECT_EQ(project->frameRate(), 1);

    // Gives the history something to lose before the next project is opened; the rate need not
    // change for a step to be recorded.
    undoManager->backupProjectFPS(project);
    closeGroup();
    open(ProjectBuilder().videos(0, {{"A", 1}}));
    EXPECT_FALSE(undoManager->manager()->canUndo());
    EXPECT_FALSE(undoManager->manager()->canRedo());
}

TEST_F(UndoManagerTest, StepsBelongToTheProjectTheyWereRecordedFor)
{
    // The shared history records the open project's edits only.
    EXPECT_EQ(project->undoRecorder(), undoManager);
    // Keeps the first project alive past open(), so the step recorded for it still has something
    // to act on.
    const ProjectPtr first = project;

    // A history of its own keeps its steps across the change of project.
    OVUndoManager history;
    // Held as a pointer, since named() searches the new project after open().
    const SourcePtr t = named("T");
    history.backupPositionOfSource(t);
    // closeGroup() works on the shared manager, so this separate history closes its own group.
    history.manager()->endUndoGrouping();
    t->setStartTime(4);

    open(ProjectBuilder().videos(0, {{"X", 2}}).annotation("W", 0, 1));
    // Opening another project takes the recorder away from the old one, so later edits of that
    // project do not land in the shared history.
    EXPECT_EQ(first->undoRecorder(), nullptr);
    EXPECT_EQ(project->undoRecorder(), undoManager);
    log.clear();
    // The step changes the project it was recorded for, not the open one.
    history.undo();
    // T began at 1 and was moved to 4 after the record; its project is no longer open, yet the
    // undo reaches it.
    EXPECT_EQ(t->startTime(), 1.0);
    EXPECT_EQ(log, QStringList{QStringLiteral("notice position T")});

    // A step of a project that is gone does nothing.
    const SourcePtr w = named("W");
    history.backupPositionOfSource(w);
    history.manager()->endUndoGrouping();
    w->setStartTime(5);
    // A weak pointer, so that the test itself does not keep the project alive. No strong copy is
    // taken here, unlike for the first project.
    const std::weak_ptr<VideoDataManager> gone = project;
    open(ProjectBuilder().videos(0, {{"Y", 2}}));
    // The rest proves nothing if something still holds the project, so the test stops here in that
    // case.
    ASSERT_TRUE(gone.expired());
    log.clear();
    history.undo();
    // W is still alive through the test's own pointer, yet it stays at 5: the step depends on its
    // project and not on the source, and it posts nothing either.
    EXPECT_EQ(w->startTime(), 5.0);
    EXPECT_TRUE(log.isEmpty());
}
