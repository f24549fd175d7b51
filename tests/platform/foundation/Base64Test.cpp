// Base64 against coreutils and Python: encoding, line breaks, and the
// strict decoder, which accepts exactly what Python's
// b64decode(validate=True) accepts once white space is left out.
#include "platform/foundation/Base64.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

using platform::Base64;
using quiblet::test::runTool;

namespace {

TEST(Base64, MatchesCoreutilsAndPython)
{
    for (int length : {0, 1, 2, 3, 4, 47, 48, 49, 100, 1000}) {
        QByteArray data(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i) data[i] = char(QRandomGenerator::global()->bounded(256));
        const auto coreutils = runTool(QStringLiteral("base64"), {QStringLiteral("-w"), QStringLiteral("0")}, data);
        ASSERT_TRUE(coreutils.ok());
        const QString oneLine = Base64::encodeBase64WithData(data);
        if (length == 0) {
            EXPECT_TRUE(oneLine.isNull());
        } else {
            EXPECT_EQ(oneLine.toLatin1(), coreutils.out) << length;
        }
        // Lines of 64 with CR LF, none after the last, as Python splits them.
        const auto lines = runTool(quiblet::test::systemPython(),
                                   {QStringLiteral("-c"),
                                    QStringLiteral("import base64,sys\n"
                                                   "d=sys.stdin.buffer.read()\n"
                                                   "e=base64.b64encode(d).decode()\n"
                                                   "sys.stdout.write('\\r\\n'.join(e[i:i+64] for i in range(0,len(e),64)))\n")},
                                   data);
        ASSERT_TRUE(lines.ok());
        EXPECT_EQ(Base64::base64EncodedString(data).toLatin1(), lines.out) << length;
        // Both decoders read the line-broken form back.
        EXPECT_EQ(Base64::dataFromBase64String(QString::fromLatin1(lines.out)), data);
        const auto strict = Base64::decodeBase64WithString(QString::fromLatin1(lines.out));
        ASSERT_TRUE(strict.has_value());
        EXPECT_EQ(*strict, data);
    }
    EXPECT_EQ(Base64::encodeBase64WithBytes("abc", 3), QStringLiteral("YWJj"));
    EXPECT_TRUE(Base64::encodeBase64WithBytes("abc", 0).isNull());
}

TEST(Base64, StrictDecodingAcceptsWhatPythonAccepts)
{
    // Padding closes the data and fills a group exactly; a length of 1 mod 4
    // cannot hold whole bytes; white space between groups is skipped.
    const char *const texts[] = {
        "YWJj", " YW\tJj\r\n", "YQ==", "YWI=", "", "Y=", "Y==", "YW*j", "YWJjZA", "YWJjZA==", "Y", "YWJjZ",
        "QUJD=REVG", "QQ==QQ==", "YQ=", "YQ===", "====", "YQ", "YWI", "YW-j", "YW_j", "+/+/", "////",
    };
    QJsonArray inputs;
    for (const char *text : texts) inputs.append(QString::fromLatin1(text).remove(QRegularExpression(QStringLiteral("\\s"))));
    // Python answers each text (white space removed) with its bytes in hex,
    // or null when it refuses the text.
    const auto python = runTool(
        quiblet::test::systemPython(),
        {QStringLiteral("-c"), QStringLiteral("import base64, binascii, json, sys\n"
                       "out = []\n"
                       "for t in json.load(sys.stdin):\n"
                       "    try: out.append(base64.b64decode(t, validate=True).hex())\n"
                       "    except (binascii.Error, ValueError): out.append(None)\n"
                       "print(json.dumps(out))\n")},
        QJsonDocument(inputs).toJson());
    ASSERT_TRUE(python.ok()) << python.err.toStdString();
    const QJsonArray answers = QJsonDocument::fromJson(python.out).array();
    ASSERT_EQ(answers.size(), inputs.size());
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const QString text = QString::fromLatin1(texts[i]);
        const auto decoded = Base64::decodeBase64WithString(text);
        SCOPED_TRACE(texts[i]);
        ASSERT_EQ(decoded.has_value(), !answers[i].isNull());
        if (decoded) {
            EXPECT_EQ(decoded->toHex(), answers[i].toString().toLatin1());
        }
    }
    EXPECT_FALSE(Base64::decodeBase64WithString(QStringLiteral("YWJj\u00e9")).has_value());
    // The lenient decoder skips everything outside the alphabet.
    EXPECT_EQ(Base64::dataFromBase64String(QStringLiteral("Y*W=J\u00e9j")), QByteArray("abc"));
}

} // namespace
