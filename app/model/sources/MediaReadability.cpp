/*
 * Chooses the check by source type, so a duration probe that gives 0 or less, and a type other
 * than the three handled here, both count as unreadable.
 */
#include "app/model/sources/MediaReadability.h"

#include "app/model/sources/OVSource.h"
#include "app/model/sources/SourceMediaServices.h"
#include "platform/foundation/PictureSizeGuard.h"

#include <QtGui/QImageReader>

bool readsAsItsKind(const QString &path, qint32 type)
{
    switch (type) {
    case OVSource::TypePicture:
        // The size limits are checked only once Qt recognises the picture's format.
        return QImageReader(path).canRead() && platform::isPictureSizeAcceptable(path);
    case OVSource::TypeVideo:
        return SourceMediaServices::shared().videoDuration(path) > 0;
    case OVSource::TypeAudio:
        return SourceMediaServices::shared().audioDuration(path) > 0;
    default:
        return false;
    }
}
