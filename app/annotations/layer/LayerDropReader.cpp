#include "app/annotations/layer/LayerDropReader.h"

#include "app/model/sources/SourceDragRecord.h"
#include "app/model/sources/StickerDragRecord.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>

#include <sys/stat.h>

namespace annotations {

bool LayerDropReader::isOffered(const QMimeData &mimeData)
{
    return mimeData.hasUrls() || mimeData.hasFormat(StickerDragRecord::mimeType())
        || mimeData.hasFormat(SourceDragRecord::mimeType());
}

QStringList LayerDropReader::filesOf(const QMimeData &mimeData)
{
    if (mimeData.hasFormat(SourceDragRecord::mimeType()))
        return {};
    if (mimeData.hasFormat(StickerDragRecord::mimeType())) {
        const std::optional<StickerDragRecord> record = StickerDragRecord::recordFromMimeData(mimeData);
        if (!record || !isLocalRegularFile(record->path()))
            return {};
        return {record->path()};
    }
    QStringList files;
    for (const QUrl &url : mimeData.urls()) {
        // Only file URLs of this machine: no host, no other scheme.
        if (!url.isValid() || url.scheme() != QLatin1String("file") || !url.host().isEmpty())
            continue;
        const QString path = url.toLocalFile();
        if (isLocalRegularFile(path))
            files.append(path);
    }
    return files;
}

bool LayerDropReader::isLocalRegularFile(const QString &path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace annotations
