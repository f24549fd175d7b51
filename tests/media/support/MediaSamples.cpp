/*
 * Sample makers build a path from their parameters, return it at once if the file exists, and
 * otherwise have ffmpeg write it through makeSample, which ends in a rename. Samples go to the
 * shared samplesFolder(), while extracted frames, truncated copies and comparison pictures go to
 * the process's own folder(). External tools run through runTool, and a failure comes back as an
 * empty path, null image, empty object or zero, so callers must check. The two waiting helpers
 * keep the Qt event loop turning and need a running QCoreApplication.
 */
#include "tests/media/support/MediaSamples.h"

#include "tests/support/ExternalTool.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QFileInfo>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>

namespace quiblet::test {

// The directory is made on the first call and removed with its contents when the static is
// destroyed at process exit, so paths below it must not outlive the process.
QString MediaSamples::folder()
{
    static std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    return dir->path();
}

QString MediaSamples::samplesFolder()
{
    static const QString path = [] {
        const QString folder = quiblet::test::outputFolder("QUIBLET_MEDIA_SAMPLES_DIR");
        QDir().mkpath(folder);
        return folder;
    }();
    return path;
}

namespace {

// ffmpeg writes `path` under a temporary name first, so that test processes
// running at once never see a half-written sample.
bool makeSample(const QString &path, QStringList arguments)
{
    // The temporary file lies in the target's own folder so that the rename stays on one file
    // system. The process id keeps parallel makers apart, and the suffix stays last because ffmpeg
    // picks the container from it: tone_0.5s.m4a made by process 42 is first .tone_0.5s.42.m4a.
    const QFileInfo info(path);
    const QString temporary = info.absolutePath() + QStringLiteral("/.%1.%2.%3")
                                                        .arg(info.completeBaseName())
                                                        .arg(QCoreApplication::applicationPid())
                                                        .arg(info.suffix());
    // The output name must come last, since ffmpeg applies the options before it to that output.
    arguments.append(temporary);
    // std::rename replaces an existing target on POSIX, where QFile::rename would refuse. Two
    // processes making the same sample can therefore both succeed.
    const bool made = MediaSamples::ffmpeg(arguments) && std::rename(QFile::encodeName(temporary).constData(),
                                                                     QFile::encodeName(path).constData()) == 0;
    // After a successful rename there is nothing left to remove; after a failure this clears the
    // partial file.
    QFile::remove(temporary);
    return made;
}

} // namespace

bool MediaSamples::ffmpeg(const QStringList &arguments)
{
    // With -y ffmpeg overwrites an existing output instead of asking on the terminal.
    const ToolResult result =
        runTool(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
    if (!result.ok()) qWarning("ffmpeg failed: %s", result.err.constData());
    return result.ok();
}

// Every field of the recipe is part of the file name, so a new field has to be added there too, or
// different recipes would share one file. The default recipe gives
// video_2s_320x240_25fps_sound_r0.mp4.
QString MediaSamples::video(const VideoRecipe &recipe)
{
    const QString base = QStringLiteral("video_%1s_%2x%3_%4fps_%5_r%6")
                             .arg(recipe.seconds)
                             .arg(recipe.size.width())
                             .arg(recipe.size.height())
                             .arg(recipe.frameRate)
                             .arg(recipe.withAudio ? QStringLiteral("sound") : QStringLiteral("mute"))
                             .arg(recipe.rotateTag);
    const QString path = samplesFolder() + QLatin1Char('/') + base + QLatin1Char('.') + recipe.extension;
    // An existing sample is used as it is. Changed ffmpeg arguments below take effect only once
    // the old file is gone or its name changes.
    if (QFile::exists(path)) return path;
    // A tagged sample is remuxed from the untagged one, which the recursive call makes if needed;
    // with rotateTag 0 the recursion ends after one level. Stream copy leaves the coded pictures
    // and sound as they were.
    if (recipe.rotateTag) {
        VideoRecipe plainSpec = recipe;
        plainSpec.rotateTag = 0;
        const QString plain = video(plainSpec);
        if (plain.isEmpty()) return {};
        if (!makeSample(path, {QStringLiteral("-i"), plain, QStringLiteral("-c"), QStringLiteral("copy"),
                               QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=%1").arg(recipe.rotateTag)}))
            return {};
        return path;
    }
    // Picture and sound sources get the same text, 2.0 becoming "2.000", so both are asked for the
    // same length.
    const QString duration = QString::number(recipe.seconds, 'f', 3);
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4")
                         .arg(recipe.size.width())
                         .arg(recipe.size.height())
                         .arg(recipe.frameRate)
                         .arg(duration)};
    if (recipe.withAudio)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(duration);
    // In yuv420p the colour planes have half the width and height, so libx264 needs even sizes in
    // the recipe.
    args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset") << QStringLiteral("ultrafast")
         << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p");
    if (recipe.withAudio) args << QStringLiteral("-c:a") << QStringLiteral("aac");
    if (!makeSample(path, args)) return {};
    return path;
}

// No codec is named, so ffmpeg takes its default for the extension's container.
QString MediaSamples::audio(double seconds, const QString &extension)
{
    const QString path = samplesFolder() + QStringLiteral("/tone_%1s.").arg(seconds) + extension;
    if (QFile::exists(path)) return path;
    if (!makeSample(path, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=330:sample_rate=44100:duration=%1").arg(seconds, 0, 'f', 4)}))
        return {};
    return path;
}

QString MediaSamples::gif(int frames, int frameRate, QSize size)
{
    const QString path = samplesFolder() + QStringLiteral("/anim_%1f_%2fps_%3x%4.gif")
                                        .arg(frames).arg(frameRate).arg(size.width()).arg(size.height());
    if (QFile::exists(path)) return path;
    // This testsrc2 has no duration and would run for ever; -frames:v is what ends it. GIF delays
    // are whole hundredths of a second, so 25 fps gives exactly 4, while 30 fps cannot be met
    // exactly.
    if (!makeSample(path, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc2=size=%1x%2:rate=%3").arg(size.width()).arg(size.height()).arg(frameRate),
                           QStringLiteral("-frames:v"), QString::number(frames)}))
        return {};
    return path;
}

// Opening for writing truncates, so a second call with the same name replaces the first file.
QString MediaSamples::file(const QString &name, const QByteArray &bytes)
{
    const QString path = folder() + QLatin1Char('/') + name;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return {};
    return path;
}

// The cut is rounded down to whole bytes: 1001 bytes at 0.5 keep the first 500. An unreadable
// source gives an empty path.
QString MediaSamples::truncatedCopy(const QString &path, double fraction, const QString &name)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = in.readAll();
    return file(name, all.left(static_cast<qsizetype>(all.size() * fraction)));
}

// The extra options go before the path. Output that is not JSON parses to an empty object, so
// callers find missing keys rather than an error.
QJsonObject MediaSamples::probe(const QString &path, const QStringList &extra)
{
    const ToolResult result = runTool(QStringLiteral("ffprobe"),
                                      QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                                                  QStringLiteral("json"), QStringLiteral("-show_format"), QStringLiteral("-show_streams")}
                                          + extra + QStringList{path});
    return QJsonDocument::fromJson(result.out).object();
}

double MediaSamples::probedDuration(const QString &path)
{
    return probe(path).value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
}

QJsonObject MediaSamples::probedVideoStream(const QString &path)
{
    for (const QJsonValue stream : probe(path).value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String("video")) return stream.toObject();
    }
    return {};
}

// The default QSize is invalid and so counts as empty, which leaves the picture unscaled. The
// counter gives each call its own file, starting with reference_1.png.
QImage MediaSamples::referenceFrame(const QString &path, QSize size)
{
    static int counter = 0;
    const QString out = folder() + QStringLiteral("/reference_%1.png").arg(++counter);
    QStringList args{QStringLiteral("-i"), path, QStringLiteral("-frames:v"), QStringLiteral("1")};
    if (!size.isEmpty()) args << QStringLiteral("-vf") << QStringLiteral("scale=%1:%2").arg(size.width()).arg(size.height());
    args << out;
    if (!ffmpeg(args)) return {};
    return QImage(out);
}

QImage MediaSamples::seekFrame(const QString &path, double seconds)
{
    static int counter = 0;
    const QString out = folder() + QStringLiteral("/seek_%1.png").arg(++counter);
    // With -ss before -i ffmpeg seeks in the input, then decodes from an earlier key frame and
    // drops frames up to the wanted time. If no picture gets written, as for a time past the end,
    // the result is null.
    if (!ffmpeg({QStringLiteral("-ss"), QString::number(seconds, 'f', 6), QStringLiteral("-i"), path,
                 QStringLiteral("-frames:v"), QStringLiteral("1"), out}))
        return {};
    return QImage(out);
}

QImage MediaSamples::numberedFrame(const QString &path, int index)
{
    static int counter = 0;
    const QString out = folder() + QStringLiteral("/numbered_%1.png").arg(++counter);
    // The backslash keeps the comma inside the expression; a bare one would start a new filter.
    // Numbering starts at 0, so index 0 is the first frame.
    if (!ffmpeg({QStringLiteral("-i"), path, QStringLiteral("-vf"), QStringLiteral("select=eq(n\\,%1)").arg(index),
                 QStringLiteral("-frames:v"), QStringLiteral("1"), out}))
        return {};
    return QImage(out);
}

double MediaSamples::psnr(const QImage &a, const QImage &b)
{
    if (a.isNull() || a.size() != b.size()) return 0;
    static int counter = 0;
    const QString first = folder() + QStringLiteral("/psnr_a_%1.png").arg(++counter);
    // The counter was already raised for the first name, so both files of a pair carry the same
    // number.
    const QString second = folder() + QStringLiteral("/psnr_b_%1.png").arg(counter);
    if (!a.convertToFormat(QImage::Format_RGB32).save(first) || !b.convertToFormat(QImage::Format_RGB32).save(second))
        return 0;
    // ffmpeg() is not used here because its "-v error" would silence the summary line that the
    // result is read from.
    const ToolResult result = runTool(QStringLiteral("ffmpeg"),
                                      {QStringLiteral("-hide_banner"), QStringLiteral("-i"), first, QStringLiteral("-i"),
                                       second, QStringLiteral("-lavfi"), QStringLiteral("psnr"), QStringLiteral("-f"),
                                       QStringLiteral("null"), QStringLiteral("-")});
    // "... PSNR r:.. g:.. b:.. average:41.23 min:.. max:.."
    const qsizetype at = result.err.lastIndexOf("average:");
    if (!result.ok() || at < 0) return 0;
    // "average:" has 8 characters, so the text from at + 8 up to the next space is the number,
    // 41.23 in the line above.
    const QByteArray value = result.err.mid(at + 8).split(' ').front().trimmed();
    // Identical pictures have no error and an infinite PSNR; 100 keeps it finite for comparisons.
    if (value == "inf") return 100;
    return value.toDouble();
}

// The condition is tested before the clock, so one that already holds succeeds without running any
// events, even with a timeout of 0.
bool MediaSamples::waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is pending, so the short sleep keeps the loop
        // from taking a whole core.
        QThread::msleep(2);
    }
    return true;
}

// Unlike waitUntil this has no early end, which suits tests that something does not happen.
void MediaSamples::spin(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

double MediaSamples::meanDifference(const QImage &a, const QImage &b)
{
    // Two null images have equal sizes, so the null test is needed to avoid dividing by zero at
    // the end.
    if (a.size() != b.size() || a.isNull()) return 255;
    // RGB32 holds one QRgb per pixel, which the casts of the scan lines below depend on.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double total = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            total += std::abs(qRed(p[column]) - qRed(q[column])) + std::abs(qGreen(p[column]) - qGreen(q[column]))
                     + std::abs(qBlue(p[column]) - qBlue(q[column]));
        }
    }
    // Three components per pixel: in a 2x1 picture where one pixel differs by 30 in red only, the
    // result is 30 / (3 * 2) = 5.
    return total / (3.0 * x.width() * x.height());
}

} // namespace quiblet::test
