#include "app/render/VideoManager.h"

#include "platform/media/MediaProbe.h"

QSizeF VideoManager::getImageSizeFromVideoPath(const QString &path)
{
    const auto info = platform::media::MediaProbe::probe(path);
    if (!info || !info->hasVideo) return QSizeF(0, 0);
    return QSizeF(info->displaySize);
}
