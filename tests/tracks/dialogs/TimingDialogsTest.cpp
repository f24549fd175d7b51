// The duration and speed dialogs as their openers will use them: entries
// applied at once, refusals with their alerts, OK and Cancel, and the exit
// callback once.

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/render/FFmpegSourceMediaServices.h"
#include "app/shell/widgets/InputField.h"
#include "app/tracks/dialogs/DurationWindowController.h"
#include "app/tracks/dialogs/SpeedWindowController.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/AlertAnswers.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

using quiblet::test::alertText;
using quiblet::test::answerAlert;
using quiblet::test::typeInto;

namespace {

// Both texts are compared whole with the alert on screen, so any change of wording in the dialogs
// must be made here too.
const QString kFormatAlert = QStringLiteral("Incorrect time format or incorrect FPS format.");
const QString kRangeAlert = QStringLiteral("Out of normal range (50-200%)");

// Gives each test a project in a temporary folder with one image layer of 4 s, its play length
// computed and its save mark cleared.
class TimingDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QDir().mkpath(m_folder.filePath(QStringLiteral("p")));
        m_project = std::make_shared<VideoDataManager>(m_folder.filePath(QStringLiteral("p")));
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString path = m_folder.filePath(QStringLiteral("p/sticker.png"));
        ASSERT_TRUE(picture.save(path));
        m_layer = OVImageSource::initWithFilePath(path);
        m_layer->setDuration(4.0);
        m_project->addSource(m_layer);
        m_project->resetPlayDuration();
        // Comes last, so that a mark found later was set by the test's own actions and not by this
        // setup.
        m_project->setNeedSave(false);
    }

    QTemporaryDir m_folder;
    std::shared_ptr<VideoDataManager> m_project;
    std::shared_ptr<OVImageSource> m_layer;
};

TEST_F(TimingDialogs, DurationEntriesApplyAtOnceAndRefusalsChangeNothing)
{
    DurationWindowController dialog;
    int exits = 0;
    dialog.setSource(m_layer);
    dialog.setExitBlock([&exits] { ++exits; });
    dialog.show();
    EXPECT_EQ(dialog.durationField()->text(), QStringLiteral("00:00:04.0"));

    struct Row {
        const char *typed;
        double expected; // the length after
        bool refused;
    };
    // Rows run in order on one layer, so a refused row expects the length left by the row before
    // it. "00:00:00.0" is well formed but zero, "00:00:00.05" is 11 characters long, "00:00:05x5"
    // counts as 5 s, and "00:01:30.5" is 60 + 30.5 = 90.5 s.
    const Row rows[] = {
        {"00:00:07.5", 7.5, false},  {"abc", 7.5, true},         {"00:00:00.0", 7.5, true},
        {"00:00:00.05", 7.5, true},  {"00:00:05x5", 5.0, false}, {"00:01:30.5", 90.5, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        // Cleared for each row, otherwise the mark from an earlier accepted entry would hide a
        // missing or wrong one.
        m_project->setNeedSave(false);
        typeInto(dialog.durationField(), QString::fromLatin1(row.typed));
        EXPECT_EQ(alertText(), row.refused ? kFormatAlert : QString());
        if (row.refused) {
            // The alert has to be answered before the next row, which expects to find its own
            // alert or none.
            EXPECT_TRUE(answerAlert());
        }
        EXPECT_FLOAT_EQ(float(m_layer->duration()), float(row.expected));
        // Every applied entry marks the project and recomputes its length.
        EXPECT_EQ(m_project->isNeedSave(), !row.refused);
        // The image layer is the project's only source, so the two lengths must agree.
        EXPECT_DOUBLE_EQ(m_project->playDuration(), m_layer->duration());
    }

    // OK with a refused text being edited stays open; Cancel restores.
    quiblet::test::typeWithoutEnding(dialog.durationField(), QStringLiteral("0:1"));
    // Confirms that the text is still being edited and hasn't been judged yet; OK is then what
    // ends the entry and meets the refusal.
    ASSERT_EQ(dialog.durationField()->text(), QStringLiteral("0:1"));
    dialog.okAction();
    EXPECT_EQ(alertText(), kFormatAlert);
    EXPECT_TRUE(answerAlert());
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(dialog.cancelBtn(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // Cancel goes back to the 4 s the layer had when the dialog got it, not to the 90.5 s applied
    // last.
    EXPECT_DOUBLE_EQ(m_layer->duration(), 4.0);
    EXPECT_DOUBLE_EQ(m_project->playDuration(), 4.0);
    EXPECT_EQ(exits, 1);
    // Closing a dialog that Cancel has already closed must not call the exit a second time.
    dialog.close();
    EXPECT_EQ(exits, 1);
}

TEST_F(TimingDialogs, DurationOkClosesAndTheWindowClosingAlsoCallsTheExit)
{
    int exits = 0;
    {
        DurationWindowController dialog;
        dialog.setSource(m_layer);
        dialog.setExitBlock([&exits] { ++exits; });
        dialog.show();
        // The entry is left unfinished on purpose: the click on OK must apply the 6 s before the
        // dialog closes.
        quiblet::test::typeWithoutEnding(dialog.durationField(), QStringLiteral("00:00:06.0"));
        QTest::mouseClick(dialog.okBtn(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_DOUBLE_EQ(m_layer->duration(), 6.0);
    }
    {
        DurationWindowController dialog;
        dialog.setSource(m_layer);
        dialog.setExitBlock([&exits] { ++exits; });
        dialog.show();
        dialog.close(); // as the window manager's close button does
    }
    // One exit for each dialog, whether it was left through OK or through the window. The second
    // one changed nothing, so the 6 s stay.
    EXPECT_EQ(exits, 2);
    EXPECT_DOUBLE_EQ(m_layer->duration(), 6.0);
}

TEST_F(TimingDialogs, AnAudioLayerEndsWhereItsSoundEnds)
{
    FFmpegSourceMediaServices::install();
    const QString wav = m_folder.filePath(QStringLiteral("p/tone.wav"));
    ASSERT_TRUE(quiblet::test::runTool(QStringLiteral("ffmpeg"),
                                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                        QStringLiteral("lavfi"), QStringLiteral("-i"),
                                        QStringLiteral("sine=frequency=440:duration=10"), wav})
                    .ok());
    auto sound = OVAudioSource::initWithFilePath(wav);
    ASSERT_NE(sound, nullptr);
    m_project->addSource(sound);
    ASSERT_NEAR(sound->originalDuration(), 10.0, 0.05);
    // With 4 s trimmed from a 10 s tone about 6 s of sound remain, so the 8 s typed below are cut
    // to that. The expectation uses the measured length, as the decoded one may differ slightly
    // from 10.
    sound->setTrimLocation(4.0);
    DurationWindowController dialog;
    dialog.setSource(sound);
    dialog.show();
    typeInto(dialog.durationField(), QStringLiteral("00:00:08.0"));
    EXPECT_NEAR(sound->duration(), sound->originalDuration() - 4.0, 1e-6);
    dialog.close();
}

TEST_F(TimingDialogs, SpeedSequencesOnATenSecondClip)
{
    auto clip = OVVideoSource::init();
    clip->setDuration(10.0);
    clip->setSpeed(1.0);
    m_project->addSource(clip);
    SpeedWindowController dialog;
    // Starts as true so that the false reported by Cancel can be told from a callback that never
    // ran.
    bool changed = true;
    int exits = 0;
    dialog.setSource(clip);
    dialog.setExitBlock([&](bool flag) {
        changed = flag;
        ++exits;
    });
    dialog.show();
    EXPECT_EQ(dialog.speedField()->text(), QStringLiteral("100"));

    // A null lengthShown skips the check of the length field, and an empty alert means that none
    // may appear.
    struct Row {
        const char *field; // "speed" or "length"
        const char *typed;
        const char *speedShown;
        const char *lengthShown;
        QString alert;
    };
    // The clip holds 10 s at 100%, so 200% gives 5 s. 250 is held at 200, and text without a
    // number ends at the lower limit, 50% and 20 s. A length of 4 s would need 10 / 4 = 250% and
    // is refused. "120.6abc" is read as 120.6 and rounded to 121.
    const Row rows[] = {
        {"speed", "200", "200", "00:00:05.0", {}},
        {"speed", "250", "200", "00:00:05.0", {}},
        {"speed", "abc", "50", "00:00:20.0", {}},
        // Refused lengths leave the clip as it was (the field keeps what
        // was typed, for the user to correct).
        {"length", "00:00:04.0", "50", nullptr, kRangeAlert},
        {"length", "00:00:00.0", "50", nullptr, kFormatAlert},
        {"length", "00:00:00.05", "50", nullptr, kFormatAlert},
        {"length", "00:00:10.0", "100", "00:00:10.0", {}},
        {"speed", "120.6abc", "121", nullptr, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        InputField *field = QLatin1String(row.field) == QLatin1String("speed") ? dialog.speedField() : dialog.durationField();
        typeInto(field, QString::fromLatin1(row.typed));
        EXPECT_EQ(alertText(), row.alert);
        if (!row.alert.isEmpty()) {
            EXPECT_TRUE(answerAlert());
            // These fixed values hold because the refused rows all follow the "abc" row, which
            // left the clip at 50% and 20 s. A refused row placed elsewhere would need its own
            // numbers.
            EXPECT_DOUBLE_EQ(clip->duration(), 20.0);
            EXPECT_DOUBLE_EQ(clip->speed(), 0.5);
        }
        EXPECT_EQ(dialog.speedField()->text(), QString::fromLatin1(row.speedShown));
        if (row.lengthShown) {
            EXPECT_EQ(dialog.durationField()->text(), QString::fromLatin1(row.lengthShown));
        }
    }
    QTest::mouseClick(dialog.cancelBtn(), Qt::LeftButton);
    // Cancel undoes the whole sequence, back to the speed and length from before the dialog.
    EXPECT_DOUBLE_EQ(clip->speed(), 1.0);
    EXPECT_DOUBLE_EQ(clip->duration(), 10.0);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(changed);
}

TEST_F(TimingDialogs, SpeedOkEndsTheFieldBeingEditedAndReportsTheChange)
{
    auto clip = OVVideoSource::init();
    clip->setDuration(10.0);
    // In doubles 0.57 × 100 comes out just under 57, so cutting it to an integer would show 56.
    // The field has to round.
    clip->setSpeed(0.57);
    m_project->addSource(clip);
    SpeedWindowController dialog;
    std::vector<bool> exits;
    dialog.setSource(clip);
    dialog.setExitBlock([&exits](bool flag) { exits.push_back(flag); });
    dialog.show();
    EXPECT_EQ(dialog.speedField()->text(), QStringLiteral("57"));

    // A refused length being edited keeps the dialog open.
    quiblet::test::typeWithoutEnding(dialog.durationField(), QStringLiteral("00:00:01.0"));
    dialog.okAction();
    EXPECT_EQ(alertText(), kRangeAlert);
    EXPECT_TRUE(answerAlert());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_DOUBLE_EQ(clip->speed(), 0.57);

    // 114 is twice 57, so the length halves from 10 s to 5 s. Again the entry is unfinished, and
    // OK must end it.
    quiblet::test::typeWithoutEnding(dialog.speedField(), QStringLiteral("114"));
    QTest::mouseClick(dialog.okBtn(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_DOUBLE_EQ(clip->speed(), 1.14);
    EXPECT_NEAR(clip->duration(), 5.0, 1e-5);
    // A single true: the earlier OK that was refused reported nothing.
    EXPECT_EQ(exits, std::vector<bool>{true});
    // The conversion itself holds values at the limits, just outside them on either side.
    EXPECT_EQ(SpeedWindowController::percentFromText(QStringLiteral("49")), 50);
    EXPECT_EQ(SpeedWindowController::percentFromText(QStringLiteral("201")), 200);
}

} // namespace
