// Which layers the timeline lists, their temporary names, and where a
// dropped header puts its layer in the stored order.

#include "app/model/sources/OVSource.h"
#include "app/timeline/scale/LayerReorder.h"
#include "app/timeline/scale/LayerRows.h"
#include "tests/model/ProjectBuilder.h"

#include <gtest/gtest.h>

using namespace timeline;
using quiblet::test::makeSource;

namespace {

// The extra record stays empty without a key, as for the text and video layers, which are told
// apart by type alone.
std::shared_ptr<OVSource> layer(const char *name, int type, const char *key = nullptr, int value = 0)
{
    QVariantMap extra;
    if (key) extra.insert(QString::fromLatin1(key), value);
    return makeSource(name, type, 0, 2, 0, extra);
}

} // namespace

// Each of the five listed kinds has its own bit: 1 text, 2 music, 4 sticker, 8 sketch, 16 voice. A
// picture on a track, a video and the other audio belong to no mask, not even 128.
TEST(LayerRows, ShowTypesListTheirKindsOnly)
{
    const std::vector<std::shared_ptr<OVSource>> layers{
        layer("text", 4),
        layer("music", 3, "audioType", 1),
        layer("sticker", 2, "imageType", 0),
        layer("sketch", 2, "imageType", 1),
        layer("voice", 3, "audioType", 0),
        layer("track picture", 2, "imageType", 2),
        layer("video", 1),
        layer("other audio", 3, "audioType", 2),
    };
    struct Row {
        qint64 mask;
        const char *listed;
    };
    // Bits add up: 24 is 8 + 16, so sketch and voice. 128 alone lists all five kinds, but 129 is
    // no longer that value and only its bit 1 counts.
    for (const Row &row : {Row{1, "text"}, Row{2, "music"}, Row{4, "sticker"}, Row{8, "sketch"}, Row{16, "voice"},
                           Row{3, "text music"}, Row{24, "sketch voice"}, Row{128, "text music sticker sketch voice"},
                           Row{32, ""}, Row{0, ""},
                           // 32 and 128 are whole values, not bits.
                           Row{128 + 1, "text"}, Row{32 + 2, "music"}}) {
        QStringList listed;
        // The names are joined in the order of the layers above, so the expected strings must keep
        // that order too.
        for (const auto &source : layers)
            if (isListedWithShowType(*source, row.mask)) listed << source->tagName();
        EXPECT_EQ(listed.join(QLatin1Char(' ')), QString::fromLatin1(row.listed)) << row.mask;
    }
}

// Text, sketches and recordings are numbered separately, each from 1 in list order. Music and
// stickers get an empty name but keep their place, so the result lines up with the layers by
// index.
TEST(LayerRows, TemporaryNamesCountListedLayersOfTheirKind)
{
    const std::vector<std::shared_ptr<OVSource>> listed{
        layer("a", 3, "audioType", 1), layer("b", 4),     layer("c", 2, "imageType", 1),
        layer("d", 4),                 layer("e", 3, "audioType", 0), layer("f", 2, "imageType", 0),
        layer("g", 2, "imageType", 1), layer("h", 3, "audioType", 0),
    };
    EXPECT_EQ(temporaryTagNames(listed),
              (QStringList{"", "Text(1)", "Sketch(1)", "Text(2)", "Recording(1)", "", "Sketch(2)", "Recording(2)"}));
    // 72 is 3 × 24 and the pitch 29 is 24 + 5, the same measures the header and bar positions
    // below are built from.
    EXPECT_DOUBLE_EQ(barHeight(3), 72);
    EXPECT_DOUBLE_EQ(rowPitch(1), 29);
}

TEST(LayerReorder, TargetSlotFollowsTheMidLines)
{
    // Three headers 24 high at pitch 29, mid lines 12, 41, 70; the lowest
    // (0) dragged.
    const std::vector<double> mids{12, 41, 70};
    struct Row {
        const char *name;
        int old;
        double y;
        int expected;
    };
    // The expected slot is the number of other headers whose mid line lies below y, with y growing
    // upwards. The dragged header's own line must not count: for the middle one at 41.5 only 12 is
    // below, giving 1, where counting its own 41 would give 2.
    for (const Row &row : {Row{"between 1 and 2", 0, 50, 1}, Row{"above the top", 0, 80, 2},
                           Row{"below everything", 2, 5, 0}, Row{"between 0 and 1 from the top", 2, 20, 1},
                           Row{"middle one stays", 1, 41.5, 1}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(reorderTarget(mids, row.old, row.y), row.expected);
    }
    // A single header has no other slot to go to, however far it is dragged.
    EXPECT_EQ(reorderTarget({12}, 0, 100), 0);
}

TEST(LayerReorder, StoredIndexOfTheDroppedLayer)
{
    // Stored order [A, B, C] (0, 1, 2), A the lowest row.
    struct Row {
        const char *name;
        qsizetype from;
        std::optional<qsizetype> below;
        std::optional<qsizetype> above;
        std::optional<qsizetype> expected;
    };
    // The result is the index after the layer has been taken out of the list. For A above C,
    // removing A leaves [B, C] with C at 1, so A goes in at 2; for C above A, A stays at 0 and C
    // goes in at 1. Without a layer below, the one above gives the place, and with neither there
    // is nothing to reorder.
    for (const Row &row : {
             Row{"A above C", 0, 2, std::nullopt, 2},
             Row{"C above A", 2, 0, std::nullopt, 1},
             Row{"B above C", 1, 2, std::nullopt, 2},
             // Back to row 0 below B (stored at 1): A stays first.
             Row{"A back to row 0", 0, std::nullopt, 1, 0},
             Row{"C to row 0 below A", 2, std::nullopt, 0, 0},
             Row{"alone", 0, std::nullopt, std::nullopt, std::nullopt},
         }) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(reorderStoredIndex(row.from, row.below, row.above), row.expected);
    }
}

TEST(LayerRows, ANewLayerEntersJustAfterTheListedLayerBelowThePoint)
{
    // Bar tops measured up from the document's bottom: rows 24 high at a
    // pitch of 29, given in any order. Every layer listed: list indexes 0-2.
    const std::vector<ListedBar> all{{53, 1}, {24, 0}, {82, 2}};
    // Show type "text" over [T1, M1, T2, M2]: only T1 (0) and T2 (2) listed.
    const std::vector<ListedBar> texts{{24, 0}, {53, 2}};
    // The count is the length of the whole layer list, which can exceed the number of bars when
    // the show type hides some.
    struct Row {
        const char *name;
        std::vector<ListedBar> bars;
        double y;
        qsizetype count;
        qsizetype index;
    };
    // Above the highest top the answer is the count. Otherwise it is one more than the list index
    // of the highest bar whose top is strictly below y, or 0 if there is none. At y 70 that bar is
    // the one at 53 with index 1, giving 2; at exactly 53 it is the one at 24, giving 1.
    const Row rows[] = {
        {"above the highest bar appends", all, 90, 3, 3},
        {"on the highest bar: after the middle one", all, 70, 3, 2},
        {"in the gap under the highest bar", all, 56, 3, 2},
        {"on the highest bar's top edge", all, 82, 3, 2},
        {"on the middle bar", all, 40, 3, 1},
        {"on the middle bar's top edge", all, 53, 3, 1},
        {"on the lowest bar", all, 10, 3, 0},
        {"on the lowest bar's top edge", all, 24, 3, 0},
        {"below everything", all, -5, 3, 0},
        {"no bar on display", {}, 12, 4, 0},
        {"shown part: above T2 appends to the whole list", texts, 60, 4, 4},
        {"shown part: on T2 goes right after T1", texts, 40, 4, 1},
        {"shown part: on T1", texts, 10, 4, 0},
    };
    for (const Row &row : rows)
        EXPECT_EQ(insertionRowIndex(row.bars, row.y, row.count), row.index) << row.name;
}
