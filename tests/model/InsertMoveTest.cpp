// Inserting sources, placing clips on their track, moving clips and
// annotations, and restoring a source's start and length.

#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/document/VideoDataUndoRecorder.h"
#include "app/model/sources/OVSource.h"
#include "platform/foundation/PropertyList.h"
#include "tests/model/ProjectBuilder.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using quiblet::test::describeClips;
using quiblet::test::describeNames;
using quiblet::test::describeSummaries;
using quiblet::test::describeTransitions;
using quiblet::test::EditRow;
using quiblet::test::makeSource;
using quiblet::test::ProjectBuilder;
using quiblet::test::RecordingUndo;
using quiblet::test::runEditRows;
using quiblet::test::sourceNamed;

namespace {

using Doc = VideoDataManager;

// GoogleTest builds a new fixture for every test, so no test sees the project files or the
// recorded log of another one.
class InsertMoveTest : public ::testing::Test {
protected:
    // The folder is removed with the fixture. A test that loads two documents gives them different
    // names inside it, P and Q, so that neither writes over the other.
    QTemporaryDir m_dir;
    // Documents get a plain pointer to this recorder. As a member of the fixture it outlives them,
    // since they are locals of the test bodies.
    RecordingUndo m_undo;
};

} // namespace

// Clips are placed by position, and the start they bring is dropped: N comes with start 7 and
// lands at 0 on the second track, or with 9 and lands at 3 behind X. Put between A and B with
// length 2, N moves B from 3 to 5. The transition that spanned A and B goes, while the one at B's
// tail stays with B, whose index is now 2.
TEST_F(InsertMoveTest, Inserting)
{
    // In the expected text "N:3-5" is a clip with its start and end, "2[2]=0.5" a transition of
    // kind 2 on the clip at index 2 lasting 0.5, and "B:-/1:0.5" shows B's head and tail. The
    // number in the last form is the builder's fourth transition argument, not the kind: B's tail
    // is built with kind 2 and then 1, and reads 1:0.5.
    const std::vector<EditRow> rows = {
        {"a picture clip without length on an empty project", ProjectBuilder(),
         [](Doc &doc) { doc.addSource(makeSource("P", 2, 0, 0)); },
         {{0, "P:0-4"}},
         [](Doc &doc) {
             // The source comes in with length 0 and is given 4 seconds, which also becomes the
             // length of the project.
             EXPECT_EQ(doc.playDuration(), 4.0);
             ASSERT_EQ(doc.sourceLibraryAry().size(), 1);
             EXPECT_EQ(doc.sourceLibraryAry()[0].toMap().value(QStringLiteral("filePath")).toString(),
                       QStringLiteral("/nonexistent/P.png"));
         }},
        {"an unplaced annotation starts at the playhead, in tenths", ProjectBuilder().videos(0, {{"A", 5}}),
         [](Doc &doc) {
             auto text = makeSource("T", 4, 0, 2.04);
             text->setStartTime(OVSource::kUnplacedStartTime);
             // The playhead has to be set before the insertion, which reads it in place of the
             // unplaced marker. 2.37 then becomes 2.4, and the length 2.04 becomes 2.0.
             doc.setCurrentTime(2.37);
             doc.insertSource(text, 0, 1);
         },
         {{0, "A:0-5"}},
         [](Doc &doc) {
             // The rounded start has gone through a float, so an exact comparison needs 2.4f
             // widened to double; the double 2.4 is a slightly different number.
             EXPECT_EQ(sourceNamed(doc, "T")->startTime(), double(2.4f));
             EXPECT_EQ(sourceNamed(doc, "T")->duration(), double(2.0f));
         }},
        {"a clip at position 1 pushes the next clip and splits their transition",
         ProjectBuilder().videos(0, {{"A", 3}, {"B", 2}}).transition(0, {0, 1}, 3, 2, {0.5, 0.5}).transition(0, {1}, 2, 1, {0.5}),
         [](Doc &doc) { doc.orbitInsertVideoMaterial(makeSource("N", 1, 0, 2), 1); },
         {{0, "A:0-3 N:3-5 B:5-7", "2[2]=0.5", "A:-/- N:-/- B:-/1:0.5"}},
         [](Doc &doc) { EXPECT_EQ(describeNames(doc.videoMaterialAry()), QStringLiteral("A N B")); }},
        {"a clip at position 0 of the second track goes before its first clip",
         ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}}).videos(1, {{"X", 3}}).transition(1, {0}, 1, 1, {0.5}),
         [](Doc &doc) { doc.orbitInsertVideoMaterial(makeSource("N", 1, 7, 1, 1), 0); },
         {{0, "A:0-2 B:2-4", "", "A:-/- B:-/-"}, {1, "N:0-1 X:1-4", "1[1]=0.5", "N:-/- X:1:0.5/-"}},
         [](Doc &doc) { EXPECT_EQ(describeNames(doc.videoMaterialAry()), QStringLiteral("A B N X")); }},
        {"an added clip goes to the end of the last track",
         ProjectBuilder().videos(0, {{"A", 2}}).videos(1, {{"X", 3}}),
         [](Doc &doc) { doc.addSource(makeSource("N", 1, 9, 2)); },
         {{0, "A:0-2"}, {1, "X:0-3 N:3-5"}},
         [](Doc &doc) { EXPECT_EQ(doc.playDuration(), 5.0); }},
        {"relative type 0 counts in the source list",
         ProjectBuilder().annotation("T1", 0, 1).annotation("T2", 0, 1).videos(0, {{"A", 2}}),
         [](Doc &doc) { doc.insertSource(makeSource("T3", 4, 1, 1), 1, 0); },
         {{0, "A:0-2"}},
         [](Doc &doc) {
             // Index 1 is the slot between T1 and T2, and the annotation list follows the same
             // order.
             EXPECT_EQ(describeNames(doc.allSources()), QStringLiteral("T1 T3 T2 A"));
             EXPECT_EQ(describeNames(doc.annotationsAry()), QStringLiteral("T1 T3 T2"));
         }},
        // The source list keeps the annotations' order (appending there
        // would move the layer to the top at the next rebuild of the lists).
        {"relative type 1 counts in the annotation list",
         ProjectBuilder().annotation("T1", 0, 1).annotation("T2", 0, 1).videos(0, {{"A", 2}}),
         [](Doc &doc) { doc.insertSource(makeSource("T3", 4, 1.26, 1), 0, 1); },
         {{0, "A:0-2"}},
         [](Doc &doc) {
             EXPECT_EQ(describeNames(doc.allSources()), QStringLiteral("T3 T1 T2 A"));
             EXPECT_EQ(describeNames(doc.annotationsAry()), QStringLiteral("T3 T1 T2"));
             EXPECT_EQ(sourceNamed(doc, "T3")->startTime(), double(1.3f));
         }},
        {"relative type 1 after the last annotation",
         ProjectBuilder().annotation("T1", 0, 1).videos(0, {{"A", 2}}).annotation("T2", 0, 1),
         [](Doc &doc) { doc.insertSource(makeSource("T3", 4, 1, 1), 5, 1); },
         {{0, "A:0-2"}},
         [](Doc &doc) {
             // Index 5 is past the two annotations and counts as the end. In the source list T3
             // still goes directly behind T2 and before the clip A, not to the end of that list.
             EXPECT_EQ(describeNames(doc.annotationsAry()), QStringLiteral("T1 T2 T3"));
             EXPECT_EQ(describeNames(doc.allSources()), QStringLiteral("T1 T2 T3 A"));
         }},
        {"a clip for a missing track lands on the last one", ProjectBuilder().videos(0, {{"A", 2}}),
         [](Doc &doc) { doc.insertSource(makeSource("N", 1, 0, 1, 4), 5, 2); },
         {{0, "A:0-2 N:2-3"}}},
    };
    runEditRows(rows, m_dir.path());
}

TEST_F(InsertMoveTest, RecordsBelongToTheDocumentThatLoadsOrAddsThem)
{
    auto doc = ProjectBuilder().videos(0, {{"A", 2}}).load(m_dir.filePath(QStringLiteral("P")));
    // Comparing shared pointers compares addresses, so the checks below ask for this very context
    // object and not for an equal one.
    const std::shared_ptr<const SourceProjectContext> context = doc->projectContext();
    EXPECT_EQ(context->currentProject(), doc.get());
    EXPECT_EQ(context->currentFPS(), doc->frameRate());
    EXPECT_EQ(sourceNamed(*doc, QStringLiteral("A"))->projectContext(), context);
    auto text = makeSource("T", 4, 0, 1, 0);
    // A source made on its own belongs to no project; the insertion is what ties it to the
    // document.
    EXPECT_EQ(text->projectContext(), nullptr);
    doc->insertSource(text, 0, 1);
    EXPECT_EQ(text->projectContext(), context);
    // A copy (a paste, the second part of a cut) keeps the project.
    EXPECT_EQ(text->copy()->projectContext(), context);
}

// Three insertions leave one log entry: T goes into the document that has no recorder, and N
// follows after the recorder is taken away, so M alone is recorded.
TEST_F(InsertMoveTest, EachDocumentRecordsIntoItsOwnRecorder)
{
    auto recorded = ProjectBuilder().videos(0, {{"A", 2}}).load(m_dir.filePath(QStringLiteral("P")));
    auto other = ProjectBuilder().videos(0, {{"B", 2}}).load(m_dir.filePath(QStringLiteral("Q")));
    EXPECT_EQ(recorded->undoRecorder(), nullptr);
    recorded->setUndoRecorder(&m_undo);
    other->insertSource(makeSource("T", 4, 0, 1, 0), 0, 1);
    recorded->insertSource(makeSource("M", 4, 0, 1, 0), 0, 1);
    // A null recorder switches recording off, and the insertion that follows has to work without
    // one.
    recorded->setUndoRecorder(nullptr);
    recorded->insertSource(makeSource("N", 4, 0, 1, 0), 0, 1);
    EXPECT_EQ(m_undo.log, QStringList{QStringLiteral("add M")});
}

TEST_F(InsertMoveTest, InsertRecordsSavesAndListsAudio)
{
    auto doc = ProjectBuilder().videos(0, {{"A", 2}}).load(m_dir.filePath(QStringLiteral("P")));
    doc->setUndoRecorder(&m_undo);
    // The music runs from 1 to 4 and outlasts A, which ends at 2, so the saved project length
    // checked below is 4.0.
    auto music = makeSource("M", 3, 1, 3, 0, {{QStringLiteral("filePath"), QStringLiteral("/music/a.mp3")}});
    doc->insertSource(music, 0, 1);
    EXPECT_EQ(m_undo.log, QStringList{QStringLiteral("add M")});
    // The test calls no save: the insertion has written the project itself and leaves nothing
    // pending.
    EXPECT_FALSE(doc->isNeedSave());
    EXPECT_EQ(doc->sourceLibraryAry().last().toMap().value(QStringLiteral("filePath")).toString(),
              QStringLiteral("/music/a.mp3"));
    // The project is read back from disk, so the checks cover what was written and not just the
    // document in memory.
    const QVariantMap saved
        = platform::PropertyList::readFile(QDir(doc->projectPath()).filePath(QStringLiteral("quiblet.plist"))).toMap();
    EXPECT_EQ(saved.value(QStringLiteral("sources")).toList().size(), 2);
    EXPECT_EQ(saved.value(QStringLiteral("playDuration")).toDouble(), 4.0);
}

// The move takes a position and then a track. With one track, track 2 adds a second one and B
// starts there at 0. With three tracks, track 5 adds none: B goes to the front of the last track,
// although position 3 was asked for, and pushes Y from 0 to 2.
TEST_F(InsertMoveTest, MovingClips)
{
    // A lambda hands every row that uses it a fresh builder, so one row can add a second track
    // without changing the others.
    const auto three = [] {
        return ProjectBuilder()
            .videos(0, {{"A", 2}, {"B", 2}, {"C", 2}})
            .transition(0, {1}, 1, 1, {0.5})     // head of B
            .transition(0, {1, 2}, 3, 3, {1.0})  // B overlapping C
            .transition(0, {2}, 2, 2, {0.5});    // tail of C
    };
    // Transitions at a head or tail travel with their clip, and one that spans two clips is
    // dropped when they are parted. With B moved behind C, B's head goes from index 1 to 2, C's
    // tail from 2 to 1, and the overlap of B and C is gone. When A leaves the track instead, B and
    // C stay neighbours and keep the overlap, now at 0 and 1.
    const std::vector<EditRow> rows = {
        {"the middle clip to the end of its track", three(),
         [](Doc &doc) { doc.moveVideoMaterialFromSource(sourceNamed(doc, "B"), 2, 0); },
         {{0, "A:0-2 C:2-4 B:4-6", "2[1]=0.5 1[2]=0.5", "A:-/- C:-/2:0.5 B:1:0.5/-"}},
         [](Doc &doc) { EXPECT_EQ(describeNames(doc.videoMaterialAry()), QStringLiteral("A C B")); }},
        {"the last clip to the front after a prepared drag", three(),
         [](Doc &doc) {
             // The preparation alone must not shift a clip: the times stay as they were until the
             // move itself is made.
             doc.willMoveVideoMaterial(sourceNamed(doc, "C"));
             EXPECT_EQ(describeClips(doc, 0), QStringLiteral("A:0-2 B:2-4 C:4-6"));
             doc.moveVideoMaterialFromSource(sourceNamed(doc, "C"), 0, 0);
         },
         {{0, "C:0-2 A:2-4 B:4-6", "1[2]=0.5 2[0]=0.5", "C:-/2:0.5 A:-/- B:1:0.5/-"}}},
        {"a clip to another track lands between two clips",
         three().videos(1, {{"X", 1}, {"Y", 1}}).transition(1, {0, 1}, 3, 2, {0.25, 0.25}).transition(1, {1}, 2, 1, {0.5}),
         [](Doc &doc) { doc.moveVideoMaterialFromSource(sourceNamed(doc, "A"), 1, 1); },
         {{0, "B:0-2 C:2-4", "1[0]=0.5 3[0,1]=1 2[1]=0.5", "B:1:0.5/3:1 C:3:1/2:0.5"},
          {1, "X:0-1 A:1-3 Y:3-4", "2[2]=0.5", "X:-/- A:-/- Y:-/1:0.5"}},
         [](Doc &doc) {
             // The clip's own track number has to follow the move, and the overall clip list runs
             // through the tracks in order, so A now stands between X and Y.
             EXPECT_EQ(sourceNamed(doc, "A")->orbitIndex(), 1);
             EXPECT_EQ(describeNames(doc.videoMaterialAry()), QStringLiteral("B C X A Y"));
         }},
        {"a track number past the list adds a track", ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}}),
         [](Doc &doc) { doc.moveVideoMaterialFromSource(sourceNamed(doc, "B"), 3, 2); },
         {{0, "A:0-2"}, {1, "B:0-2"}},
         [](Doc &doc) { EXPECT_EQ(doc.orbits().size(), 2u); }},
        {"past the list with three tracks goes to the front of the last",
         ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}}).videos(1, {{"X", 1}}).videos(2, {{"Y", 1}}),
         [](Doc &doc) { doc.moveVideoMaterialFromSource(sourceNamed(doc, "B"), 3, 5); },
         {{0, "A:0-2"}, {2, "B:0-2 Y:2-3"}},
         [](Doc &doc) { EXPECT_EQ(doc.orbits().size(), 3u); }},
    };
    runEditRows(rows, m_dir.path());
}

TEST_F(InsertMoveTest, DropAtOwnPlaceRestoresEverythingExactly)
{
    // These lengths have no exact binary form, so start times added up in another order could
    // differ in their last digits. B touches two of the four transitions, its head and the overlap
    // with C.
    auto doc = ProjectBuilder()
                   .videos(0, {{"A", 0.3}, {"B", 0.1}, {"C", 0.7}, {"D", 0.2}})
                   .transition(0, {1}, 1, 1, {0.05})
                   .transition(0, {1, 2}, 3, 4, {0.05})
                   .transition(0, {2, 3}, 3, 2, {0.05, 0.05})
                   .transition(0, {0}, 2, 1, {0.05})
                   .load(m_dir.filePath(QStringLiteral("P")));
    // This runs before the first snapshot, so whatever it changes in the loaded project is already
    // part of the text that later snapshots are compared with.
    doc->resetPlayDuration();
    auto snapshot = [&] {
        QStringList state;
        // 17 significant digits tell any two doubles apart, so even the smallest drift of a start
        // shows up in the text.
        for (const auto &clip : doc->materialsWithOrbitIndex(0))
            state << QStringLiteral("%1 %2 %3").arg(clip->tagName()).arg(clip->startTime(), 0, 'g', 17).arg(clip->duration());
        // The transitions are sorted because putting them back may change their order in the list,
        // which does not count here. Splitting at spaces keeps each one whole, as its lengths are
        // joined by commas.
        QStringList transitions = describeTransitions(*doc, 0).split(QLatin1Char(' '));
        std::sort(transitions.begin(), transitions.end());
        return state.join(QLatin1Char(';')) + QLatin1Char('|') + transitions.join(QLatin1Char(' ')) + QLatin1Char('|')
            + describeSummaries(*doc, 0);
    };
    const QString before = snapshot();

    doc->willMoveVideoMaterial(sourceNamed(*doc, "B"));
    // The indexes already count the track without B: the overlap of C and D was built at 2 and 3
    // and now reads 1 and 2. The two transitions that touch B are set aside until the move.
    EXPECT_EQ(describeTransitions(*doc, 0), QStringLiteral("3[1,2]=0.05,0.05 2[0]=0.05"));
    EXPECT_EQ(doc->transitionsOfMaterial().size(), 2u);
    doc->moveVideoMaterialFromSource(sourceNamed(*doc, "B"), 1, 0);
    EXPECT_EQ(snapshot(), before);
    // The move has to use up what was set aside, or a later move could bring the same transitions
    // back again.
    EXPECT_TRUE(doc->transitionsOfMaterial().empty());

    // A preparation that no move follows is undone by the next one.
    doc->willMoveVideoMaterial(sourceNamed(*doc, "C"));
    // Preparing C set aside its overlaps with B and with D. They have to be back before A is
    // prepared, or the final snapshot would lack them.
    doc->willMoveVideoMaterial(sourceNamed(*doc, "A"));
    doc->moveVideoMaterialFromSource(sourceNamed(*doc, "A"), 0, 0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(InsertMoveTest, RestoringStartAndLength)
{
    // The limits for clips, traced: B asked to start at 1 is held at A's end, 2, and keeps its
    // length of 1.5, so it ends at 3.5. B asked to run from 2 to 7 is cut at C's end, 6. The
    // neighbours are not moved, so a gap before C or an overlap with it remains.
    const std::vector<EditRow> rows = {
        {"an annotation takes any start", ProjectBuilder().annotation("T", 1, 1).videos(0, {{"A", 2}}),
         [](Doc &doc) { doc.updateStartTime(-1, 3, sourceNamed(doc, "T")); },
         {{0, "A:0-2"}},
         [](Doc &doc) {
             // Annotations are not tied to a track, so even a negative start is taken as it is.
             EXPECT_EQ(sourceNamed(doc, "T")->startTime(), -1.0);
             EXPECT_EQ(sourceNamed(doc, "T")->duration(), 3.0);
         }},
        {"the first clip starts no earlier than 0", ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}}),
         [](Doc &doc) { doc.updateStartTime(-1, 2, sourceNamed(doc, "A")); }, {{0, "A:0-2 B:2-4"}}},
        {"a clip starts no earlier than the previous clip's end",
         ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}, {"C", 2}}),
         [](Doc &doc) { doc.updateStartTime(1, 1.5, sourceNamed(doc, "B")); }, {{0, "A:0-2 B:2-3.5 C:4-6"}}},
        {"a clip ends no later than the next clip's end",
         ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}, {"C", 2}}),
         [](Doc &doc) { doc.updateStartTime(2, 5, sourceNamed(doc, "B")); }, {{0, "A:0-2 B:2-6 C:4-6"}}},
        {"the last clip has no upper limit", ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}}),
         [](Doc &doc) { doc.updateStartTime(2, 9, sourceNamed(doc, "B")); }, {{0, "A:0-2 B:2-11"}}},
    };
    runEditRows(rows, m_dir.path());
}

TEST_F(InsertMoveTest, AnnotationOrderAndNeighbours)
{
    auto doc = ProjectBuilder()
                   .annotation("T1", 0, 1)
                   .annotation("T2", 0, 1)
                   .annotation("T3", 0, 1)
                   .load(m_dir.filePath(QStringLiteral("P")));
    // The target counts in the list after the annotation is taken out, so moving index 0 to 2 puts
    // T1 last. The source list and the annotation list have to change together.
    doc->moveAnnotationFromIndex(0, 2, 0);
    EXPECT_EQ(describeNames(doc->allSources()), QStringLiteral("T2 T3 T1"));
    EXPECT_EQ(describeNames(doc->annotationsAry()), QStringLiteral("T2 T3 T1"));
    doc->moveAnnotation(sourceNamed(*doc, "T1"), 0, 0);
    EXPECT_EQ(describeNames(doc->annotationsAry()), QStringLiteral("T1 T2 T3"));
    // Index 7 names no annotation, and the call leaves the order alone.
    doc->moveAnnotationFromIndex(7, 0, 0);
    EXPECT_EQ(describeNames(doc->annotationsAry()), QStringLiteral("T1 T2 T3"));

    auto mixed = ProjectBuilder()
                     .annotation("T1", 0, 1)
                     .annotation("T2", 0, 1)
                     .videos(0, {{"A", 2}, {"B", 3}, {"C", 1}})
                     .load(m_dir.filePath(QStringLiteral("Q")));
    mixed->moveAnnotationFromIndex(1, 0, 1);
    EXPECT_EQ(describeNames(mixed->annotationsAry()), QStringLiteral("T2 T1"));
    EXPECT_EQ(describeNames(mixed->videoMaterialAry()), QStringLiteral("A B C"));

    struct Row { const char *source; const char *next; const char *previous; };
    // Neighbours are looked up among sources of the same sort: T1 is the last annotation and has
    // no next one although clips follow, and A has no previous one although annotations exist.
    const Row rows[] = {{"A", "B", nullptr}, {"B", "C", "A"}, {"C", nullptr, "B"}, {"T2", "T1", nullptr},
                        {"T1", nullptr, "T2"}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.source);
        const auto next = mixed->nextSourceWithSource(sourceNamed(*mixed, r.source));
        const auto previous = mixed->previousSourceWithSource(sourceNamed(*mixed, r.source));
        // A null name turns into a null QString, which equals the empty one used when no neighbour
        // is found.
        EXPECT_EQ(next ? next->tagName() : QString(), QString::fromUtf8(r.next));
        EXPECT_EQ(previous ? previous->tagName() : QString(), QString::fromUtf8(r.previous));
    }
    // The clips add up to 2 + 3 + 1; annotations do not count, so the document that has nothing
    // else gives 0.
    EXPECT_EQ(mixed->videoMeterialLength(), 6.0);
    EXPECT_EQ(doc->videoMeterialLength(), 0.0);
}
