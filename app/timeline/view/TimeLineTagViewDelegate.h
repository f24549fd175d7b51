#pragma once
// What a layer bar asks of the timeline.

#include <QtGui/QCursor>

#include <memory>

class OVSource;
class QWidget;
class TimeLineTagView;

class TimeLineTagViewDelegate {
public:
    virtual ~TimeLineTagViewDelegate() = default;
    // Writes the bar's frame back as start time and duration.
    virtual void frameChangeWithOVSource(const std::shared_ptr<OVSource> &source, TimeLineTagView *bar,
                                         bool isLeft) = 0;
    // Sets the bar's width from its source's duration; the play duration
    // follows.
    virtual void resetDurationWithTagView(TimeLineTagView *bar) = 0;
    // Shows the cursor over the whole timeline until the release.
    virtual void willChnageCursor(const QCursor &cursor) = 0;
    // The end of every release on a bar.
    virtual void tagViewMouseUp() = 0;
    // The view the Start/End tooltip lies in.
    virtual QWidget *tagViewHost() = 0;
    // Records the removal for undo, removes the bar's layer and posts
    // "Delete"; the rows rebuild from the post.
    virtual void removeAnnotation(TimeLineTagView *bar) = 0;
    // Expands or collapses the layer's keyframe rows; the bar has set its
    // source's isShowKeyFrames to `show` before.
    virtual void isShowKeyFramePanel(bool show, TimeLineTagView *bar) = 0;
    // Scrolls the rows vertically to the bar.
    virtual void scrollToCurrentLocation(TimeLineTagView *bar) = 0;
};
