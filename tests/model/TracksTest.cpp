// Tracks and transitions: the stored dictionaries, where a transition may
// go, the clip transition summaries, transition start times and the play
// duration.

#include "app/model/document/OrbitProperty.h"
#include "app/model/document/OrbitTransition.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVSource.h"
#include "tests/model/ProjectBuilder.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using quiblet::test::describeClips;
using quiblet::test::describeSummaries;
using quiblet::test::ProjectBuilder;
using quiblet::test::sourceNamed;

namespace {

// Checks how transitions are stored, which clip ends they occupy, and how they shift clip times
// and the play duration. A transition names clip positions and a location: 1 is the head of a
// clip, 2 its tail, and 3 the join between two clips, which takes the tail of the first and the
// head of the second. Small cases build transitions directly, while the larger ones load a project
// into a temporary folder and question the resulting document. Most are tables of rows, with a
// trace naming the row that failed.
std::shared_ptr<OrbitTransition> makeTransition(QList<int64_t> indexs, int location, int type,
                                                QList<double> durations = {1.0})
{
    auto transition = std::make_shared<OrbitTransition>();
    transition->setMaterialIndexs(indexs);
    transition->setLocation(location);
    transition->setTransitionType(type);
    transition->setDurations(durations);
    return transition;
}

// GoogleTest builds a new fixture for each test, so each test gets its own temporary directory,
// which QTemporaryDir removes when the fixture is destroyed.
class TracksTest : public ::testing::Test {
protected:
    // Gives only a path inside the temporary directory. A test that loads several projects must
    // pass different names to keep them apart.
    QString folder(const char *name = "Project") const { return m_dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir m_dir;
};

} // namespace

TEST(OrbitTransitionTest, DictionaryRoundTripAndDefaults)
{
    OrbitTransition fresh;
    EXPECT_EQ(fresh.durations(), QList<double>{1.0});
    EXPECT_EQ(fresh.location(), 0);
    EXPECT_EQ(fresh.transitionType(), 0);
    // No positions: "indexs" is left out.
    EXPECT_FALSE(fresh.transitionInfo().contains(QStringLiteral("indexs")));

    // Two positions and two unequal durations show that both lists keep their order through the
    // dictionary, not just their contents.
    const auto between = makeTransition({2, 3}, 3, 4, {0.5, 0.25});
    const OrbitTransition back(between->transitionInfo());
    EXPECT_EQ(back.materialIndexs(), (QList<int64_t>{2, 3}));
    EXPECT_EQ(back.location(), 3);
    EXPECT_EQ(back.transitionType(), 4);
    EXPECT_EQ(back.durations(), (QList<double>{0.5, 0.25}));

    // Files written elsewhere: numbers as strings, durations missing or empty.
    const OrbitTransition loose(QVariantMap{{QStringLiteral("indexs"), QVariantList{QStringLiteral("1")}},
                                            {QStringLiteral("location"), QStringLiteral("2")},
                                            {QStringLiteral("type"), 7.0}});
    // The string "1" and the double 7.0 are both converted to integers, and the missing durations
    // key gives the same single 1.0 as a fresh transition.
    EXPECT_EQ(loose.materialIndexs(), QList<int64_t>{1});
    EXPECT_EQ(loose.location(), 2);
    EXPECT_EQ(loose.transitionType(), 7);
    EXPECT_EQ(loose.durations(), QList<double>{1.0});
    const OrbitTransition empty(QVariantMap{{QStringLiteral("durations"), QVariantList{}}});
    EXPECT_EQ(empty.durations(), QList<double>{1.0});
    // Hostile values: positions that would overflow when re-indexed,
    // durations that are not numbers.
    const OrbitTransition hostile(QVariantMap{
        {QStringLiteral("indexs"), QVariantList{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()}},
        {QStringLiteral("durations"), QVariantList{std::numeric_limits<double>::quiet_NaN(), 0.5}}});
    // Positions are limited at both ends: the largest 64-bit value comes back as 2^30 and the
    // smallest as -1, which leaves room to add to or subtract from them.
    EXPECT_EQ(hostile.materialIndexs(), (QList<int64_t>{int64_t(1) << 30, -1}));
    // NaN becomes 0.0 in its own place rather than being dropped, so 0.5 stays at index 1.
    EXPECT_EQ(hostile.durations(), (QList<double>{0.0, 0.5}));

    const OrbitProperty track(QVariantMap{});
    EXPECT_FALSE(track.isInvisible());
    EXPECT_TRUE(track.transitionInfo().empty());
}

TEST(OrbitTransitionTest, DurationsByIndexAndTotal)
{
    auto t = makeTransition({0, 1}, 3, 3, {0.5, 0.75});
    EXPECT_DOUBLE_EQ(t->durationAtIndex(0), 0.5);
    // An index past the end falls back to the last entry: with two durations, index 5 gives 0.75.
    EXPECT_DOUBLE_EQ(t->durationAtIndex(5), 0.75);
    EXPECT_DOUBLE_EQ(t->totalDuration(), 1.25);
    auto one = makeTransition({0}, 1, 1, {1.0});
    // Index 2 lies beyond a one-entry list, so the value is appended at index 1 without filling a
    // gap. Index 0 exists, so the next call replaces that entry.
    one->setDuration(0.4, 2);
    EXPECT_EQ(one->durations(), (QList<double>{1.0, 0.4}));
    one->setDuration(0.3, 0);
    EXPECT_EQ(one->durations(), (QList<double>{0.3, 0.4}));
    // 0.1 counts in single precision.
    EXPECT_DOUBLE_EQ(makeTransition({0}, 1, 1, {0.1})->totalDuration(), double(0.1f));
}

TEST(OrbitTransitionTest, KindsOfTransitionTypes)
{
    // The flags are not independent. In these rows overlapBetween equals blend, and type 3 is both
    // blend and cross. Type 4 may not stand at a head although it is not an only-last type, so
    // head cannot be derived by negating onlyLast.
    struct Row { int type; bool blend, cross, filter, onlyLast, head, overlapBetween; };
    const Row rows[] = {
        {1, false, false, true, false, true, false},  {2, false, false, true, false, true, false},
        {3, true, true, false, false, true, true},     {4, true, false, false, false, false, true},
        {5, true, false, false, false, true, true},    {6, true, false, false, false, true, true},
        {7, false, false, true, false, true, false},  {8, false, false, true, false, true, false},
        {9, false, false, true, false, true, false},  {10, false, false, true, true, false, false},
        {11, true, false, false, false, true, true},   {0, false, false, false, false, true, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.type);
        EXPECT_EQ(VideoDataManager::isBlendTransition(r.type), r.blend);
        EXPECT_EQ(VideoDataManager::isCrossTransition(r.type), r.cross);
        EXPECT_EQ(VideoDataManager::isFilterTransition(r.type), r.filter);
        EXPECT_EQ(VideoDataManager::isOnlyLastTransition(r.type), r.onlyLast);
        EXPECT_EQ(VideoDataManager::enableOnlyHeadTransition(r.type), r.head);
        // Overlap depends on location as well as type: the same type is tried at a join, location
        // 3, and then at a head, location 1.
        EXPECT_EQ(makeTransition({0, 1}, 3, r.type)->isOverlap(), r.overlapBetween);
        // Only between two clips do clips overlap.
        EXPECT_FALSE(makeTransition({0}, 1, r.type)->isOverlap());
    }
}

TEST(OrbitPropertyTest, SlotsDecideWhereATransitionMayGo)
{
    OrbitProperty track;
    ASSERT_TRUE(track.addTransition(makeTransition({2, 3}, 3, 2)));
    // A join is expanded into one entry per clip: positions 2 and 3 at location 3 become the tail
    // of clip 2 and the head of clip 3. A new transition is checked against these slots.
    const QVariantList occupied = OrbitProperty::transitionLocation(*track.transitionInfo().front());
    ASSERT_EQ(occupied.size(), 2);
    EXPECT_EQ(occupied[0].toMap().value(QStringLiteral("index")).toInt(), 2);
    EXPECT_EQ(occupied[0].toMap().value(QStringLiteral("location")).toInt(), 2);
    EXPECT_EQ(occupied[1].toMap().value(QStringLiteral("index")).toInt(), 3);
    EXPECT_EQ(occupied[1].toMap().value(QStringLiteral("location")).toInt(), 1);

    struct Row { const char *what; QList<int64_t> indexs; int location; int type; bool allowed; };
    // The rows are tried against a track holding only the join of clips 2 and 3. The pair 1 and 2
    // is allowed because it needs the tail of 1 and the head of 2, and the existing join takes
    // neither.
    const Row rows[] = {
        {"tail of the earlier clip is taken", {2}, 2, 1, false},
        {"head of the later clip is taken", {3}, 1, 1, false},
        {"head of the earlier clip is free", {2}, 1, 1, true},
        {"tail of the later clip is free", {3}, 2, 1, true},
        {"the same pair is refused", {2, 3}, 3, 3, false},
        {"the pair before shares no slot", {1, 2}, 3, 3, true},
        {"the pair after shares no slot", {3, 4}, 3, 3, true},
        {"only-last type at a head", {5}, 1, 10, false},
        {"only-last type at a tail", {5}, 2, 10, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(track.isAllowAddTranstion(*makeTransition(r.indexs, r.location, r.type)), r.allowed);
    }
    // A refused transition must leave the list as it was, hence the size check that follows. The
    // head of clip 2 is then accepted because the join uses only that clip's tail.
    EXPECT_FALSE(track.addTransition(makeTransition({3}, 1, 1)));
    EXPECT_EQ(track.transitionInfo().size(), 1u);
    EXPECT_TRUE(track.addTransition(makeTransition({2}, 1, 1)));
    EXPECT_EQ(track.transitionInfo().size(), 2u);

    const OrbitProperty back(track.orbitInfo());
    EXPECT_EQ(back.transitionInfo().size(), 2u);
    // The second entry is the head transition added last, so the stored list keeps the order of
    // adding.
    EXPECT_EQ(back.transitionInfo()[1]->location(), 1);
}

TEST_F(TracksTest, SummariesOfEachKindOfTransition)
{
    // For the filter join, each clip sees its own part: B has 0.4 at its tail and C has 0.6 at its
    // head. For the blend join, both clips see the total, 0.5 + 0.25 = 0.75.
    const auto doc = ProjectBuilder()
                         .videos(0, {{"A", 2}, {"B", 2}, {"C", 2}, {"D", 2}})
                         .transition(0, {0}, 1, 1, {0.5})           // head of A
                         .transition(0, {0, 1}, 3, 3, {1.0})        // overlap A|B
                         .transition(0, {1, 2}, 3, 2, {0.4, 0.6})   // filter B|C, two parts
                         .transition(0, {2, 3}, 3, 5, {0.5, 0.25})  // blend C|D written with two entries
                         .transition(0, {3}, 2, 10, {0.75})         // tail of D
                         .load(folder());
    ASSERT_TRUE(doc);
    struct Row { const char *clip; const char *first; const char *tail; };
    const Row rows[] = {
        {"A", "1:1:0.5", "3:3:1"},
        {"B", "3:3:1", "3:2:0.4"},
        {"C", "3:2:0.6", "3:5:0.75"},
        {"D", "3:5:0.75", "2:10:0.75"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.clip);
        const QVariantMap summary = doc->transitionInfoWithSource(sourceNamed(*doc, QString::fromUtf8(r.clip)));
        // Formats an entry as location:type:duration. A missing key reads as an empty map and
        // gives "0:0:0", so it shows up as a mismatch.
        auto text = [&](const QString &key) {
            const QVariantMap e = summary.value(key).toMap();
            return QStringLiteral("%1:%2:%3").arg(e.value(QStringLiteral("location")).toInt())
                .arg(e.value(QStringLiteral("type")).toInt())
                .arg(e.value(QStringLiteral("duration")).toDouble());
        };
        EXPECT_EQ(text(QStringLiteral("first")), QString::fromUtf8(r.first));
        EXPECT_EQ(text(QStringLiteral("tail")), QString::fromUtf8(r.tail));
    }
    // A clip without transitions has neither key; an annotation has no summary.
    const auto plain = ProjectBuilder().videos(0, {{"A", 2}}).annotation("T", 0, 2).load(folder("Plain"));
    EXPECT_TRUE(plain->transitionInfoWithSource(sourceNamed(*plain, QStringLiteral("A"))).isEmpty());
    EXPECT_TRUE(plain->transitionInfoWithSource(sourceNamed(*plain, QStringLiteral("T"))).isEmpty());
}

TEST_F(TracksTest, TransitionStartTimesAndPlayDuration)
{
    // The start is where the named clip begins once earlier overlaps on its track are subtracted.
    // With clips of 4 s and 3 s and a 1 s blend, B begins at 4 - 1 = 3 and the track ends at 7 - 1
    // = 6. A filter join subtracts nothing, leaving 4 and 7.
    struct Row {
        const char *what;
        ProjectBuilder project;
        const char *clip;
        double transitionStart;
        double playDuration;
    };
    // The play duration is the latest end among visible tracks and annotations. An annotation from
    // 5 lasting 4 ends at 9 and beats the track's 6, while a hidden 12 s clip is ignored and the
    // visible track's 7 remains.
    const Row rows[] = {
        {"blend between 4 s and 3 s clips",
         ProjectBuilder().videos(0, {{"A", 4}, {"B", 3}}).transition(0, {0, 1}, 3, 4, {1.0}), "B", 3.0, 6.0},
        {"filter between the same clips",
         ProjectBuilder().videos(0, {{"A", 4}, {"B", 3}}).transition(0, {0, 1}, 3, 2, {0.5, 0.5}), "B", 4.0, 7.0},
        {"overlap written elsewhere with two entries counts its total",
         ProjectBuilder().videos(0, {{"A", 4}, {"B", 3}}).transition(0, {0, 1}, 3, 3, {0.5, 0.5}), "B", 3.0, 6.0},
        {"a second track starts from its own first clip",
         ProjectBuilder().videos(0, {{"A", 4}, {"B", 3}}).transition(0, {0, 1}, 3, 4, {1.0})
             .clip(1, "X", 2, 2).clip(1, "Y", 4, 1),
         "X", 2.0, 6.0},
        {"an annotation ending later wins, without overlap subtracted",
         ProjectBuilder().videos(0, {{"A", 4}, {"B", 3}}).transition(0, {0, 1}, 3, 4, {1.0}).annotation("T", 5, 4),
         "B", 3.0, 9.0},
        {"a hidden track does not count",
         ProjectBuilder().videos(0, {{"A", 4}, {"B", 3}}).clip(1, "X", 0, 12).hidden(1), "X", 0.0, 7.0},
        {"a later second track counts with its own overlaps",
         ProjectBuilder().videos(0, {{"A", 4}}).videos(1, {{"X", 5}, {"Y", 5}}).transition(1, {0, 1}, 3, 3, {2.0}),
         "Y", 3.0, 8.0},
        {"an annotation ending with an overlapped track end keeps its end",
         ProjectBuilder().annotation("T", 0, 7).videos(0, {{"A", 4}, {"B", 3}}).transition(0, {0, 1}, 3, 4, {1.0}),
         "A", 0.0, 7.0},
        {"an empty project lasts 0", ProjectBuilder().annotation("T", 0, 0), "T", 0.0, 0.0},
    };
    int n = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // The counter gives each row its own project folder, Row0, Row1 and so on, so no row loads
        // over another.
        const auto doc = r.project.load(folder("Row") + QString::number(n++));
        ASSERT_TRUE(doc);
        doc->resetPlayDuration();
        // Once the duration has been recomputed, the document must report that it needs saving.
        EXPECT_TRUE(doc->isNeedSave());
        EXPECT_DOUBLE_EQ(doc->playDuration(), r.playDuration);
        const auto clip = sourceNamed(*doc, QString::fromUtf8(r.clip));
        ASSERT_TRUE(clip);
        // An annotation has no place in a track's chain of overlaps, so the start written in the
        // table for "T" in the last row is not compared.
        if (clip->isTrackClip()) {
            EXPECT_DOUBLE_EQ(clip->transtionStartTime(), r.transitionStart);
        }
        // Every first clip of a track starts where it starts.
        for (int track = 0; track < int(doc->orbits().size()); ++track) {
            const auto order = doc->materialsWithOrbitIndex(track);
            if (!order.empty()) {
                // The first clip has no earlier join on its track, so nothing is subtracted from
                // its start. Empty tracks are passed over because front() needs at least one clip.
                EXPECT_DOUBLE_EQ(order.front()->transtionStartTime(), order.front()->startTime());
            }
        }
    }
}

TEST_F(TracksTest, ClipOrderIsAStableSortByStart)
{
    // C is listed before B in the clip list but starts later; D ties with B
    // and stays after it.
    const auto doc = ProjectBuilder()
                         .clip(0, "A", 0, 2)
                         .clip(0, "C", 4, 2)
                         .clip(0, "B", 2, 2)
                         .clip(0, "D", 2, 0)
                         .clip(1, "X", 0, 1)
                         .load(folder());
    // The starts are A 0, C 4, B 2 and D 2. Sorting gives A, then B and D in their listed order,
    // then C.
    EXPECT_EQ(quiblet::test::describeNames(doc->materialsWithOrbitIndex(0)), QStringLiteral("A B D C"));
    EXPECT_EQ(quiblet::test::describeNames(doc->materialsWithOrbitIndex(1)), QStringLiteral("X"));
    // An index beyond the last track gives an empty list rather than an error.
    EXPECT_TRUE(doc->materialsWithOrbitIndex(5).empty());
}

TEST_F(TracksTest, InsertingATrackMovesClipsNotAnnotations)
{
    const auto doc = ProjectBuilder().videos(0, {{"A", 2}}).videos(1, {{"X", 2}}).annotation("T", 0, 2).load(folder());
    const auto annotation = sourceNamed(*doc, QStringLiteral("T"));
    // The annotation gets index 1 on purpose: an insertion at 0 that also moved annotations would
    // turn it into 2.
    annotation->setOrbitIndex(1);
    doc->insertOrbitWithIndex(0);
    EXPECT_EQ(doc->orbits().size(), 3u);
    // Inserting at 0 raises the index of each clip at or after that place: A goes from 0 to 1 and
    // X from 1 to 2.
    EXPECT_EQ(sourceNamed(*doc, QStringLiteral("A"))->orbitIndex(), 1);
    EXPECT_EQ(sourceNamed(*doc, QStringLiteral("X"))->orbitIndex(), 2);
    EXPECT_EQ(annotation->orbitIndex(), 1);
    doc->addOrbit();
    EXPECT_EQ(doc->orbits().size(), 4u);
    EXPECT_FALSE(doc->orbits().back()->isInvisible());
}

TEST_F(TracksTest, ATrackTransitionListChangesOnlyThroughItsDocument)
{
    // Track 0 holds a transition between its clips 0 and 1, which takes the
    // tail of clip 0 and the head of clip 1.
    const auto doc = ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}, {"C", 2}}).transition(0, {0, 1}, 3, 1, {0.5}).load(folder());
    const auto track = doc->orbits()[0];
    // This track is in no document's list, so the document must refuse to work on it even though
    // the transition itself would fit.
    const auto stranger = std::make_shared<OrbitProperty>();
    const auto between = track->transitionInfo().front();
    const auto headOfB = makeTransition({1}, 1, 1);
    const auto tailOfB = makeTransition({1}, 2, 1);
    struct Case {
        const char *what;
        std::function<bool()> operation;
        bool answer;
        QString transitions;
    };
    // The cases share one document and run in order, each starting from the state the previous one
    // left. The expected text reads location[positions]=durations, so "2[1]=1" is a tail
    // transition on clip 1 lasting 1 s. Moving a case changes the text expected after it.
    const Case cases[] = {
        {"a free slot is taken", [&] { return doc->addTransition(track, tailOfB); }, true, QStringLiteral("3[0,1]=0.5 2[1]=1")},
        {"a taken slot is refused", [&] { return doc->addTransition(track, headOfB); }, false, QStringLiteral("3[0,1]=0.5 2[1]=1")},
        {"a track of no document is left alone", [&] { return doc->addTransition(stranger, headOfB); }, false, QStringLiteral("3[0,1]=0.5 2[1]=1")},
        {"removal", [&] { return doc->removeTransition(track, between); }, true, QStringLiteral("2[1]=1")},
        {"removal from a track of no document", [&] { return doc->removeTransition(stranger, tailOfB); }, false, QStringLiteral("2[1]=1")},
        {"a restored transition skips the slot check", [&] { return doc->restoreTransition(track, headOfB); }, true, QStringLiteral("2[1]=1 1[1]=1")},
        {"restoring nothing", [&] { return doc->restoreTransition(track, nullptr); }, false, QStringLiteral("2[1]=1 1[1]=1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The operation runs here, not when the table is built, so the list described on the next
        // line is the one it has just left.
        EXPECT_EQ(c.operation(), c.answer);
        EXPECT_EQ(quiblet::test::describeTransitions(*doc, 0), c.transitions);
    }
    // The refused calls must not have changed the foreign track either.
    EXPECT_TRUE(stranger->transitionInfo().empty());
}

TEST_F(TracksTest, RemovingATrackAndPuttingItBackRestoresTracksAndOrder)
{
    using quiblet::test::describeNames;
    using quiblet::test::describeTransitions;
    struct Case {
        const char *what;
        ProjectBuilder project;
        int64_t index;
        // After the removal: the tracks' clips ("|" between tracks).
        QString removed;
    };
    // An empty track contributes empty text, so a single empty track reads as "". Two tracks
    // always show a separator, which makes a surplus empty track visible.
    const auto tracksText = [](const VideoDataManager &doc) {
        QStringList parts;
        for (int k = 0; k < int(doc.orbits().size()); ++k) parts << describeClips(doc, k);
        return parts.join(QStringLiteral(" | "));
    };
    // Removing the middle track closes the gap, so D's track moves from index 2 to 1. A document
    // never drops to zero tracks: removing the only one leaves an empty track in its place.
    const Case cases[] = {
        {"the middle of three tracks (hidden, with a tail transition)",
         ProjectBuilder().videos(0, {{"A", 2}}).videos(1, {{"B", 1}, {"C", 2}}).videos(2, {{"D", 3}})
             .transition(1, {1}, 2, 1, {0.5}).hidden(1).annotation("T", 0, 1),
         1, QStringLiteral("A:0-2 | D:0-3")},
        {"the only track: an empty one takes its place",
         ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}}).transition(0, {0, 1}, 3, 3, {1}), 0, QStringLiteral("")},
        {"the last track beside an empty first one",
         ProjectBuilder().videos(1, {{"X", 2}}), 1, QStringLiteral("")},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto doc = c.project.load(folder(QStringLiteral("remove%1").arg(++n).toUtf8().constData()));
        const QString before = tracksText(*doc);
        const QString order = describeNames(doc->allSources());
        // The shared pointer keeps the removed track alive with its hidden flag and transitions,
        // so the same object can be handed back later.
        const auto track = doc->orbits()[size_t(c.index)];
        const bool hidden = track->isInvisible();
        const QString transitions = describeTransitions(*doc, int(c.index));
        const size_t count = doc->orbits().size();
        // Each clip is paired with its position in the document's whole clip list. This must be
        // collected before the removal, since restoring the overall order depends on the old
        // positions.
        std::vector<VideoDataManager::PlacedSource> clips;
        for (const auto &clip : doc->materialsWithOrbitIndex(c.index)) {
            const auto &all = doc->allSources();
            clips.emplace_back(clip, std::find(all.begin(), all.end(), clip) - all.begin());
        }

        // The count itself is one past the last valid index. Both bad indexes are tried before the
        // real removal, so the checks below would also notice if one of them had changed
        // something.
        EXPECT_FALSE(doc->removeOrbitWithIndex(int64_t(count)));
        EXPECT_FALSE(doc->removeOrbitWithIndex(-1));
        ASSERT_TRUE(doc->removeOrbitWithIndex(c.index));
        EXPECT_EQ(tracksText(*doc), c.removed);
        // Three tracks become two and two become one, but one stays one because of the empty
        // replacement.
        EXPECT_EQ(doc->orbits().size(), std::max<size_t>(count - 1, 1));

        // The last argument is true only when the sole track was removed. The empty track that
        // took its place must then go, or the text would gain a separator and differ from the one
        // saved before.
        ASSERT_TRUE(doc->restoreOrbit(c.index, track, clips, count == 1));
        // A second restore of the same track is refused. The comparisons that follow run after it,
        // so they also show that the refusal added no track or clip.
        EXPECT_FALSE(doc->restoreOrbit(c.index, track, clips, false)) << "a track already in the list";
        EXPECT_EQ(tracksText(*doc), before);
        EXPECT_EQ(describeNames(doc->allSources()), order);
        // Compares pointers: the very track that was removed is back at its index, not a copy with
        // equal contents.
        EXPECT_EQ(doc->orbits()[size_t(c.index)], track);
        EXPECT_EQ(track->isInvisible(), hidden);
        EXPECT_EQ(describeTransitions(*doc, int(c.index)), transitions);
        for (const auto &[clip, at] : clips) EXPECT_EQ(clip->orbitIndex(), c.index);
    }
}
