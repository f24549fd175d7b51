// The export flow on the real renderer: a small project made by ffmpeg is
// exported and read back by ffprobe; the render is skipped only for the
// same choices; cancels, failures and the usage events; the share step
// through fake adaptors from the factory; the one result panel and its
// place over the main window.

#include "app/export/share/ShareAdaptor.h"
#include "app/export/share/ShareAdaptorFactory.h"
#include "app/export/windows/ExportSetWindowController.h"
#include "app/export/windows/TimeSpanWindowController.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/export-windows/WindowShots.h"
#include "tests/export/ExportProjects.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/WindowFocus.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace export_test;

namespace {

// An adaptor that answers as told and notes what it was asked.
class FakeShare : public ShareAdaptor {
public:
    // The call list is held by reference, so notes survive the adaptor; the list must outlive it.
    // The two answers and the info are copied, so changing the fixture's values later does not
    // alter an adaptor already made.
    FakeShare(QStringList &calls, bool signedIn, bool success, QVariantMap info)
        : m_calls(calls), m_signedIn(signedIn), m_success(success), m_info(std::move(info))
    {
    }
    // The answer comes inside the call itself, with no turn of the event loop between question and
    // reply.
    void signIn(SignedIn done) override
    {
        m_calls << QStringLiteral("signIn");
        done(m_signedIn);
    }
    void upload(const QString &path, const QString &title, const QString &description, Progress,
                Finished finished) override
    {
        // Only the file name is noted, not the temporary folder, so tests can compare whole
        // strings such as "upload Movie.mov Movie Quiblet Video". Passing all three to one arg
        // call also keeps a "%1" inside a title from being replaced.
        m_calls << QStringLiteral("upload %1 %2 %3").arg(QFileInfo(path).fileName(), title, description);
        finished(m_success, m_info);
    }

private:
    QStringList &m_calls;
    bool m_signedIn, m_success;
    QVariantMap m_info;
};

} // namespace

// Each test gets a fresh project, main window and controller, and drives the controller directly.
// What happens is read back from three lists filled by hooks: m_events takes the usage labels,
// m_made the destinations asked of the factory, and m_calls what the fake adaptors were told.
// Renders are counted through the events, which is how a test tells a new render from a reused
// movie.
class ExportFlow : public testing::Test {
protected:
    void SetUp() override
    {
        const QString media = scratchFolder(QStringLiteral("flow-media"));
        // The 12 seconds cover the longest span the tests ask for, 0 to 10.
        const QString clip = colourClip(media, QStringLiteral("blue"), QStringLiteral("blue"), QSize(320, 180), 12, 25);
        // A failed ASSERT here leaves SetUp and skips the test body, but TearDown still runs, so
        // it has to cope with a controller that was never made.
        ASSERT_FALSE(clip.isEmpty());
        m_project = ProjectWriter(QSize(320, 180), 25).add(clipRecord(QStringLiteral("A"), clip, 0, 12, 0))
                        .write(scratchFolder(QStringLiteral("flow-project")));
        ASSERT_TRUE(m_project);
        m_project->setVideoCreatSizeType(3);
        m_main.resize(900, 600);
        m_main.setCentralWidget(new QWidget);
        m_main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_main));
        ASSERT_TRUE(quiblet::test::makeActive(&m_main));
        m_controller = std::make_unique<ExportSetWindowController>();
        m_controller->setVideoData(m_project);
        m_controller->setCompleteHandler([this](bool) { ++m_completions; });
        m_controller->setSaveFilePath(m_output.filePath(QStringLiteral("Movie")));
        // The same rate as the clip, so spans fall on whole frames: 2 seconds is frame 50 and 10
        // seconds is frame 250.
        m_controller->frameRateTF()->setText(QStringLiteral("25"));
        GeneralModel::setTrackers([this](const QString &, const QString &, const QString &label, const QVariant &) {
            m_events << label;
        }, {});
        // The fixture's answers are read when an adaptor is made, so a test may change m_signedIn
        // or m_info between two exports. The destination is noted first, which lets a test prove
        // that the factory was not asked for a site.
        ShareAdaptorFactory::setMaker([this](int destination) -> std::shared_ptr<ShareAdaptor> {
            m_made << destination;
            return std::make_shared<FakeShare>(m_calls, m_signedIn, m_uploaded, m_info);
        });
    }
    void TearDown() override
    {
        // The controller goes before the hooks are cleared. Both hooks are static and capture this
        // fixture, so leaving them set would let a later test call into a destroyed object.
        m_controller.reset();
        ShareAdaptorFactory::setMaker({});
        GeneralModel::setTrackers({}, {});
    }

    // Presses Export and waits for the render (or its absence) to end.
    bool exportAndWait()
    {
        m_controller->exportAction();
        // True as soon as there is no export or its progress window is not visible, which is also
        // the case when nothing was started. It does not promise that the result panel is up or
        // that the events have arrived, so callers wait for those separately.
        return QTest::qWaitFor([this] { return !m_controller->videoExport() || !isRendering(); }, 60000);
    }
    bool isRendering() const
    {
        return m_controller->renderingWC() && m_controller->renderingWC()->window()
            && m_controller->renderingWC()->window()->isVisible();
    }
    // The numbers travel as text, as in {"beginTime", "2"}. The duration is a mere "x", since the
    // checks on frames use only the begin and the end. The dialog made here is handed to the
    // controller and not deleted by the test.
    void span(double begin, double end)
    {
        // The dialog's answer, as its Done gives it.
        m_controller->timeSpanWindowControllerDidComplete(
            new TimeSpanWindowController(m_controller->window()), true,
            {{"beginTime", QString::number(begin)}, {"endTime", QString::number(end)}, {"duration", "x"}});
    }
    // Counts successes, not attempts: a cancelled or failed render adds nothing.
    int renders() const { return int(m_events.count("Export_Success_ExportVideo_gav3")); }

    QTemporaryDir m_output;
    QMainWindow m_main;
    std::shared_ptr<VideoDataManager> m_project;
    std::unique_ptr<ExportSetWindowController> m_controller;
    QStringList m_events, m_calls;
    QList<int> m_made;
    // Both start as true, so a test changes them only when it needs a refusal.
    bool m_signedIn = true, m_uploaded = true;
    QVariantMap m_info;
    int m_completions = 0;
};

// One controller goes through four exports: a first render, the same choices again, another
// format, and then only another destination. The render count must read 1, 1, 2 and 2.
TEST_F(ExportFlow, ASpanAtItsRateRendersOnceUntilAChoiceChanges)
{
    span(2, 10);
    ASSERT_TRUE(exportAndWait());
    // The end of the progress window is not yet the end of the flow, so the panel gets a wait of
    // its own.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_controller->sharedView() != nullptr; }, 60000));
    // The record holds frames, not seconds: 2 x 25 = 50 and 10 x 25 = 250.
    EXPECT_EQ(m_controller->exportParameter().value("start").toDouble(), 50);
    EXPECT_EQ(m_controller->exportParameter().value("end").toDouble(), 250);
    EXPECT_EQ(m_controller->exportParameter().value("frameRate").toInt(), 25);
    const QString movie = m_output.filePath(QStringLiteral("Movie.mp4"));
    EXPECT_EQ(m_controller->exportPath(), movie);
    // With -count_frames ffprobe decodes the stream and counts, so the number does not come from
    // the file's header. Frames 50 to 250 make 200. The rate is printed first because ffprobe
    // keeps its own field order, not the order asked for.
    const auto probe = quiblet::test::runTool(
        "ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                    "stream=nb_read_frames,r_frame_rate", "-of", "csv=p=0", movie});
    EXPECT_EQ(QString::fromUtf8(probe.out).trimmed(), "25/1,200");
    EXPECT_EQ(renders(), 1);
    EXPECT_TRUE(m_events.contains("Export_Success_16:9_gav3"));
    // The label for the shape comes directly before the one for the export; 320 x 180 is 16:9.
    EXPECT_EQ(m_events.indexOf("Export_Success_16:9_gav3"), m_events.indexOf("Export_Success_ExportVideo_gav3") - 1);
    EXPECT_EQ(GeneralModel::shared().processProjectAry().size(), 0u) << "the busy mark goes";

    // The panel: 20 px from the right, 10 from the top of the main window.
    QWidget *host = m_main.centralWidget();
    ShareFinishedView *panel = m_controller->sharedView();
    EXPECT_EQ(panel->parentWidget(), host);
    // QRect::right() is left + width - 1, so the 1 is added back to get the true edge. In a host
    // 900 px wide that edge is at 880.
    EXPECT_EQ(panel->geometry().right() + 1, host->width() - 20);
    EXPECT_EQ(panel->y(), 10);
    saveWindowShot(&m_main, QStringLiteral("export-result-local"));

    // Continue, then the same choices: nothing rendered, nothing shown.
    panel->defaultBtn()->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_controller->sharedView() == nullptr; }, 2000));
    EXPECT_TRUE(m_controller->window()->isVisible());
    m_controller->exportAction();
    // There is no event to wait for when nothing should happen, so a fixed pause gives a wrong
    // render or panel time to appear.
    QTest::qWait(600);
    EXPECT_EQ(renders(), 1);
    EXPECT_FALSE(m_controller->sharedView());

    // Any other choice renders again: format (QuickTime writes .mov).
    m_controller->formatTF()->setText(QStringLiteral("QuickTime ( *.mov )"));
    ASSERT_TRUE(exportAndWait());
    // The second render is awaited by its event, because exportAndWait only looks at the progress
    // window.
    ASSERT_TRUE(QTest::qWaitFor([this] { return renders() == 2; }, 60000));
    EXPECT_TRUE(QFileInfo::exists(m_output.filePath(QStringLiteral("Movie.mov"))));
    EXPECT_EQ(m_controller->exportParameter().value("formatIndex").toInt(), 1);
    // Only the destination changed: the movie made is shared.
    m_controller->chooseDestination(6);
    // The panel of the second render may or may not be up by now; if it is, it is closed before
    // the next export.
    if (ShareFinishedView *shown = m_controller->sharedView()) shown->defaultBtn()->click();
    QTest::qWait(100);
    m_controller->exportAction();
    // The name Movie.mov shows that the file of the second render is the one handed over, and the
    // unchanged count below that no third was made.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_calls.contains("upload Movie.mov Movie Quiblet Video"); }, 5000));
    EXPECT_EQ(renders(), 2);
    EXPECT_TRUE(m_events.contains("Export_Success_IQIYI_gav3"));
}

TEST_F(ExportFlow, EmptySpansAndCancelsStartNothingOrRenderAgain)
{
    // Begin and end are equal, so the span holds no frame. The export stops at the alert, before
    // any export object exists.
    span(5, 5);
    m_controller->exportAction();
    ASSERT_TRUE(QTest::qWaitFor([] { return !quiblet::test::alertText().isEmpty(); }, 3000));
    EXPECT_EQ(quiblet::test::alertText(), "Please define the video sequence that you want to export.");
    EXPECT_TRUE(quiblet::test::answerAlert("OK"));
    EXPECT_FALSE(m_controller->videoExport());

    span(0, 10);
    m_controller->exportAction();
    // Both the progress window and the busy mark are there when exportAction returns, with no
    // wait, so a cancel can follow at once.
    ASSERT_TRUE(m_controller->renderingWC());
    EXPECT_EQ(GeneralModel::shared().processProjectAry().size(), 1u);
    // The progress window's Cancel: the busy mark and the record go.
    m_controller->renderingWC()->cancelAction();
    EXPECT_EQ(GeneralModel::shared().processProjectAry().size(), 0u);
    // The emptied record is what lets the same choices render again below: with nothing to compare
    // against, no earlier movie counts as made.
    EXPECT_TRUE(m_controller->exportParameter().isEmpty());
    // Gives a late success event from the cancelled render time to arrive and be caught.
    QTest::qWait(300);
    EXPECT_EQ(renders(), 0);
    // The same choices render again.
    ASSERT_TRUE(exportAndWait());
    ASSERT_TRUE(QTest::qWaitFor([this] { return renders() == 1; }, 60000));
}

TEST_F(ExportFlow, ShapesAndTheShareStepsOfTheSites)
{
    // The label follows the ratio of the sides: 1440 / 1080 is 4:3, while 810 / 1080 is written as
    // 0.75:1. 2390 / 1000 matches no known shape and gives an empty label.
    const std::pair<QSizeF, const char *> shapes[] = {{QSizeF(1920, 1080), "Export_Success_16:9_gav3"},
                                                     {QSizeF(1440, 1080), "Export_Success_4:3_gav3"},
                                                     {QSizeF(1080, 1920), "Export_Success_9:16_gav3"},
                                                     {QSizeF(1080, 1080), "Export_Success_1:1_gav3"},
                                                     {QSizeF(810, 1080), "Export_Success_0.75:1_gav3"},
                                                     {QSizeF(2390, 1000), ""}};
    for (const auto &[size, label] : shapes)
        EXPECT_EQ(ExportSetWindowController::shapeLabel(size), QString::fromLatin1(label)) << size.width();

    // Sign-in refused: the export window comes back, no panel.
    span(0, 2);
    // Set before the export, since the adaptor copies the answer when it is made.
    m_signedIn = false;
    m_controller->chooseDestination(2);
    ASSERT_TRUE(exportAndWait());
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_calls.contains("signIn"); }, 60000));
    // The render ends first, then the sign-in is refused, and only after that must the window be
    // visible again.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_controller->window()->isVisible(); }, 3000));
    EXPECT_FALSE(m_controller->sharedView());
    EXPECT_FALSE(m_calls.join(' ').contains("upload"));

    // Signed in, uploaded without a link: "Open Video" stays off; the
    // shared movie is the one already made.
    m_signedIn = true;
    // Span and destination are as before, so the refused attempt's movie is reused. A new adaptor
    // is made, which now picks up the changed sign-in answer.
    m_controller->exportAction();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_controller->sharedView() != nullptr; }, 5000));
    // m_info was left empty, so the upload succeeds without giving any address to open.
    EXPECT_FALSE(m_controller->sharedView()->otherBtn()->isEnabled());
    EXPECT_TRUE(m_events.contains("Export_Success_Youtueb_gav3"));
    EXPECT_EQ(renders(), 1);
    ShareFinishedView *first = m_controller->sharedView();
    // A second result arrives while the first panel is still up; the same pointer afterwards shows
    // that the panel was neither replaced nor doubled.
    m_controller->shareFinishedIsSuccess(true, "Youtube", QUrl("https://video.example/1"));
    EXPECT_EQ(m_controller->sharedView(), first) << "one panel at a time";
    saveWindowShot(&m_main, QStringLiteral("export-result-youtube"));

    // A click outside the panel ends the flow.
    const QList<QPushButton *> buttons = m_main.centralWidget()->findChildren<QPushButton *>("shareResultCatchAll");
    // Exactly one is expected; a second would mean that the extra result above had left its own
    // layer behind.
    ASSERT_EQ(buttons.size(), 1);
    buttons.first()->click();
    EXPECT_EQ(m_completions, 1);

    // The community site needs a signed-in member: an alert, no panel.
    m_controller->chooseDestination(1);
    // Called directly, without a render, because only the member check is of interest. The check
    // comes before the factory, which is why m_made must not hold a 1.
    m_controller->shareToPlatform();
    ASSERT_TRUE(QTest::qWaitFor([] { return !quiblet::test::alertText().isEmpty(); }, 3000));
    EXPECT_EQ(quiblet::test::alertText(), "Please log in with your Orvo ID and try again.");
    EXPECT_TRUE(quiblet::test::answerAlert("OK"));
    EXPECT_FALSE(m_made.contains(1));
}

TEST_F(ExportFlow, AFailedRenderSaysFailedAndRendersAgainNextTime)
{
    span(0, 2);
    // A folder in the movie's place: the renderer cannot write it.
    QDir().mkpath(m_output.filePath(QStringLiteral("Movie.mp4")));
    ASSERT_TRUE(exportAndWait());
    // A failed render also ends in a panel, so the same wait serves here and only the title tells
    // the two apart.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_controller->sharedView() != nullptr; }, 60000));
    EXPECT_EQ(m_controller->sharedView()->titleLabel()->text(), "Failed");
    EXPECT_EQ(renders(), 0) << "no success events";
    // No record is kept of a failed render, so the next export with the same choices cannot take
    // it for a finished movie.
    EXPECT_TRUE(m_controller->exportParameter().isEmpty());
}
