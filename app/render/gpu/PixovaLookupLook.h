#pragma once
// A lookup look: a filter group around the stock lookup filter whose second
// input is the look's lookup picture (a still picture input). Making it does
// no GPU work: the picture is sent to the lookup filter on the processing
// queue just before the first frame that enters the group, in the context
// the chain works in (again should that context change). A frame that
// enters the group is mapped through the picture. An output view can take
// the picture and apply it in its own draw (GPUFilterManager).

#include "platform/gpu/PixovaFilterGroup.h"

#include <QtGui/QImage>

namespace platform::gpu {
class PixovaLookupFilter;
class PixovaPicture;
}

class PixovaLookupLook : public platform::gpu::PixovaFilterGroup {
public:
    explicit PixovaLookupLook(const QImage &lookupPicture);
    // The look of that picture resource; null (logged) when it is missing.
    static std::shared_ptr<PixovaLookupLook> create(const QString &pictureFileName);

    const std::shared_ptr<platform::gpu::PixovaPicture> &lookupImageSource() const { return m_lookupImageSource; }
    const QImage &lookupPicture() const { return m_lookupPicture; }
    float intensity() const;

    void newFrameReadyAtTime(double frameTime, int textureIndex) override;

private:
    // Processing queue: the context the picture was last sent in.
    quint64 m_pictureSentIn = 0;
    QImage m_lookupPicture;
    std::shared_ptr<platform::gpu::PixovaPicture> m_lookupImageSource;
    std::shared_ptr<platform::gpu::PixovaLookupFilter> m_lookup;
};
