// The workspace's rules without a display: the zoom index, the aspect
// label, the splitter's height, the saved panel state, what the toolbox
// opens, and the pointer gate.

#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/shell/workspace/WorkspaceRules.h"

#include <gtest/gtest.h>

using namespace shell::workspace;

namespace {

// Checks the workspace's decision functions with plain values, so no window is needed. Most tests
// walk a table of inputs and expected results and print the failing input. The panel state test is
// the exception where order counts, because it feeds one result into the next call. The steps
// below are in ascending order and serve both zoom functions.
const QVariantList kSteps{0.125, 0.25, 0.333, 0.5, 1.0, 2.0, 4.0};

TEST(WorkspaceRules, ZoomIndexOnBindingAndAfterAutoFit)
{
    struct Row {
        double scale;
        qint64 binding;
        qint64 autoFit;
    };
    // The binding index equals the number of steps below the scale, and the auto-fit index is one
    // less. For 0.8 four steps are smaller, giving 4 and 3. An equal step does not count, so 1.0
    // gives the same pair. With no smaller step, as for 0.1 and 0.125, the passed index 9 comes
    // back. For 5.0 the binding index is 7, one past the last step.
    const Row rows[] = {{0.8, 4, 3}, {0.1, 9, 9}, {5.0, 7, 6}, {1.0, 4, 3}, {0.125, 9, 9}, {0.2, 1, 0}};
    for (const Row &row : rows) {
        EXPECT_EQ(zoomIndexForBinding(row.scale, kSteps, 9), row.binding) << row.scale;
        EXPECT_EQ(zoomIndexForAutoFit(row.scale, kSteps, 9), row.autoFit) << row.scale;
    }
}

TEST(WorkspaceRules, AspectLabelIsTheFirstRatioWithinOneHundredth)
{
    struct Row {
        QSizeF size;
        const char *label;
    };
    // The ratio is width / height. 1926 / 1080 = 1.7833 lies within 0.01 of 16:9 (1.7778) and
    // takes that label, while 1000 / 331 = 3.021 matches nothing and keeps the text passed in, as
    // does a zero width. Note that 600 by 800 reads "0.75:1", not "3:4".
    const Row rows[] = {{{1920, 1080}, "16:9"}, {{1080, 1920}, "9:16"}, {{640, 480}, "4:3"}, {{500, 500}, "1:1"},
                        {{600, 800}, "0.75:1"}, {{1000, 331}, "kept"}, {{0, 100}, "kept"}, {{1926, 1080}, "16:9"}};
    for (const Row &row : rows)
        EXPECT_EQ(aspectRatioLabel(row.size, QStringLiteral("kept")), QString::fromLatin1(row.label))
            << row.size.width() << "x" << row.size.height();
}

TEST(WorkspaceRules, TheSplitterHoldsTheTimelineBetweenItsLimits)
{
    // A workspace 900 high whose bottom is at window y 940; minimum 168.
    struct Row {
        double pointerY;
        double height;
    };
    // The height is the window y of the bottom minus the pointer's y, then clamped: 940 - 600 =
    // 340 passes through, 940 - 900 = 40 rises to 168, and 940 - 50 = 890 drops to 780, which is
    // 120 less than the workspace.
    const Row rows[] = {{600, 340}, {900, 168}, {50, 780}, {160, 780}, {772, 168}};
    for (const Row &row : rows) EXPECT_DOUBLE_EQ(splitterHeight(row.pointerY, 940, 900, 168), row.height) << row.pointerY;
}

TEST(WorkspaceRules, PanelStateReadsAndWrites)
{
    const QVariantMap fallback{{"panelLibView", "open"}, {"sourceLibraryView", "open"}};
    // An invalid variant, an empty map and a value of another type all end in the same fallback.
    EXPECT_EQ(panelStateFrom(QVariant()), fallback);
    EXPECT_EQ(panelStateFrom(QVariantMap()), fallback);
    EXPECT_EQ(panelStateFrom(QStringLiteral("damaged")), fallback);
    // A filled map is returned as it is. It has no "panelLibView", and that key is not filled in
    // from the fallback.
    const QVariantMap stored{{"fileListView", "open"}, {"sourceLibraryView", "close"}};
    EXPECT_EQ(panelStateFrom(stored), stored);

    // The whole map is compared, so type 2 must add "propertiesView" and must not add
    // "fileListView".
    QVariantMap state = panelStateAfter(fallback, 2, false, true, false, true);
    EXPECT_EQ(state, (QVariantMap{{"panelLibView", "close"}, {"propertiesView", "open"}, {"sourceLibraryView", "open"}}));
    // The previous result goes in again, as it would when panels are switched one after another.
    state = panelStateAfter(state, 3, false, true, true, false);
    EXPECT_EQ(state.value("fileListView"), QVariant("open"));
    EXPECT_EQ(state.value("sourceLibraryView"), QVariant("close"));
    // An unknown type leaves the state alone even with all four flags set.
    EXPECT_EQ(panelStateAfter(state, 7, true, true, true, true), state);
}

TEST(WorkspaceRules, WhatTheToolboxOpensForTheSelection)
{
    auto sketch = OVImageSource::init();
    sketch->setImageType(OVImageSource::ImageSketch);
    auto sticker = OVImageSource::init();
    sticker->setImageType(OVImageSource::ImageOverlay);
    auto trackPicture = OVImageSource::init();
    trackPicture->setImageType(OVImageSource::ImageTrack);
    auto video = OVVideoSource::init();
    auto text = OVTextSource::init();
    struct Row {
        const char *name;
        // Borrowed from the objects created above, which live until the test ends; null stands for
        // no selection.
        const OVSource *source;
        std::optional<QString> type;
        bool withSource;
        bool withNewPicture;
    };
    // A video clip gives the same result as no selection. Among the pictures the image type
    // decides: a sketch opens by type alone, a sticker also hands over its source, and a picture
    // on a track opens nothing.
    const Row rows[] = {
        {"nothing", nullptr, std::nullopt, false, true},
        {"a video clip", video.get(), std::nullopt, false, true},
        {"a sketch", sketch.get(), QStringLiteral("Sketch"), false, false},
        {"a sticker", sticker.get(), QStringLiteral("Stamp"), true, false},
        {"a picture on a track", trackPicture.get(), std::nullopt, false, false},
        {"a text", text.get(), QStringLiteral("Text"), false, false},
    };
    for (const Row &row : rows) {
        const ToolboxOpening opening = toolboxOpeningFor(row.source);
        EXPECT_EQ(opening.annotationType, row.type) << row.name;
        EXPECT_EQ(opening.openPanelWithSource, row.withSource) << row.name;
        EXPECT_EQ(opening.openPanelWithNewPicture, row.withNewPicture) << row.name;
    }
}

TEST(WorkspaceRules, ThePointerGate)
{
    // While the first flag is false the third decides, and the second makes no difference when the
    // third is true. Once the first is true the pass is gone, and the second flag leaves just the
    // record button usable.
    EXPECT_EQ(gateFor(false, false, true), Gate::Pass);
    EXPECT_EQ(gateFor(false, true, true), Gate::Pass);
    EXPECT_EQ(gateFor(false, false, false), Gate::OnlyProjectList);
    EXPECT_EQ(gateFor(true, false, true), Gate::Nothing);
    EXPECT_EQ(gateFor(true, true, false), Gate::OnlyRecordButton);
    // Gaps of 0.1 and 0.25 do not stop playback, but 0.5 does. 1.25 - 1.0 is exact in binary, so
    // no rounding blurs the middle case.
    EXPECT_FALSE(pressStopsPlay(1.1, 1.0));
    EXPECT_FALSE(pressStopsPlay(1.25, 1.0));
    EXPECT_TRUE(pressStopsPlay(1.5, 1.0));
}

} // namespace
