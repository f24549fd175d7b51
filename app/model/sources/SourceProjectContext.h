#pragma once
// What a source record needs to know of its project, without depending on
// it: the document implements it and gives it to every record it loads or
// adds (OVSource::setProjectContext). The editor state asks the open
// project's context the same questions. Main thread only.

#include <QtCore/QRectF>
#include <QtCore/QVariantMap>

class OVSource;
class VideoDataManager;

class SourceProjectContext {
public:
    virtual ~SourceProjectContext();

    // The frame of the preview's content area the project is shown in;
    // zero while it is not shown.
    virtual QRectF contentViewFrame() const = 0;
    // `scale` of the project (widened from 32 bits).
    virtual double currentProjectScale() const = 0;
    // The project itself (owned by the project store), or null.
    virtual VideoDataManager *currentProject() const = 0;
    // Frame rate of the project.
    virtual qint64 currentFPS() const = 0;
    // The project's clip transition summary for a track clip; an empty map
    // for none.
    virtual QVariantMap transitionInfoWithSource(const OVSource &source) const = 0;
};
