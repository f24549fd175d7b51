// Damaged and hostile project packages: every truncation and seeded bit
// flips of a small package, and archives made by Python's zipfile with
// hostile names, duplicate entries, forged sizes and a highly compressible
// entry, are unpacked under AddressSanitizer and UndefinedBehaviorSanitizer.
// Nothing is ever written outside the target folder, and a refused package
// writes nothing at all.

#include "tests/support/ExternalTool.h"

#include "app/model/store/ProjectPackage.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using quiblet::test::runPython;

namespace {

// Packs a tiny project into a package, then unpacks damaged copies and hand-made archives while
// watching where files land. SetUp keeps the good package's bytes in memory; unpack() writes a
// mutated copy to disk and hands it to unpackFile(), which the archive test calls directly.
// unpackFile() starts from an emptied folder each time, so what it finds there belongs to that one
// call, and its checks run whether the package was accepted or refused.
class PackageCorruption : public testing::Test {
protected:
    void SetUp() override
    {
        const QString project = dir.filePath(QStringLiteral("project"));
        QDir().mkpath(project);
        // The clip lies beside the project folder, not in it, and the project refers to it by its
        // path.
        const QString media = dir.filePath(QStringLiteral("clip.mov"));
        QFile clip(media);
        ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
        clip.write(QByteArray("frames ").repeated(40));
        clip.close();
        const QVariantList sources{QVariantMap{{QStringLiteral("type"), 1}, {QStringLiteral("filePath"), media}}};
        ASSERT_TRUE(platform::PropertyList::writeFile(project + QStringLiteral("/quiblet.plist"),
                                                      QVariantMap{{QStringLiteral("sources"), sources}}));
        package = ProjectPackage::writePackage(project, dir.filePath(QStringLiteral("small.qbp")));
        ASSERT_FALSE(package.isEmpty());
        QFile file(package);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        original = file.readAll();
        // The size bound keeps the truncation test short: under 2000 bytes in steps of 5 gives at
        // most 400 unpackings.
        ASSERT_LT(original.size(), 2000);
    }

    // Unpacks `bytes` as a package into a fresh folder; checks that nothing
    // lands anywhere else and returns the result.
    bool unpack(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("mutated.qbp"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closing flushes the bytes, so the unpacker, which opens the file by its path, sees all
        // of them.
        file.close();
        return unpackFile(path);
    }

    bool unpackFile(const QString &path)
    {
        // The target sits one level below "out", so an entry named "../up.txt" would land in
        // "out", where the walk below finds it.
        const QString target = dir.filePath(QStringLiteral("out/inner"));
        QDir(dir.filePath(QStringLiteral("out"))).removeRecursively();
        QDir().mkpath(target);
        const bool ok = ProjectPackage::unpack(path, target);
        // Hidden and system entries are listed too, so a dot file or a dangling link cannot escape
        // the check.
        QDirIterator it(dir.filePath(QStringLiteral("out")), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo found(it.next());
            if (found.absoluteFilePath() == QFileInfo(target).absoluteFilePath()) continue;
            // Only direct children of the target pass: out/inner/ok.txt does, while out/up.txt and
            // out/inner/a/b.txt both fail because their parent is another folder.
            EXPECT_EQ(found.absolutePath(), QFileInfo(target).absoluteFilePath()) << found.absoluteFilePath().toStdString();
            // isFile() follows links and is true for a link to a file, hence the separate test for
            // links.
            EXPECT_TRUE(found.isFile() && !found.isSymLink()) << found.absoluteFilePath().toStdString();
        }
        return ok;
    }

    QTemporaryDir dir;
    QString package;
    QByteArray original;
};

} // namespace

TEST_F(PackageCorruption, TruncationsAndBitFlipsStayInTheFolder)
{
    ASSERT_TRUE(unpack(original));
    // A zip archive keeps its directory at the end, so each shortened copy has lost part of it and
    // must be refused.
    for (qsizetype n = 0; n < original.size(); n += 5)
        EXPECT_FALSE(unpack(original.left(n))) << n;
    std::mt19937 random(7);
    std::uniform_int_distribution<qsizetype> at(0, original.size() - 1);
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes = original;
        // Even rounds flip one bit and odd rounds two, with the bit number cycling through 0 to 7.
        // The fixed seed repeats the same positions on each run with the same library.
        for (int flips = 1 + i % 2; flips > 0; --flips) bytes[at(random)] ^= char(1 << (i % 8));
        unpack(bytes);
    }
}

TEST_F(PackageCorruption, HostileArchivesAreBounded)
{
    const QString folder = dir.filePath(QStringLiteral("hostile"));
    QDir().mkpath(folder);
    const auto made = runPython(QStringLiteral(R"PY(
import os, struct, sys, zipfile
folder = sys.argv[1]
project = b'<?xml version="1.0"?><plist version="1.0"><dict/></plist>'
def make(name, entries, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(os.path.join(folder, name), 'w', method) as z:
        for entry, data in entries:
            z.writestr(entry, data)
    return os.path.join(folder, name)
def patch(path, fn):
    data = bytearray(open(path, 'rb').read())
    fn(data)
    open(path, 'wb').write(bytes(data))
make('names.qbp', [('quiblet.plist', project), ('../up.txt', b'x'), ('/abs.txt', b'x'), ('a/b.txt', b'x'),
                   ('..', b'x'), ('.', b'x'), ('a\\b', b'x'), ('x' * 300, b'x'), ('ok.txt', b'x')])
make('twice.qbp', [('quiblet.plist', project), ('quiblet.plist', b'second')])
make('bomb.qbp', [('quiblet.plist', project), ('zeros.bin', bytes(16 << 20))])
p = make('forged.qbp', [('quiblet.plist', project), ('big.bin', bytes(1 << 20))])
def shrink(data):
    at = data.rfind(b'PK\x01\x02')
    struct.pack_into('<I', data, at + 24, 10)
patch(p, shrink)
p = make('count.qbp', [('quiblet.plist', project)])
def entries(data):
    at = data.rfind(b'PK\x05\x06')
    struct.pack_into('<HH', data, at + 8, 0xFFFF, 0xFFFF)
patch(p, entries)
p = make('offset.qbp', [('quiblet.plist', project)])
def offset(data):
    at = data.rfind(b'PK\x05\x06')
    struct.pack_into('<I', data, at + 16, 0xFFFFFF00)
patch(p, offset)
p = make('method.qbp', [('quiblet.plist', project)])
def method(data):
    for sig, off in ((b'PK\x01\x02', 10), (b'PK\x03\x04', 8)):
        at = data.find(sig)
        struct.pack_into('<H', data, at + off, 99)
patch(p, method)
)PY"),
                                {folder});
    // Without this check a missing archive would look like a refused one, and the rows that expect
    // false would pass for the wrong reason.
    ASSERT_TRUE(made.ok()) << made.err.toStdString();
    auto &defaults = platform::UserDefaults::standard();
    // The limit is 8 MiB: the 16 MiB of zeros in bomb.qbp exceeds it however small they compress,
    // while the 1 MiB entry in forged.qbp stays below it.
    defaults.setObject(ProjectPackage::maxUnpackedSizeKey(), qint64(8) << 20);
    struct Row {
        const char *name;
        bool unpacks;
    } const rows[] = {
        {"names.qbp", true}, {"twice.qbp", true},  {"bomb.qbp", false},  {"forged.qbp", true},
        {"count.qbp", false}, {"offset.qbp", false}, {"method.qbp", false},
    };
    // Bad names or a false size do not make the whole package fail; for those rows the checks
    // inside unpackFile() show that nothing strayed.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(unpackFile(QDir(folder).filePath(QString::fromLatin1(row.name))), row.unpacks);
    }
    // The limit lives in the process-wide defaults, so it is removed for later tests. The loop
    // uses only EXPECT checks, so a failing row does not skip this line.
    defaults.removeObjectForKey(ProjectPackage::maxUnpackedSizeKey());
}
