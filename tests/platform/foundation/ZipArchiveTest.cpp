/*
 * Checks ZIP writing and reading against independent tools: archives made here are read by unzip,
 * zipinfo and Python, and archives made by zip or Python, some of them altered, are read here. A
 * writer collects entries through addFile() and addData(), and close() puts the finished archive
 * at its path. A reader lists the entries at open() and decodes them on request, with the reason
 * for a failure in lastError(). The tests share one fixture type whose temporary folder lets
 * directory listings show any file left behind.
 */
#include "platform/foundation/ZipArchive.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

using platform::ZipArchive;
using quiblet::test::runPython;
using quiblet::test::runTool;

namespace {

// Plain ASCII, so the bytes are the same whether the password goes through the class or a tool's
// command line.
const QString kPassword = QStringLiteral("abcd12345678");

// GoogleTest builds a new fixture object for each test, so each has its own folder, and
// QTemporaryDir removes that folder with its contents at the end.
class ZipArchiveTest : public testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Replaces an existing file of that name. The parent folder must exist already, as with
    // "out/previous" below. The file is flushed and closed when `file` is destroyed on return, so
    // callers can hand the path straight to a tool.
    QString writeFile(const QString &name, const QByteArray &content) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    // A file that can't be opened gives the same empty array as an empty file, so the result
    // proves something only when compared with content that isn't empty.
    static QByteArray readFile(const QString &filePath)
    {
        QFile file(filePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Some compressible and some random-looking bytes.
    static QByteArray sampleContent(int seed)
    {
        // 11 bytes repeated 2000 times make 22,000; with the 5,000 generated below, a sample has
        // 27,000 bytes.
        QByteArray bytes = QByteArray("frame data ").repeated(2000);
        // The start state of an xorshift generator, which must not be zero or it would stay zero.
        // The same seed gives the same bytes again, so tests can call this twice instead of
        // keeping a copy; different seeds reveal entries that were mixed up.
        quint32 x = 2463534242u + static_cast<quint32>(seed);
        for (int i = 0; i < 5000; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            bytes.append(static_cast<char>(x & 0xff));
        }
        return bytes;
    }

    // Lists every file below the temporary folder.
    QStringList allFiles() const
    {
        QStringList files;
        // Hidden and System bring in dot files and special files too, so that a leftover temporary
        // can't escape the listing.
        QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) files.append(QDir(m_dir.path()).relativeFilePath(it.next()));
        // QDirIterator promises no order, and callers compare the list with a fixed one.
        files.sort();
        return files;
    }

    QTemporaryDir m_dir;
};

// Lines of a tool's report that read `line` once blanks are collapsed.
int countLines(const QByteArray &report, const char *line)
{
    // The whole line has to match after trimming: "file security status: not encrypted" is not
    // counted as "file security status: encrypted".
    int count = 0;
    for (const QByteArray &each : report.split('\n'))
        if (each.simplified() == line) ++count;
    return count;
}

// Flips one byte inside the stored data of the named entry.
const char kCorrupt[] = R"PY(
import struct, sys, zipfile
path, name = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(path) as z:
    info = z.getinfo(name)
with open(path, 'r+b') as f:
    f.seek(info.header_offset)
    header = f.read(30)
    name_len, extra_len = struct.unpack('<HH', header[26:30])
    at = info.header_offset + 30 + name_len + extra_len + info.compress_size // 2
    f.seek(at)
    b = f.read(1)
    f.seek(at)
    f.write(bytes([b[0] ^ 0x5a]))
)PY";

} // namespace

TEST_F(ZipArchiveTest, EncryptedArchiveIsReadByUnzipZipinfoAndPython)
{
    const QByteArray first = sampleContent(1);
    const QByteArray second = sampleContent(2);
    const QString source = writeFile(QStringLiteral("clip one.mov"), first);
    const QString archivePath = path(QStringLiteral("out.qbp"));
    {
        auto archive = ZipArchive::create(archivePath, kPassword);
        ASSERT_TRUE(archive);
        ASSERT_TRUE(archive->addFile(QStringLiteral("clip one.mov"), source));
        ASSERT_TRUE(archive->addData(QStringLiteral("Grüße 日本.plist"), second));
        // An empty entry is held to the same rules as the others: the checks below want three
        // encrypted and three deflated entries, so it may not be stored plainly because it has no
        // data.
        ASSERT_TRUE(archive->addData(QStringLiteral("empty"), QByteArray()));
        ASSERT_TRUE(archive->close());
    }

    // With -t unzip decodes the entries and checks their CRCs without writing files.
    const auto test = runTool(QStringLiteral("unzip"), {QStringLiteral("-P"), kPassword, QStringLiteral("-t"), archivePath});
    EXPECT_TRUE(test.ok()) << test.out.constData() << test.err.constData();
    EXPECT_TRUE(test.out.contains("No errors detected")) << test.out.constData();
    const auto wrong = runTool(QStringLiteral("unzip"), {QStringLiteral("-P"), QStringLiteral("wrong"), QStringLiteral("-t"), archivePath});
    EXPECT_FALSE(wrong.ok());

    // zipinfo -v: every entry is encrypted and deflated; no entry is a folder.
    const auto info = runTool(QStringLiteral("zipinfo"), {QStringLiteral("-v"), archivePath});
    ASSERT_TRUE(info.ok()) << info.err.constData();
    EXPECT_EQ(countLines(info.out, "file security status: encrypted"), 3) << info.out.constData();
    EXPECT_EQ(countLines(info.out, "compression method: deflated"), 3) << info.out.constData();

    // Python reads the same names and bytes with the password, and none
    // without it.
    const auto python = runPython(QStringLiteral(R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        assert i.flag_bits & 1, i.filename
        assert i.compress_type == zipfile.ZIP_DEFLATED, i.filename
        assert '/' not in i.filename
        data = z.read(i, pwd=sys.argv[2].encode())
        print(i.filename, len(data), hash(data) == hash(open(sys.argv[3], 'rb').read()) if i.filename == 'clip one.mov' else '')
    try:
        z.read('empty')
        print('read without password')
    except RuntimeError:
        pass
)PY"),
                                  {archivePath, kPassword, source});
    ASSERT_TRUE(python.ok()) << python.err.constData();
    // Entries are printed in directory order, which must be the order they were added in. Both
    // lengths are 27000. The comparison is printed for the first entry alone; the others print an
    // empty string, which is why a blank stands before their line ends.
    EXPECT_EQ(QString::fromUtf8(python.out),
              QStringLiteral("clip one.mov %1 True\nGrüße 日本.plist %2 \nempty 0 \n").arg(first.size()).arg(second.size()));

    // And we read back what we wrote.
    auto reader = ZipArchive::open(archivePath, kPassword);
    ASSERT_TRUE(reader);
    const auto entries = reader->entries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_TRUE(entries[0].encrypted && entries[0].deflated);
    // Entries are addressed by the index they carry, not by name.
    EXPECT_EQ(reader->readEntry(entries[1].index), second);
    EXPECT_EQ(reader->readEntry(entries[2].index), QByteArray());
    ASSERT_TRUE(reader->extractEntry(entries[0].index, path(QStringLiteral("back.mov"))));
    EXPECT_EQ(readFile(path(QStringLiteral("back.mov"))), first);
}

TEST_F(ZipArchiveTest, ArchiveWithoutPasswordIsDeflatedButNotEncrypted)
{
    const QString archivePath = path(QStringLiteral("plain.zip"));
    auto archive = ZipArchive::create(archivePath);
    ASSERT_TRUE(archive);
    ASSERT_TRUE(archive->addData(QStringLiteral("a.txt"), sampleContent(3)));
    ASSERT_TRUE(archive->close());
    const auto python = runPython(QStringLiteral(R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    i = z.infolist()[0]
    print(i.flag_bits & 1, i.compress_type == zipfile.ZIP_DEFLATED, len(z.read(i)))
)PY"),
                                  {archivePath});
    ASSERT_TRUE(python.ok()) << python.err.constData();
    // Bit 0 of the flags marks encryption, so the expected line is "0 True 27000". The script
    // passes no password, and zipfile would raise an error on an encrypted entry.
    EXPECT_EQ(python.out, QByteArray("0 True ") + QByteArray::number(sampleContent(3).size()) + "\n");
}

TEST_F(ZipArchiveTest, ReadsArchivesOfZipWithPasswordOnlyForEncryptedEntries)
{
    // The contents differ by seed, so data read from the wrong entry would not compare equal.
    writeFile(QStringLiteral("deflated.bin"), sampleContent(4));
    writeFile(QStringLiteral("stored.bin"), sampleContent(5));
    writeFile(QStringLiteral("plain.txt"), "not encrypted");
    const QString archivePath = path(QStringLiteral("other.zip"));
    // zip -j: no folders; one deflated and one stored encrypted entry, then
    // an unencrypted entry added to the same archive.
    ASSERT_TRUE(runTool(QStringLiteral("zip"), {QStringLiteral("-j"), QStringLiteral("-q"), QStringLiteral("-P"), kPassword,
                                                archivePath, path(QStringLiteral("deflated.bin"))})
                    .ok());
    // -0 stores without compression. zip adds to an existing archive, so the order of these calls
    // fixes the indexes 0, 1 and 2 used below.
    ASSERT_TRUE(runTool(QStringLiteral("zip"), {QStringLiteral("-j"), QStringLiteral("-q"), QStringLiteral("-0"), QStringLiteral("-P"),
                                                kPassword, archivePath, path(QStringLiteral("stored.bin"))})
                    .ok());
    ASSERT_TRUE(runTool(QStringLiteral("zip"), {QStringLiteral("-j"), QStringLiteral("-q"), archivePath, path(QStringLiteral("plain.txt"))}).ok());

    auto reader = ZipArchive::open(archivePath, kPassword);
    ASSERT_TRUE(reader);
    const auto entries = reader->entries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_TRUE(entries[0].encrypted && entries[0].deflated);
    EXPECT_TRUE(entries[1].encrypted && !entries[1].deflated);
    EXPECT_FALSE(entries[2].encrypted);

    QDir().mkpath(path(QStringLiteral("out")));
    // The returned names follow the archive's order, not the alphabet: stored.bin comes before
    // plain.txt.
    EXPECT_EQ(reader->extractFlat(path(QStringLiteral("out"))),
              (QStringList{QStringLiteral("deflated.bin"), QStringLiteral("stored.bin"), QStringLiteral("plain.txt")}));
    EXPECT_EQ(readFile(path(QStringLiteral("out/deflated.bin"))), sampleContent(4));
    EXPECT_EQ(readFile(path(QStringLiteral("out/stored.bin"))), sampleContent(5));
    EXPECT_EQ(readFile(path(QStringLiteral("out/plain.txt"))), QByteArray("not encrypted"));

    // Without the password the encrypted entries fail; the plain one reads.
    auto noPassword = ZipArchive::open(archivePath);
    // Opening works without the password because ZIP encryption covers the entries' data and not
    // the directory. The missing password shows up when an encrypted entry is read, under the same
    // kind as a wrong one.
    ASSERT_TRUE(noPassword);
    EXPECT_FALSE(noPassword->readEntry(0));
    EXPECT_EQ(noPassword->lastError(), ZipArchive::ErrorKind::WrongPassword);
    // The failed read before this one doesn't spoil the reader: a later entry can still be read
    // from the same object.
    EXPECT_EQ(noPassword->readEntry(2), QByteArray("not encrypted"));
}

TEST_F(ZipArchiveTest, WrongPasswordOrDamageLeavesNoFileAndKeepsTheOldOne)
{
    writeFile(QStringLiteral("deflated.bin"), sampleContent(6));
    writeFile(QStringLiteral("stored.bin"), sampleContent(7));
    const QString good = path(QStringLiteral("good.zip"));
    ASSERT_TRUE(runTool(QStringLiteral("zip"), {QStringLiteral("-j"), QStringLiteral("-q"), QStringLiteral("-P"), kPassword, good,
                                                path(QStringLiteral("deflated.bin"))})
                    .ok());
    ASSERT_TRUE(runTool(QStringLiteral("zip"), {QStringLiteral("-j"), QStringLiteral("-q"), QStringLiteral("-0"), QStringLiteral("-P"),
                                                kPassword, good, path(QStringLiteral("stored.bin"))})
                    .ok());
    const QString damaged = path(QStringLiteral("damaged.zip"));
    // The copy is made before the bytes are changed, so `good` stays intact for the wrong-password
    // row.
    ASSERT_TRUE(QFile::copy(good, damaged));
    // The script takes the name and extra lengths from the local header, as they can differ from
    // the central directory's, and changes one byte in the middle of the data. Sizes and the
    // recorded CRC stay as they were, so the directory still reads normally.
    ASSERT_TRUE(runPython(QString::fromUtf8(kCorrupt), {damaged, QStringLiteral("deflated.bin")}).ok());
    ASSERT_TRUE(runPython(QString::fromUtf8(kCorrupt), {damaged, QStringLiteral("stored.bin")}).ok());

    struct Row {
        QString archive;
        QString password;
    };
    // Each row has a single cause of failure: an intact archive with the wrong password, then a
    // damaged one with the right password.
    const Row rows[] = {{good, QStringLiteral("wrong-password")}, {damaged, kPassword}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.archive.toStdString() + " " + row.password.toStdString());
        const QString out = path(QStringLiteral("out"));
        // The first row leaves "previous" behind, so the folder is emptied before the second row;
        // otherwise its listing could show files of the row before.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        auto reader = ZipArchive::open(row.archive, row.password);
        // Neither cause is noticed here, since open() succeeds and the failure comes with the
        // data.
        ASSERT_TRUE(reader);
        // 0 is the deflated entry and 1 the stored one, in the order zip added them.
        for (int index : {0, 1}) {
            // An earlier good file at the destination stays as it was.
            const QString target = out + QStringLiteral("/previous");
            writeFile(QStringLiteral("out/previous"), "earlier");
            EXPECT_FALSE(reader->extractEntry(index, target));
            // A wrong password usually fails the check byte at open; the
            // rest (1 in 256) and damaged data fail the CRC or inflate.
            EXPECT_TRUE(reader->lastError() == ZipArchive::ErrorKind::WrongPassword ||
                        reader->lastError() == ZipArchive::ErrorKind::Damaged)
                << reader->errorString().toStdString();
            // This holds only if the destination is replaced after the entry has been decoded and
            // checked in full; writing straight into it would have lost "earlier".
            EXPECT_EQ(readFile(target), QByteArray("earlier"));
            EXPECT_FALSE(reader->readEntry(index));
        }
        EXPECT_TRUE(reader->extractFlat(out).isEmpty());
        // Hidden files are listed as well, so a temporary left by a failed extraction would appear
        // next to "previous".
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("previous")});
    }
    // The stored entry's damage is caught by the CRC itself.
    auto reader = ZipArchive::open(damaged, kPassword);
    ASSERT_TRUE(reader);
    // Stored data have no deflate structure that could break, so inflate can't report the changed
    // byte and the checksum has to.
    EXPECT_FALSE(reader->readEntry(1));
    EXPECT_EQ(reader->lastError(), ZipArchive::ErrorKind::Damaged);
    EXPECT_TRUE(reader->errorString().contains(QStringLiteral("CRC"))) << reader->errorString().toStdString();
}

TEST_F(ZipArchiveTest, HostileEntryNamesAreSkippedAndNothingIsWrittenOutside)
{
    const QString archivePath = path(QStringLiteral("hostile.zip"));
    // An absolute path that goes into the archive as an entry name. It lies outside the extraction
    // folder but inside the temporary one, where allFiles() would find it.
    const QString outside = path(QStringLiteral("outside.txt"));
    // Python's zipfile writes whatever names it is given.
    const auto python = runPython(QStringLiteral(R"PY(
import sys, zipfile
names = ['../escape.txt', '../../escape2.txt', sys.argv[2], 'sub/inner.txt', 'back\\slash.txt',
         '..', '.', 'dir/', 'good.txt', 'ok name ü.txt', 'x' * 300]
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for n in names:
        z.writestr(zipfile.ZipInfo(n), b'payload of ' + n.encode())
)PY"),
                                  {archivePath, outside});
    ASSERT_TRUE(python.ok()) << python.err.constData();

    // Two levels deep on purpose: "../escape.txt" would land in work/ and "../../escape2.txt"
    // beside the archive, both still within reach of allFiles().
    const QString out = path(QStringLiteral("work/inner"));
    ASSERT_TRUE(QDir().mkpath(out));
    auto reader = ZipArchive::open(archivePath, kPassword);
    ASSERT_TRUE(reader);
    // All 11 names are listed, including those that extraction refuses; the filter works in
    // extractFlat(), not in open().
    EXPECT_EQ(reader->entries().size(), 11);
    // A name with a folder part is skipped as a whole and not cut down to its last part, so
    // "sub/inner.txt" gives no inner.txt. The skipped entries don't stop the later ones.
    EXPECT_EQ(reader->extractFlat(out), (QStringList{QStringLiteral("good.txt"), QStringLiteral("ok name ü.txt")}));
    EXPECT_EQ(allFiles(), (QStringList{QStringLiteral("hostile.zip"), QStringLiteral("work/inner/good.txt"),
                                       QStringLiteral("work/inner/ok name ü.txt")}));
    EXPECT_EQ(readFile(out + QStringLiteral("/good.txt")), QByteArray("payload of good.txt"));

    // A leading dot is allowed; just the complete names "." and ".." are refused. The backslash is
    // refused although Linux would accept it in a file name.
    const struct {
        const char *name;
        bool plain;
    } rows[] = {{"a.plist", true}, {"..", false},   {".", false},       {"", false},
                {"a/b", false},    {"/tmp/x", false}, {"a\\b", false},   {"..x", true},
                {".hidden", true}, {"日本.mov", true}};
    for (const auto &row : rows) EXPECT_EQ(ZipArchive::isPlainFileName(QString::fromUtf8(row.name)), row.plain) << row.name;
    // System calls end a path at the first null character, so this name would create a file called
    // "nul".
    EXPECT_FALSE(ZipArchive::isPlainFileName(QStringLiteral("nul") + QChar(0) + QStringLiteral("x")));
    // One more than the 255 bytes that common Linux file systems allow for a name.
    EXPECT_FALSE(ZipArchive::isPlainFileName(QString(256, QLatin1Char('x'))));
}

TEST_F(ZipArchiveTest, WritingReplacesTheOldFileOnlyOnSuccessfulClose)
{
    // The old content isn't a ZIP file, so create() has to accept a path whose present file can't
    // be read as an archive.
    const QString archivePath = writeFile(QStringLiteral("out.qbp"), "old content, not an archive");
    {
        auto archive = ZipArchive::create(archivePath, kPassword);
        ASSERT_TRUE(archive);
        ASSERT_TRUE(archive->addData(QStringLiteral("a"), "x"));
        // Dropped without close(): the old file is untouched.
    }
    EXPECT_EQ(readFile(archivePath), QByteArray("old content, not an archive"));

    auto archive = ZipArchive::create(archivePath, kPassword);
    ASSERT_TRUE(archive);
    QDir().mkpath(path(QStringLiteral("folder")));
    // Opening a FIFO for reading normally blocks until a writer appears, so addFile() must refuse
    // it without such an open, or the test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo"))).constData(), 0600), 0);
    const QString unreadable = writeFile(QStringLiteral("unreadable"), "secret");
    QFile::setPermissions(unreadable, QFileDevice::WriteOwner);
    // Root may read the file whatever its mode says, so the outcome is probed here and the check
    // below is left out in that case.
    const bool runningAsRoot = QFile(unreadable).open(QIODevice::ReadOnly);
    // None of these can be added, and none spoils the archive.
    EXPECT_FALSE(archive->addFile(QStringLiteral("m"), path(QStringLiteral("missing"))));
    EXPECT_EQ(archive->lastError(), ZipArchive::ErrorKind::ReadFailed);
    EXPECT_FALSE(archive->addFile(QStringLiteral("d"), path(QStringLiteral("folder"))));
    EXPECT_FALSE(archive->addFile(QStringLiteral("f"), path(QStringLiteral("fifo"))));
    if (!runningAsRoot) {
        EXPECT_FALSE(archive->addFile(QStringLiteral("u"), unreadable));
    }
    // An entry needs a name; an empty one is refused.
    EXPECT_FALSE(archive->addData(QString(), "x"));
    ASSERT_TRUE(archive->addData(QStringLiteral("kept"), "kept"));
    // A second entry of the same name is refused and doesn't replace the first: "kept" is what is
    // read back below.
    EXPECT_FALSE(archive->addData(QStringLiteral("kept"), "again"));
    EXPECT_EQ(archive->lastError(), ZipArchive::ErrorKind::InvalidArgument);
    ASSERT_TRUE(archive->close());
    // A writer can be closed once. The second call fails but leaves the finished archive in place,
    // as the reader below shows.
    EXPECT_FALSE(archive->close());

    auto reader = ZipArchive::open(archivePath, kPassword);
    ASSERT_TRUE(reader);
    // A single entry proves that the refused additions left no trace in the directory.
    ASSERT_EQ(reader->entries().size(), 1);
    EXPECT_EQ(reader->readEntry(0), QByteArray("kept"));
    // No temporary file is left beside the archive.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("out.qbp*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("out.qbp")});
    // A missing folder is reported by create() itself, before any entry is added.
    EXPECT_FALSE(ZipArchive::create(path(QStringLiteral("no/such/folder/x.zip"))));
}

TEST_F(ZipArchiveTest, EmptyArchiveIsStillAnArchive)
{
    const QString archivePath = path(QStringLiteral("empty.zip"));
    auto archive = ZipArchive::create(archivePath, kPassword);
    ASSERT_TRUE(archive);
    // Closing without entries must still write a file; a ZIP archive with no entries is just the
    // 22-byte end record.
    ASSERT_TRUE(archive->close());
    const auto python = runPython(QStringLiteral("import sys, zipfile\nprint(len(zipfile.ZipFile(sys.argv[1]).infolist()))"),
                                  {archivePath});
    ASSERT_TRUE(python.ok()) << python.err.constData();
    EXPECT_EQ(python.out, QByteArray("0\n"));
    // No password is needed here, although one was given when writing, because there is no entry
    // to decrypt.
    auto reader = ZipArchive::open(archivePath);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->entries().isEmpty());
}

TEST_F(ZipArchiveTest, OpenReportsMissingFilesAndNonArchives)
{
    // When open() fails there is no reader to ask for lastError(), so the kind comes back through
    // this variable.
    ZipArchive::ErrorKind error = ZipArchive::ErrorKind::None;
    EXPECT_FALSE(ZipArchive::open(path(QStringLiteral("missing.zip")), {}, &error));
    EXPECT_EQ(error, ZipArchive::ErrorKind::NotFound);
    // The last content starts with the signature of a local header but has no directory, so the
    // first four bytes are not enough to pass as an archive.
    for (const QByteArray &content : {QByteArray("plain text, not a zip"), QByteArray(), QByteArray("PK\x03\x04truncated")}) {
        const QString notZip = writeFile(QStringLiteral("not.zip"), content);
        EXPECT_FALSE(ZipArchive::open(notZip, {}, &error));
        EXPECT_EQ(error, ZipArchive::ErrorKind::NotAnArchive) << content.constData();
    }
    // A folder exists, so it counts as something that isn't an archive and not as a missing file.
    EXPECT_FALSE(ZipArchive::open(m_dir.path(), {}, &error));
    EXPECT_EQ(error, ZipArchive::ErrorKind::NotAnArchive);

    // An oversized entry is refused by readEntry's limit.
    const QString archivePath = path(QStringLiteral("big.zip"));
    auto archive = ZipArchive::create(archivePath);
    ASSERT_TRUE(archive->addData(QStringLiteral("big"), QByteArray(1000, 'a')));
    ASSERT_TRUE(archive->close());
    auto reader = ZipArchive::open(archivePath);
    // The limit is inclusive: 1000 bytes are refused at 999 and read at 1000.
    EXPECT_FALSE(reader->readEntry(0, 999));
    EXPECT_EQ(reader->readEntry(0, 1000), QByteArray(1000, 'a'));
    // An index past the end fails with the same kind as a missing file.
    EXPECT_FALSE(reader->readEntry(7));
    EXPECT_EQ(reader->lastError(), ZipArchive::ErrorKind::NotFound);
}

// The central directory's sizes bound every read: an entry whose data hold
// more than it declares (stored or deflated, a forged size) is stopped at
// its declared size and, as a damaged one, leaves no file.
TEST_F(ZipArchiveTest, AnEntryLargerThanItDeclaresIsStopped)
{
    const QString archive = path(QStringLiteral("forged.zip"));
    // The script finds each central record by its signature and by the name 46 bytes into it, then
    // overwrites the 32-bit uncompressed size at offset 24. Local headers and data stay unchanged,
    // so the directory alone understates the sizes.
    const auto made = runPython(QStringLiteral(R"PY(
import struct, sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('a.txt', b'first')
    z.writestr('stored.bin', b'y' * 5000, zipfile.ZIP_STORED)
    z.writestr('deflated.bin', bytes(300000), zipfile.ZIP_DEFLATED)
    z.writestr('z.txt', b'last')
data = bytearray(open(sys.argv[1], 'rb').read())
for name, size in ((b'stored.bin', 100), (b'deflated.bin', 1000)):
    at = data.find(b'PK\x01\x02')
    while data[at + 46:at + 46 + len(name)] != name:
        at = data.find(b'PK\x01\x02', at + 4)
    struct.pack_into('<I', data, at + 24, size)
open(sys.argv[1], 'wb').write(bytes(data))
)PY"),
                                {archive});
    ASSERT_TRUE(made.ok()) << made.err.constData();
    auto reader = ZipArchive::open(archive);
    ASSERT_TRUE(reader);
    // The sum follows the directory, 1109 bytes in total, while the data really hold 5 + 5000 +
    // 300000 + 4 = 305009.
    EXPECT_EQ(reader->declaredSize(), 5 + 100 + 1000 + 4);
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(reader->readEntry(index));
        EXPECT_EQ(reader->lastError(), ZipArchive::ErrorKind::Damaged);
        // Damaged also covers a CRC mismatch, so the text is checked to show that the size limit
        // was what stopped the read.
        EXPECT_TRUE(reader->errorString().contains(QStringLiteral("declared size"))) << reader->errorString().toStdString();
        EXPECT_FALSE(reader->extractEntry(index, path(QStringLiteral("one.bin"))));
        EXPECT_EQ(reader->lastError(), ZipArchive::ErrorKind::Damaged);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("one.bin"))));
    }
    const QString out = path(QStringLiteral("out"));
    QDir().mkpath(out);
    const QStringList whole{QStringLiteral("a.txt"), QStringLiteral("z.txt")};
    // z.txt comes after both refused entries, so one bad entry doesn't end the extraction.
    EXPECT_EQ(reader->extractFlat(out), whole);
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), whole);
}

namespace {

TEST_F(ZipArchiveTest, ProgressIsReportedAndACancelLeavesNoFile)
{
    // Writing: the progress rises to the end, and a cancel leaves neither
    // the archive nor its temporary.
    const QString big = writeFile(QStringLiteral("big.bin"), sampleContent(1).repeated(40));
    const QString small = writeFile(QStringLiteral("small.txt"), "small");
    {
        auto writer = ZipArchive::create(path(QStringLiteral("stopped.zip")), kPassword);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->addFile(QStringLiteral("big.bin"), big));
        // Returning false cancels. The callback is set after addFile() and still takes effect,
        // because the added files are read during close().
        writer->setProgress([](qint64 done, qint64) { return done < 300; });
        EXPECT_FALSE(writer->close());
        EXPECT_EQ(writer->lastError(), ZipArchive::ErrorKind::Cancelled);
    }
    EXPECT_EQ(allFiles(), (QStringList{QStringLiteral("big.bin"), QStringLiteral("small.txt")}));

    // The bytes of the added files read, of their sizes.
    const qint64 inputSize = QFileInfo(big).size() + 5;
    QList<qint64> written;
    auto writer = ZipArchive::create(path(QStringLiteral("whole.zip")), kPassword);
    ASSERT_TRUE(writer->addFile(QStringLiteral("big.bin"), big));
    ASSERT_TRUE(writer->addFile(QStringLiteral("small.txt"), small));
    writer->setProgress([&](qint64 done, qint64 total) {
        EXPECT_EQ(total, inputSize);
        written.append(done);
        return true;
    });
    ASSERT_TRUE(writer->close());
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written.last(), inputSize);
    // Equal neighbours pass here: the count may repeat while writing but never fall.
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
    EXPECT_TRUE(runTool(QStringLiteral("unzip"), {QStringLiteral("-P"), kPassword, QStringLiteral("-tq"),
                                                  path(QStringLiteral("whole.zip"))})
                    .ok());

    // Reading: bytes of the bytes to extract; a cancel midway stops the
    // extraction there and leaves no part of the entry.
    QDir().mkpath(path(QStringLiteral("out")));
    auto reader = ZipArchive::open(path(QStringLiteral("whole.zip")), kPassword);
    ASSERT_TRUE(reader);
    const qint64 total = reader->declaredSize();
    reader->setProgress([&](qint64 done, qint64 all) {
        EXPECT_EQ(all, total);
        // Half of the total is 540,002, which lies inside big.bin, the first entry. No file is
        // complete by then, so the returned list has to be empty.
        return done < total / 2;
    });
    EXPECT_TRUE(reader->extractFlat(path(QStringLiteral("out"))).isEmpty());
    EXPECT_EQ(reader->lastError(), ZipArchive::ErrorKind::Cancelled);
    EXPECT_TRUE(QDir(path(QStringLiteral("out"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    qint64 last = 0;
    // Replaces the cancelling callback on the same reader, which must be usable again. Counting
    // starts over, and since each report must exceed the one before, neither 0 nor a repeated
    // value may be reported.
    reader->setProgress([&](qint64 done, qint64) {
        EXPECT_GT(done, last);
        last = done;
        return true;
    });
    EXPECT_EQ(reader->extractFlat(path(QStringLiteral("out"))),
              (QStringList{QStringLiteral("big.bin"), QStringLiteral("small.txt")}));
    EXPECT_EQ(last, total);
}

} // namespace
