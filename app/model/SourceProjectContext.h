#pragma once
// What the source records and the editor state need to know of the open
// project and the project store, without depending on them. The store
// installs an implementation; without one there is no open project.
// Main thread only.

#include <QtCore/QRectF>
#include <QtCore/QVariantMap>

#include <memory>

class OVSource;
class VideoDataManager;

class SourceProjectContext {
public:
    virtual ~SourceProjectContext();

    // The installed context, or null when none is installed.
    static SourceProjectContext *shared();
    static void setShared(std::unique_ptr<SourceProjectContext> context);

    // `contentViewFrame` of the project store; zero without a store.
    virtual QRectF contentViewFrame() const = 0;
    // `scale` of the open project (widened from 32 bits); 0 without one.
    virtual double currentProjectScale() const = 0;
    // The open project (owned by the store), or null.
    virtual VideoDataManager *currentProject() const = 0;
    // Frame rate of the open project; 0 without one.
    virtual qint64 currentFPS() const = 0;
    // The open project's clip transition summary for a track clip; an
    // empty map for none.
    virtual QVariantMap transitionInfoWithSource(const OVSource &source) const = 0;
};
