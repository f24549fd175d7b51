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
};
