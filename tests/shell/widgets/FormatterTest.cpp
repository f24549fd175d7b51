// The number formatter: its rules as a table of edits, and the same rules
// through a real field (typed, typed over a selection, pasted).

#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/InputFieldDelegate.h"
#include "app/shell/widgets/TextFieldFormatter.h"
#include "tests/shell/widgets/WidgetTestSupport.h"
#include "tests/support/WindowFocus.h"

#include <QtGui/QClipboard>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks the number formatter twice: directly, by passing it an old and a proposed text, and
// through a focused input field that is typed into and pasted into. The formatter judges the whole
// proposed text: a pure deletion passes, otherwise the form and then the range of the leading
// integer decide. The field applies an edit when the formatter accepts it and keeps text, cursor
// and selection when it refuses. Later tests follow the editing session that the first key opens
// and Return closes, as a delegate hears it.
struct EditRow {
    const char *name;
    bool onlyNumber;
    bool negative;
    qint64 minValue;
    qint64 maxValue;
    const char *original;
    const char *proposed;
    bool accepted;
};

// Sets the four options a row names and leaves the maximum length at its default, which has a test
// of its own.
TextFieldFormatter formatterOf(const EditRow &row)
{
    TextFieldFormatter formatter;
    formatter.setIsOnlyNumber(row.onlyNumber);
    formatter.setIsSupportNegative(row.negative);
    formatter.setMinValue(row.minValue);
    formatter.setMaxValue(row.maxValue);
    return formatter;
}

// Together these two bounds leave the range open, so a refusal in such a row comes from the form
// of the text and not from its value.
constexpr qint64 kMin64 = std::numeric_limits<qint64>::min();
constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();

// Going from "60" to "6" passes although 6 is below 10, because it only deletes. "12.5" is ranged
// as 12, and ".5" as 0, which is why that row starts at 0. 4294967297 is 2^32 + 1: wrapped it
// would be 1 and fit 1-60, but saturated it is 2147483647 and is refused. In the negative form
// "12345" fails even in the open range, so a digit limit applies there.
const EditRow kEdits[] = {
    {"typing 6 in 1-60", true, false, 1, 60, "", "6", true},
    {"then 0 gives 60", true, false, 1, 60, "6", "60", true},
    {"a further 1 is out of range", true, false, 1, 60, "60", "601", false},
    {"a letter is refused", true, false, 1, 60, "6", "6a", false},
    {"deleting back to empty", true, false, 1, 60, "6", "", true},
    {"deleting to an out-of-range partial number", true, false, 10, 60, "60", "6", true},
    {"x typed over a two-digit selection", true, false, 1, 60, "60", "x", false},
    {"x typed over 123", true, false, kMin64, kMax64, "123", "x", false},
    {"digits over a selection stay checked", true, false, 1, 60, "60", "99", false},
    {"a decimal reads its leading integer", true, false, 1, 60, "12", "12.5", true},
    {"a comma is no decimal point", true, false, 1, 60, "12", "12,5", false},
    {"an exponent is no plain decimal", true, false, kMin64, kMax64, "1", "1e5", false},
    {"a lone minus is no number", true, false, kMin64, kMax64, "", "-", false},
    {"a leading point", true, false, 0, 60, "", ".5", true},
    {"a huge number saturates to 32 bits", true, false, 1, 60, "", "4294967297", false},
    {"a huge number passes an open range", true, false, kMin64, kMax64, "", "4294967297", true},
    {"saturated, not wrapped, below", true, false, kMin64, -2147483648LL, "", "-99999999999", true},
    {"negative form: lone minus", true, true, -100, 100, "", "-", true},
    {"negative form: -5", true, true, -100, 100, "-", "-5", true},
    {"negative form: -101 out of range", true, true, -100, 100, "-10", "-101", false},
    {"negative form: five digits", true, true, kMin64, kMax64, "1234", "12345", false},
    {"negative form: no decimals", true, true, -100, 100, "1", "1.", false},
    {"negative form: minus inside", true, true, -100, 100, "1", "1-", false},
    {"not only numbers: anything", false, false, 1, 60, "", "hello", true},
};

TEST(TextFieldFormatter, EditsFollowTheRulesInOrder)
{
    for (const EditRow &row : kEdits) {
        const TextFieldFormatter formatter = formatterOf(row);
        const QString proposed = QString::fromUtf8(row.proposed);
        const QString original = QString::fromUtf8(row.original);
        // Both ranges are empty and sit at the end of their text, as they would after typing
        // there.
        EXPECT_EQ(formatter.isPartialStringValid(proposed, {proposed.size(), 0}, original, {original.size(), 0}),
                  row.accepted)
            << row.name;
    }
}

TEST(TextFieldFormatter, LeadingIntegerSaturatesAtThirtyTwoBits)
{
    // Text without a leading number, such as "-" or "x42", reads as 0. A leading space is skipped
    // and reading stops at the first other character, so "-7x" is -7. The smallest value is
    // written as a subtraction because 2147483648 does not fit an int literal.
    const struct {
        const char *text;
        qint32 value;
    } rows[] = {
        {"", 0}, {"-", 0}, {"12.5", 12}, {"-7x", -7}, {"4294967297", 2147483647}, {"-4294967297", -2147483647 - 1},
        {"2147483647", 2147483647}, {" 42", 42}, {"x42", 0},
    };
    for (const auto &row : rows)
        EXPECT_EQ(TextFieldFormatter::leadingIntValue(QString::fromUtf8(row.text)), row.value) << row.text;
}

TEST(TextFieldFormatter, MaxLenRefusesLongerInsertionsButNotDeletions)
{
    TextFieldFormatter formatter;
    formatter.setMaxLen(3);
    // Three characters are exactly the limit, so the limit itself is allowed.
    EXPECT_TRUE(formatter.isPartialStringValid("abc", {3, 0}, "ab", {2, 0}));
    EXPECT_FALSE(formatter.isPartialStringValid("abcd", {4, 0}, "abc", {3, 0}));
    // The limit applies to the resulting text, so six characters arriving at once are refused like
    // one character too many.
    EXPECT_FALSE(formatter.isPartialStringValid("abcdef", {6, 0}, "", {0, 0}));
    // A field that already holds more (set by its owner) can still be erased.
    EXPECT_TRUE(formatter.isPartialStringValid("abcd", {2, 0}, "abcde", {2, 1}));
}

TEST(TextFieldFormatter, PureDeletionIsOneRunRemovedAndNothingInserted)
{
    EXPECT_TRUE(TextFieldFormatter::isPureDeletion("13", "123"));
    EXPECT_TRUE(TextFieldFormatter::isPureDeletion("", "60"));
    // Any of the three letters could be the one removed; the result is a deletion whichever it
    // was.
    EXPECT_TRUE(TextFieldFormatter::isPureDeletion("aa", "aaa"));
    // Shorter than before, yet "x" is new text, so length alone cannot decide.
    EXPECT_FALSE(TextFieldFormatter::isPureDeletion("x", "60"));
    // Getting "13" from "1234" takes out "2" and "4", two separate runs, so it is not one
    // deletion.
    EXPECT_FALSE(TextFieldFormatter::isPureDeletion("13", "1234"));
    // Unchanged text has nothing removed and does not count as a deletion.
    EXPECT_FALSE(TextFieldFormatter::isPureDeletion("123", "123"));
}

// A window that records every key release that reaches it.
class KeyWindow : public QWidget {
public:
    QList<int> releases;

protected:
    void keyReleaseEvent(QKeyEvent *event) override { releases.append(event->key()); }
};

// A shown, active window with a focused number field, ready for keys. The window is declared first
// because the field's initialiser needs it as its parent, and the parent deletes the field.
struct FieldFixture {
    KeyWindow window;
    InputField *field = new InputField(&window);

    explicit FieldFixture(qint64 minValue, qint64 maxValue)
    {
        auto formatter = std::make_unique<TextFieldFormatter>();
        formatter->setIsOnlyNumber(true);
        formatter->setMinValue(minValue);
        formatter->setMaxValue(maxValue);
        // Ownership of the formatter moves to the field, so its limits have to be set before this
        // line.
        field->setFormatter(std::move(formatter));
        field->setGeometry(10, 10, 200, 24);
        window.resize(240, 60);
        shelltest::showAndWait(&window);
        // The window is made active before focus is requested, because a field in an inactive
        // window does not hold keyboard focus.
        EXPECT_TRUE(quiblet::test::makeActive(&window));
        field->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));
    }
};

TEST(InputField, TypingIsCheckedAsTheUserTypes)
{
    FieldFixture fixture(1, 60);
    InputField *field = fixture.field;
    QTest::keyClicks(field, "60");
    EXPECT_EQ(field->text(), "60");
    QTest::keyClicks(field, "1");
    EXPECT_EQ(field->text(), "60");
    // The refused "1" would have made "601"; the cursor must stay behind the second character and
    // not move as if it had been inserted.
    EXPECT_EQ(field->cursorPosition(), 2);
    QTest::keyClicks(field, "a");
    EXPECT_EQ(field->text(), "60");
    // The first Backspace leaves "6" and the second leaves nothing, and both must pass as
    // deletions.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "");
}

TEST(InputField, TypingOverASelectionIsCheckedAndRefusalKeepsTheSelection)
{
    FieldFixture fixture(1, 60);
    InputField *field = fixture.field;
    QTest::keyClicks(field, "60");
    field->selectAll();
    QTest::keyClicks(field, "x");
    EXPECT_EQ(field->text(), "60");
    // The selection has to survive the refusal: the "5" typed next then replaces "60". With the
    // selection lost it would be added to it, giving the out-of-range "605".
    EXPECT_EQ(field->selectedText(), "60");
    QTest::keyClicks(field, "5");
    EXPECT_EQ(field->text(), "5");
    shelltest::saveShot(&fixture.window, "number-field");
}

TEST(InputField, PastedTextIsCheckedWithItsValueSaturated)
{
    FieldFixture fixture(1, 60);
    InputField *field = fixture.field;
    QApplication::clipboard()->setText(QStringLiteral("4294967297"));
    field->paste();
    // Wrapped to 32 bits the pasted number would be 1 and fit the range; saturated it is too
    // large, so the field stays empty.
    EXPECT_EQ(field->text(), "");
    QApplication::clipboard()->setText(QStringLiteral("42"));
    field->paste();
    EXPECT_EQ(field->text(), "42");
}

class RecordingDelegate : public InputFieldDelegate {
public:
    QStringList calls;
    // Lets a test play a delegate that forbids the session.
    bool mayBegin = true;
    bool textShouldBeginEditing(InputField *) override
    {
        calls << "shouldBegin";
        return mayBegin;
    }
    void textDidBeginEditing(InputField *) override { calls << "begin"; }
    // Stores the text along with the call, which proves that the field already holds the new text
    // when the delegate is told.
    void textDidChange(InputField *field) override { calls << "change:" + field->text(); }
    void textDidEndEditing(InputField *) override { calls << "end"; }
};

TEST(InputField, DelegateHearsOneSessionOfAcceptedChanges)
{
    FieldFixture fixture(1, 60);
    RecordingDelegate delegate;
    fixture.field->setFieldDelegate(&delegate);
    QTest::keyClicks(fixture.field, "4x2");
    QTest::keyClick(fixture.field, Qt::Key_Return);
    // The field had focus before the delegate was set, so the session starts with the first key
    // and not with focus. The refused "x" leaves no entry, and the question whether editing may
    // begin is asked once for the whole session.
    EXPECT_EQ(delegate.calls, (QStringList{"shouldBegin", "begin", "change:4", "change:42", "end"}));
}

TEST(InputField, RefusedBeginLeavesTheTextAlone)
{
    FieldFixture fixture(1, 60);
    RecordingDelegate delegate;
    // With permission refused, the key must neither change the text nor open a session.
    delegate.mayBegin = false;
    fixture.field->setFieldDelegate(&delegate);
    QTest::keyClicks(fixture.field, "4");
    EXPECT_EQ(fixture.field->text(), "");
    EXPECT_FALSE(fixture.field->isEditing());
}

TEST(InputField, WithoutDelegateEditingBeginsAndEnds)
{
    // No delegate is set here, and a missing one must count as permission to begin.
    FieldFixture fixture(1, 60);
    QTest::keyClicks(fixture.field, "4");
    EXPECT_TRUE(fixture.field->isEditing());
    QTest::keyClick(fixture.field, Qt::Key_Return);
    EXPECT_FALSE(fixture.field->isEditing());
}

TEST(InputField, KeyReleasesReachTheWindowWhileEditing)
{
    FieldFixture fixture(kMin64, kMax64);
    QTest::keyClick(fixture.field, Qt::Key_5);
    QTest::keyClick(fixture.field, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(fixture.field, Qt::Key_Space);
    // Ctrl+S releases the letter before the modifier, hence S and then Control. The space is not
    // accepted as a number, but its release still has to reach the window.
    EXPECT_EQ(fixture.window.releases, (QList<int>{Qt::Key_5, Qt::Key_S, Qt::Key_Control, Qt::Key_Space}));
}

} // namespace
