/*
 * Makes the raw material of the sticker tests and inspects what is left on disk. Pictures and
 * archives are returned as bytes, so a test can serve them, write them or compare them with a file
 * later. GIFs and archives pass through a temporary folder that is gone when the function returns.
 * Failures come back as empty bytes or false, and the check is left to the caller.
 */
#include "tests/library/support/StickerFiles.h"

#include "platform/foundation/ZipArchive.h"

#include "tests/support/ExternalTool.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

namespace stickers_test {

// Tests compare a stored file with a second call for the same colour, which relies on the encoder
// giving equal bytes for equal input.
QByteArray pngBytes(const QColor &color, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

QByteArray gifBytes()
{
    // The static runs ffmpeg once per process, and a failed run is remembered as empty too. 0.6
    // seconds at 5 frames a second give 3 frames, enough for an animation.
    static const QByteArray made = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("moving.gif"));
        const auto result = quiblet::test::runTool(
            QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=16x16:rate=5", "-t", "0.6",
                                       "-y", path});
        return result.ok() ? readFile(path) : QByteArray();
    }();
    return made;
}

QByteArray zipBytes(const QList<QPair<QString, QByteArray>> &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pack.zip"));
    auto archive = platform::ZipArchive::create(path);
    if (!archive) return {};
    for (const auto &[name, data] : entries) archive->addData(name, data);
    // The central directory stands at the end of a zip, so the file is read after close() has
    // succeeded, not before.
    if (!archive->close()) return {};
    return readFile(path);
}

bool writeFile(const QString &path, const QByteArray &data)
{
    // The result of mkpath() is not needed: without the folder, open() fails and the function
    // returns false. An existing file is truncated.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList treeOf(const QString &folder)
{
    QStringList tree;
    // Hidden and System bring in dot files, broken links and special files, so leftovers cannot
    // escape a test that expects an exact tree. Folders behind links are not entered.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString relative = QDir(folder).relativeFilePath(path);
        // Asked before isDir(), which follows a link and would report a link to a folder as a
        // plain folder.
        if (info.isSymLink()) relative += QStringLiteral(" -> link");
        else if (info.isDir()) relative += QLatin1Char('/');
        tree.append(relative);
    }
    // The iterator promises no order. Sorting puts a folder ahead of its content, as in "sub/"
    // before "sub/basic-02.png".
    tree.sort();
    return tree;
}

} // namespace stickers_test
