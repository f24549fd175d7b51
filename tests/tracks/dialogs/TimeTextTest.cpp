// Which lengths the dialogs take as time text, row by row against Python's
// re.fullmatch of the same pattern with the 10-character rule.

#include "app/tracks/dialogs/TimeText.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

// Runs a table of texts through Python's regular expressions and through isValidTimeText, and
// expects the same verdict for each. The rows go in as arguments and come back as one line each,
// so verdicts are matched by position and their number is checked first. The dot in the pattern is
// unescaped and matches any character, so "00:00:05x5" is accepted, while "00:00:05.55" fits the
// pattern but has 11 characters and fails on length. These two are also asserted directly, without
// Python's answer.
TEST(TimeText, AgreesWithPythonsFullMatchAndTheLengthRule)
{
    const QStringList rows{
        QStringLiteral("00:00:05"),    QStringLiteral("00:01:30.5"),  QStringLiteral("0:00:05"),
        QStringLiteral("00:00:05.55"), QStringLiteral("00:00:05x5"),  QStringLiteral("00:60:00"),
        QStringLiteral("000:00:05"),   QStringLiteral("00::00:05"),   QStringLiteral("00:00:05."),
        QStringLiteral(""),            QStringLiteral("ab:cd:ef"),    QStringLiteral("00:00:059"),
        QStringLiteral("00:05:5"),     QStringLiteral("99:59:59.9"),  QStringLiteral("100:00:00.0"),
        QStringLiteral(" 00:00:05"),   QStringLiteral("00:00:00.0"),  QStringLiteral("12:34:56..7"),
    };
    const QString script = QStringLiteral(
        "import re,sys\n"
        "p=re.compile(r'[0-9][0-9]+:+[0-5][0-9]+:[0-5][0-9]+(.+[0-9]|)')\n"
        "for t in sys.argv[1:]:\n"
        "    print('1' if p.fullmatch(t) and len(t)<=10 else '0')\n");
    const quiblet::test::ToolResult python = quiblet::test::runPython(script, rows);
    ASSERT_TRUE(python.ok()) << python.err.toStdString();
    const QStringList verdicts = QString::fromUtf8(python.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(verdicts.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(tracks::isValidTimeText(rows[i]), verdicts[i] == QLatin1String("1")) << rows[i].toStdString();
    EXPECT_TRUE(tracks::isValidTimeText(QStringLiteral("00:00:05x5")));
    EXPECT_FALSE(tracks::isValidTimeText(QStringLiteral("00:00:05.55")));
}
