#pragma once
// The document as its source records see it. Each document owns one and
// gives it to every record it loads or adds; records hold it weakly, so a
// record of a closed document asks nothing. The project store tells the
// open document the frame it is shown in. Main thread only.

#include "app/model/sources/SourceProjectContext.h"

class VideoDataManager;

class DocumentProjectContext : public SourceProjectContext {
public:
    // `document` owns this context and outlives it.
    explicit DocumentProjectContext(VideoDataManager &document);

    QRectF contentViewFrame() const override { return m_contentViewFrame; }
    void setContentViewFrame(const QRectF &frame) { m_contentViewFrame = frame; }
    double currentProjectScale() const override;
    VideoDataManager *currentProject() const override { return &m_document; }
    qint64 currentFPS() const override;
    QVariantMap transitionInfoWithSource(const OVSource &source) const override;

private:
    VideoDataManager &m_document;
    QRectF m_contentViewFrame;
};
