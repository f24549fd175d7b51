/*
 * Runs the checks from cheapest to costliest and stops at the first failure, so a non-empty error
 * goes with a null picture.
 */
#include "app/export/ExportPictureFile.h"

#include "platform/foundation/PictureSizeGuard.h"
#include "strokara/canvas/ImageOperations.h"

#include <QtCore/QFile>

namespace ExportPictureFile {

Result read(const QString &path)
{
    if (path.isEmpty())
        return {{}, QStringLiteral("no picture file")};
    // Comes before readAll(), so a refused picture is neither loaded whole nor decoded.
    if (!platform::isPictureSizeAcceptable(path))
        return {{}, QStringLiteral("unreadable or too large picture")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("cannot read: %1").arg(file.errorString())};
    const QImage decoded = strokara::ImageOperations::imageWithData(file.readAll());
    if (decoded.isNull())
        return {{}, QStringLiteral("not a picture")};
    return {decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied), {}};
}

} // namespace ExportPictureFile
