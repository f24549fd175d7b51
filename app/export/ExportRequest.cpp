/*
 * Checks an export's numbers before anything is made and turns requested times into progress;
 * refusals are built by error(), which puts the message, and the file path when there is one, into
 * the error's userInfo.
 */
#include "app/export/ExportRequest.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kFilePathKey = QStringLiteral("filePath");
const QString kMessageKey = QStringLiteral("message");

} // namespace

platform::Error ExportRequest::check(QSizeF projectSize) const
{
    // The path is a dummy: only an empty answer matters, so pathWithExtension() alone decides
    // which formats are known.
    if (pathWithExtension(QStringLiteral("movie"), format).isEmpty())
        return error(InvalidRequest, QStringLiteral("unknown movie format %1").arg(format));
    if (!(std::isfinite(begin) && std::isfinite(end) && end > begin))
        return error(InvalidRequest, QStringLiteral("the range %1 to %2 holds no frame").arg(begin).arg(end));
    if (!(std::isfinite(fps) && fps > 0))
        return error(InvalidRequest, QStringLiteral("frame rate %1 is not positive").arg(fps));
    // Negated so that a NaN side, for which >= is false, counts as below one pixel.
    const auto belowOnePixel = [](QSizeF s) { return !(s.width() >= 1 && s.height() >= 1); };
    if (belowOnePixel(size))
        return error(InvalidRequest, QStringLiteral("export size %1 x %2 is below one pixel").arg(size.width()).arg(size.height()));
    if (belowOnePixel(projectSize))
        return error(InvalidRequest, QStringLiteral("project size %1 x %2 is below one pixel")
                                         .arg(projectSize.width())
                                         .arg(projectSize.height()));
    return {};
}

QString ExportRequest::pathWithExtension(const QString &path, qint32 format)
{
    switch (format) {
    case 0: return path + QStringLiteral(".mp4");
    case 1: return path + QStringLiteral(".mov");
    default: return {};
    }
}

double ExportRequest::progressAt(double time) const
{
    // With begin 30, end 90 and fps 30, time 2 gives (2 - 1) / 2 = 0.5, reported as 0.49.
    const double share = (time - begin / fps) / ((end - begin) / fps);
    return std::max(0.0, share * kFramePassShare);
}

platform::Error ExportRequest::error(ErrorCode code, const QString &message, const QString &filePath)
{
    platform::Error result{QString::fromLatin1(kErrorDomain), int(code), {{kMessageKey, message}}};
    if (!filePath.isEmpty()) result.userInfo.insert(kFilePathKey, filePath);
    return result;
}
