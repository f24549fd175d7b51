// Cutting a source in two, removing a source with its files, and putting
// another source in a clip's place.

#include "app/model/document/VideoDataManager.h"
#include "app/model/document/VideoDataUndoRecorder.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVVideoSource.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "tests/model/ProjectBuilder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using quiblet::test::describeClips;
using quiblet::test::describeNames;
using quiblet::test::describeTransitions;
using quiblet::test::EditRow;
using quiblet::test::makeSource;
using quiblet::test::ProjectBuilder;
using quiblet::test::RecordingUndo;
using quiblet::test::runEditRows;
using quiblet::test::sourceNamed;

namespace {

using Doc = VideoDataManager;
using SourcePtr = VideoDataManager::SourcePtr;

// The second part of a cut: the source after the named one in the list.
SourcePtr secondPart(const Doc::SourceList &list, const char *name)
{
    // Both parts of a cut carry the same name, so the first match is the first part and its
    // neighbour is the second. Writing the bound as i + 1 keeps an empty list from wrapping the
    // unsigned size, and a match in last place gives null because nothing follows it.
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i]->tagName() == QString::fromUtf8(name))
            return list[i + 1];
    }
    return nullptr;
}

// Builds a new parameter object on each call with a single rotation keyframe. That one keyframe is
// the marker by which the tests tell whether a cut or a replacement left keyframes behind, moved
// them or copied them.
std::shared_ptr<OVSourceParameter> parameterWithKeyFrame()
{
    auto parameter = OVSourceParameter::init();
    parameter->rotateArray().append(QVariantMap{{QStringLiteral("time"), 1.0}, {QStringLiteral("value"), 45.0}});
    return parameter;
}

// Collects what an edit sends out: the undo entries in m_undo and the posted change notices in
// m_variations. Tests compare both after the edit, so an extra or a missing notice shows up as a
// wrong count.
class CutRemoveReplaceTest : public ::testing::Test {
protected:
    CutRemoveReplaceTest()
    {
        // Registered before a test loads its project, so notices posted while loading would be
        // counted too. The handler captures this and the fixture's address is also the key under
        // which the observer is removed.
        platform::NotificationCenter::defaultCenter().addObserver(
            this, QStringLiteral("VideoSourcesVariation"), [this](const platform::Notification &n) {
                m_variations.append(n.object);
            });
    }
    ~CutRemoveReplaceTest() override
    {
        // The default centre outlives the fixture. Without this call a notice posted by a later
        // test would run a handler that writes into a destroyed list.
        platform::NotificationCenter::defaultCenter().removeObserver(this);
    }
    // Gives a path inside the temporary directory and creates nothing. A test that puts files
    // there before loading has to make the folder itself.
    QString folder(const QString &name = QStringLiteral("Project")) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // Documents receive the address of this recorder. The document is a local of the test body and
    // the recorder a member of the fixture, so the recorder outlasts the test's own handle on the
    // document.
    RecordingUndo m_undo;
    QVariantList m_variations;
};

} // namespace

// Cuts V, which runs from 4 to 10, two seconds after its own start. The offset counts from the
// clip and not from the timeline, so the cut falls at 6 and leaves parts of 2 s and 4 s.
TEST_F(CutRemoveReplaceTest, CuttingAVideoClip)
{
    auto doc = ProjectBuilder()
                   .clip(0, "P", 0, 4)
                   .clip(0, "V", 4, 6)
                   .with("V", {{QStringLiteral("trimLocation"), 1.0}})
                   .load(folder());
    doc->setUndoRecorder(&m_undo);
    const SourcePtr v = sourceNamed(*doc, "V");
    // Set before the cut, so that the checks below can tell the two parts apart: the first keeps
    // its keyframe and the second gets a parameter object without one.
    v->setParameter(parameterWithKeyFrame());

    const SourcePtr second = doc->bladeSource(v, 2);
    ASSERT_TRUE(second);
    // The parts share the tag name, which leaves the source ID as the means to tell them apart.
    EXPECT_NE(second->sourceID(), v->sourceID());
    EXPECT_EQ(describeClips(*doc, 0), QStringLiteral("P:0-4 V:4-6 V:6-10"));
    // The first part plays media from 1 to 3 at normal speed, so the second has to begin at 1 + 2
    // = 3.
    EXPECT_EQ(second->trimLocation(), 3.0);
    EXPECT_EQ(v->trimLocation(), 1.0);
    ASSERT_TRUE(second->parameter());
    EXPECT_TRUE(second->parameter()->rotateArray().isEmpty());
    EXPECT_EQ(v->parameter()->rotateArray().size(), 1);
    // The new part has to sit right behind the first in both the list of all sources and the list
    // of clips. Updating one without the other would leave their orders in disagreement.
    EXPECT_EQ(secondPart(doc->allSources(), "V"), second);
    EXPECT_EQ(secondPart(doc->videoMaterialAry(), "V"), second);
    EXPECT_EQ(doc->playDuration(), 10.0);
    // A cut marks the project as changed and leaves the saving to a later step, unlike a removal,
    // which has already saved when it returns.
    EXPECT_TRUE(doc->isNeedSave());
    // Comparing the whole log proves a single entry, so the cut is not recorded a second time by
    // some inner step.
    EXPECT_EQ(m_undo.log, QStringList{QStringLiteral("blade V 2")});

    ASSERT_EQ(m_variations.size(), 1);
    const QVariantMap notice = m_variations[0].toMap();
    EXPECT_EQ(notice.value(QStringLiteral("operation")).toString(), QStringLiteral("Add"));
    const QVariantList sources = notice.value(QStringLiteral("sources")).toList();
    ASSERT_EQ(sources.size(), 1);
    // The variant holds a shared pointer to the base class, and the type asked for has to match it
    // exactly. Asking for a derived source type would give a null pointer.
    EXPECT_EQ(sources[0].value<std::shared_ptr<OVSource>>(), second);
}

// Covers what differs between a clip, a sound and other annotations when they are cut, then the
// offsets and sources that are turned down without a trace.
TEST_F(CutRemoveReplaceTest, CutTimingByKindAndRefusals)
{
    auto doc = ProjectBuilder()
                   .clip(0, "V", 0, 6)
                   .with("V", {{QStringLiteral("trimLocation"), 1.0}, {QStringLiteral("speed"), 2.0}})
                   .annotation("M", 1, 4, 3, {{QStringLiteral("trimLocation"), 0.75}})
                   .annotation("T1", 0, 3)
                   .annotation("T2", 0, 3)
                   .load(folder());
    // A clip at speed 2: the offset counts twice in media time.
    EXPECT_EQ(doc->bladeSource(sourceNamed(*doc, "V"), 2)->trimLocation(), 5.0);
    // Audio: media time continues across the cut, so the second part's
    // trim is the first part's trim plus the offset.
    const SourcePtr music = doc->bladeSource(sourceNamed(*doc, "M"), 1.5);
    EXPECT_EQ(music->trimLocation(), 2.25);
    // The sound runs from 1 to 5. Cut 1.5 s in, its second part starts at 1 + 1.5 = 2.5 and keeps
    // the remaining 4 - 1.5 = 2.5 s.
    EXPECT_EQ(music->startTime(), 2.5);
    EXPECT_EQ(music->duration(), 2.5);
    const SourcePtr text = doc->bladeSource(sourceNamed(*doc, "T1"), 1);
    // Second parts go directly behind their first parts and not to the end of the list. T2
    // therefore stays last, and the order of the layers is kept.
    EXPECT_EQ(describeNames(doc->annotationsAry()), QStringLiteral("M M T1 T1 T2"));
    EXPECT_EQ(secondPart(doc->annotationsAry(), "T1"), text);
    // One notice for each of the three cuts so far: V, M and T1.
    EXPECT_EQ(m_variations.size(), 3);

    const QString before = describeNames(doc->allSources());
    // Doubled, these offsets are 0, -2, 3 and 4 on a source 3 s long. They cover the start, a
    // point before it, the exact end and a point beyond it. A cut needs an offset strictly between
    // 0 and the length, or one part would be empty.
    for (double at : {0.0, -1.0, 1.5, 2.0}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(doc->bladeSource(sourceNamed(*doc, "T2"), at * 2.0), nullptr);
    }
    // An offset of 1 would fit this 3 s source. It is refused because the document does not
    // contain it.
    EXPECT_EQ(doc->bladeSource(makeSource("Z", 4, 0, 3), 1), nullptr);
    EXPECT_EQ(describeNames(doc->allSources()), before);
    // The count is still three, so a refused cut posts no notice, just as it leaves the list of
    // names unchanged.
    EXPECT_EQ(m_variations.size(), 3);
}

TEST_F(CutRemoveReplaceTest, MediaTimeContinuesAcrossACut)
{
    // The second part starts in the media where the first part stops:
    // trim + offset, the offset counted at the clip's speed for video.
    struct Row {
        const char *what;
        bool audio;
        double trim;
        // Used for clips alone, since the sound rows are built without it. Media time on a clip
        // advances by offset times speed: 1.5 s at speed 0.5 uses 0.75 s of media, so a trim of 2
        // becomes 2.75.
        double speed;
        // Offset of the first cut, counted from the start of the 4 s source. It leaves a second
        // part of 2.5 s, long enough for the further cut at 1.0.
        double at;
        double secondTrim;
    } const rows[] = {
        {"trimmed sound", true, 2.0, 1.0, 1.5, 3.5},
        {"untrimmed sound", true, 0.0, 1.0, 1.5, 1.5},
        {"trimmed clip at speed 1", false, 2.0, 1.0, 1.5, 3.5},
        {"trimmed clip at speed 0.5", false, 2.0, 0.5, 1.5, 2.75},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ProjectBuilder builder;
        if (row.audio) {
            builder.annotation("S", 0, 4, 3, {{QStringLiteral("trimLocation"), row.trim}});
        } else {
            builder.clip(0, "S", 0, 4).with(
                "S", {{QStringLiteral("trimLocation"), row.trim}, {QStringLiteral("speed"), row.speed}});
        }
        auto doc = builder.load(folder());
        const SourcePtr second = doc->bladeSource(sourceNamed(*doc, "S"), row.at);
        ASSERT_NE(second, nullptr);
        EXPECT_DOUBLE_EQ(second->trimLocation(), row.secondTrim);
        // Both parts are now called S, and the lookup gives the first. Its trim has to stay as it
        // was, because the first part still begins at the same media position.
        EXPECT_DOUBLE_EQ(sourceNamed(*doc, "S")->trimLocation(), row.trim);
        // A second cut of the second part continues from there.
        const SourcePtr third = doc->bladeSource(second, 1.0);
        ASSERT_NE(third, nullptr);
        // The second cut builds on the trim stored by the first. At speed 0.5 the third part
        // starts at 2.75 + 0.5 = 3.25, while a sound trimmed by 2 reaches 3.5 + 1 = 4.5.
        EXPECT_DOUBLE_EQ(third->trimLocation(), row.secondTrim + 1.0 * (row.audio ? 1.0 : row.speed));
    }
}

// A transition may not outlast the part it ends up on. A head transition of 1.0 on a first part of
// 0.5 s shrinks to 0.5, and a tail of 1.5 follows the end of the clip onto a second part of 0.5 s
// and shrinks likewise. Clip indices behind the cut rise by one, so a tail on clip 1 is then on
// clip 2.
TEST_F(CutRemoveReplaceTest, CuttingMovesAndShortensTransitions)
{
    // Expected texts read kind[clip indices]=times, with kind 1 at a clip's head, 2 at its tail
    // and 3 between two clips. The last text lists head/tail for each clip as style:time, a dash
    // meaning none. Style 2 has its own time on either side, so a part of 0.25 s shortens just its
    // side. Style 3 has one time spread half over each clip, so the same part allows 2 * 0.25 =
    // 0.5.
    const std::vector<EditRow> rows = {
        {"a head transition longer than the first part shrinks to it",
         ProjectBuilder().videos(0, {{"A", 2}}).transition(0, {0}, 1, 1, {1.0}),
         [](Doc &doc) { doc.bladeSource(sourceNamed(doc, "A"), 0.5); },
         {{0, "A:0-0.5 A:0.5-2", "1[0]=0.5", "A:1:0.5/- A:-/-"}}},
        {"a tail transition goes to the second part",
         ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}}).transition(0, {1}, 2, 1, {1.5}),
         [](Doc &doc) { doc.bladeSource(sourceNamed(doc, "B"), 1.5); },
         {{0, "A:0-2 B:2-3.5 B:3.5-4", "2[2]=0.5", "A:-/- B:-/- B:-/1:0.5"}}},
        {"a transition to the next clip joins the second part, non-overlapping",
         ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}, {"C", 2}}).transition(0, {1, 2}, 3, 2, {0.5, 0.5}),
         [](Doc &doc) { doc.bladeSource(sourceNamed(doc, "B"), 1.75); },
         {{0, "A:0-2 B:2-3.75 B:3.75-4 C:4-6", "3[2,3]=0.25,0.5", "A:-/- B:-/- B:-/2:0.25 C:2:0.5/-"}}},
        {"a transition to the next clip joins the second part, overlapping",
         ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}, {"C", 2}}).transition(0, {1, 2}, 3, 3, {1.0}),
         [](Doc &doc) { doc.bladeSource(sourceNamed(doc, "B"), 1.75); },
         {{0, "A:0-2 B:2-3.75 B:3.75-4 C:4-6", "3[2,3]=0.5", "A:-/- B:-/- B:-/3:0.5 C:3:0.5/-"}}},
        {"a transition from the previous clip stays, overlapping",
         ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}}).transition(0, {0, 1}, 3, 3, {1.0}),
         [](Doc &doc) { doc.bladeSource(sourceNamed(doc, "B"), 0.25); },
         {{0, "A:0-2 B:2-2.25 B:2.25-4", "3[0,1]=0.5", "A:-/3:0.5 B:3:0.5/- B:-/-"}}},
        {"a transition from the previous clip stays, non-overlapping",
         ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}}).transition(0, {0, 1}, 3, 2, {0.5, 0.5}),
         [](Doc &doc) { doc.bladeSource(sourceNamed(doc, "B"), 0.25); },
         {{0, "A:0-2 B:2-2.25 B:2.25-4", "3[0,1]=0.5,0.25", "A:-/2:0.5 B:2:0.25/- B:-/-"}}},
        {"transitions after the cut clip move up by one",
         ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}, {"C", 2}}).transition(0, {1, 2}, 3, 2, {0.5, 0.5}),
         [](Doc &doc) { doc.bladeSource(sourceNamed(doc, "A"), 1); },
         {{0, "A:0-1 A:1-2 B:2-4 C:4-6", "3[2,3]=0.5,0.5", "A:-/- A:-/- B:-/2:0.5 C:2:0.5/-"}}},
        {"cutting on the second track touches only that track",
         ProjectBuilder()
             .videos(0, {{"A", 2}, {"B", 2}}).transition(0, {0, 1}, 3, 2, {0.5, 0.5})
             .videos(1, {{"X", 1}, {"Y", 1}, {"Z", 1}}).transition(1, {2}, 1, 1, {0.25}),
         [](Doc &doc) { doc.bladeSource(sourceNamed(doc, "Y"), 0.5); },
         {{0, "A:0-2 B:2-4", "3[0,1]=0.5,0.5"},
          {1, "X:0-1 Y:1-1.5 Y:1.5-2 Z:2-3", "1[3]=0.25", "X:-/- Y:-/- Y:-/- Z:1:0.25/-"}}},
    };
    // Indices count within one track. Cutting Y moves the transition on Z from 2 to 3 there, while
    // the pair [0,1] on the first track keeps its numbers.
    runEditRows(rows, m_dir.path());
}

// Removing a clip pulls the later ones forward and lowers their indices. Without A, B starts at 0
// and the transition between clips 1 and 2 becomes one between 0 and 1. Without B, its tail and
// the transition it shares with A go, while the head transition of C survives as index 1.
TEST_F(CutRemoveReplaceTest, RemovingClips)
{
    const std::vector<EditRow> rows = {
        {"the first of three closes the gap and re-indexes",
         ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}, {"C", 2}}).transition(0, {1, 2}, 3, 2, {0.5, 0.5}),
         [](Doc &doc) { EXPECT_TRUE(doc.removeSource(sourceNamed(doc, "A"))); },
         {{0, "B:0-2 C:2-4", "3[0,1]=0.5,0.5", "B:-/2:0.5 C:2:0.5/-"}},
         [](Doc &doc) { EXPECT_EQ(doc.playDuration(), 4.0); }},
        {"transitions touching the removed clip go",
         ProjectBuilder().videos(0, {{"A", 2}, {"B", 2}, {"C", 2}})
             .transition(0, {0, 1}, 3, 3, {1.0}).transition(0, {1}, 2, 1, {0.5}).transition(0, {2}, 1, 1, {0.5}),
         [](Doc &doc) { doc.removeSource(sourceNamed(doc, "B")); },
         {{0, "A:0-2 C:2-4", "1[1]=0.5", "A:-/- C:1:0.5/-"}}},
        {"an annotation leaves its list only", ProjectBuilder().annotation("T", 0, 9).videos(0, {{"A", 2}}),
         [](Doc &doc) { doc.removeSource(sourceNamed(doc, "T")); },
         {{0, "A:0-2"}},
         [](Doc &doc) {
             EXPECT_TRUE(doc.annotationsAry().empty());
             // The annotation lasted 9 s, longer than the clip. Once it is gone the 2 s clip
             // decides the play duration, so the value has to be worked out again after a removal.
             EXPECT_EQ(doc.playDuration(), 2.0);
         }},
    };
    runEditRows(rows, m_dir.path());
}

// Removing a source may delete files, so the rows check which ones go. The picture is deleted when
// it is a png that really lies in the project folder. The parameter file is deleted when its name
// stays within that folder.
TEST_F(CutRemoveReplaceTest, RemovingDeletesOwnFilesOnlyInsideTheProject)
{
    auto touch = [](const QString &path) {
        QFile file(path);
        // Succeeds only after a byte was really written, so a file that could not be created stops
        // the test at its ASSERT and does not pass later as deleted.
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    const QString outside = m_dir.filePath(QStringLiteral("outside.png"));
    // The target of the row named ../555.plist. Project folders lie directly under the temporary
    // directory, so going up one level from them leads exactly here.
    const QString outsideParameter = m_dir.filePath(QStringLiteral("555.plist"));
    ASSERT_TRUE(touch(outside));
    ASSERT_TRUE(touch(outsideParameter));

    // Each row removes one sketch as the first edit of its own project.
    struct Row {
        const char *what;
        QString picture;  // relative to the project folder unless absolute
        QString parameterName;
        // Makes the picture path a link inside the project whose target is outside.png. The path
        // alone looks local, so the row tells whether the link is resolved before deciding.
        bool linkToOutside;
        bool pictureDeleted;
    };
    const Row rows[] = {
        {"a png sketch inside", QStringLiteral("S.png"), QStringLiteral("111.plist"), false, true},
        {"a sketch of another extension", QStringLiteral("S.jpg"), QStringLiteral("222.plist"), false, false},
        {"a sketch outside the project", outside, QStringLiteral("333.plist"), false, false},
        {"a link inside to a file outside", QStringLiteral("L.png"), QStringLiteral("444.plist"), true, false},
        {"a parameter name that leaves the folder", QStringLiteral("S.jpg"), QStringLiteral("../555.plist"), false, false},
    };
    int n = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // A folder of its own for each row, so that files kept by one removal cannot change the
        // result of the next.
        const QDir project(folder(QStringLiteral("row%1").arg(n++)));
        // Has to come before the files are made, because opening a file for writing or creating a
        // link does not create missing folders.
        QDir().mkpath(project.path());
        const QString picture = QDir::isAbsolutePath(r.picture) ? r.picture : project.filePath(r.picture);
        if (r.linkToOutside) {
            // Tested ahead of the plain file case, which would otherwise put an ordinary file
            // where the link belongs.
            ASSERT_TRUE(QFile::link(outside, picture));
        } else if (!QFile::exists(picture)) {
            ASSERT_TRUE(touch(picture));
        }
        const QString parameterFile = project.filePath(r.parameterName);
        // The name with a slash points at the file made before the loop, so nothing is written for
        // it here.
        if (!r.parameterName.contains(QLatin1Char('/'))) {
            ASSERT_TRUE(touch(parameterFile));
        }
        auto doc = ProjectBuilder()
                       .annotation("S", 0, 2, 2,
                                   {{QStringLiteral("imageType"), 1}, {QStringLiteral("filePath"), picture},
                                    {QStringLiteral("parameterSaveName"), r.parameterName}})
                       .videos(0, {{"A", 2}})
                       .load(project.path());
        ASSERT_TRUE(doc);
        // Success means that the source left the document. It is true as well for the rows whose
        // picture stays on disk.
        EXPECT_TRUE(doc->removeSource(sourceNamed(*doc, "S")));
        // The existence test follows links. In the link row it therefore shows that both the link
        // and its target are still there.
        EXPECT_EQ(QFileInfo::exists(picture), !r.pictureDeleted);
        // For a name with a slash this condition is false whatever happens to the file; the check
        // on outsideParameter below covers that row.
        EXPECT_FALSE(QFile::exists(parameterFile) && !r.parameterName.contains(QLatin1Char('/')));
        EXPECT_TRUE(QFile::exists(outside));
        EXPECT_TRUE(QFile::exists(outsideParameter));
        EXPECT_EQ(describeNames(doc->allSources()), QStringLiteral("A"));
    }
}

// The selection is dropped only when the selected source itself goes: removing T leaves A
// selected, and removing A leaves nothing selected.
TEST_F(CutRemoveReplaceTest, RemovingSavesAndClearsTheSelection)
{
    auto doc = ProjectBuilder().annotation("T", 0, 2).videos(0, {{"A", 2}, {"B", 2}}).load(folder());
    doc->setCurrentSource(sourceNamed(*doc, "A"));
    EXPECT_TRUE(doc->removeSource(sourceNamed(*doc, "T")));
    EXPECT_EQ(doc->currentSource(), sourceNamed(*doc, "A"));
    EXPECT_TRUE(doc->removeSource(sourceNamed(*doc, "A")));
    EXPECT_EQ(doc->currentSource(), nullptr);
    EXPECT_FALSE(doc->removeSource(makeSource("Z", 4, 0, 1)));
    // The removals have written the project already, so there is nothing left to save. The refused
    // removal of Z just before does not mark it as changed either.
    EXPECT_FALSE(doc->isNeedSave());
    const QVariantList saved = platform::PropertyList::readFile(QDir(folder()).filePath(QStringLiteral("quiblet.plist")))
                                   .toMap().value(QStringLiteral("sources")).toList();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].toMap().value(QStringLiteral("tagName")).toString(), QStringLiteral("B"));
    // B stood at 2 behind A. Reading 0 from the file shows that the gap was closed before the
    // project was written.
    EXPECT_EQ(saved[0].toMap().value(QStringLiteral("startTime")).toDouble(), 0.0);
}

// The old clip's speed decides the new length: a 10 s video at speed 2 lasts 5 s, so N runs from 2
// to 7 and C moves from 6 to 7. A picture has no length of its own and takes the 3 s of the old
// clip. A 1.5 s video in place of a 4 s picture keeps 1.5 s and draws C back from 6 to 3.5.
TEST_F(CutRemoveReplaceTest, Replacing)
{
    const std::vector<EditRow> rows = {
        {"a 4 s clip at speed 2 by a 10 s video",
         ProjectBuilder().videos(0, {{"A", 2}, {"V", 4}, {"C", 2}}).with("V", {{QStringLiteral("speed"), 2.0}}),
         [](Doc &doc) {
             // Held in a variable because the old source can no longer be found by name once it is
             // replaced, and its parameter is still compared afterwards.
             const SourcePtr old = sourceNamed(doc, "V");
             old->setParameter(parameterWithKeyFrame());
             const SourcePtr fresh = makeSource("N", 1, 0, 10, 3);
             EXPECT_TRUE(doc.replaceOriginalSource(old, fresh));
             EXPECT_EQ(dynamic_cast<OVVideoSource &>(*fresh).speed(), 2.0);
             // A failed ASSERT in a lambda leaves the lambda alone, which is enough here to avoid
             // reading through a null parameter on the next lines.
             ASSERT_TRUE(fresh->parameter());
             // Different objects with equal keyframes mean a copy. A shared parameter would let an
             // edit of the new source change the old one, which an undo may bring back.
             EXPECT_NE(fresh->parameter(), old->parameter());
             EXPECT_EQ(fresh->parameter()->rotateArray(), old->parameter()->rotateArray());
         },
         {{0, "A:0-2 N:2-7 C:7-9"}},
         [](Doc &doc) {
             EXPECT_EQ(sourceNamed(doc, "N")->orbitIndex(), 0);
             // N takes the slot of V in both lists, so neither a removal followed by an append nor
             // a change to one list alone would pass.
             EXPECT_EQ(describeNames(doc.allSources()), QStringLiteral("A N C"));
             EXPECT_EQ(describeNames(doc.videoMaterialAry()), QStringLiteral("A N C"));
             EXPECT_EQ(doc.playDuration(), 9.0);
             EXPECT_EQ(doc.sourceLibraryAry().last().toMap().value(QStringLiteral("filePath")).toString(),
                       QStringLiteral("/nonexistent/N.mov"));
         }},
        {"a picture takes the old length", ProjectBuilder().videos(0, {{"A", 2}, {"V", 3}, {"C", 2}}),
         [](Doc &doc) { doc.replaceOriginalSource(sourceNamed(doc, "V"), makeSource("P", 2, 0, 4)); },
         {{0, "A:0-2 P:2-5 C:5-7"}}},
        {"a video replacing a picture plays at speed 1",
         ProjectBuilder().videos(0, {{"A", 2}}).clip(0, "P", 2, 4, 2).clip(0, "C", 6, 2),
         [](Doc &doc) { doc.replaceOriginalSource(sourceNamed(doc, "P"), makeSource("N", 1, 0, 1.5)); },
         {{0, "A:0-2 N:2-3.5 C:3.5-5.5"}}},
        {"an annotation keeps its layer", ProjectBuilder().annotation("T1", 0, 1).annotation("T2", 0, 1).videos(0, {{"A", 2}}),
         [](Doc &doc) {
             // The new annotation takes the list position of T1 but keeps its own start of 3. It
             // ends at 3 + 1 = 4, which is then the play duration, beyond the 2 s clip.
             EXPECT_TRUE(doc.replaceOriginalSource(sourceNamed(doc, "T1"), makeSource("N", 4, 3, 1)));
             // Z is not in the document, so there is no place to put Y and the call reports
             // failure.
             EXPECT_FALSE(doc.replaceOriginalSource(makeSource("Z", 4, 0, 1), makeSource("Y", 4, 0, 1)));
         },
         {{0, "A:0-2"}},
         [](Doc &doc) {
             EXPECT_EQ(describeNames(doc.annotationsAry()), QStringLiteral("N T2"));
             EXPECT_EQ(sourceNamed(doc, "N")->startTime(), 3.0);
             EXPECT_EQ(doc.playDuration(), 4.0);
         }},
    };
    runEditRows(rows, m_dir.path());
}

// The range is given as start and length: 1 and 2 keep the times from 1 to 3, both ends included,
// and count them from the new start. Of 0.5, 1.0, 1.5, 3.0 and 3.5 the middle three remain, as 0,
// 0.5 and 2.
TEST_F(CutRemoveReplaceTest, KeyFramesWithinARange)
{
    auto doc = ProjectBuilder().videos(0, {{"A", 6}}).annotation("M", 0, 6, 3).load(folder());
    auto keyFrames = [](std::initializer_list<double> times) {
        QVariantList list;
        for (double t : times)
            list.append(QVariantMap{{QStringLiteral("time"), t}, {QStringLiteral("value"), 1.0}});
        return list;
    };
    auto times = [](const QVariantList &list) {
        QList<double> result;
        for (const QVariant &k : list)
            result << k.toMap().value(QStringLiteral("time")).toDouble();
        return result;
    };
    for (const char *name : {"A", "M"}) {
        // A separate object for each source, so that trimming the keyframes of the clip cannot
        // reach those of the sound.
        auto parameter = OVSourceParameter::init();
        parameter->rotateArray() = keyFrames({0.5, 1.0, 1.5, 3.0, 3.5});
        parameter->opacityAry() = keyFrames({2.0});
        parameter->audioLevelArray() = keyFrames({0.5, 3.5});
        sourceNamed(*doc, name)->setParameter(parameter);
    }
    doc->keyFramesWithSource(sourceNamed(*doc, "A"), 1, 2);
    const OVSourceParameter &clip = *sourceNamed(*doc, "A")->parameter();
    EXPECT_EQ(times(clip.rotateArray()), (QList<double>{0.0, 0.5, 2.0}));
    EXPECT_EQ(times(clip.opacityAry()), QList<double>{1.0});
    // Audio levels are left alone even on a clip: 0.5 and 3.5 lie outside the range and still keep
    // both their place and their time.
    EXPECT_EQ(times(clip.audioLevelArray()), (QList<double>{0.5, 3.5}));
    // Audio sources keep every keyframe.
    doc->keyFramesWithSource(sourceNamed(*doc, "M"), 1, 2);
    EXPECT_EQ(times(sourceNamed(*doc, "M")->parameter()->rotateArray()), (QList<double>{0.5, 1.0, 1.5, 3.0, 3.5}));
}
