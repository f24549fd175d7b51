/*
 * Writes small pictures of known colours to disk, so that a test can tell from single pixels what
 * was drawn. Each maker creates its folder and returns the written file's path, or an empty string
 * when a checked step fails. The GIF takes a detour: numbered PNG frames are saved first and
 * ffmpeg then joins them.
 */
#include "tests/export/AnnotationMedia.h"

#include "tests/media/support/MediaSamples.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace export_test {

QRectF upRect(double x, double yDown, double width, double height, double frameHeight)
{
    // A box 40 tall placed 20 below the top of a 180 frame gets y = 180 - 20 - 40 = 120.
    return QRectF(x, frameHeight - yDown - height, width, height);
}

QString markedSticker(const QString &folder, const QString &name, int side, const QColor &colour,
                      const QColor &marker)
{
    QImage picture(side, side, QImage::Format_ARGB32);
    picture.fill(colour);
    // The temporary painter ends with this statement, so the picture is no longer being painted
    // when it is saved.
    QPainter(&picture).fillRect(QRect(0, 0, side / 5, side / 5), marker);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return QDir().mkpath(folder) && picture.save(path, "PNG") ? path : QString();
}

QString solidGif(const QString &folder, const QString &name, const QStringList &colours, double frameSeconds,
                 QSize size)
{
    if (!QDir().mkpath(folder))
        return {};
    for (qsizetype i = 0; i < colours.size(); ++i) {
        QImage frame(size, QImage::Format_RGB32);
        frame.fill(QColor::fromString(colours[i]));
        if (!frame.save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(name).arg(i)), "PNG"))
            return {};
    }
    const QString pattern = QDir(folder).filePath(name + QStringLiteral("-%d.png"));
    const QString path = QDir(folder).filePath(name + QStringLiteral(".gif"));
    // The rate applies to the input, so it stands before `-i`: 0.1 s a frame gives 10. `-loop 0`
    // repeats endlessly.
    const bool made = quiblet::test::MediaSamples::ffmpeg(
        {"-framerate", QString::number(1.0 / frameSeconds), "-i", pattern, "-loop", "0", path});
    return made ? path : QString();
}

QString damagedPng(const QString &folder, const QString &name)
{
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::magenta);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!QDir().mkpath(folder) || !picture.save(path, "PNG"))
        return {};
    QFile file(path);
    // ReadWrite keeps the bytes already there; WriteOnly alone would empty the file.
    if (!file.open(QIODevice::ReadWrite))
        return {};
    // The header and the size stay; the picture data turns to noise.
    file.seek(40);
    file.write(QByteArray(int(file.size() - 40), '\x5a'));
    return path;
}

} // namespace export_test
