/*
 * Converts between the editor's values and their text or bitmap forms, with no state beyond one
 * shared MIME database. A time text takes two steps: timeTextParts splits the seconds into whole
 * seconds and a rounded tenth, then timeIntervalToString spreads them over hours, minutes and
 * seconds for the integer formatter. Colour calls go on to the platform helpers, and orientation
 * is asked of SourceMediaServices. The bitmap makers give a null image for an empty size, so
 * callers have to test for it.
 */
#include "app/model/sources/Model.h"

#include "app/model/sources/SourceMediaServices.h"
#include "app/model/sources/SourceType.h"
#include "platform/foundation/ColorText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>
#include <QtCore/QSysInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <QtGui/QTransform>

#include <algorithm>
#include <cmath>

namespace {

// printf-style formatting of 64-bit integer arguments only: flags "-" and
// "0", a width, any length modifier, conversions d, i, u, x, X and "%%".
// Anything else is copied as written, so no format can read past the
// arguments given.
QString formatIntegers(const QString &format, const qint64 *values, int count)
{
    // i stands on the character being handled while j runs ahead over a possible conversion. With
    // the values 0, 1, 5, 3 the format "%02d:%02d:%02d.%0d" gives "00:01:05.3": the last
    // conversion has the zero flag but no width, so nothing is padded.
    QString out;
    int next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        if (j < format.size() && format.at(j) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i = j;
            continue;
        }
        bool zero = false, left = false;
        while (j < format.size() && (format.at(j) == QLatin1Char('0') || format.at(j) == QLatin1Char('-'))) {
            if (format.at(j) == QLatin1Char('0')) zero = true; else left = true;
            ++j;
        }
        int width = 0;
        while (j < format.size() && format.at(j).isDigit()) {
            // Capping at 64 after each digit keeps the multiplication from overflowing and bounds
            // the padding a format can ask for.
            width = std::min(width * 10 + format.at(j).digitValue(), 64);
            ++j;
        }
        while (j < format.size() && QStringLiteral("hlzjtqL").contains(format.at(j))) ++j;
        if (j >= format.size() || !QStringLiteral("diuxX").contains(format.at(j))) {
            // Copies up to, but not including, the character that stopped the scan, which the loop
            // then handles as ordinary text. "%5s" comes out unchanged this way, and no value is
            // used up.
            out += format.mid(i, j - i);
            i = j - 1;
            continue;
        }
        const QChar conversion = format.at(j);
        // Conversions beyond the given values print 0 instead of reading past the array.
        const qint64 value = next < count ? values[next] : 0;
        ++next;
        QString digits;
        // Hex and unsigned output reinterpret a negative value as 64 unsigned bits, so -1 in hex
        // is sixteen f digits.
        if (conversion == QLatin1Char('x')) digits = QString::number(quint64(value), 16);
        else if (conversion == QLatin1Char('X')) digits = QString::number(quint64(value), 16).toUpper();
        else if (conversion == QLatin1Char('u')) digits = QString::number(quint64(value));
        else digits = QString::number(value);
        // Left alignment wins over the zero flag, since zeros added on the right would change the
        // number.
        if (left) {
            digits = digits.leftJustified(width, QLatin1Char(' '));
        } else if (zero && digits.startsWith(QLatin1Char('-'))) {
            // The sign stays in front of the zeros: -5 with width 4 becomes "-005".
            digits = QLatin1Char('-') + digits.mid(1).rightJustified(width - 1, QLatin1Char('0'));
        } else {
            digits = digits.rightJustified(width, zero ? QLatin1Char('0') : QLatin1Char(' '));
        }
        out += digits;
        i = j;
    }
    return out;
}

} // namespace

void Model::systemVersionMajorVer(float *major, float *minor, float *patch)
{
    // These defaults stay when the first piece is not a number. A missing second or third piece
    // counts as 0, so "14.5" gives 14, 5, 0.
    float parts[3] = {10, 0, 0};
    const QStringList pieces = QSysInfo::productVersion().split(QLatin1Char('.'));
    bool ok = false;
    const int first = pieces.value(0).toInt(&ok);
    if (ok) {
        parts[0] = float(first);
        parts[1] = float(pieces.value(1).toInt());
        parts[2] = float(pieces.value(2).toInt());
    }
    if (major) *major = parts[0];
    if (minor) *minor = parts[1];
    if (patch) *patch = parts[2];
}

QString Model::getHexByDecimal(qint64 value)
{
    // At most nine digits: the low 36 bits.
    const quint64 kept = quint64(value) & 0xFFFFFFFFFull;
    // A negative value wraps around before the mask, so -1 gives "FFFFFFFFF".
    return QString::number(kept, 16).toUpper();
}

QString Model::colorStringWithValue(double component)
{
    return platform::colorComponentHex(component);
}

QString Model::hexStringWithColor(const QColor &color)
{
    return platform::hexStringWithColor(color);
}

QString Model::hexStringWithAlphaColor(const QColor &color)
{
    return platform::hexStringWithAlphaColor(color);
}

QColor Model::colorWithHexString(const QString &text)
{
    return platform::colorWithHexString(text);
}

qint32 Model::sourceTypeWithFilePath(const QString &path)
{
    // Only the extension counts, not the content, so the file need not exist. A path without an
    // extension takes the same video default as an unknown one.
    const QString suffix = QFileInfo(path).suffix();
    static const QMimeDatabase database;
    const QList<QMimeType> types = suffix.isEmpty()
                                       ? QList<QMimeType>()
                                       : database.mimeTypesForFileName(QStringLiteral("x.") + suffix);
    // An extension the system does not know counts as a video.
    if (types.isEmpty()) return SourceType::TypeVideo;
    // When an extension fits several MIME types, the first one decides.
    const QString mime = types.first().name();
    if (mime.contains(QLatin1String("video"))) return SourceType::TypeVideo;
    if (mime.contains(QLatin1String("audio"))) return SourceType::TypeAudio;
    if (mime.contains(QLatin1String("image"))) return SourceType::TypePicture;
    return SourceType::TypeOther;
}

QImage Model::createContextWithSize(const QSizeF &size)
{
    // Fractions are dropped and negative sides become 0, so 0.9 x 50 ends as a null image.
    const int width = std::max(0, int(size.width()));
    const int height = std::max(0, int(size.height()));
    if (width == 0 || height == 0) return {};
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    // New QImage memory is uninitialised; without the fill the bitmap would show random pixels.
    image.fill(Qt::transparent);
    return image;
}

QImage Model::generationImageWithImage(const QImage &image, const QSizeF &size)
{
    const int width = std::max(0, int(size.width()));
    const int height = std::max(0, int(size.height()));
    if (image.isNull() || width == 0 || height == 0) return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage Model::imageWithColor(const QColor &color, const QSizeF &size)
{
    QImage image = createContextWithSize(size);
    if (!image.isNull()) image.fill(color.isValid() ? color : QColor(Qt::transparent));
    return image;
}

QImage Model::imageCompressionWithFilePath(const QString &path, const QSizeF &)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo taken sideways is read upright.
    reader.setAutoTransform(true);
    // The decoded picture is used as it is: re-encoding an opaque picture as
    // JPEG would only lose quality.
    return reader.read();
}

qint32 Model::orientationForTrack(const QString &moviePath)
{
    return SourceMediaServices::shared().videoOrientation(moviePath);
}

QImage Model::image(const QImage &picture, qint32 rotation)
{
    if (picture.isNull() || rotation == 3) return picture;
    QTransform turn;
    if (rotation == 4) turn.rotate(180);
    else if (rotation == 2) turn.rotate(-90);   // a quarter turn counter-clockwise on screen
    else turn.rotate(90);                        // a quarter turn clockwise on screen
    // Quarter and half turns move whole pixels, so the fast mode loses no quality. A quarter turn
    // swaps width and height.
    return picture.transformed(turn, Qt::FastTransformation);
}

void Model::timeTextParts(float seconds, qint64 *wholeOut, qint64 *tenthsOut)
{
    // Out-of-range times are shown as 0 rather than overflowing.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e15f) seconds = 0;
    // 59.97 splits into 59 and about 97 hundredths, which round to 10 tenths; the carry below
    // turns that into 60 and 0.
    qint64 whole = qint64(seconds);
    const float fraction = (seconds - float(whole)) * 100.0f;
    qint64 tenths = qint64(std::round(double(fraction) / 10.0));
    if (tenths == 10) {
        whole += 1;
        tenths = 0;
    }
    if (wholeOut) *wholeOut = whole;
    if (tenthsOut) *tenthsOut = tenths;
}

QString Model::timeIntervalToString(float seconds, const QString &format)
{
    qint64 whole = 0;
    qint64 tenths = 0;
    timeTextParts(seconds, &whole, &tenths);
    // 3725.4 seconds become 1, 2, 5 and 4. Hours are not wrapped at 24.
    const qint64 values[4] = {whole / 3600, (whole % 3600) / 60, whole % 60, tenths};
    return formatIntegers(format, values, 4);
}

void Model::getTimeWithSecord(double seconds, double fps, qint64 *hour, qint64 *minute, qint64 *second,
                              qint64 *frame)
{
    // Unlike the tenth of the time text, the frame is cut and not rounded: 1.5 seconds at 25 fps
    // is second 1, frame 12. Null outputs are skipped.
    if (!std::isfinite(seconds)) seconds = 0;
    if (!std::isfinite(fps)) fps = 0;
    const qint64 whole = qint64(seconds);
    if (hour) *hour = whole / 3600;
    if (minute) *minute = (whole % 3600) / 60;
    if (second) *second = whole % 60;
    if (frame) *frame = qint64((seconds - double(whole)) * fps);
}

QSizeF Model::calculateRowHeight(const QString &text, const QFont &font, const QSizeF &size)
{
    // Font metrics need the GUI application's font database.
    if (text.isEmpty() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance())) return {};
    const QFontMetricsF metrics(font);
    const QRectF bounds = metrics.boundingRect(QRectF(QPointF(0, 0), size),
                                               Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    // Rounding up keeps a box of this size from being a fraction of a pixel too small for its
    // text.
    return QSizeF(std::ceil(bounds.width()), std::ceil(bounds.height()));
}

bool Model::isPDFFile(const QString &path)
{
    return QFileInfo(path).suffix().toLower() == QLatin1String("pdf");
}
