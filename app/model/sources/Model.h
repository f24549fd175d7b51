#pragma once
// Stateless helpers of the whole editor: colours as hex text, the media
// type of a file, the operating-system version, time texts, picture
// conversions and the text size of a string. Class operations only; any
// thread.

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>

class Model {
public:
    Model() = delete;

    // The running system's version (from QSysInfo; 10, 0, 0 when unknown).
    // Null outputs are skipped.
    static void systemVersionMajorVer(float *major, float *minor, float *patch);
    // Upper-case hex digits without leading zeros ("0" for 0), at most 9.
    static QString getHexByDecimal(qint64 value);
    // Colours as hex text (platform/foundation/ColorText).
    // Two upper-case hex digits of component x 255, truncated.
    static QString colorStringWithValue(double component);
    // "#RRGGBB"; empty for an invalid colour.
    static QString hexStringWithColor(const QColor &color);
    // "#RRGGBBAA"; empty for an invalid colour.
    static QString hexStringWithAlphaColor(const QColor &color);
    // Reads "#RRGGBB[AA]", "0XRRGGBB[AA]" or the bare digits (trimmed, any
    // case); an invalid QColor for a malformed text.
    static QColor colorWithHexString(const QString &text);
    // 1 video, 2 picture, 3 audio, 0 other, from the extension's MIME type;
    // an extension without a MIME type gives 1.
    static qint32 sourceTypeWithFilePath(const QString &path);

    // A transparent ARGB32 (premultiplied) bitmap of the size (truncated).
    static QImage createContextWithSize(const QSizeF &size);
    // The whole picture stretched into a new bitmap of the size.
    static QImage generationImageWithImage(const QImage &image, const QSizeF &size);
    // A bitmap of the size filled with the colour.
    static QImage imageWithColor(const QColor &color, const QSizeF &size);
    // The picture of a file, decoded (no re-encoding); null when missing or
    // unreadable. `minSize` is not used.
    static QImage imageCompressionWithFilePath(const QString &path, const QSizeF &minSize);
    // Orientation code of the first video track of a movie file (3, 1, 4,
    // 2, or 0), through SourceMediaServices.
    static qint32 orientationForTrack(const QString &moviePath);
    // Turns a picture upright for an orientation code: 3 unchanged, 4 half
    // turn, 2 quarter turn one way, anything else the other way.
    static QImage image(const QImage &picture, qint32 rotation);

    // The time text: whole seconds and a rounded tenth (with carry) filled
    // into a format taking four integers (hours, minutes, seconds, tenths),
    // in printf's syntax ("%02zi:%02zi:%02zi.%zi" or "%02d:%02d:%02d.%0d").
    static QString timeIntervalToString(float seconds, const QString &format);
    // The whole seconds and the rounded tenth (with carry) that the time
    // text shows; two times give the same text exactly when these agree.
    static void timeTextParts(float seconds, qint64 *whole, qint64 *tenths);
    static void getTimeWithSecord(double seconds, double fps, qint64 *hour, qint64 *minute,
                                  qint64 *second, qint64 *frame);
    // Bounding size of the string in the font within `size` (word wrap),
    // rounded up; zero for an empty string.
    static QSizeF calculateRowHeight(const QString &text, const QFont &font, const QSizeF &size);

    // PDF helpers.
    static bool isPDFFile(const QString &path);
};
