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
// bar the timeline's filter on the document asks showsTrimCursorAt).
//
// Its context menu (by entry id, LayerBarMenu) edits a text, shows or
// hides the keyframe rows, opens the duration dialog, renames the layer in
// place or deletes it; the canvas item's menu forwards its keyframe and
// duration entries ("willRightSeletedAnnotationNotification"). Under the
// blade tool a mark follows the pointer on the 0.1 s grid ("ShowBladeMark"
// tells the ruler) and a click or Ctrl+B cuts there, Ctrl+[ and Ctrl+]
// trim to it; on the selected bar Ctrl+Alt+A toggles the keyframe rows and
// Ctrl+Alt+[ and Ctrl+Alt+] trim to the playhead. Keys arrive as
// "pressShortcuts" records (releases only, never while text is edited);
// Delete and Backspace are the bar's own key releases. Main thread only.

#include "app/timeline/scale/BarGesture.h"
#include "app/timeline/scale/BarSnapping.h"
#include "app/timeline/scale/LayerKeyTrims.h"
#include "app/timeline/view/LayerBarMenu.h"
#include "app/timeline/view/LayerRowWidget.h"

#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QColor>

#include <memory>
#include <optional>
#include <vector>

class DurationWindowController;
class InputField;
class OVSource;
class QLabel;
class QMenu;
class StartEndTimeView;
class TimeLineTagViewDelegate;
class VideoDataManager;
namespace platform {
struct ShortcutEvent;
}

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

    // ---- Menu, rename and duration (TimeLineTagViewMenu.cpp)
    // Highlights the bar and pops its context menu up at `globalPoint`
    // (nothing under the zoom tool); each action carries its entry id as
    // its data.
    void showContextMenu(QPoint globalPoint);
    QMenu *contextMenu() const;
    void menuAction(timeline::LayerMenuEntry entry);
    // The name field while a rename is under way, else null.
    InputField *renameField() const { return m_renameField; }
    // The duration dialog opened from this bar, else null.
    DurationWindowController *durationController() const;

    // ---- Blade and keys (TimeLineTagViewBlade.cpp)
    // The blade mark while the blade tool hovers over the bar, else null.
    QWidget *trimMarkView() const { return m_trimMarkView; }
    void shortcutsEvent(const platform::ShortcutEvent &event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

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
    void observeNotifications();
    void forwardedMenuItem(const QVariant &record);
    void setKeyFramesShown(bool show);
    void openDurationDialog();
    void beginRename();
    void endRename();
    void trimMarkViewWithPointerX(double x);
    void postBladeMark();
    void removeTrimMark();
    void bladeAtMark();
    // The bar's points per second, from its width and its source's
    // duration (32-bit); 0 when it has none.
    float pointsPerSecond() const;
    // The mark's time from the layer's start (32-bit).
    double markTime() const;
    // Writes trimmed times back and lays the bar out from them, marking the
    // project changed and its play duration recomputed.
    void applyTrim(const timeline::LayerTimes &times);
    timeline::LayerTimes layerTimes() const;
    timeline::LayerMedia layerMedia() const;
    // Ctrl+B, Ctrl+] and Ctrl+[ at the blade mark.
    void markShortcut(const platform::ShortcutEvent &event);
    // Ctrl+Alt+A, Ctrl+Alt+] and Ctrl+Alt+[ on the selected bar.
    void selectedShortcut(const platform::ShortcutEvent &event);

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

    QPointer<QMenu> m_menu;
    QPointer<DurationWindowController> m_durationCtrl;
    InputField *m_renameField = nullptr;
    QString m_origainName;
    QWidget *m_trimMarkView = nullptr;
    double m_markX = 0; // the mark's snapped x in the bar, unrounded
    bool m_bladeCursor = false;
};
