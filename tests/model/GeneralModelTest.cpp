// The shared editor state.
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/SourceProjectContext.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The model is one shared object whose state carries over from test to test. The values read here
// are ones that the other tests in this file leave alone, so the order in which they run does not
// matter.
TEST(GeneralModel, InitialValues)
{
    GeneralModel &model = GeneralModel::shared();
    EXPECT_EQ(&model, &GeneralModel::shared());
    EXPECT_EQ(model.currentZoomIndex(), 4);
    ASSERT_EQ(model.zoomArray().size(), 7);
    EXPECT_DOUBLE_EQ(model.zoomArray().at(model.currentZoomIndex()).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(model.zoomArray().at(2).toDouble(), 0.333);
    EXPECT_DOUBLE_EQ(model.currentBrushSize(), 32.0);
    EXPECT_DOUBLE_EQ(model.currentBrushOpacity(), 1.0);
    EXPECT_EQ(model.currentBrushColor(), QColor(Qt::black));
    EXPECT_EQ(model.cloudListSortType(), QStringLiteral("name"));
    EXPECT_TRUE(model.cloudListSearchString().isEmpty());
    // Empty yet not null, while the annotation type below starts out null. QString tells the two
    // apart, and so can callers.
    EXPECT_FALSE(model.cloudListSearchString().isNull());
    EXPECT_TRUE(model.openAnnotationType().isNull());
    EXPECT_FALSE(model.isVideoPlaying());
    EXPECT_EQ(model.pasteSource(), nullptr);
}

// Setters signal even when the value stays the same: assigning 40 twice gives two signals, and
// assigning false to a flag gives one.
TEST(GeneralModel, NotifiesOnEveryAssignment)
{
    GeneralModel &model = GeneralModel::shared();
    int widthSignals = 0;
    int shiftSignals = 0;
    // Context object of both connections. It is declared after the counters and so destroyed
    // before them, which cuts the connections while the captured references are still good; the
    // model itself lives on.
    QObject guard;
    QObject::connect(&model, &GeneralModel::widthOfSecondsChanged, &guard, [&] { ++widthSignals; });
    QObject::connect(&model, &GeneralModel::isPressedShiftChanged, &guard, [&] { ++shiftSignals; });
    model.setWidthOfSeconds(40);
    model.setWidthOfSeconds(40);
    model.setIsPressedShift(false);
    EXPECT_EQ(widthSignals, 2);
    EXPECT_EQ(shiftSignals, 1);
    EXPECT_DOUBLE_EQ(model.property("widthOfSeconds").toDouble(), 40.0);
}

// Supplies the open project and a frame rate of 25, the two answers the test depends on. The rest
// are neutral values that satisfy the interface.
class BusyProjectContext : public SourceProjectContext {
public:
    VideoDataManager *project = nullptr;
    QRectF contentViewFrame() const override { return {}; }
    double currentProjectScale() const override { return 0; }
    VideoDataManager *currentProject() const override { return project; }
    qint64 currentFPS() const override { return 25; }
    QVariantMap transitionInfoWithSource(const OVSource &) const override { return {}; }
};

TEST(GeneralModel, BusyProjects)
{
    GeneralModel &model = GeneralModel::shared();
    auto *fakeProject = reinterpret_cast<VideoDataManager *>(&model);   // an identity only
    auto context = std::make_shared<BusyProjectContext>();
    context->project = fakeProject;
    model.setOpenProject(context);

    int posts = 0;
    // Only its address matters, as the key under which the observer is added and later removed.
    const int owner = 0;
    platform::NotificationCenter::defaultCenter().addObserver(&owner, QStringLiteral("processProjects"),
                                                              [&](const platform::Notification &) { ++posts; });
    EXPECT_TRUE(model.currentProjctCanEdit());
    EXPECT_EQ(model.currentFPS(), 25);
    model.addProcessProject(fakeProject);
    // Adding a project that is already listed neither stores it again nor posts, so the count
    // stays at one.
    model.addProcessProject(fakeProject);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(model.processProjectAry().size(), 1u);
    EXPECT_FALSE(model.currentProjctCanEdit());
    model.removeProcessProject(fakeProject);
    // Removal posts even when the project is no longer listed: one post from adding plus two from
    // removing makes three.
    model.removeProcessProject(fakeProject);
    EXPECT_EQ(posts, 3);
    EXPECT_TRUE(model.currentProjctCanEdit());

    // The handler refers to a local counter, so it has to be gone before the test returns.
    platform::NotificationCenter::defaultCenter().removeObserver(&owner);
    // The editor state holds the open project weakly.
    context.reset();
    // Without a living context there is no current project. Editing then counts as allowed and the
    // frame rate falls back to 0.
    EXPECT_TRUE(model.currentProjctCanEdit());
    EXPECT_EQ(model.currentFPS(), 0);
}

TEST(GeneralModel, ClipImage)
{
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    // Larger than the picture in one dimension: the picture itself.
    const QImage same = GeneralModel::clipImage(picture, QSizeF(300, 50));
    // Equal cache keys mean that the result shares the picture's data and no pixels were copied.
    EXPECT_EQ(same.cacheKey(), picture.cacheKey());
    struct Row {
        QSizeF size;
        QSize cut;
    };
    // The size acts as a proportion: the cut is the largest area of that shape within 200 x 100,
    // without scaling. A request of 50 x 50 gives 100 x 100, and 20 x 40 uses the full height of
    // 100 and so a width of 50.
    const Row rows[] = {{{100, 100}, {100, 100}}, {{50, 50}, {100, 100}}, {{200, 50}, {200, 50}}, {{20, 40}, {50, 100}}};
    for (const Row &row : rows) EXPECT_EQ(GeneralModel::clipImage(picture, row.size).size(), row.cut);
}

TEST(GeneralModel, TrackerForwarding)
{
    QVariant sent;
    qint64 timing = -1;
    GeneralModel::setTrackers(
        [&](const QString &, const QString &, const QString &, const QVariant &value) { sent = value; },
        [&](const QString &, const QString &, const QString &, qint64 time) { timing = time; });
    GeneralModel::trackEventWithCategory(QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("c_a_x_gav3"));
    EXPECT_EQ(sent.toLongLong(), 0);
    // The variant starts out invalid, so this proves that the tracker was called and that an
    // omitted value arrives as a real 0.
    EXPECT_TRUE(sent.isValid());
    GeneralModel::trackEventWithCategory(QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("l"), 7);
    EXPECT_EQ(sent.toInt(), 7);
    GeneralModel::trackTimeWithCategory(QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("l"), 1200);
    EXPECT_EQ(timing, 1200);
    // The trackers are static and refer to locals of this test, so they are cleared before it
    // ends. The call that follows shows that tracking without a tracker does nothing.
    GeneralModel::setTrackers({}, {});
    GeneralModel::trackEventWithCategory(QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("l"));
}

TEST(GeneralModel, NoScreenWithoutAGuiApplication)
{
    // Asking for a screen needs a GUI application object. Without one the size comes back empty.
    EXPECT_TRUE(GeneralModel::screenSize().isEmpty());
}

} // namespace
