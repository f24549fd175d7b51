// Pack archives from outside, unpacked against sanitized code: hostile
// names, links, forged sizes, too many or too large entries and content
// that is no sticker. Archives come from Python's zipfile (which writes
// whatever names, modes and sizes it is told).

#include "app/library/stickers/StampPackUnpack.h"

#include "tests/library/support/StickerFiles.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using platform::Error;
using namespace stickers_test;

namespace {

// Writes an archive with Python's zipfile. Each entry: [name, base64 data,
// unix mode or 0, forged uncompressed size or -1]; a forged size is
// patched into the central directory after writing.
const char *const kZipScript = R"PY(
import base64, json, struct, sys, zipfile
path, entries = sys.argv[1], json.loads(sys.argv[2])
with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as archive:
    for name, data, mode, _ in entries:
        info = zipfile.ZipInfo(name)
        if mode:
            info.external_attr = mode << 16
            info.create_system = 3
        archive.writestr(info, base64.b64decode(data))
raw = bytearray(open(path, "rb").read())
with zipfile.ZipFile(path) as archive:
    infos = archive.infolist()
end = raw.rfind(b"PK\x05\x06")
offset = struct.unpack_from("<I", raw, end + 16)[0]
for info, (_, _, _, forged) in zip(infos, entries):
    assert raw[offset:offset + 4] == b"PK\x01\x02"
    if forged >= 0:
        struct.pack_into("<I", raw, offset + 24, forged)
    name_length, extra_length, comment_length = struct.unpack_from("<HHH", raw, offset + 28)
    offset += 46 + name_length + extra_length + comment_length
open(path, "wb").write(raw)
)PY";

// One entry for the Python script. The defaults mean no special treatment: mode 0 leaves the
// attributes to zipfile, and size -1 keeps the true size in the central directory.
struct ZipEntry {
    QString name;
    QByteArray data;
    int mode = 0;
    qint64 forgedSize = -1;
};

// Passes all entries to the script as one JSON argument. The compact form keeps it short: the 2001
// entries of the largest case take about 32 characters each, some 64,000 together. A failed script
// is recorded but does not end the test; the path is returned either way.
QString pythonZip(const QString &path, const QList<ZipEntry> &entries)
{
    QJsonArray list;
    for (const ZipEntry &entry : entries)
        list.append(QJsonArray{entry.name, QString::fromLatin1(entry.data.toBase64()), entry.mode,
                               double(entry.forgedSize)});
    const auto result = quiblet::test::runPython(
        QString::fromUtf8(kZipScript), {path, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))});
    EXPECT_TRUE(result.ok()) << result.err.toStdString();
    return path;
}

// Unpacks into a packs folder that has the archive beside it and another pack within it. A path
// that climbs out of the packs folder by one level lands in m_root, where expectOnlyBasicTouched()
// sees it.
class StampPackUnpackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_packs = m_root.filePath(QStringLiteral("packs"));
        ASSERT_TRUE(QDir().mkpath(m_packs));
        // Another installed pack, which no archive of "basic" may touch.
        ASSERT_TRUE(writeFile(m_packs + QStringLiteral("/other/other-01.png"), m_otherPicture));
    }

    // Writes the archive to the same in.zip for each call and unpacks it as the pack "basic". A
    // null Error means success; without limits given, the defaults of Limits apply.
    Error unpack(const QList<ZipEntry> &entries, StampPackUnpack::Limits limits = {})
    {
        const QString archive = pythonZip(m_root.filePath(QStringLiteral("in.zip")), entries);
        return StampPackUnpack::unpack(archive, m_packs, QStringLiteral("basic"), limits);
    }

    // Nothing of an archive outside "basic/": the root holds only the
    // archive, the packs folder and the other pack, unchanged.
    void expectOnlyBasicTouched()
    {
        // The lookahead drops the paths that begin with packs/basic and keeps the rest. An entry
        // "../evil.png" taken literally from the packs folder would appear here as evil.png and
        // break the exact list.
        QStringList outside = treeOf(m_root.path()).filter(QRegularExpression(QStringLiteral("^(?!packs/basic)")));
        EXPECT_EQ(outside, (QStringList{"in.zip", "packs/", "packs/other/", "packs/other/other-01.png"}));
        EXPECT_EQ(readFile(m_packs + QStringLiteral("/other/other-01.png")), m_otherPicture);
    }

    QTemporaryDir m_root;
    QString m_packs;
    const QByteArray m_red = pngBytes(Qt::red);
    // Green is used in none of the archives, so a write over the other pack's picture would change
    // its bytes even if the tree stayed the same.
    const QByteArray m_otherPicture = pngBytes(Qt::green);
};

TEST_F(StampPackUnpackTest, WritesOnlyPlainEntriesOfItsOwnFolder)
{
    const QByteArray blue = pngBytes(Qt::blue);
    // The modes are Unix file types with permissions: 0120777 is a symbolic link, 010644 a FIFO
    // and 0100644 a regular file. The links and the FIFO must go by their type, since two of them
    // carry a valid picture as data. The bytes ff d8 ff e0 are the start of a JPEG, here under a
    // PNG name.
    const Error error = unpack({
        {"basic/basic-01.png", m_red},
        {"basic/sub/basic-02.png", blue},
        {"../evil.png", m_red},
        {"/absolute.png", m_red},
        {"basic/../../escape.png", m_red},
        {"basic/..\\..\\backslash.png", m_red},
        {"basic\\basic-05.png", m_red},
        {"__MACOSX/basic/._basic-01.png", m_red},
        {"basic/__MACOSX/basic-06.png", m_red},
        {"basic/.hidden.png", m_red},
        {"basic/.git/basic-07.png", m_red},
        {"other/other-01.png", blue},
        {"stray.png", m_red},
        // A link whose target text is a picture: kept only if taken for a file.
        {"basic/link.png", m_red, 0120777},
        {"basic/linkdir/", "", 0120777},
        {"basic/fifo.png", m_red, 010644},
        {"basic/not-a-picture.png", "just text"},
        {"basic/basic-03.jpg.png", QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(64, 'j')},
        {"basic/regular.png", m_red, 0100644},
    });
    // Unusable entries are passed over without failing the archive: 3 of the 19 are written, and
    // the result is still a success.
    ASSERT_TRUE(error.isNull()) << error.message().toStdString();
    // The exact list also rules out empty folders made for skipped entries, such as .git/ or
    // linkdir/.
    EXPECT_EQ(treeOf(m_packs + QStringLiteral("/basic")),
              (QStringList{"basic-01.png", "regular.png", "sub/", "sub/basic-02.png"}));
    EXPECT_EQ(readFile(m_packs + QStringLiteral("/basic/sub/basic-02.png")), blue);
    expectOnlyBasicTouched();
}

TEST_F(StampPackUnpackTest, KeepsMotionPacksAndGifsByContent)
{
    const QByteArray gif = gifBytes();
    // Without ffmpeg the GIF entries would be empty and be refused for that reason, so the test
    // stops first.
    ASSERT_FALSE(gif.isEmpty());
    const Error error = unpack({
        {"basic/Gif/basic-01.gif", gif},
        {"basic/Thumbnail/basic-01.png", m_red},
        // A GIF under a PNG name is still a GIF.
        {"basic/Thumbnail/basic-02.png", gif},
    });
    ASSERT_TRUE(error.isNull()) << error.message().toStdString();
    // basic-02.png keeps its name although it holds a GIF: the content decides whether an entry is
    // kept, and the name is not adapted to it.
    EXPECT_EQ(treeOf(m_packs + QStringLiteral("/basic")),
              (QStringList{"Gif/", "Gif/basic-01.gif", "Thumbnail/", "Thumbnail/basic-01.png", "Thumbnail/basic-02.png"}));
}

TEST_F(StampPackUnpackTest, RefusalsLeaveNoFile)
{
    QList<ZipEntry> many;
    // Counting from 0 up to and including 2000 makes 2001 entries, one over the limit. The content
    // "x" is no picture, so without the count limit the archive would be refused as damaged, not
    // as too large.
    for (int i = 0; i <= 2000; ++i) many.append({QStringLiteral("basic/x%1.png").arg(i), "x"});
    struct Row {
        const char *name;
        QList<ZipEntry> entries;
        StampPackUnpack::Limits limits;
        Error::Kind kind;
    };
    // The first value caps the unpacked bytes, the second the entries. One byte less than the
    // picture needs is the tightest cap that must refuse it; the entry limit stays at 2000 so that
    // it plays no part.
    const StampPackUnpack::Limits small{qint64(m_red.size()) - 1, 2000};
    // DamagedArchive stands for an archive that leaves no usable sticker, TooLarge for one that
    // passes a limit. The forged size 0x7fffffff claims 2,147,483,647 bytes for a tiny picture, so
    // the declared size counts even when the real data is small.
    const Row rows[] = {
        {"no usable sticker", {{"basic/readme.txt", "text"}, {"basic/basic-01.png", "not a png"}}, {}, Error::Kind::DamagedArchive},
        {"only other folders", {{"other/other-02.png", m_red}}, {}, Error::Kind::DamagedArchive},
        {"only a link", {{"basic/basic-01.png", "/etc/hostname", 0120777}}, {}, Error::Kind::DamagedArchive},
        {"over the unpacked cap", {{"basic/basic-01.png", m_red}}, small, Error::Kind::TooLarge},
        {"forged huge size", {{"basic/basic-01.png", m_red, 0, 0x7fffffff}}, {}, Error::Kind::TooLarge},
        {"more than 2000 entries", many, {}, Error::Kind::TooLarge},
        // Declared smaller than it is: the read stops there and the entry
        // is not written, so nothing usable is left.
        {"forged small size", {{"basic/basic-01.png", m_red, 0, 10}}, {}, Error::Kind::DamagedArchive},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Error error = unpack(row.entries, row.limits);
        EXPECT_EQ(error.kind(), row.kind) << error.message().toStdString();
        // Not even an empty folder may remain, since a refused pack should look the same as one
        // that was not unpacked.
        EXPECT_FALSE(QFileInfo::exists(m_packs + QStringLiteral("/basic")));
        expectOnlyBasicTouched();
        // The checks above do not end the loop, so a folder left by a failing row is removed here
        // and cannot make the next row fail too.
        QDir(m_packs + QStringLiteral("/basic")).removeRecursively();
    }
}

TEST_F(StampPackUnpackTest, NotAnArchiveFails)
{
    // Uses the name in.zip because expectOnlyBasicTouched() expects that file in the root.
    const QString path = m_root.filePath(QStringLiteral("in.zip"));
    // The text begins with PK, the first two bytes of a zip signature, so a test of those two
    // alone would accept it.
    ASSERT_TRUE(writeFile(path, "PK but not really"));
    const Error error = StampPackUnpack::unpack(path, m_packs, QStringLiteral("basic"), {});
    EXPECT_EQ(error.kind(), Error::Kind::DamagedArchive);
    expectOnlyBasicTouched();
}

TEST_F(StampPackUnpackTest, UpdateReplacesFilesAndKeepsTheOldOnes)
{
    const QByteArray blue = pngBytes(Qt::blue);
    // Both old files are red and the archive brings blue ones, so the colour tells which write
    // won. basic-09.png is absent from the archive and has to survive with its bytes unchanged.
    ASSERT_TRUE(writeFile(m_packs + QStringLiteral("/basic/basic-01.png"), m_red));
    ASSERT_TRUE(writeFile(m_packs + QStringLiteral("/basic/basic-09.png"), m_red));
    const Error error = unpack({{"basic/basic-01.png", blue}, {"basic/basic-02.png", blue}});
    ASSERT_TRUE(error.isNull()) << error.message().toStdString();
    // Two old files and two new ones with basic-01.png in common make three: one replaced, one
    // added, one kept.
    EXPECT_EQ(treeOf(m_packs + QStringLiteral("/basic")), (QStringList{"basic-01.png", "basic-02.png", "basic-09.png"}));
    EXPECT_EQ(readFile(m_packs + QStringLiteral("/basic/basic-01.png")), blue);
    EXPECT_EQ(readFile(m_packs + QStringLiteral("/basic/basic-09.png")), m_red);
    expectOnlyBasicTouched();
}

} // namespace
