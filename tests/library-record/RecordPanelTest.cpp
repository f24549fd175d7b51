// The recording panel over a tone backend the test feeds: a recording from
// start to layer (checked with Python's wave module and ffprobe), the time
// label and the level bars, the play duration growing while recording, the
// device menu, and the failures: a project folder gone before the finish,
// a start without a running session, an empty recording, a device lost
// mid-recording, and no capture device at all (Qt Multimedia without a
// sound server).

#include "app/library/record/OVAudioRecorder.h"
#include "app/library/record/QtAudioCaptureBackend.h"
#include "app/library/record/RecordView.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVAudioSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/render/FFmpegSourceMediaServices.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/shell/widgets/ToolMenuCell.h"
#include "app/shell/widgets/ToolMenuView.h"
#include "app/shell/widgets/VolumnView.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/library-record/support/ToneCaptureBackend.h"
#include "tests/library-record/support/WaveChecks.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

using quiblet::test::ToneCaptureBackend;

// Anchored with \A and \z, so the whole file name has to match: uppercase hex groups of
// 8-4-4-4-12, then ".wav". A lowercase name, one in braces or one with a trailing newline fails.
const QRegularExpression kRecordingName(
    QStringLiteral("\\A[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.wav\\z"));

// Fixture for the tests below. It wires a store, a fresh project, a recorder over the fed backend
// and, once a test calls open(), the view. The usual path is open(), start(), record(), a second
// click on the record button, then waitForFinish(); m_notices and m_events collect what the code
// announces on the way.
class RecordPanel : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        // Recordings start in a temporary folder of this test's own.
        m_oldTemp = qgetenv("TMPDIR");
        // QDir::tempPath() follows TMPDIR on Unix, so this has to be set before a recording
        // starts. tempFiles() then sees the recorder's files and nothing else.
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        FFmpegSourceMediaServices::install();
        GeneralModel::setTrackers(
            [this](const QString &, const QString &, const QString &label, const QVariant &) { m_events << label; },
            nullptr);
        // The empty name subscribes to more than one notification, and the handler keeps just the
        // two kinds the tests compare. Both go into one list, so their order is checked too. The
        // bool is written as a digit: "play 1" for true, "play 0" for false.
        platform::NotificationCenter::defaultCenter().addObserver(
            this, QString(), [this](const platform::Notification &note) {
                if (note.name == RecordView::kPlayOrStopVideoNotification)
                    m_notices << QStringLiteral("play %1").arg(note.object.toBool());
                else if (note.name == VideoDataManager::kVideoSourcesVariation)
                    m_notices << QStringLiteral("variation %1")
                                     .arg(note.object.toMap().value(VideoDataManager::kVariationOperationKey).toString());
            });
        m_store = std::make_unique<OVQuibletManager>();
        // A project of this test's own (the store's folder outlives a test).
        m_project = m_store->createNewProject();
        ASSERT_TRUE(m_project);
        m_store->setCurrentVideo(m_project);
        auto backend = std::make_unique<ToneCaptureBackend>(
            QList<AudioCaptureDevice>{{"tone-1", "Tone Microphone"}, {"tone-2", "Second Tone"}});
        // The pointer is taken before the move, because the local unique_ptr is empty afterwards.
        // The recorder owns the backend, so m_backend is good only while m_recorder lives.
        m_backend = backend.get();
        m_recorder = std::make_unique<OVAudioRecorder>(std::move(backend));
    }
    void TearDown() override
    {
        // The view goes first, while the recorder, the project and the store it works on still
        // exist.
        m_view.reset();
        // The observer and the tracker both capture this fixture, so they have to be gone before
        // gtest deletes it.
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        GeneralModel::setTrackers(nullptr, nullptr);
        qputenv("TMPDIR", m_oldTemp);
    }

    // Builds the panel on the shared store and recorder. Tests call it before feeding, as they
    // expect the session to be open on a device once it returns.
    RecordView &open()
    {
        m_view = std::make_unique<RecordView>(nullptr, m_store.get(), m_recorder.get());
        m_view->show();
        return *m_view;
    }
    // The panel's own timer stays off: the test ticks.
    void start(RecordView &view)
    {
        QTest::mouseClick(view.recordBtn(), Qt::LeftButton);
        // A failed assertion here leaves only this helper, not the calling test.
        ASSERT_TRUE(view.timer());
        // Stopping keeps the timer object, so a non-null view.timer() still means a recording is
        // under way. With it running, extra ticks would make the label and the duration depend on
        // the speed of the machine.
        view.timer()->stop();
    }
    // Feeds 0.1 s and ticks, `tenths` times.
    void record(RecordView &view, int tenths)
    {
        for (int i = 0; i < tenths; ++i) {
            // Feed before the tick, so that the tick finds the new tenth of a second already
            // delivered.
            m_backend->feed(1);
            view.showRecordDetail();
        }
    }
    QList<std::shared_ptr<OVAudioSource>> voices() const
    {
        // The project can hold other kinds of source; the cast drops those and keeps the order of
        // allSources().
        QList<std::shared_ptr<OVAudioSource>> list;
        for (const auto &source : m_project->allSources())
            if (auto voice = std::dynamic_pointer_cast<OVAudioSource>(source)) list << voice;
        return list;
    }
    bool waitForFinish() const
    {
        // The finish arrives after the click has returned, so the event loop has to turn here.
        // Returns at once when nothing is recording, and false after ten seconds.
        return QTest::qWaitFor([this] { return !m_recorder->isRecording(); }, 10000);
    }
    QStringList tempFiles() const { return QDir(m_temp.path()).entryList(QDir::Files); }
    void shoot(const QString &name) const
    {
        const QString shots = quiblet::test::outputFolder("QUIBLET_SHOTS_DIR");
        QDir().mkpath(shots);
        // Grabs the top-level window rather than the panel, so that a menu or alert laid over it
        // is in the picture.
        m_view->window()->grab().save(shots + QLatin1Char('/') + name);
    }

    QTemporaryDir m_temp;
    QByteArray m_oldTemp;
    QStringList m_events;
    QStringList m_notices;
    std::unique_ptr<OVQuibletManager> m_store;
    std::shared_ptr<VideoDataManager> m_project;
    // Not owned; points into m_recorder.
    ToneCaptureBackend *m_backend = nullptr;
    // Declared after the store and the project and before the view: members are destroyed in
    // reverse, so each goes before what it was built on.
    std::unique_ptr<OVAudioRecorder> m_recorder;
    std::unique_ptr<RecordView> m_view;
};

TEST_F(RecordPanel, ARecordingBecomesAVoiceLayerWhereItStarted)
{
    RecordView &view = open();
    EXPECT_TRUE(view.recordBtn()->isEnabled());
    EXPECT_EQ(view.soundSourceLabel()->text(), QStringLiteral("Tone Microphone"));
    // Opening the panel is enough to open the first listed device; no click is needed.
    EXPECT_EQ(m_backend->openDevice().id, QByteArray("tone-1"));
    EXPECT_EQ(view.recordBtn()->text(), QStringLiteral("Start Recording"));
    shoot(QStringLiteral("record-idle.png"));
    // Sound before the start is not recorded.
    m_backend->feed(3);

    m_project->setCurrentTime(12.3);
    start(view);
    EXPECT_EQ(m_notices, QStringList{QStringLiteral("play 1")});
    EXPECT_EQ(view.recordBtn()->text(), QStringLiteral("Stop"));
    EXPECT_FALSE(view.sourceBtn()->isEnabled());
    EXPECT_EQ(view.startRecordTime(), 12.3f);
    record(view, 45);
    // The last field counts tenths, not hundredths: 45 ticks are 4 seconds and 5 tenths, hence
    // "04:05".
    EXPECT_EQ(view.timingLabel()->text(), QStringLiteral("00:04:05"));
    shoot(QStringLiteral("record-recording.png"));

    // Stop: the idle look at once, the layer only once the file is done.
    QTest::mouseClick(view.recordBtn(), Qt::LeftButton);
    EXPECT_EQ(view.timingLabel()->text(), QStringLiteral("00:00:00"));
    EXPECT_FALSE(view.timer());
    EXPECT_EQ(view.leftVolumnView()->value(), 0);
    EXPECT_EQ(view.rightVolumnView()->value(), 0);
    EXPECT_EQ(view.recordBtn()->text(), QStringLiteral("Start Recording"));
    EXPECT_TRUE(view.sourceBtn()->isEnabled());
    // Checked before the event loop turns again, so the finish has not yet been delivered.
    EXPECT_TRUE(voices().isEmpty());
    // Sound after the stop is not recorded either.
    m_backend->feed(2);
    ASSERT_TRUE(waitForFinish());

    const auto list = voices();
    ASSERT_EQ(list.size(), 1);
    const auto voice = list.first();
    EXPECT_EQ(voice->audioType(), OVAudioSource::AudioRecording);
    // 12.3 has no exact binary form and the start time passes through a float, so the double comes
    // back as about 12.3000002. Comparing with plain 12.3 would fail.
    EXPECT_EQ(voice->startTime(), double(12.3f));
    const QFileInfo file(voice->filePath());
    EXPECT_EQ(file.absolutePath(), QFileInfo(m_project->projectPath()).absoluteFilePath());
    EXPECT_TRUE(kRecordingName.match(file.fileName()).hasMatch()) << file.fileName().toStdString();
    EXPECT_TRUE(file.isFile());
    // Nothing is left behind in the temporary folder once the file is in the project folder.
    EXPECT_TRUE(tempFiles().isEmpty());
    EXPECT_EQ(m_project->currentTime(), double(12.3f));
    // The order matters: the layer is added before the closing "play 0" goes out.
    EXPECT_EQ(m_notices, (QStringList{"play 1", "variation Add", "play 0"}));
    EXPECT_EQ(m_events, QStringList{QStringLiteral("Effect_Success_Recording_gav3")});
    EXPECT_NEAR(voice->duration(), 4.5, 0.01);

    const quiblet::test::WaveFacts facts = quiblet::test::readWave(file.absoluteFilePath());
    ASSERT_TRUE(facts.read);
    EXPECT_EQ(facts.channels, 1);
    EXPECT_EQ(facts.sampleWidth, 2);
    EXPECT_EQ(facts.frameRate, 44100);
    // 3 buffers were fed before the start and 2 after the stop; had they leaked in, this would be
    // 50 buffers instead of 45.
    EXPECT_EQ(facts.frames, 45 * ToneCaptureBackend::kBufferSamples);
    // 44100 frames a second times 2 bytes for the one channel.
    EXPECT_EQ(facts.byteRate, 88200);
    EXPECT_EQ(facts.blockAlign, 2);
    EXPECT_EQ(facts.codec, QStringLiteral("pcm_s16le"));
    EXPECT_EQ(facts.probedRate, 44100);
    EXPECT_EQ(facts.probedChannels, 1);
}

TEST_F(RecordPanel, TheLabelShowsMinutesSecondsAndTenths)
{
    // 653 tenths are 65 seconds and 3 tenths, so "01:05:03". Minutes wrap at the hour: 36010
    // tenths are 60 minutes and 1 second, shown as "00:01:00".
    const struct {
        qint32 tenths;
        const char *text;
    } rows[] = {{0, "00:00:00"}, {1, "00:00:01"}, {10, "00:01:00"}, {653, "01:05:03"}, {5999, "09:59:09"}, {35999, "59:59:09"},
                {36010, "00:01:00"}};
    for (const auto &row : rows) EXPECT_EQ(RecordView::timingText(row.tenths), QLatin1String(row.text)) << row.tenths;

    RecordView &view = open();
    start(view);
    record(view, 1);
    EXPECT_EQ(view.timingLabel()->text(), QStringLiteral("00:00:01"));
    record(view, 9);
    EXPECT_EQ(view.timingLabel()->text(), QStringLiteral("00:01:00"));
    EXPECT_EQ(view.recordSecords(), 10);
    QTest::mouseClick(view.recordBtn(), Qt::LeftButton);
    EXPECT_EQ(view.timingLabel()->text(), QStringLiteral("00:00:00"));
    ASSERT_TRUE(waitForFinish());
}

TEST_F(RecordPanel, BarsShowThePeakOfTheLastTenthOnBothSides)
{
    // The bar is linear over 100 dB: -50 gives 1 - 50/100 = 0.5. Values outside the range are held
    // at 0 or 1, and NaN counts as silence.
    const struct {
        float decibels;
        double share;
    } rows[] = {{0, 1}, {-50, 0.5}, {-100, 0}, {-160, 0}, {6, 1}, {std::nanf(""), 0}};
    for (const auto &row : rows) EXPECT_DOUBLE_EQ(RecordView::barLevel(row.decibels), row.share) << row.decibels;

    RecordView &view = open();
    // Nothing has been fed yet, so the window is empty and reads as silence.
    EXPECT_FLOAT_EQ(m_recorder->peakPowerForChannel(0), PeakLevelWindow::kSilence);
    m_backend->feed(1);
    // The tone peaks at half of full scale: -6.02 dBFS.
    EXPECT_NEAR(m_recorder->peakPowerForChannel(0), -6.02, 0.01);
    // The tone has one channel, and its peak is reported for both sides. A channel index past the
    // second reads as silence.
    EXPECT_EQ(m_recorder->peakPowerForChannel(1), m_recorder->peakPowerForChannel(0));
    EXPECT_FLOAT_EQ(m_recorder->peakPowerForChannel(2), PeakLevelWindow::kSilence);
    start(view);
    record(view, 1);
    // 1 - 6.02/100 = 0.9398.
    EXPECT_NEAR(view.leftVolumnView()->value(), 0.9398, 0.001);
    EXPECT_EQ(view.rightVolumnView()->value(), view.leftVolumnView()->value());
    QTest::mouseClick(view.recordBtn(), Qt::LeftButton);
    ASSERT_TRUE(waitForFinish());
}

TEST_F(RecordPanel, ThePlayDurationGrowsWhileRecordingPastTheEnd)
{
    RecordView &view = open();
    m_project->setCurrentTime(2.0);
    m_project->setPlayDuration(3.5);
    start(view);
    for (int tick = 1; tick <= 30; ++tick) {
        record(view, 1);
        // The expected reach is whole recorded seconds plus the start at 2.0 plus one spare
        // second; the division drops tenths. Ticks 1 to 9 give 3.0, so the 3.5 set above stands;
        // tick 10 gives 4.0 and tick 30 gives 6.0.
        const float reach = float(tick / 10) + 2.0f + 1.0f;
        EXPECT_EQ(m_project->playDuration(), std::max(3.5, double(reach))) << tick;
    }
    EXPECT_EQ(m_project->playDuration(), 6.0);
    QTest::mouseClick(view.recordBtn(), Qt::LeftButton);
    ASSERT_TRUE(waitForFinish());
    // The finish lets the project recompute it from its layers.
    ASSERT_EQ(voices().size(), 1);
    // The spare second goes again: a layer from 2.0 lasting 3.0 ends at 5.0, below the 6.0 reached
    // while recording.
    EXPECT_NEAR(m_project->playDuration(), 2.0 + 3.0, 0.05);
}

TEST_F(RecordPanel, TheMenuListsTheDevicesAndSwitchesTheSession)
{
    RecordView &view = open();
    QTest::mouseClick(view.sourceBtn(), Qt::LeftButton);
    ToolMenuView *menu = view.menu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(view.sourceBtn()->isSelected());
    EXPECT_EQ(menu->width(), RecordView::kMenuWidth);
    // Both positions are mapped to the window, as the button and the menu need not share a parent.
    const QPoint buttonBottom = view.sourceBtn()->mapTo(view.window(), QPoint(0, view.sourceBtn()->height()));
    EXPECT_GE(menu->mapTo(view.window(), QPoint(0, 0)).y(), buttonBottom.y());
    ASSERT_EQ(menu->cells().size(), 2u);
    EXPECT_EQ(menu->cells()[0]->config().title, QStringLiteral("Tone Microphone"));
    EXPECT_TRUE(menu->cells()[0]->config().isSelected);
    EXPECT_EQ(menu->cells()[1]->config().title, QStringLiteral("Second Tone"));
    EXPECT_FALSE(menu->cells()[1]->config().isSelected);
    shoot(QStringLiteral("record-menu.png"));

    QTest::mouseClick(menu->cells()[1], Qt::LeftButton);
    EXPECT_EQ(view.captureDevice().id, QByteArray("tone-2"));
    EXPECT_EQ(view.soundSourceLabel()->text(), QStringLiteral("Second Tone"));
    EXPECT_EQ(m_backend->openDevice().id, QByteArray("tone-2"));
    EXPECT_EQ(m_recorder->sessionDevice().id, QByteArray("tone-2"));
    EXPECT_FALSE(view.sourceBtn()->isSelected());
    // The button is deselected at once, but the menu may take a while to go, so this waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&view] { return !view.menu(); }, 5000));
}

TEST_F(RecordPanel, ARemovedProjectFolderKeepsTheRecordingAndAddsNothing)
{
    RecordView &view = open();
    m_project->setCurrentTime(1.5);
    start(view);
    record(view, 10);
    // Read while the recording runs, so the checks after the finish do not depend on what the
    // recorder reports by then.
    const QString kept = m_recorder->recordingPath();
    ASSERT_FALSE(kept.isEmpty());
    // The folder has to vanish before the stop, since the finish is what moves the file into it.
    ASSERT_TRUE(QDir(m_project->projectPath()).removeRecursively());
    m_project->setCurrentTime(4.0);
    QTest::mouseClick(view.recordBtn(), Qt::LeftButton);
    ASSERT_TRUE(waitForFinish());

    const QString alert = quiblet::test::alertText();
    EXPECT_TRUE(alert.contains(kept)) << alert.toStdString();
    // Taken before the answer, while the alert is still up.
    shoot(QStringLiteral("record-kept.png"));
    EXPECT_TRUE(quiblet::test::answerAlert(QStringLiteral("OK")));
    EXPECT_TRUE(voices().isEmpty());
    EXPECT_TRUE(QFileInfo(kept).isFile());
    EXPECT_EQ(quiblet::test::readWave(kept).frames, 10 * ToneCaptureBackend::kBufferSamples);
    // No "variation Add", yet "play 0" still closes the pair opened by "play 1".
    EXPECT_EQ(m_notices, (QStringList{"play 1", "play 0"}));
    EXPECT_TRUE(m_events.isEmpty());
    // The time was moved to 4.0 during the recording; it returns to the start at 1.5 even though
    // no layer was added.
    EXPECT_EQ(m_project->currentTime(), 1.5);
}

TEST_F(RecordPanel, AStartWithoutARunningSessionStaysIdle)
{
    RecordView &view = open();
    // Closed after the panel opened it, so the button is still enabled and the click reaches the
    // failing start.
    m_recorder->closeSession();
    ASSERT_FALSE(m_recorder->isRunning());
    // Clicked directly, because start() asserts a timer and none may exist here.
    QTest::mouseClick(view.recordBtn(), Qt::LeftButton);
    EXPECT_FALSE(quiblet::test::alertText().isEmpty());
    EXPECT_TRUE(quiblet::test::answerAlert(QStringLiteral("OK")));
    EXPECT_FALSE(m_recorder->isRecording());
    EXPECT_FALSE(view.timer());
    EXPECT_EQ(view.recordBtn()->text(), QStringLiteral("Start Recording"));
    EXPECT_TRUE(view.sourceBtn()->isEnabled());
    EXPECT_TRUE(m_notices.isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(RecordPanel, AnEmptyRecordingAddsNothingAndLeavesNoFile)
{
    RecordView &view = open();
    start(view);
    // A tick with no buffer fed, so the recording ends with no samples.
    view.showRecordDetail();
    QTest::mouseClick(view.recordBtn(), Qt::LeftButton);
    ASSERT_TRUE(waitForFinish());
    EXPECT_TRUE(voices().isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty());
    // An empty recording is dropped silently, unlike one that could not be moved.
    EXPECT_TRUE(quiblet::test::alertText().isEmpty());
    EXPECT_EQ(m_notices, (QStringList{"play 1", "play 0"}));
}

TEST_F(RecordPanel, ADeviceLostMidRecordingEndsItAndKeepsWhatWasRecorded)
{
    RecordView &view = open();
    m_project->setCurrentTime(3.0);
    start(view);
    record(view, 12);
    // No click follows: losing the device has to end the recording by itself, through the same
    // finish as the button, so the notices match a normal stop.
    m_backend->lose();
    EXPECT_FALSE(m_recorder->isRunning());
    ASSERT_TRUE(waitForFinish());
    EXPECT_FALSE(view.timer());
    EXPECT_EQ(view.timingLabel()->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(view.recordBtn()->text(), QStringLiteral("Start Recording"));
    const auto list = voices();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first()->startTime(), 3.0);
    EXPECT_EQ(quiblet::test::readWave(list.first()->filePath()).frames, 12 * ToneCaptureBackend::kBufferSamples);
    EXPECT_EQ(m_notices, (QStringList{"play 1", "variation Add", "play 0"}));
}

TEST_F(RecordPanel, WithoutACaptureDeviceTheRecordButtonIsDisabled)
{
    // Qt Multimedia itself, with no sound server to list inputs from.
    qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + m_temp.filePath(QStringLiteral("no-server"))));
    // Created after the variable is set, so the lookup of inputs finds no server. Declared before
    // the view, which holds a pointer to it and so has to be destroyed first.
    OVAudioRecorder real(std::make_unique<QtAudioCaptureBackend>());
    ASSERT_TRUE(real.devices().isEmpty());
    RecordView view(nullptr, m_store.get(), &real);
    view.show();
    EXPECT_FALSE(view.recordBtn()->isEnabled());
    EXPECT_FALSE(real.isRunning());
    EXPECT_TRUE(view.soundSourceLabel()->text().isEmpty());
    // shoot() grabs m_view, which is null in this test, so the picture is taken from the local
    // view.
    const QString shots = quiblet::test::outputFolder("QUIBLET_SHOTS_DIR");
    QDir().mkpath(shots);
    view.grab().save(shots + QStringLiteral("/record-no-device.png"));
}

} // namespace
