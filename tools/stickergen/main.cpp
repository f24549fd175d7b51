// stickergen: draws the built-in sticker packs and writes them into the
// resources folder, or checks that the committed ones match (entry names
// and decoded pixels; ZIP dates and GIF bytes may differ).

#include "platform/foundation/ZipArchive.h"
#include "platform/media/GifReader.h"
#include "tools/stickergen/StickerArt.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>

#include <cstdio>
#include <optional>

namespace {

using namespace stickergen;

// Pads the number to two digits, so that names sort in numeric order: "basic", 3 and "png" give
// "basic-03.png".
QString numbered(const QString &iden, int number, const QString &extension)
{
    return QStringLiteral("%1-%2.%3").arg(iden).arg(number, 2, 10, QLatin1Char('0')).arg(extension);
}

bool savePng(const QImage &image, const QString &path)
{
    // QImage::save does not create missing folders, so the parent path has to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

// Encodes the frames as a looping GIF at 10 frames a second, with one
// palette for the whole animation and transparency below half alpha.
bool encodeGif(const QString &framePattern, const QString &output)
{
    // ffmpeg does not create the output folder either.
    QDir().mkpath(QFileInfo(output).absolutePath());
    QProcess ffmpeg;
    // Error messages from ffmpeg go straight to this tool's stderr; otherwise they would stay
    // unread in the QProcess.
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The frames are split into two streams because palettegen must see the whole animation before
    // paletteuse can map the second copy onto the one palette. The arguments are passed as a list
    // with no shell, so spaces in paths need no quoting.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-framerate", "10", "-i", framePattern, "-filter_complex",
                  "split[a][b];[a]palettegen=reserve_transparent=1:stats_mode=full[p];[b][p]paletteuse=alpha_threshold=128:dither=none",
                  "-loop", "0", "-flags", "+bitexact", "-fflags", "+bitexact", output});
    // waitForFinished is false both when ffmpeg could not be started and when it runs past two
    // minutes. The exit code means something only after a normal exit, so the exit status is
    // tested before it.
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// Draws the pack's files into `folder`/<iden>.
bool drawPack(const QString &iden, const QString &folder, const QString &work)
{
    const QString pack = folder + QLatin1Char('/') + iden;
    if (iden == QLatin1String("expression")) {
        for (int k = 1; k <= kExpressionCount; ++k) {
            // The raw frames go under `work`, not under the pack, because everything inside the
            // pack folder ends up in the archive.
            const QString frames = QStringLiteral("%1/frames-%2").arg(work).arg(k);
            QDir().mkpath(frames);
            // Frames count from 0 with two digits, frame-00.png to frame-09.png, which must stay
            // in step with the frame-%02d.png pattern given to encodeGif.
            for (int f = 0; f < kExpressionFrames; ++f)
                if (!savePng(expressionFrame(k, f, kExpressionFrames), QStringLiteral("%1/frame-%2.png").arg(frames).arg(f, 2, 10, QLatin1Char('0'))))
                    return false;
            // The thumbnail is the first frame of the animation, kept as a PNG.
            if (!savePng(expressionFrame(k, 0, kExpressionFrames), pack + QStringLiteral("/Thumbnail/") + numbered(iden, k, "png")))
                return false;
            if (!encodeGif(frames + QStringLiteral("/frame-%02d.png"), pack + QStringLiteral("/Gif/") + numbered(iden, k, "gif")))
                return false;
        }
        return true;
    }
    // Any name other than "expression" and "basic" is drawn as the label pack. Both of these packs
    // are flat, with no Gif or Thumbnail subfolder.
    const bool basic = iden == QLatin1String("basic");
    for (int k = 1; k <= (basic ? kBasicCount : kLabelCount); ++k)
        if (!savePng(basic ? basicSticker(k) : labelSticker(k), pack + QLatin1Char('/') + numbered(iden, k, "png")))
            return false;
    return true;
}

// Writes "stickers/<iden>.zip" and "images/ic_sticker_<iden>.svg" below
// `resources`.
bool writePack(const QString &iden, const QString &resources)
{
    QTemporaryDir work;
    // The pack is drawn into a temporary folder first, so a failure while drawing leaves the
    // existing archive untouched.
    if (!work.isValid() || !drawPack(iden, work.path() + QStringLiteral("/packs"), work.path())) return false;
    QStringList files;
    QDirIterator walk(work.path() + QStringLiteral("/packs/") + iden, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) files << walk.next();
    // QDirIterator promises no order; sorting makes the order of the entries the same on each run.
    files.sort();
    QDir().mkpath(resources + QStringLiteral("/stickers"));
    const QString archivePath = resources + QStringLiteral("/stickers/") + iden + QStringLiteral(".zip");
    const QString partial = archivePath + QStringLiteral(".part");
    // An earlier run that failed midway may have left a partial file behind.
    QFile::remove(partial);
    auto archive = platform::ZipArchive::create(partial);
    if (!archive) return false;
    const QDir packs(work.path() + QStringLiteral("/packs"));
    // Entry names are relative to the folder above the pack, so they start with the pack name, as
    // in "expression/Gif/expression-01.gif".
    for (const QString &file : files)
        if (!archive->addFile(packs.relativeFilePath(file), file)) return false;
    if (!archive->close()) return false;
    // QFile::rename does not overwrite an existing file, so the old archive is removed first, and
    // only once the new one has closed successfully.
    QFile::remove(archivePath);
    if (!QFile::rename(partial, archivePath)) return false;

    QDir().mkpath(resources + QStringLiteral("/images"));
    QFile icon(resources + QStringLiteral("/images/ic_sticker_") + iden + QStringLiteral(".svg"));
    // An empty icon text counts as a failure too, since the write must store at least one byte.
    return icon.open(QIODevice::WriteOnly | QIODevice::Truncate) && icon.write(packIconSvg(iden).toUtf8()) > 0;
}

// Every picture of an entry (each GIF frame, composed as FFmpeg reads
// it), as ARGB32.
QList<QImage> decodedPictures(const QString &name, const QByteArray &data)
{
    if (name.endsWith(QLatin1String(".gif"))) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("entry.gif"));
        QFile file(path);
        if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) return {};
        // Closing flushes the buffered bytes to disk before the reader opens the same path.
        file.close();
        auto animation = platform::media::GifReader::read(path, true);
        if (!animation) return {};
        QList<QImage> frames;
        for (const QImage &frame : animation->frames) frames << frame.convertToFormat(QImage::Format_ARGB32);
        return frames;
    }
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is taken from the data itself, not from the entry name. Data that cannot be
    // decoded gives an empty list, which differences() reports.
    reader.setDecideFormatFromContent(true);
    QList<QImage> pictures;
    QImage picture;
    while (reader.read(&picture)) pictures << picture.convertToFormat(QImage::Format_ARGB32);
    return pictures;
}

// What is compared of one archive: the sorted entry names, and the decoded pictures under each
// name.
struct Contents {
    QStringList names;
    QHash<QString, QList<QImage>> pictures;
};

std::optional<Contents> readArchive(const QString &path)
{
    auto archive = platform::ZipArchive::open(path);
    if (!archive) return std::nullopt;
    Contents contents;
    for (const platform::ZipArchive::Entry &entry : archive->entries()) {
        // One unreadable entry makes the whole archive count as unreadable.
        const auto data = archive->readEntry(entry.index);
        if (!data) return std::nullopt;
        contents.names << entry.name;
        contents.pictures.insert(entry.name, decodedPictures(entry.name, *data));
    }
    contents.names.sort();
    return contents;
}

// Returns the number of differences found, each printed to stderr. If either archive cannot be
// read, it stops there with 1 and the icon is not compared.
int differences(const QString &iden, const QString &committed, const QString &fresh)
{
    int faults = 0;
    const auto report = [&faults](const QString &what) {
        std::fprintf(stderr, "stickergen: %s\n", qPrintable(what));
        ++faults;
    };
    const QString archive = QStringLiteral("/stickers/") + iden + QStringLiteral(".zip");
    const auto old = readArchive(committed + archive);
    const auto made = readArchive(fresh + archive);
    if (!old || !made) {
        report(iden + QStringLiteral(": an archive cannot be read"));
        return faults;
    }
    // Both lists are sorted, so the order of entries inside the archives does not matter.
    if (old->names != made->names) report(iden + QStringLiteral(": the entry names differ"));
    for (const QString &name : made->names) {
        // A name missing from the committed archive has already been reported by the comparison of
        // names.
        if (!old->pictures.contains(name)) continue;
        const QList<QImage> &a = old->pictures[name];
        const QList<QImage> &b = made->pictures[name];
        // Two entries that both fail to decode would compare equal as empty lists, so an empty one
        // is reported explicitly. Comparing the lists also catches a different number of frames.
        if (a.isEmpty() || a != b) report(name + QStringLiteral(": the pixels differ"));
    }
    const QString icon = QStringLiteral("/images/ic_sticker_") + iden + QStringLiteral(".svg");
    QFile oldIcon(committed + icon), newIcon(fresh + icon);
    // Icons are compared byte for byte, unlike the pictures.
    if (!oldIcon.open(QIODevice::ReadOnly) || !newIcon.open(QIODevice::ReadOnly) || oldIcon.readAll() != newIcon.readAll())
        report(icon + QStringLiteral(" differs"));
    return faults;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool check = args.value(0) == QLatin1String("--check");
    // value() gives an empty string past the end of the list, so "--check" without a folder leads
    // to the usage message.
    const QString resources = args.value(check ? 1 : 0);
    if (resources.isEmpty()) {
        std::fprintf(stderr, "usage: stickergen [--check] <resources folder>\n");
        return 2;
    }
    const QStringList packs{QStringLiteral("expression"), QStringLiteral("basic"), QStringLiteral("label")};
    if (!check) {
        for (const QString &iden : packs)
            if (!writePack(iden, resources)) {
                std::fprintf(stderr, "stickergen: cannot write the pack %s\n", qPrintable(iden));
                return 1;
            }
        return 0;
    }
    // Check mode draws into a temporary folder and only reads from `resources`.
    QTemporaryDir fresh;
    int faults = 0;
    for (const QString &iden : packs) {
        if (!fresh.isValid() || !writePack(iden, fresh.path())) {
            std::fprintf(stderr, "stickergen: cannot draw the pack %s\n", qPrintable(iden));
            return 1;
        }
        // Differences add up over the packs, so one run lists those of all three; only a failure
        // to draw ends it early.
        faults += differences(iden, resources, fresh.path());
    }
    return faults == 0 ? 0 : 1;
}
