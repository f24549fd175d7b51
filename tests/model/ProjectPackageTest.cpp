/*
 * Checks how a project folder becomes one encrypted package and how a package becomes a project
 * folder again. The fixture builds a folder whose sources share file names, repeat a file or point
 * to a missing one; writePackage flattens them into a single level and renames where names clash.
 * On the way back, unpack has to come before repointSources, which rewrites the paths in the
 * unpacked project file. Outside tools (unzip, zip, zipinfo and Python's zipfile) read the
 * packages or make the archives, so the format is not judged by the code under test alone.
 * Password and size limit are process-wide settings, so a test that changes them removes them
 * again.
 */
#include "app/model/document/VideoDataManager.h"
#include "app/model/store/ProjectPackage.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using platform::PropertyList;
using quiblet::test::runPython;
using quiblet::test::runTool;

namespace {

// Repeated here instead of being asked from ProjectPackage, so a changed default fails the tests.
const QString kShippedPassword = QStringLiteral("mova80916257");

// Prints "name size" per entry and the sources' paths of the package's
// project file, read with the password by Python's zipfile.
const char kDescribePackage[] = R"PY(
import plistlib, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        assert i.flag_bits & 1 and i.compress_type == zipfile.ZIP_DEFLATED, i.filename
        print(i.filename, len(z.read(i, pwd=sys.argv[2].encode())))
    project = plistlib.loads(z.read('quiblet.plist', pwd=sys.argv[2].encode()))
    for s in project['sources']:
        print('source', s.get('filePath'), s.get('audioFilePath', '-'))
    print('projectId', project['projectId'])
)PY";

// Builds one project in a temporary folder, with media inside and outside the project folder. The
// expected sizes and names in the tests follow from the contents written here, so changing a text
// or a file name means changing them as well.
class ProjectPackageTest : public testing::Test {
protected:
    void SetUp() override
    {
        project = dir.filePath(QStringLiteral("Projects/Trip"));
        QDir().mkpath(project);
        QDir().mkpath(dir.filePath(QStringLiteral("cam1")));
        QDir().mkpath(dir.filePath(QStringLiteral("cam2")));
        QDir().mkpath(dir.filePath(QStringLiteral("cache")));
        QDir().mkpath(project + QStringLiteral("/sub"));
        // Two files with the same name and different contents: in a flat package one of them has
        // to be renamed, and the contents tell which is which.
        cam1 = write(QStringLiteral("cam1/IMG_0001.MOV"), "first camera");
        cam2 = write(QStringLiteral("cam2/IMG_0001.MOV"), "second camera, different");
        // Lies outside the project folder and is named only by audioFilePath, so it gets into the
        // package only if that entry is followed.
        sound = write(QStringLiteral("cache/cam1_IMG_0001.mp4"), "extracted sound");
        // Lies inside the project folder and is a source as well, so it could be packed twice.
        recording = write(QStringLiteral("Projects/Trip/voice.m4a"), "recording");
        write(QStringLiteral("Projects/Trip/1700000000123.plist"), "parameters");
        // Only files directly in the project folder are packed, so this one must not appear.
        write(QStringLiteral("Projects/Trip/sub/ignored.txt"), "not packed");
        // Source 1 has no file, source 4 repeats the file of source 2, and source 5 names a file
        // that does not exist but whose name clashes with both cameras' files. The tests address
        // the sources by these indexes.
        const QVariantList sources{
            QVariantMap{{QStringLiteral("type"), 3}, {QStringLiteral("filePath"), recording}},
            QVariantMap{{QStringLiteral("type"), 4}, {QStringLiteral("tagName"), QStringLiteral("text")}},
            QVariantMap{{QStringLiteral("type"), 1}, {QStringLiteral("filePath"), cam1}, {QStringLiteral("audioFilePath"), sound}},
            QVariantMap{{QStringLiteral("type"), 1}, {QStringLiteral("filePath"), cam2}},
            QVariantMap{{QStringLiteral("type"), 1}, {QStringLiteral("filePath"), cam1}},
            QVariantMap{{QStringLiteral("type"), 2}, {QStringLiteral("filePath"), dir.filePath(QStringLiteral("gone/IMG_0001.MOV"))}},
        };
        // My Media: the two cameras' files (the second renamed by the user)
        // and a file no clip uses any more.
        libraryOnly = write(QStringLiteral("cam2/IMG_0002.MOV"), "only in the library");
        const QVariantList library{
            QVariantMap{{QStringLiteral("filePath"), cam1}},
            QVariantMap{{QStringLiteral("filePath"), cam2}, {QStringLiteral("tagName"), QStringLiteral("B camera")}},
            QVariantMap{{QStringLiteral("filePath"), libraryOnly}},
        };
        // The unknownKey entry is there to show that rewriting the project file keeps entries the
        // program does not know.
        ASSERT_TRUE(PropertyList::writeFile(project + QStringLiteral("/quiblet.plist"),
                                            QVariantMap{{QStringLiteral("sources"), sources},
                                                        {QStringLiteral("sourcesLibrary"), library},
                                                        {QStringLiteral("projectId"), QStringLiteral("2612162315001234")},
                                                        {QStringLiteral("unknownKey"), 7}}));
    }

    // Replaces an existing file and returns its full path. The folder must exist already, because
    // opening a QFile does not create it. The content is on disk once the call returns, as the
    // QFile closes on leaving.
    QString write(const QString &relative, const QByteArray &content)
    {
        QFile file(dir.filePath(relative));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    // An unreadable file gives a marker text that equals none of the fixture's contents, so a
    // missing file cannot pass for an empty one.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Removes the folder with everything in it when the fixture is destroyed.
    QTemporaryDir dir;
    QString project, cam1, cam2, sound, recording, libraryOnly;
};

} // namespace

// Only the last extension is replaced, so "trip.v2.zip" keeps its ".v2", and a dot in a folder
// name does not count. A name that is nothing but ".zip" is taken as the name itself and gets the
// new extension appended.
TEST(ProjectPackagePaths, ExtensionIsReplacedByQbp)
{
    const struct {
        const char *in, *out;
    } rows[] = {{"/a/out.zip", "/a/out.qbp"}, {"/a/out", "/a/out.qbp"},         {"/a/out.qbp", "/a/out.qbp"},
                {"/a/b.c/out", "/a/b.c/out.qbp"}, {"/a/trip.v2.zip", "/a/trip.v2.qbp"}, {"/a/.zip", "/a/.zip.qbp"}};
    for (const auto &row : rows)
        EXPECT_EQ(ProjectPackage::packagePathForPath(QString::fromUtf8(row.in)), QString::fromUtf8(row.out)) << row.in;
}

// Works on the process-wide defaults without a fixture. The setting is removed at the end because
// other tests open packages with the shipped password.
TEST(ProjectPackagePassword, IsASettingWithTheShippedDefault)
{
    auto &defaults = platform::UserDefaults::standard();
    EXPECT_EQ(ProjectPackage::password(), kShippedPassword);
    defaults.setObject(ProjectPackage::passwordKey(), QStringLiteral("zzzz00000000"));
    EXPECT_EQ(ProjectPackage::password(), QStringLiteral("zzzz00000000"));
    defaults.removeObjectForKey(ProjectPackage::passwordKey());
    EXPECT_EQ(ProjectPackage::password(), kShippedPassword);
}

// Compares the whole content of a package, entry by entry and in order, with what the fixture
// wrote.
TEST_F(ProjectPackageTest, PackageHoldsFolderFilesAndMediaEncryptedAtTopLevel)
{
    // The caller asks for out.zip while an older out.qbp exists. The returned path has to be the
    // old file's, which shows both the changed extension and the overwriting.
    const QString existing = write(QStringLiteral("out.qbp"), "an older package");
    const QString written = ProjectPackage::writePackage(project, dir.filePath(QStringLiteral("out.zip")));
    ASSERT_EQ(written, existing);

    // Two independent readers check the result: unzip tests the entries with the password, and the
    // Python script also asserts that each entry is encrypted and deflated.
    const auto test = runTool(QStringLiteral("unzip"), {QStringLiteral("-P"), kShippedPassword, QStringLiteral("-t"), written});
    EXPECT_TRUE(test.ok()) << test.out.constData();
    const auto python = runPython(QString::fromUtf8(kDescribePackage), {written, kShippedPassword});
    ASSERT_TRUE(python.ok()) << python.err.constData();
    // Folder files by name, then each distinct medium once; the second
    // camera's clip gets its own name and the packed project file says so.
    const QString expected = QStringLiteral("1700000000123.plist 10\n"
                                            "quiblet.plist %1\n"
                                            "voice.m4a 9\n"
                                            "IMG_0001.MOV 12\n"
                                            "cam1_IMG_0001.mp4 15\n"
                                            "IMG_0001 1.MOV 24\n"
                                            "IMG_0002.MOV 19\n"
                                            "source %2 -\n"
                                            "source None -\n"
                                            "source %3 %4\n"
                                            "source %5 -\n"
                                            "source %3 -\n"
                                            "source %6 -\n"
                                            "projectId 2612162315001234\n")
                                 .arg(QString::fromUtf8(python.out).section(QLatin1Char('\n'), 1, 1).section(QLatin1Char(' '), 1))
                                 .arg(recording, cam1, sound, dir.filePath(QStringLiteral("cam2/IMG_0001 1.MOV")),
                                      dir.filePath(QStringLiteral("gone/IMG_0001 2.MOV")));
    // The size of quiblet.plist is copied from the output itself, since the packed project file
    // differs from the one in the folder; the other sizes are the fixture's text lengths, such as
    // 24 for the second camera. A renamed source keeps its folder and changes only its file name.
    // The missing file has no entry but still takes the next free name, "IMG_0001 2.MOV", so it
    // cannot be mistaken for another camera's file.
    EXPECT_EQ(QString::fromUtf8(python.out), expected);
    // The folder's own project file is unchanged.
    EXPECT_TRUE(read(project + QStringLiteral("/quiblet.plist")).contains(cam2.toUtf8()));
}

// Takes a package through the full way back: unpack into a new folder, then repoint, then read the
// project file there.
TEST_F(ProjectPackageTest, UnpackAndRepointGiveEverySourceItsOwnFileInTheFolder)
{
    const QString package = ProjectPackage::writePackage(project, dir.filePath(QStringLiteral("Trip")));
    ASSERT_FALSE(package.isEmpty());
    const QString target = dir.filePath(QStringLiteral("elsewhere/Trip"));
    // The target is created first; the tests here always give unpack an existing folder.
    QDir().mkpath(target);
    // The order matters: unpack brings the project file and the media, and until repointSources
    // has run, the paths in that file still name the original places.
    ASSERT_TRUE(ProjectPackage::unpack(package, target));
    ASSERT_TRUE(ProjectPackage::repointSources(target));

    const QVariantList sources =
        PropertyList::readFile(target + QStringLiteral("/quiblet.plist")).toMap().value(QStringLiteral("sources")).toList();
    ASSERT_EQ(sources.size(), 6);
    // Gives an empty string when the source has no such entry, as for the text source at index 1.
    const auto path = [&](int i, const char *key) { return sources[i].toMap().value(QString::fromUtf8(key)).toString(); };
    // The contents are compared, not just the paths, because a mix-up of the two cameras would
    // still give a valid path to an existing file.
    EXPECT_EQ(read(path(0, "filePath")), QByteArray("recording"));
    EXPECT_TRUE(path(1, "filePath").isEmpty());
    EXPECT_EQ(read(path(2, "filePath")), QByteArray("first camera"));
    EXPECT_EQ(read(path(2, "audioFilePath")), QByteArray("extracted sound"));
    EXPECT_EQ(read(path(3, "filePath")), QByteArray("second camera, different"));
    EXPECT_EQ(read(path(4, "filePath")), QByteArray("first camera"));
    // A source whose file was missing when packing is repointed as well, under the name reserved
    // for it, although no such file exists.
    EXPECT_EQ(path(5, "filePath"), target + QStringLiteral("/IMG_0001 2.MOV"));
    EXPECT_FALSE(QFile::exists(path(5, "filePath")));
    // Index 1 is left out because it has no path, and index 5 because its exact path was checked
    // above.
    for (int i : {0, 2, 3, 4}) EXPECT_TRUE(path(i, "filePath").startsWith(target + QLatin1Char('/'))) << i;
    EXPECT_EQ(PropertyList::readFile(target + QStringLiteral("/quiblet.plist")).toMap().value(QStringLiteral("unknownKey")), 7);

    // My Media follows its files into the folder, the user's names kept.
    const QVariantList library = PropertyList::readFile(target + QStringLiteral("/quiblet.plist"))
                                     .toMap()
                                     .value(QStringLiteral("sourcesLibrary"))
                                     .toList();
    ASSERT_EQ(library.size(), 3);
    const auto entry = [&](int i) { return library[i].toMap().value(QStringLiteral("filePath")).toString(); };
    // The library has to name the very same file as the clip; a second copy with equal contents
    // would fail here.
    EXPECT_EQ(entry(0), path(2, "filePath"));
    EXPECT_EQ(entry(1), path(3, "filePath"));
    EXPECT_EQ(library[1].toMap().value(QStringLiteral("tagName")), QStringLiteral("B camera"));
    EXPECT_EQ(read(entry(2)), QByteArray("only in the library"));
    for (int i : {0, 1, 2}) EXPECT_TRUE(entry(i).startsWith(target + QLatin1Char('/'))) << i;
}

// Packages need not come from writePackage: archives made by the zip tool are accepted, encrypted
// or not, provided quiblet.plist lies at the top level and any password used is the expected one.
TEST_F(ProjectPackageTest, ArchivesOfOtherWritersUnpackWhenTheProjectFileIsAtTheTop)
{
    const QString plist = project + QStringLiteral("/quiblet.plist");
    struct Row {
        const char *name;
        QStringList zipArguments; // after the archive path
        bool unpacks;
    };
    // The -j option drops the folder names, which puts quiblet.plist at the top. The last row
    // stores "Trip/quiblet.plist" instead and is not encrypted, so it is refused for its layout
    // alone.
    const Row rows[] = {
        {"encrypted.zip", {QStringLiteral("-j"), QStringLiteral("-P"), kShippedPassword, plist, cam1}, true},
        {"plain.zip", {QStringLiteral("-j"), plist, cam1}, true},
        {"other-password.zip", {QStringLiteral("-j"), QStringLiteral("-P"), QStringLiteral("nope12345678"), plist, cam1}, false},
        {"nested.zip", {QStringLiteral("-r"), QStringLiteral("Trip")}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString archive = dir.filePath(QString::fromUtf8(row.name));
        // For sh -c, the first argument after the script is $0, here the Projects folder, and the
        // rest become "$@". Changing into that folder lets the last row name "Trip" relatively.
        const QStringList arguments = QStringList{QStringLiteral("-c"), QStringLiteral("cd \"$0\" && zip \"$@\""),
                                                  dir.filePath(QStringLiteral("Projects")), QStringLiteral("-q"), archive} +
                                      row.zipArguments;
        const auto made = runTool(QStringLiteral("sh"), arguments);
        ASSERT_TRUE(made.ok()) << made.err.constData();
        // Each archive gets its own folder, so the emptiness check cannot see files from an
        // earlier row.
        const QString target = dir.filePath(QStringLiteral("out/") + QString::fromUtf8(row.name));
        QDir().mkpath(target);
        EXPECT_EQ(ProjectPackage::unpack(archive, target), row.unpacks);
        if (row.unpacks) {
            EXPECT_EQ(read(target + QStringLiteral("/IMG_0001.MOV")), QByteArray("first camera"));
        } else {
            // Entries that fail leave nothing behind; folders are never made.
            EXPECT_TRUE(QDir(target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        }
    }
    // A path that does not exist and a file that is no archive both give false.
    EXPECT_FALSE(ProjectPackage::unpack(dir.filePath(QStringLiteral("missing.qbp")), dir.path()));
    EXPECT_FALSE(ProjectPackage::unpack(recording, dir.path()));
}

// Entries whose names lead elsewhere are skipped without failing the rest, while damage to the
// project file fails the whole unpacking.
TEST_F(ProjectPackageTest, HostileNamesNeverLeaveTheFolderAndDamageDropsTheProject)
{
    const QString archive = dir.filePath(QStringLiteral("hostile.qbp"));
    // The names cover a parent folder, an absolute path, a subfolder and a backslash; only
    // "ok.txt" and the top-level project file are plain. The entries are stored without
    // compression, so that the project file's text can be found in the archive and altered further
    // down.
    const auto made = runPython(QStringLiteral(R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:
    for n in ['../escape.plist', sys.argv[2] + '/abs.txt', 'a/quiblet.plist', 'a\\b.txt', 'ok.txt']:
        z.writestr(n, b'x')
    z.writestr('quiblet.plist', b'<plist version="1.0"><dict/></plist>' * 4)
)PY"),
                                  {archive, dir.path()});
    ASSERT_TRUE(made.ok()) << made.err.constData();
    // One level deeper than needed, so that "../escape.plist" would land in "work", inside the
    // temporary folder, where the check below looks for it.
    const QString target = dir.filePath(QStringLiteral("work/inner"));
    QDir().mkpath(target);
    EXPECT_TRUE(ProjectPackage::unpack(archive, target));
    // Exactly one project file, the top-level one; the entry "a/quiblet.plist" neither replaces it
    // nor creates a folder.
    EXPECT_EQ(QDir(target).entryList(QDir::Files), (QStringList{QStringLiteral("ok.txt"), QStringLiteral("quiblet.plist")}));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("work/escape.plist"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("abs.txt"))));

    // A flipped byte in the stored project file fails its CRC: no project.
    const auto corrupt = runPython(QStringLiteral(R"PY(
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
at = data.rfind(b'<plist version') + 10
data[at] ^= 0x20
open(sys.argv[1], 'wb').write(bytes(data))
)PY"),
                                   {archive});
    ASSERT_TRUE(corrupt.ok()) << corrupt.err.constData();
    const QString second = dir.filePath(QStringLiteral("work/second"));
    QDir().mkpath(second);
    EXPECT_FALSE(ProjectPackage::unpack(archive, second));
    // Entries unpacked before the failure stay, so "ok.txt" is there, but no damaged project file
    // is left for a later load to find.
    EXPECT_EQ(QDir(second).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ok.txt")});
}

// Two rounds, because the cases differ: in the first the package is created while the folder is
// being packed, in the second a finished Trip.qbp already lies among the folder's files.
TEST_F(ProjectPackageTest, APackageInsideItsProjectFolderDoesNotPackItself)
{
    for (int round = 0; round < 2; ++round) {
        const QString package = ProjectPackage::writePackage(project, project + QStringLiteral("/Trip.zip"));
        ASSERT_EQ(package, project + QStringLiteral("/Trip.qbp"));
        const auto listing = runTool(QStringLiteral("zipinfo"), {QStringLiteral("-1"), package});
        EXPECT_FALSE(listing.out.contains("Trip.qbp")) << listing.out.constData();
    }
}

// Without quiblet.plist there is no project: writePackage returns an empty path and leaves no file
// under the package name, and repointSources returns false.
TEST_F(ProjectPackageTest, NothingIsWrittenWithoutAProjectFile)
{
    QFile::remove(project + QStringLiteral("/quiblet.plist"));
    EXPECT_TRUE(ProjectPackage::writePackage(project, dir.filePath(QStringLiteral("none.zip"))).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.qbp"))));
    EXPECT_FALSE(ProjectPackage::repointSources(project));
}

// Temporaries of saves cut short by a killed process ("quiblet.plist" and a
// dot and six letters, as QSaveFile names them) are never packed, and a
// project that loads removes the stale ones of its own files. Names that
// only look alike stay, and so does a temporary that may still be written.
TEST_F(ProjectPackageTest, InterruptedSavesAreNeitherPackedNorKept)
{
    // The temporaries to clean up belong to files the project itself writes: the project file, a
    // numbered plist, and a picture and a sound with identifier names.
    const QStringList interrupted{
        QStringLiteral("quiblet.plist.AbCdEf"),
        QStringLiteral("1700000000123.plist.QwErTy"),
        QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9.png.zzzzzz"),
        QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9.wav.AbCdEf"),
    };
    // Each name misses the pattern in one way: a file that is not the project's own, three
    // letters, a digit among the six, seven letters, and an extra letter in front.
    const QStringList alike{
        QStringLiteral("notes.txt.AbCdEf"), QStringLiteral("quiblet.plist.AbC"), QStringLiteral("quiblet.plist.Ab1dEf"),
        QStringLiteral("quiblet.plist.AbCdEfG"), QStringLiteral("xquiblet.plist.AbCdEf"),
    };
    // An hour in the past, so that age cannot be what saves the similar names from removal; only
    // their names differ from the stale ones.
    const QDateTime longAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (const QString &name : interrupted + alike) {
        QFile file(project + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?><plist><di");
        // Flushed before the time is set, because a write still pending at closing would set the
        // modification time to now again.
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    // Matches the pattern but has just been written. It must stay out of the package and yet
    // survive loading, since its save may still be running.
    const QString fresh = QStringLiteral("quiblet.plist.NowNow");
    write(QStringLiteral("Projects/Trip/") + fresh, "being written");

    // Packing leaves them all out; zipinfo lists what the package holds.
    const QString packagePath = ProjectPackage::writePackage(project, dir.filePath(QStringLiteral("Trip.qbp")));
    ASSERT_FALSE(packagePath.isEmpty());
    const auto listing = runTool(QStringLiteral("zipinfo"), {QStringLiteral("-1"), packagePath});
    ASSERT_TRUE(listing.ok()) << listing.err.constData();
    const QStringList entries = QString::fromUtf8(listing.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Age plays no part in packing: the fresh temporary is left out like the old ones, while the
    // similar names are packed as ordinary files.
    for (const QString &name : interrupted + QStringList{fresh}) EXPECT_FALSE(entries.contains(name)) << name.toStdString();
    for (const QString &name : alike) EXPECT_TRUE(entries.contains(name)) << name.toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("quiblet.plist")));
    EXPECT_TRUE(entries.contains(QStringLiteral("1700000000123.plist")));

    // Loading removes the stale ones and nothing else.
    { const VideoDataManager document(project); }
    // The document object has already been destroyed here; loading it was enough to remove the
    // files.
    for (const QString &name : interrupted) EXPECT_FALSE(QFile::exists(project + QLatin1Char('/') + name)) << name.toStdString();
    for (const QString &name : alike + QStringList{fresh})
        EXPECT_TRUE(QFile::exists(project + QLatin1Char('/') + name)) << name.toStdString();
}

// A package may declare more than the limit (a setting) or the free disk:
// it is refused before anything is written. An entry whose data outgrow its
// declared size is stopped and leaves no file.
TEST_F(ProjectPackageTest, UnpackingIsBoundedByDeclaredSizesLimitAndDisk)
{
    // The default limit is 4 GiB, that is 4294967296 bytes. The cast comes before the shift
    // because the result does not fit into a 32-bit int.
    EXPECT_EQ(ProjectPackage::maxUnpackedSize(), qint64(4) << 30);
    const QString bomb = dir.filePath(QStringLiteral("bomb.qbp"));
    const QString forged = dir.filePath(QStringLiteral("forged.qbp"));
    const QString huge = dir.filePath(QStringLiteral("huge.qbp"));
    // Three archives are built. In the second, the local header and the central directory are both
    // set to 100 bytes, so they agree with each other and only the data give the real size away.
    // In the third, the loop changes each central directory entry, the project file's included.
    const auto made = runPython(QStringLiteral(R"PY(
import struct, sys, zipfile
project = b'<?xml version="1.0"?><plist version="1.0"><dict/></plist>'
# 8 MiB of zeros deflate to a few kilobytes.
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('quiblet.plist', project)
    z.writestr('media.mov', bytes(8 << 20))
# The central directory says 100 bytes; the data hold 1 MiB.
with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('quiblet.plist', project)
    z.writestr('media.mov', bytes(1 << 20))
data = bytearray(open(sys.argv[2], 'rb').read())
at = data.rfind(b'PK\x01\x02')
assert data[at + 46:at + 55] == b'media.mov'
struct.pack_into('<I', data, at + 24, 100)
local = data.rfind(b'PK\x03\x04')
struct.pack_into('<I', data, local + 22, 100)
open(sys.argv[2], 'wb').write(bytes(data))
# A thousand small entries that each declare almost 4 GiB: terabytes.
with zipfile.ZipFile(sys.argv[3], 'w', zipfile.ZIP_STORED) as z:
    z.writestr('quiblet.plist', project)
    for i in range(1000):
        z.writestr('part%d.bin' % i, b'x')
data = bytearray(open(sys.argv[3], 'rb').read())
at = data.find(b'PK\x01\x02')
while at >= 0:
    struct.pack_into('<I', data, at + 24, 0xFFFFFFF0)
    at = data.find(b'PK\x01\x02', at + 4)
open(sys.argv[3], 'wb').write(bytes(data))
)PY"),
                                {bomb, forged, huge});
    ASSERT_TRUE(made.ok()) << made.err.constData();
    // Confirms the premise: the package is under 64 KiB although it unpacks to 8 MiB, so its own
    // size says nothing about the space needed.
    ASSERT_LT(QFileInfo(bomb).size(), 64 * 1024);

    auto &defaults = platform::UserDefaults::standard();
    // In alphabetical order, because entryList sorts by name by default and the lists are compared
    // as they are.
    const QStringList both{QStringLiteral("media.mov"), QStringLiteral("quiblet.plist")};
    struct Row {
        const char *what;
        QString package;
        // In bytes; 0 stands for no setting, which leaves the default limit in force.
        qint64 limit;
        bool unpacks;
        // The files expected in the target afterwards, whether or not unpacking succeeded.
        QStringList left;
    } const rows[] = {
        {"within the default limit", bomb, 0, true, both},
        {"declared sizes above the limit", bomb, 4 << 20, false, {}},
        {"a limit just above the declared sizes", bomb, (8 << 20) + 1024, true, both},
        {"an entry larger than it declares", forged, 0, true, {QStringLiteral("quiblet.plist")}},
        {"declared sizes beyond the free disk", huge, qint64(1) << 62, false, {}},
    };
    int n = 0;
    // The media declare 8388608 bytes. A limit of 4194304 refuses them, while 8389632 leaves 1024
    // bytes to spare for the small project file. The forged package still counts as unpacked,
    // because its project file is intact and only the oversized entry is dropped. The last package
    // declares about 4.3 terabytes, far below its limit of 1 << 62, so only the comparison with
    // the free disk can refuse it.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A row without a limit removes the setting, so the value of the row before does not carry
        // over.
        if (row.limit > 0) defaults.setObject(ProjectPackage::maxUnpackedSizeKey(), row.limit);
        else defaults.removeObjectForKey(ProjectPackage::maxUnpackedSizeKey());
        // A new numbered folder for each row, so leftovers of one cannot appear in the list of the
        // next.
        const QString target = dir.filePath(QStringLiteral("unpacked/%1").arg(n++));
        QDir().mkpath(target);
        EXPECT_EQ(ProjectPackage::unpack(row.package, target), row.unpacks);
        EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), row.left);
    }
    defaults.removeObjectForKey(ProjectPackage::maxUnpackedSizeKey());
}
