#pragma once
// What the export frame decoder asks to filter a clip's pictures with the
// clip's look and colour adjustments (the clip look pipeline implements it).
// The decoder calls it on the main thread, and for video frames only when
// the clip allows filters and has a look or an adjustment that is not 0.

#include <QtCore/QtGlobal>
#include <QtGui/QImage>

class OVSource;
class QObject;

class SourceFrameFilter {
public:
    virtual ~SourceFrameFilter() = default;

    // A picture clip's picture, filtered once with look `filterType` (0 when
    // the clip does not allow filters) and the clip's adjustments.
    virtual QImage filterPicture(const QImage &picture, qint32 filterType, const OVSource &source) = 0;
    // A video frame filtered with look `filterType` and the clip's
    // adjustments in the context of `outputView`, the view the frame is for.
    virtual QImage filterFrame(const QImage &frame, qint32 filterType, const OVSource &source, QObject *outputView) = 0;
    // The decoder of `source` is done with it (cleaned or gone): what the
    // filter keeps for the clip's frames may go.
    virtual void releaseClip(const OVSource &source) { (void)source; }
};
