// The time-span dialog: its fields, refusals with their alerts, and what
// OK and Cancel hand over.

#include "app/export/windows/TimeSpanWindowController.h"
#include "app/model/editor/TimeText.h"
#include "app/shell/widgets/InputField.h"
#include "tests/export-windows/WindowShots.h"
#include "tests/support/AlertAnswers.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace {

struct Recorder : TimeSpanWindowControllerDelegate {
    void timeSpanWindowControllerDidComplete(TimeSpanWindowController *, bool completed, const QVariantMap &span) override
    {
        // Appended in call order, so the size of `answers` counts the dialog's replies and an
        // unchanged size proves a refusal.
        answers.push_back({completed, span});
    }
    std::vector<std::pair<bool, QVariantMap>> answers;
};

TEST(TimeSpanText, TheExportsTimeTextRows)
{
    // Two digits each for hours, minutes and seconds; the single tenths digit may be left out,
    // point included.
    for (const char *valid : {"00:00:12.5", "99:59:59.9", "00:00:10"}) EXPECT_TRUE(timetext::isValid(QLatin1String(valid))) << valid;
    // One fault each: a one-digit hour, minute 60, two fraction digits, a three-digit hour, a
    // one-digit second.
    for (const char *invalid : {"0:00:10", "00:60:00", "00:00:12.55", "000:00:10.0", "00:00:1"})
        EXPECT_FALSE(timetext::isValid(QLatin1String(invalid))) << invalid;
}

TEST(TimeSpanDialog, FieldsRefusalsAndWhatItHandsOver)
{
    TimeSpanWindowController dialog;
    Recorder recorder;
    dialog.setDelegate(&recorder);
    dialog.setMaxTime(30);
    dialog.setStartTime(0);
    // 12.5 has an exact float value, so its text and the later comparisons carry no rounding.
    dialog.setEndTime(12.5f);
    dialog.show();
    EXPECT_EQ(dialog.startTimeTF()->text(), QStringLiteral("00:00:00.0"));
    EXPECT_EQ(dialog.endTimeTF()->text(), QStringLiteral("00:00:12.5"));
    EXPECT_EQ(dialog.durationTimeTF()->text(), QStringLiteral("00:00:12.5"));
    saveWindowShot(&dialog, QStringLiteral("time-span"));

    struct Row {
        const char *name;
        InputField *field;
        const char *typed;
        QString alert;
    };
    const Row rows[] = {
        {"beyond the limit", dialog.endTimeTF(), "00:00:40.0", QStringLiteral("Beyond  duration")},
        {"not time text", dialog.startTimeTF(), "0:1", QStringLiteral("Incorrect time format or incorrect FPS format.")},
    };
    // A refused entry must leave both stored times at 0 and 12.5, whatever the field now shows. 40
    // s is refused because it exceeds the 30 s limit set above.
    for (const Row &row : rows) {
        quiblet::test::typeInto(row.field, QString::fromLatin1(row.typed));
        EXPECT_EQ(quiblet::test::alertText(), row.alert) << row.name;
        EXPECT_TRUE(quiblet::test::answerAlert()) << row.name;
        EXPECT_FLOAT_EQ(dialog.startTime(), 0) << row.name;
        EXPECT_FLOAT_EQ(dialog.endTime(), 12.5f) << row.name;
    }
    // OK checks both fields as they stand: the refused text still there.
    dialog.doneAction();
    EXPECT_FALSE(quiblet::test::alertText().isEmpty());
    EXPECT_TRUE(quiblet::test::answerAlert());
    EXPECT_TRUE(recorder.answers.empty());

    // Both refused texts have to be replaced before OK can succeed; 2 s and 10 s are in order and
    // within the limit.
    quiblet::test::typeInto(dialog.startTimeTF(), QStringLiteral("00:00:02.0"));
    quiblet::test::typeInto(dialog.endTimeTF(), QStringLiteral("00:00:10.0"));
    dialog.doneAction();
    ASSERT_EQ(recorder.answers.size(), 1u);
    EXPECT_TRUE(recorder.answers[0].first);
    // The two ends are handed over as seconds in strings with six decimals, the duration as time
    // text: 10 - 2 = 8 s gives "00:00:08.0".
    EXPECT_EQ(recorder.answers[0].second,
              (QVariantMap{{"beginTime", "2.000000"}, {"endTime", "10.000000"}, {"duration", "00:00:08.0"}}));
    EXPECT_TRUE(dialog.isVisible()); // its owner closes it

    // A start after the end is refused.
    quiblet::test::typeInto(dialog.startTimeTF(), QStringLiteral("00:00:10.0"));
    // Both times are well formed and below 30 s, so only their order is left to refuse.
    quiblet::test::typeInto(dialog.endTimeTF(), QStringLiteral("00:00:02.0"));
    dialog.doneAction();
    EXPECT_EQ(quiblet::test::alertText(), QStringLiteral("The end must come after the start."));
    EXPECT_TRUE(quiblet::test::answerAlert());
    EXPECT_EQ(recorder.answers.size(), 1u);

    // Cancel answers although the fields still hold the refused order, and its map is empty, so an
    // owner has to look at the flag first.
    dialog.cancelAction();
    ASSERT_EQ(recorder.answers.size(), 2u);
    EXPECT_FALSE(recorder.answers[1].first);
    EXPECT_TRUE(recorder.answers[1].second.isEmpty());
}

} // namespace
