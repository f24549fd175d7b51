// The colour field: what an editing session keeps, restores and reports.

#include "app/shell/widgets/NSColorField.h"
#include "tests/support/WindowFocus.h"
#include "tests/shell/widgets/WidgetTestSupport.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Runs complete editing sessions in a colour field and checks what the field shows, which colour
// it reports and what it keeps for the next restore. Each session starts from red, types new text
// through key events and ends with Return, which triggers the completion block. Valid text is a
// hash sign and eight hex digits in the order red, green, blue, alpha; other text is replaced by
// the previous string. The window must be active before the field can take focus and start a
// session.
struct Report {
    int calls = 0;
    QString originalText;
    std::optional<QColor> color;
};

// One session: the text typed, what the field must show afterwards, and the colour it must report.
// No value in the last member stands for "no colour", which is different from a restored one.
struct ColorRow {
    const char *name;
    bool canEmpty;
    const char *typed;
    const char *shownAfter;
    std::optional<QColor> reported;
};

class KeyWindow : public QWidget {
public:
    QList<int> releases;

protected:
    // Qt passes a key event that a child ignores on to its parent, so an entry here proves that
    // the field let the release through.
    void keyReleaseEvent(QKeyEvent *event) override { releases.append(event->key()); }
};

// Edits a field that shows #FF0000FF: replaces its text by `typed` with real
// key presses and ends the session with Return.
Report edit(const ColorRow &row, KeyWindow &window, NSColorField &field)
{
    Report report;
    field.setText(QStringLiteral("#FF0000FF"));
    // The restore text is set apart from the shown text, and both are red, so a refused entry ends
    // in a known state.
    field.setPreviousString(QStringLiteral("#FF0000FF"));
    field.setIsCanEmpty(row.canEmpty);
    field.setInputCompleteBlock([&](const QString &original, const std::optional<QColor> &color) {
        ++report.calls;
        report.originalText = original;
        report.color = color;
    });
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(quiblet::test::makeActive(&window));
    field.setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }, 2000));
    field.selectAll();
    // Empties the field first, so a row with nothing typed ends its session with empty text.
    QTest::keyClick(&field, Qt::Key_Delete);
    QTest::keyClicks(&field, QString::fromUtf8(row.typed));
    // The report is returned straight after this key, so the block has to run while the key is
    // being handled.
    QTest::keyClick(&field, Qt::Key_Return);
    return report;
}

// The refused rows each break a rule: "#00FF00" is too short, "00FF00FF0" has nine characters but
// no hash, and "G" is no hex digit. In "#0000FF80" the last pair is alpha, 0x80 = 128. Empty text
// gives no colour only when the field may be empty; otherwise red comes back.
const ColorRow kRows[] = {
    {"lower-case green is kept", false, "#00ff00ff", "#00ff00ff", QColor(0, 255, 0, 255)},
    {"half-transparent blue", false, "#0000FF80", "#0000FF80", QColor(0, 0, 255, 128)},
    {"seven characters restore red", false, "#00FF00", "#FF0000FF", QColor(255, 0, 0, 255)},
    {"a space around is refused", false, " #00FF00FF", "#FF0000FF", QColor(255, 0, 0, 255)},
    {"no hash sign", false, "00FF00FF0", "#FF0000FF", QColor(255, 0, 0, 255)},
    {"a non-hex digit", false, "#00FF00FG", "#FF0000FF", QColor(255, 0, 0, 255)},
    {"empty with isCanEmpty is no colour", true, "", "", std::nullopt},
    {"empty without isCanEmpty restores", false, "", "#FF0000FF", QColor(255, 0, 0, 255)},
};

TEST(NSColorField, EndOfEditingKeepsRestoresAndReports)
{
    for (const ColorRow &row : kRows) {
        KeyWindow window;
        auto *field = new NSColorField(&window);
        field->setGeometry(10, 10, 160, 24);
        window.resize(200, 50);
        shelltest::showAndWait(&window);
        const Report report = edit(row, window, *field);
        EXPECT_EQ(report.calls, 1) << row.name;
        EXPECT_EQ(report.originalText, "#FF0000FF") << row.name;
        EXPECT_EQ(field->text(), QString::fromUtf8(row.shownAfter)) << row.name;
        EXPECT_EQ(report.color.has_value(), row.reported.has_value()) << row.name;
        if (report.color && row.reported) {
            // Compares the 8-bit channels, because QColor's own equality also looks at how the
            // colour is stored.
            EXPECT_EQ(report.color->rgba(), row.reported->rgba()) << row.name;
        }
        EXPECT_FALSE(field->hasFocus()) << row.name;
        // The window's key monitor saw the session's releases, Return included.
        EXPECT_TRUE(window.releases.contains(Qt::Key_Return)) << row.name;
    }
}

TEST(NSColorField, AcceptedTextBecomesTheNextRestorePoint)
{
    KeyWindow window;
    auto *field = new NSColorField(&window);
    window.resize(200, 50);
    shelltest::showAndWait(&window);
    const ColorRow green{"green", false, "#00FF00FF", "#00FF00FF", QColor(0, 255, 0)};
    edit(green, window, *field);
    // The session began with red as its restore text; accepting green must replace it.
    EXPECT_EQ(field->previousString(), "#00FF00FF");
    shelltest::saveShot(&window, "color-field");
}

TEST(NSColorField, ColorTextIsExactlyHashAndEightHexDigits)
{
    EXPECT_TRUE(NSColorField::isColorText("#abcdef01"));
    EXPECT_TRUE(NSColorField::isColorText("#ABCDEF01"));
    EXPECT_FALSE(NSColorField::isColorText("#ABCDEF0"));
    EXPECT_FALSE(NSColorField::isColorText("#ABCDEF012"));
    // Ten characters, ending in a newline: a pattern closed with a plain dollar sign could accept
    // this.
    EXPECT_FALSE(NSColorField::isColorText("#ABCDEF01\n"));
    // The no-break space brings the text to nine characters, the valid length, so a length check
    // alone would let it through.
    EXPECT_FALSE(NSColorField::isColorText("\u00a0#ABCDEF0"));
}

} // namespace
