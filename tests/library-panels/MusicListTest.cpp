// The music list: the prompt for an empty folder, the rows, previews on a
// null-output engine the test pumps (one at a time, ending with their
// voice, none left after removal), and adding with its one-second rest.

#include "app/library/music/MusicListTableCell.h"
#include "app/library/music/MusicListView.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVAudioSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/widgets/BusySpinner.h"
#include "app/shell/widgets/CustomAlertView.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/sound/NullSoundOutput.h"
#include "app/sound/SoundEngine.h"
#include "app/sound/SoundVoice.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

// Runs the list on a temporary music folder, with a store of its own and an engine in manual
// pumping. NullSoundOutput reads its time from m_clock, so a voice gets on when pump() is called
// and not while a test merely waits.
class MusicList : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_music.isValid());
        m_store = std::make_unique<OVQuibletManager>();
    }
    // Has ffmpeg write a 440 Hz sine whose format follows the suffix of `name`. A failed
    // ASSERT_TRUE leaves this helper, not the test that called it.
    void addTone(const QString &name, double seconds, const QString &artist)
    {
        ASSERT_TRUE(quiblet::test::runTool(
                        QStringLiteral("ffmpeg"),
                        {"-v", "error", "-y", "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
                         "-metadata", "artist=" + artist, m_music.filePath(name)})
                        .ok());
    }
    // Returns once the first folder scan has been shown; before that, having no rows would say
    // nothing about the folder. The check is an EXPECT because the ASSERT macros cannot be used in
    // a function that returns a value.
    std::unique_ptr<MusicListView> open()
    {
        auto list = std::make_unique<MusicListView>(nullptr, m_store.get(), &m_engine);
        list->library().setMusicFolder(m_music.path());
        list->resize(320, 500);
        list->show();
        EXPECT_TRUE(QTest::qWaitFor([&list] { return list->scansShown() > 0; }, 20000));
        return list;
    }
    // Each step moves the clock by 50 ms, lets the engine catch up, then runs the event loop for 5
    // ms so that queued work reaches the list. A 0.3 s tone therefore needs about six steps.
    void pump(int times)
    {
        for (int i = 0; i < times; ++i) {
            m_clock += 0.05;
            m_engine.pump();
            QTest::qWait(5);
        }
    }

    QTemporaryDir m_music;
    // Declared ahead of m_engine, whose output reads it through the lambda.
    double m_clock = 0;
    SoundEngine m_engine{std::make_unique<NullSoundOutput>([this] { return m_clock; }), SoundEngine::Pumping::Manual};
    std::unique_ptr<OVQuibletManager> m_store;
};

TEST_F(MusicList, AnEmptyFolderShowsThePromptAndGotItScansAgain)
{
    auto list = open();
    EXPECT_TRUE(list->promptView()->isVisible());
    EXPECT_TRUE(list->cells().empty());
    const QString shots = quiblet::test::outputFolder("QUIBLET_SHOTS_DIR");
    QDir().mkpath(shots);
    list->grab().save(shots + QStringLiteral("/music-empty.png"));
    // The file is made after the first scan has found nothing, and the click is the test's one
    // request for another scan.
    addTone(QStringLiteral("late.mp3"), 1, QStringLiteral("Late"));
    QTest::mouseClick(list->promptView()->findChild<QPushButton *>(QStringLiteral("gotItButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&list] { return list->cells().size() == 1; }, 20000));
    EXPECT_FALSE(list->promptView()->isVisible());
}

TEST_F(MusicList, OnePreviewAtATimeEndingWithItsVoice)
{
    addTone(QStringLiteral("a.mp3"), 0.3, QStringLiteral("Ann"));
    addTone(QStringLiteral("b.mp3"), 5, QStringLiteral("Bob"));
    auto list = open();
    ASSERT_EQ(list->cells().size(), 2u);
    // The test relies on a.mp3 (0.3 s) being in the first row and b.mp3 (5 s) in the second.
    MusicListTableCell *shortOne = list->cells()[0];
    MusicListTableCell *longOne = list->cells()[1];
    // Minutes do not roll over into hours: 3725 = 62 * 60 + 5.
    EXPECT_EQ(MusicListTableCell::durationText(3725), QStringLiteral("62:05"));
    EXPECT_EQ(longOne->durationLabel()->text(), QStringLiteral("00:05"));
    const QString shots = quiblet::test::outputFolder("QUIBLET_SHOTS_DIR");
    list->grab().save(shots + QStringLiteral("/music-rows.png"));

    QTest::mouseClick(longOne->playButton(), Qt::LeftButton);
    // Kept so that the engine can still be asked about this voice after the list has moved on to
    // the next one.
    const auto first = list->playingVoice();
    ASSERT_TRUE(first);
    EXPECT_TRUE(m_engine.hasVoice(first));
    QTest::mouseClick(shortOne->playButton(), Qt::LeftButton);
    const auto second = list->playingVoice();
    EXPECT_FALSE(m_engine.hasVoice(first));
    EXPECT_TRUE(m_engine.hasVoice(second));
    EXPECT_FALSE(longOne->playButton()->isSelected());
    EXPECT_TRUE(shortOne->playButton()->isSelected());

    // Another list's preview (a voice not this list's) stops this one; the
    // project's play (no object) too.
    QTest::mouseClick(longOne->playButton(), Qt::LeftButton);
    platform::NotificationCenter::defaultCenter().postNotification(MusicListView::kOtherPlayNotification);
    EXPECT_FALSE(list->playingVoice());
    EXPECT_FALSE(longOne->playButton()->isSelected());

    // The end of its own voice unselects the row.
    QTest::mouseClick(shortOne->playButton(), Qt::LeftButton);
    const auto ending = list->playingVoice();
    // The condition itself pumps, because with manual pumping the voice would not reach its end by
    // waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        pump(1);
        return !shortOne->playButton()->isSelected();
    }, 10000));
    EXPECT_TRUE(ending->isFinished());

    QTest::mouseClick(longOne->playButton(), Qt::LeftButton);
    const auto last = list->playingVoice();
    // The 5 s tone has not been pumped since its click, so its voice can only be gone because the
    // removal stopped it.
    list->removeFromSuperview();
    EXPECT_FALSE(m_engine.hasVoice(last));
}

TEST_F(MusicList, AddingRestsForASecond)
{
    addTone(QStringLiteral("a.mp3"), 1, QStringLiteral("Ann"));
    auto list = open();
    ASSERT_EQ(list->cells().size(), 1u);
    const auto project = m_store->currentVideo();
    ASSERT_TRUE(project);
    const auto audioCount = [&project] {
        int count = 0;
        for (const auto &source : project->allSources()) count += source->sourceType() == OVSource::TypeAudio ? 1 : 0;
        return count;
    };
    int variations = 0;
    platform::NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("VideoSourcesVariation"),
                                                              [&variations](const platform::Notification &) { ++variations; });
    QPushButton *add = list->cells()[0]->addButton();
    QTest::mouseClick(add, Qt::LeftButton);
    // This click falls into the rest, when the button is disabled, so the count and the
    // notifications below stay at one.
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(audioCount(), 1);
    EXPECT_EQ(variations, 1);
    bool toast = false;
    for (QWidget *child : list->findChildren<QWidget *>()) toast = toast || dynamic_cast<CustomAlertView *>(child);
    EXPECT_TRUE(toast);
    // The 3 s limit leaves room above the one-second rest.
    ASSERT_TRUE(QTest::qWaitFor([add] { return add->isEnabled(); }, 3000));
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(audioCount(), 2);
    // The observer's block refers to the local `variations`, so it is removed before the test
    // returns.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    QStringList ids;
    for (const auto &source : project->allSources())
        if (source->sourceType() == OVSource::TypeAudio) ids << source->sourceID();
    ASSERT_EQ(ids.size(), 2);
    // The same file added twice gives two sources with ids of their own.
    EXPECT_NE(ids[0], ids[1]);
}

} // namespace
