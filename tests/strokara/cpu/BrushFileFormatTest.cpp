// The brush file format: exact bytes, value round trips and how the reader
// treats short and odd files.

#include "strokara/brush/BrushParameterTable.h"
#include "strokara/brush/OBRFile.h"
#include "strokara/brush/OVBrushInfo.h"
#include "strokara/brush/OVBrushManager.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

namespace strokara {
namespace {

// A file that cannot be opened gives the same empty array as an empty file, so callers check the
// size or the content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. The ASSERT macros need a void function, and a failure leaves
// only this helper, not the calling test. The file is closed on return, so the reader sees all
// bytes.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The bytes of Python expressions over its struct module, from one run.
QList<QByteArray> pythonBytes(const QStringList &expressions)
{
    // Each expression becomes one line of hex digits, which carries arbitrary bytes through text
    // output. A single Python process serves the whole list, so tests with many cases collect
    // their expressions first.
    const auto result = quiblet::test::runPython(
        QStringLiteral("import struct\nfor b in [%1]:\n    print(b.hex())").arg(expressions.join(QStringLiteral(", "))));
    EXPECT_TRUE(result.ok()) << result.err.constData();
    QList<QByteArray> files;
    for (const QByteArray &line : result.out.split('\n')) {
        // Skips the empty piece after the last newline. An expression that yields no bytes also
        // prints an empty line and is dropped; the size check below reports that.
        if (!line.isEmpty())
            files.append(QByteArray::fromHex(line));
    }
    // This is an EXPECT because the function returns a value, so it carries on after a failure.
    // Callers assert the size again before they index the list.
    EXPECT_EQ(files.size(), expressions.size());
    return files;
}

// For a single expression; a failed run gives an empty array after the failure has been recorded.
QByteArray pythonBytes(const QString &expression)
{
    const QList<QByteArray> files = pythonBytes(QStringList{expression});
    return files.isEmpty() ? QByteArray() : files.first();
}

// Each test gets its own fixture object and so its own temporary folder, which is removed with it.
// Tests either save through the manager and inspect the bytes, or write bytes packed by Python and
// let the manager read them. Packing outside the C++ code keeps a mistake shared by writer and
// reader from cancelling itself out.
class BrushFileTest : public ::testing::Test {
protected:
    // The default name lets saving, byte checks and reading meet on the same file; a name given
    // again means the same file again.
    QString path(const QString &name = QStringLiteral("brush_parameters.obr")) const
    {
        return dir.filePath(name);
    }
    // Writes one brush with the given entries and reads it back.
    QVariantList roundTrip(const QVariantList &params, QByteArray *bytes = nullptr)
    {
        // The brush name is the single byte "B", which fixes the offsets used by the tests: the
        // first record starts at 12 + 4 + 1 = 17.
        EXPECT_TRUE(OVBrushManager::saveParams(params, 200, QStringLiteral("B"), path()));
        if (bytes)
            *bytes = readAll(path());
        const auto brushes = OVBrushManager::brushesWithOBRPath(path());
        EXPECT_TRUE(brushes.has_value());
        // An empty result can mean a failed read or a brush without entries, so callers assert the
        // size they expect before they use an entry.
        if (!brushes || brushes->size() != 1)
            return {};
        return OVBrushInfo(brushes->first().toMap()).brushParams().params();
    }
    QTemporaryDir dir;
};

TEST_F(BrushFileTest, WorkedExampleEqualsIndependentlyPackedBytes)
{
    const QVariantList params{OVBrushManager::paramWithID(0x2002, QStringLiteral("setRadius:"), 32.0f, 0x1005)};
    ASSERT_TRUE(OVBrushManager::saveParams(params, 200, QStringLiteral("Soft"), path()));
    const QByteArray ours = readAll(path());

    // The "<" means little-endian without padding. A record is id, name length, name, type and a
    // value field of 16 bytes, so a float is followed by 12 zero bytes. The last line is the end
    // record: id 0, no name, type 0 and an empty field, 28 bytes.
    const QByteArray expected = pythonBytes(QStringLiteral(
        "struct.pack('<iii', 200, 0x1001, 1)"
        " + struct.pack('<i', 4) + b'Soft'"
        " + struct.pack('<ii', 0x2002, 10) + b'setRadius:' + struct.pack('<i', 0x1005)"
        " + struct.pack('<f', 32.0) + bytes(12)"
        " + struct.pack('<iii', 0, 0, 0) + bytes(16)"));
    // Header 12, brush name 4 + 4, record 4 + 4 + 10 + 4 + 16 = 38 and end record 28 make 86.
    EXPECT_EQ(ours.size(), 86);
    EXPECT_EQ(ours.toHex(), expected.toHex());
    EXPECT_EQ(ours.left(12).toHex(), QByteArray("c80000000110000001000000"));

    int32_t version = 0;
    // The version comes from the header through the optional out parameter, and again from each
    // brush's own map below.
    const auto brushes = OVBrushManager::brushesWithOBRPath(path(), &version);
    ASSERT_TRUE(brushes.has_value());
    ASSERT_EQ(brushes->size(), 1);
    EXPECT_EQ(version, 200);
    const OVBrushInfo info(brushes->first().toMap());
    EXPECT_EQ(info.brushName(), QStringLiteral("Soft"));
    EXPECT_EQ(info.brushVersion(), 200);
    ASSERT_EQ(info.brushParams().params().size(), 1);
    // The typed accessor and the raw entry checked below are two views of the same record.
    EXPECT_EQ(info.brushParams().radius(), 32.0f);
    const QVariantMap entry = info.brushParams().params().first().toMap();
    EXPECT_EQ(entry.value(kBrushParamIDValueKey).toInt(), 0x2002);
    EXPECT_EQ(entry.value(kBrushParamMethodValueKey).toString(), QStringLiteral("setRadius:"));
    EXPECT_EQ(entry.value(kBrushParamPropertyTypeKey).toInt(), 0x1005);
}

// One record of each value type: what it reads back as, and the bytes of its
// value field where they matter.
TEST_F(BrushFileTest, ValuesRoundTripByType)
{
    // An empty fieldHex means that the stored bytes are not checked for that type, only the value
    // read back.
    struct Case {
        const char *name;
        int type;
        QVariant value;
        QVariant expected;
        QByteArray fieldHex;  // first bytes of the value field, when checked
    };
    // The half green shows the rounding: 0.5 x 255 = 127.5 is cut to 127, so the colour comes back
    // as 127/255, about 0.498, and not as 0.5.
    const QColor orange = QColor::fromRgbF(1.0f, 0.5f, 0.0f, 1.0f);
    // Numbers are stored little-endian, so -7 becomes f9ffffff. A colour takes four two-byte
    // channels, red, green, blue and alpha. A char keeps only the first character of a longer
    // text. The undefined and the unknown type still give a record, but its value reads back as 0
    // whatever went in.
    const QList<Case> cases{
        {"bool", 0x1001, true, true, "01"},
        {"int", 0x1004, -7, -7, "f9ffffff"},
        {"float", 0x1005, 0.25f, 0.25f, "0000803e"},
        {"double", 0x1006, 1.5, 1.5, "000000000000f83f"},
        {"colour", 0x1007, orange, QColor::fromRgbF(1.0f, 127 / 255.0f, 0.0f, 1.0f), "ff007f000000ff00"},
        {"char", 0x1008, QStringLiteral("xyz"), QStringLiteral("x"), "78"},
        {"undefined", 0x1002, 5, 0, {}},
        {"unknown", 0x7777, 5, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes;
        const QVariantList read = roundTrip({OVBrushManager::paramWithID(0x2002, "m", c.value, uint32_t(c.type))},
                                            &bytes);
        ASSERT_EQ(read.size(), 1);
        const QVariant value = read.first().toMap().value(kBrushParamPropertyValueKey);
        // Colours are compared channel by channel, which shows which channel is off; the other
        // types compare as whole variants.
        if (c.expected.typeId() == QMetaType::QColor) {
            const QColor color = value.value<QColor>();
            EXPECT_EQ(color.red(), 255);
            EXPECT_EQ(color.green(), 127);
            EXPECT_EQ(color.blue(), 0);
            EXPECT_EQ(color.alpha(), 255);
            EXPECT_NEAR(color.greenF(), 127 / 255.0, 1e-6);
        } else {
            EXPECT_EQ(value, c.expected);
        }
        // Header 12, name 4 + 1, id 4, L 4, "m" 1, type 4: the field starts at 30.
        if (!c.fieldHex.isEmpty()) {
            // Two hex digits stand for one byte, hence the division by two.
            EXPECT_EQ(bytes.mid(30, c.fieldHex.size() / 2).toHex(), c.fieldHex);
        }
    }
}

TEST_F(BrushFileTest, TextIsStoredAsHexOfItsUtf8Bytes)
{
    QByteArray bytes;
    // The value field cannot hold a text of any length, so the text follows the field with its own
    // length M, which counts hex digits and not characters: three bytes give M = 6.
    QVariantList read = roundTrip({OVBrushManager::paramWithID(0x9006, "s", QStringLiteral("abc"), 0x1009)}, &bytes);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first().toMap().value(kBrushParamPropertyValueKey).toString(), QStringLiteral("abc"));
    // Field ends at 30 + 16; then M = 6 and "616263".
    EXPECT_EQ(bytes.mid(46, 10), QByteArray::fromHex("06000000") + "616263");

    // Texts beyond Latin-1 come back unchanged.
    const QString wide = QStringLiteral("Pinsel 中 é ✓");
    // The umlaut-free letters take one byte each, the others two or three: 17 UTF-8 bytes in all,
    // stored as 34 hex digits. Counting characters instead would cut such a text short.
    read = roundTrip({OVBrushManager::paramWithID(0x9006, "s", wide, 0x1009)});
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first().toMap().value(kBrushParamPropertyValueKey).toString(), wide);

    // An empty text has M = 0 and reads back empty.
    read = roundTrip({OVBrushManager::paramWithID(0x9006, "s", QString(), 0x1009)}, &bytes);
    // The length is written even when no digits follow, so the next record still starts at a fixed
    // place after it.
    EXPECT_EQ(bytes.mid(46, 4), QByteArray::fromHex("00000000"));
    // A null and an empty QString compare equal, so the check accepts either.
    EXPECT_EQ(read.first().toMap().value(kBrushParamPropertyValueKey).toString(), QString());
}

TEST_F(BrushFileTest, OlderOneBytePerCharacterTextsReadAsBefore)
{
    // "é" (E9) and "Aé" written one byte per character are no valid UTF-8.
    const QList<std::pair<const char *, const char *>> cases{{"E9", "\u00e9"}, {"41E9", "A\u00e9"}, {"417A", "Az"}};
    QStringList expressions;
    for (const auto &[hex, text] : cases) {
        // The brush name and the setter name both have length 0, which the reader must accept. %1
        // is the number of hex digits and %2 the digits themselves.
        expressions << QStringLiteral("struct.pack('<iiii', 200, 0x1001, 1, 0) + struct.pack('<iii', 0x9006, 0, 0x1009)"
                                      " + bytes(16) + struct.pack('<i', %1) + b'%2' + bytes(28)")
                           .arg(qstrlen(hex))
                           .arg(QLatin1String(hex));
    }
    const QList<QByteArray> files = pythonBytes(expressions);
    ASSERT_EQ(files.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const auto &[hex, text] = cases.at(i);
        writeAll(path(), files.at(i));
        const auto brushes = OVBrushManager::brushesWithOBRPath(path());
        ASSERT_TRUE(brushes && brushes->size() == 1);
        const OVBrush params = OVBrushInfo(brushes->first().toMap()).brushParams();
        // The text is found although the record has no setter name, so the accessor goes by the
        // id.
        EXPECT_EQ(params.blendFragmentShaderString(), QString::fromUtf8(text)) << hex;
    }
}

TEST_F(BrushFileTest, DataRecordsCarryTheirBytes)
{
    QByteArray bytes;
    // The length is passed explicitly because the data starts with a zero byte, where a C string
    // would end.
    const QByteArray blob("\x00\x01\x02\xff", 4);
    QVariantList read = roundTrip({OVBrushManager::paramWithID(0x800F, "d", blob, 0x100A)}, &bytes);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first().toMap().value(kBrushParamPropertyValueKey).toByteArray(), blob);
    // The field holds width, height and bytes per pixel; plain data is written as one row, 4 x 1 x
    // 1. The data itself follows the 16-byte field, at 30 + 16 = 46.
    EXPECT_EQ(bytes.mid(30, 12).toHex(), QByteArray("040000000100000001000000"));
    EXPECT_EQ(bytes.mid(46, 4), blob);

    // An absent mask: w = 0, h = 1, b = 1, no bytes, an empty data block.
    read = roundTrip({OVBrushManager::paramWithID(0x800F, "d", QVariant(), 0x100A)}, &bytes);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(bytes.mid(30, 12).toHex(), QByteArray("000000000100000001000000"));
    // Nothing lies between the field and the 28-byte end record, in keeping with 0 x 1 x 1 = 0
    // bytes.
    EXPECT_EQ(bytes.size(), 46 + 28);
    const QVariant value = read.first().toMap().value(kBrushParamPropertyValueKey);
    // An invalid variant went in, but an empty byte array comes out: absent and empty data are the
    // same after a round trip.
    EXPECT_EQ(value.typeId(), QMetaType::QByteArray);
    EXPECT_TRUE(value.toByteArray().isEmpty());
}

TEST_F(BrushFileTest, LongSetterNamesAreCutTo39Bytes)
{
    const QString name45 = QString(45, QLatin1Char('n'));
    QByteArray bytes;
    const QVariantList read = roundTrip({OVBrushManager::paramWithID(0x2002, name45, 3.0f, 0x1005)}, &bytes);
    // Offset 21 is header 12, brush name 5 and id 4; 0x27 is 39. The stored length has to be the
    // cut one, since a reader that meets a longer name ends the brush there.
    EXPECT_EQ(bytes.mid(21, 4).toHex(), QByteArray("27000000"));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first().toMap().value(kBrushParamMethodValueKey).toString(), QString(39, QLatin1Char('n')));
}

TEST_F(BrushFileTest, EmptyBrushIsItsNameAndTheEndRecord)
{
    QByteArray bytes;
    EXPECT_TRUE(roundTrip({}, &bytes).isEmpty());
    // Even a brush without entries has the end record, so the file is 45 bytes long.
    EXPECT_EQ(bytes.size(), 12 + 4 + 1 + 28);
    const auto brushes = OVBrushManager::brushesWithOBRPath(path());
    ASSERT_TRUE(brushes && brushes->size() == 1);
    EXPECT_EQ(OVBrushInfo(brushes->first().toMap()).brushName(), QStringLiteral("B"));
}

TEST_F(BrushFileTest, HeaderCountAndMissingFiles)
{
    int32_t version = -1;
    EXPECT_FALSE(OVBrushManager::brushesWithOBRPath(path(QStringLiteral("missing.obr")), &version).has_value());
    // A failed open leaves the caller's version untouched, so a default set beforehand survives.
    EXPECT_EQ(version, -1);
    EXPECT_FALSE(OVBrushManager::brushesWithOBRPath(QString()).has_value());

    writeAll(path(), pythonBytes(QStringLiteral("struct.pack('<iii', 100, 0x1001, 0)")));
    auto brushes = OVBrushManager::brushesWithOBRPath(path(), &version);
    // No value means the file could not be read; an empty list means it was read and holds no
    // brush. Callers need to keep the two apart.
    ASSERT_TRUE(brushes.has_value());
    EXPECT_TRUE(brushes->isEmpty());
    EXPECT_EQ(version, 100);

    // A count beyond the sections present gives the sections present.
    writeAll(path(), pythonBytes(QStringLiteral(
        "struct.pack('<iii', 200, 0x1001, 1000000) + struct.pack('<i', 1) + b'a' + bytes(28)"
        " + struct.pack('<i', 1) + b'b' + bytes(28)")));
    brushes = OVBrushManager::brushesWithOBRPath(path());
    ASSERT_TRUE(brushes.has_value());
    // The count is an upper limit: reading stops when the bytes run out, and a count of a million
    // for two sections is no error.
    ASSERT_EQ(brushes->size(), 2);
    EXPECT_EQ(OVBrushInfo(brushes->at(1).toMap()).brushName(), QStringLiteral("b"));
}

TEST_F(BrushFileTest, SecondHeaderWordIsIgnored)
{
    const QVariantList params{OVBrushManager::paramWithID(0x2002, "setRadius:", 9.0f, 0x1005)};
    ASSERT_TRUE(OVBrushManager::saveParams(params, 200, QStringLiteral("x"), path()));
    const auto before = OVBrushManager::brushesWithOBRPath(path());
    QByteArray bytes = readAll(path());
    // Replaces four bytes with four, so everything behind them keeps its offset. Only the word at
    // bytes 4 to 7 changes.
    bytes.replace(4, 4, QByteArray(4, '\0'));
    writeAll(path(), bytes);
    // Compares the complete result, with names, versions and all entries, and not just whether the
    // file still opens.
    EXPECT_EQ(OVBrushManager::brushesWithOBRPath(path()), before);
}

TEST_F(BrushFileTest, FileCutInsideTheThirdRecordKeepsTwo)
{
    const QVariantList params{
        OVBrushManager::paramWithID(0x2002, "setRadius:", 9.0f, 0x1005),
        OVBrushManager::paramWithID(0x1006, "setOpacity:", 0.5f, 0x1005),
        OVBrushManager::paramWithID(0x1007, "setFlow:", 0.25f, 0x1005),
    };
    QByteArray bytes;
    // Checks first that the uncut file gives three entries, so that a count of two below is due to
    // the cut alone.
    ASSERT_EQ(roundTrip(params, &bytes).size(), 3);
    // Header 12, name 5, records of 38, 39 and 36 bytes: cut 10 bytes into the third.
    writeAll(path(), bytes.left(12 + 5 + 38 + 39 + 10));
    // Ten bytes cover the third record's id, its name length and two characters of the name. The
    // half-read record is dropped whole instead of being added with default values.
    const auto brushes = OVBrushManager::brushesWithOBRPath(path());
    ASSERT_TRUE(brushes && brushes->size() == 1);
    const OVBrush read = OVBrushInfo(brushes->first().toMap()).brushParams();
    ASSERT_EQ(read.params().size(), 2);
    EXPECT_EQ(read.opacity(), 0.5f);
}

TEST_F(BrushFileTest, DamagedLengthsEndTheBrushAndTheFile)
{
    struct Case {
        const char *name;
        QString python;   // the bytes after a one-brush header and name "a"
        int entries;      // entries the brush keeps
    };
    // An intact record that comes first in each case. Its setter name is only "r", yet radius()
    // finds the value by the id 0x2002.
    const QString good = QStringLiteral("struct.pack('<ii', 0x2002, 1) + b'r' + struct.pack('<if', 0x1005, 3.0) + bytes(12)");
    // The lengths are chosen to defeat simple checks. The huge data size multiplies to about 2 to
    // the power of 93, past 64 bits. In the negative case -2 x -2 x 1 = 4 matches the four bytes
    // that follow, so the factors have to be checked and not only the product. The last case is
    // intact, 2 x 2 x 1 with four bytes and an end record, to show that data of the exact size is
    // still accepted.
    const QList<Case> cases{
        {"name over 39", good + QStringLiteral(" + struct.pack('<ii', 0x1006, 45) + b'x' * 45 + struct.pack('<i', 0x1005) + bytes(16)"), 1},
        {"negative name", good + QStringLiteral(" + struct.pack('<ii', 0x1006, -1) + struct.pack('<i', 0x1005) + bytes(16)"), 1},
        {"negative text", good + QStringLiteral(" + struct.pack('<iii', 0x9006, 0, 0x1009) + bytes(16) + struct.pack('<i', -5)"), 1},
        {"huge text", good + QStringLiteral(" + struct.pack('<iii', 0x9006, 0, 0x1009) + bytes(16) + struct.pack('<i', 0x7fffffff) + b'41'"), 1},
        {"huge data", good + QStringLiteral(" + struct.pack('<iii', 0x800F, 0, 0x100A) + struct.pack('<iii', 0x7fffffff, 0x7fffffff, 0x7fffffff) + bytes(4)"), 1},
        {"negative data", good + QStringLiteral(" + struct.pack('<iii', 0x800F, 0, 0x100A) + struct.pack('<iii', -2, -2, 1) + bytes(4) + b'abcd'"), 1},
        {"data past the end", good + QStringLiteral(" + struct.pack('<iii', 0x800F, 0, 0x100A) + struct.pack('<iii', 1000, 1, 1) + bytes(4) + b'abc'"), 1},
        {"exact data", good + QStringLiteral(" + struct.pack('<iii', 0x800F, 0, 0x100A) + struct.pack('<iii', 2, 2, 1) + bytes(4) + b'abcd' + bytes(28)"), 2},
    };
    // Two brushes announced: damage in the first leaves the second unread.
    QStringList expressions;
    for (const Case &c : cases) {
        // The second brush "b" follows each damaged first one. After a wrong length the reader
        // cannot know where the next section begins, so it must not try to read on.
        expressions << QStringLiteral("struct.pack('<iiii', 200, 0x1001, 2, 1) + b'a' + ") + c.python
                + QStringLiteral(" + struct.pack('<i', 1) + b'b' + bytes(28)");
    }
    // These two files have the damage in the brush name itself. They go behind the others in the
    // same list, which is why the last loop starts at cases.size().
    for (const char *length : {"-1", "1000"}) {
        expressions << QStringLiteral("struct.pack('<iiii', 200, 0x1001, 1, %1) + b'abc' + bytes(28)")
                           .arg(QLatin1String(length));
    }
    const QList<QByteArray> files = pythonBytes(expressions);
    ASSERT_EQ(files.size(), cases.size() + 2);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case &c = cases.at(i);
        SCOPED_TRACE(c.name);
        writeAll(path(), files.at(i));
        const auto brushes = OVBrushManager::brushesWithOBRPath(path());
        ASSERT_TRUE(brushes.has_value());
        // Only the intact case keeps two entries, and only there does reading reach the second
        // brush.
        const int expectedBrushes = c.entries == 2 ? 2 : 1;
        ASSERT_EQ(brushes->size(), expectedBrushes);
        const OVBrush read = OVBrushInfo(brushes->first().toMap()).brushParams();
        EXPECT_EQ(read.params().size(), c.entries);
        // The entry read before the damage keeps its value; damage costs what follows it, not what
        // came before.
        EXPECT_EQ(read.radius(), 3.0f);
    }

    // A negative or oversized brush name length gives no brush at all.
    for (qsizetype i = cases.size(); i < files.size(); ++i) {
        writeAll(path(), files.at(i));
        const auto brushes = OVBrushManager::brushesWithOBRPath(path());
        // The header was readable, so the result is an empty list and not a missing value.
        ASSERT_TRUE(brushes.has_value());
        EXPECT_TRUE(brushes->isEmpty()) << i;
    }
}

TEST_F(BrushFileTest, BrushNamesAreUtf8)
{
    const QString name = QStringLiteral("柔角 Brush");
    // The file name goes beyond ASCII too, so the path has to survive the way into the file
    // functions as well.
    ASSERT_TRUE(OVBrushManager::saveParams(QVariantList{}, 200, name, path(QStringLiteral("柔角 30.obr"))));
    auto brushes = OVBrushManager::brushesWithOBRPath(path(QStringLiteral("柔角 30.obr")));
    ASSERT_TRUE(brushes && brushes->size() == 1);
    EXPECT_EQ(OVBrushInfo(brushes->first().toMap()).brushName(), name);

    // A name that is no UTF-8 leaves the brush without a name.
    writeAll(path(), pythonBytes(QStringLiteral("struct.pack('<iiii', 200, 0x1001, 1, 2) + b'\\xff\\xfe' + bytes(28)")));
    // FF and FE cannot occur in UTF-8. The stored length of 2 is right, though, so the reader
    // still finds the end record and keeps the brush.
    brushes = OVBrushManager::brushesWithOBRPath(path());
    ASSERT_TRUE(brushes && brushes->size() == 1);
    // The key is missing, not set to an empty text. Brush names have no fallback to one character
    // per byte, unlike the text values of records.
    EXPECT_FALSE(brushes->first().toMap().contains(kBrushNameKey));
}

TEST_F(BrushFileTest, SavingNeedsAListAndAPathAndReplacesAtomically)
{
    // A missing list is refused, while an empty list is a valid brush that can be saved, as the
    // other calls here show.
    EXPECT_FALSE(OVBrushManager::saveParams(std::nullopt, 200, QStringLiteral("x"), path()));
    EXPECT_FALSE(OVBrushManager::saveParams(QVariantList{}, 200, QStringLiteral("x"), QString()));
    EXPECT_FALSE(QFile::exists(path()));
    // The folder is not created on the way; saving into a missing one fails.
    EXPECT_FALSE(OVBrushManager::saveParams(QVariantList{}, 200, QStringLiteral("x"),
                                            dir.filePath(QStringLiteral("no/such/folder.obr"))));

    writeAll(path(), "old");
    ASSERT_TRUE(OVBrushManager::saveParams(QVariantList{}, 200, QStringLiteral("x"), path()));
    EXPECT_EQ(readAll(path()).size(), 12 + 4 + 1 + 28);
    // The folder holds the saved file and nothing else, so no temporary file may stay behind after
    // a save.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("brush_parameters.obr")});
}

TEST(OBRFileFunctions, WorkWithoutAFile)
{
    OBRParamValue value;
    memset(&value, 0, sizeof value);
    // Each function must accept a null path or file and report failure by its return value, so
    // callers can pass on a failed open unchecked.
    EXPECT_EQ(OBRCreate(nullptr), nullptr);
    EXPECT_EQ(OBROpen(nullptr), nullptr);
    EXPECT_FALSE(AddOBRInfo(nullptr, 1, 2, 3));
    EXPECT_FALSE(AddBrushName(nullptr, "x"));
    EXPECT_FALSE(AddValue(nullptr, 1, "x", kOBRTypeInt, value));
    // Id 0 is also what the end record carries, so a loop that reads until id 0 stops at once on a
    // null file.
    EXPECT_EQ(NextParamData(nullptr).paramID, 0);
    const OBRInfo info = ReadOBRInfo(nullptr);
    EXPECT_EQ(info.version, 0);
    EXPECT_EQ(info.count, 0);
    EXPECT_EQ(ReadBrushName(nullptr), nullptr);
}

} // namespace
} // namespace strokara

namespace strokara {
namespace {

TEST(OBRFileFunctions, DataRecordWithoutDataIsWrittenEmpty)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("x.obr")));
    FILE *file = OBRCreate(path.constData());
    ASSERT_NE(file, nullptr);
    OBRParamValue value;
    memset(&value, 0, sizeof value);
    // The size announces 5 x 5 x 4 = 100 bytes, but the data pointer is still null from the
    // memset. The writer must not trust the size and has to write the record as empty.
    value.texture.size = OBRSize{5, 5};
    value.texture.bytesPerPixel = 4;
    ASSERT_TRUE(AddValue(file, 0x800F, "setMaskImage:", kOBRTypeData, value));
    // Clears the texture members again so that nothing of the first value gets into the float
    // record.
    memset(&value, 0, sizeof value);
    value.floatValue = 2.0f;
    ASSERT_TRUE(AddValue(file, 0x2002, "setRadius:", kOBRTypeFloat, value));
    // The same handle is used for writing and then reading. C requires a seek between the two, and
    // this one also goes back to the first record, as the file has no header here.
    ASSERT_EQ(fseek(file, 0, SEEK_SET), 0);

    OBRParamData first = NextParamData(file);
    EXPECT_EQ(first.paramID, 0x800F);
    EXPECT_STREQ(first.method, "setMaskImage:");
    EXPECT_EQ(first.value.texture.size.width, 0);
    EXPECT_EQ(first.value.texture.size.height, 1);
    // Comes after the last use of the first record, because the data it holds is released here.
    OBRFreeParamData(&first);
    const OBRParamData second = NextParamData(file);
    // The second record is only found if the first took up no data bytes; had 100 been announced
    // in the file, the reader would have run past it.
    EXPECT_EQ(second.paramID, 0x2002);
    EXPECT_EQ(second.value.floatValue, 2.0f);
    // No end record was written, so the end of the file gives id 0 just as an end record does.
    EXPECT_EQ(NextParamData(file).paramID, 0);
    OBRClose(file);
}

} // namespace
} // namespace strokara
