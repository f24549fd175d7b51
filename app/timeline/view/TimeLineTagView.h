#pragma once
// One annotation layer's bar in the timeline's bar document: x = start
// time x scale, width = duration x scale, a gradient in the colours of its
// kind with its icon and name, a 2-point "#00FFB4" border while
// highlighted, flat "#CCCCCC" for a muted audio layer.
//
// Pointer (select, trim and position tools; nothing under the zoom tool):
// a press within 20 points of an end trims that end (the left wins on a
// bar under 40 points), elsewhere the select and position tools move the
// bar; the first drag event only records the pointer, each later one
// moves or trims (Shift snaps, BarSnapping), writes the times through the
// delegate and shows the Start/End tooltip; the release rounds the moved
// edges to 0.1 s. A release more than 10 points from the press ends a drag
// (no current source, "UpdatePreview"); otherwise it is a click that
// toggles the selection ("SelectedViewNotification" with the bar when it
// becomes selected). Audio layers keep their media offset (their trims
// record start, duration and trim location for undo). The trim cursor
// shows from 40 points outside an end to 10 points inside it (outside the
// bar the timeline's filter on the document asks showsTrimCursorAt). Main
// thread only.

#include "app/timeline/scale/BarGesture.h"
#include "app/timeline/scale/BarSnapping.h"
#include "app/timeline/view/LayerRowWidget.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QColor>

#include <memory>
#include <optional>
#include <vector>

class OVSource;
class QLabel;
class StartEndTimeView;
class TimeLineTagViewDelegate;
class VideoDataManager;

class TimeLineTagView : public LayerRowWidget {
    Q_OBJECT

public:
    using SourcePtr = std::shared_ptr<OVSource>;

    // Posted with the bar that became selected; other views clear theirs.
    static const QString kSelectedViewNotification; // "SelectedViewNotification"
    // Posted after a drag of a bar.
    static const QString kUpdatePreviewNotification; // "UpdatePreview"
    static const QColor kHighlightColor;
    static const QColor kMutedColor;

    static TimeLineTagView *createWithSourceInfo(const SourcePtr &source, QWidget *parent);
    ~TimeLineTagView() override;

    void setTagInfo(const SourcePtr &source);
    SourcePtr tagInfo() const { return m_source; }
    // The timeline's name for a layer without its own.
    void setTempTagName(const QString &name);
    QString tempTagName() const { return m_tempTagName; }
    QString labelText() const;
    // Bottom colour first; empty for a source of no layer kind.
    QList<QColor> colors() const { return m_colors; }

    TimeLineTagViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(TimeLineTagViewDelegate *delegate) { m_delegate = delegate; }

    // The bar's frame in its document, unrounded (the widget sits at whole
    // points); every change of it is posted for the source's keyframe
    // panel while its keyframes are shown.
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame);

    bool isHighlighted() const { return m_highlighted; }
    // Makes the source the open project's current source, or none.
    void setHighlighted(bool value);
    bool isSelected() const { return m_selected; }
    void setSelected(bool value);

    // Drawn at this opacity while a header drag is under way.
    void setAlphaValue(double alpha);
    double alphaValue() const { return m_alpha; }

    timeline::BarGesture gesture() const { return m_gesture; }
    // Whether the trim cursor shows with the pointer at `point` of the
    // document (outside the bar too: from 40 points beyond an end).
    bool showsTrimCursorAt(QPointF point) const;
    static QCursor trimHoverCursor();
    // The Start/End tooltip while a move or trim shows it, else null.
    StartEndTimeView *startEndView() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    explicit TimeLineTagView(QWidget *parent);
    void hoverAt(double x);
    bool beginTrim(double x);
    void beginMove();
    void recordForUndo();
    void showStartEndView(QPointF globalPoint);
    void removeStartEndView();
    void currentSourceChanged();
    void applyBorder();
    // The playhead, then every other annotation of the open project.
    std::vector<timeline::SnapTarget> snapTargets() const;

    SourcePtr m_source;
    std::shared_ptr<VideoDataManager> m_project;
    QMetaObject::Connection m_projectConnection;
    std::vector<QMetaObject::Connection> m_sourceConnections;
    TimeLineTagViewDelegate *m_delegate = nullptr;
    QString m_tempTagName;
    QList<QColor> m_colors;
    QLabel *m_iconView;
    QLabel *m_nameLabel;
    QRectF m_frame;
    bool m_highlighted = false;
    bool m_selected = false;
    double m_alpha = 1;

    timeline::BarGesture m_gesture = timeline::BarGesture::None;
    bool m_moved = false;
    QPointF m_startPoint;
    std::optional<QPointF> m_prePoint;
    QPointer<StartEndTimeView> m_startEndView;
};
