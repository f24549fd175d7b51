/*
 * Reads exported movies back so that tests can check their pictures, streams and leftover files.
 * Frames pass through a raw RGB file made by ffmpeg; it records no dimensions, so the caller must
 * give the movie's true size.
 */
#include "tests/export/MovieFrames.h"

#include "tests/media/support/MediaSamples.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <cstdlib>

namespace export_test {

std::vector<QImage> movieFrames(const QString &path, QSize size)
{
    // Gives each call in this process its own raw file.
    static int counter = 0;
    const QString raw = quiblet::test::MediaSamples::folder() + QStringLiteral("/frames_%1.rgb").arg(++counter);
    if (!quiblet::test::MediaSamples::ffmpeg({"-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", raw})) return {};
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    const qsizetype frameBytes = qsizetype(size.width()) * size.height() * 3;
    std::vector<QImage> frames;
    // A 160 by 90 frame takes 43200 bytes; an incomplete one at the end is dropped.
    for (qsizetype at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        QImage frame(reinterpret_cast<const uchar *>(bytes.constData() + at), size.width(), size.height(),
                     size.width() * 3, QImage::Format_RGB888);
        // The image merely borrows `bytes`, which ends with this function, so a deep copy is kept.
        frames.push_back(frame.copy());
    }
    return frames;
}

QJsonObject probeMovie(const QString &path)
{
    return quiblet::test::MediaSamples::probe(path);
}

QStringList hiddenEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot).filter(QRegularExpression("^\\."));
}

// The tolerance is inclusive and applies per channel; alpha is ignored.
bool near(QRgb pixel, int r, int g, int b, int tolerance)
{
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance
           && std::abs(qBlue(pixel) - b) <= tolerance;
}

bool saveScreenshot(const QImage &image, const QString &name)
{
    const QString folder = quiblet::test::outputFolder("QUIBLET_SCREENSHOT_DIR");
    return QDir().mkpath(folder) && image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace export_test
