#pragma once
// The view of one track clip in its clip row: a rounded box with a strip
// of thumbnails, the clip's length ("%0.1fs", blue below speed 1, red
// above), a sound tag and a look tag; grey, or amber with a green border
// when highlighted. It turns pointer and key input into trims, moves,
// cuts, keyframe-row toggles, replacement, deletion and speed changes: it
// changes the clip itself only for trims, the bracket keys and the
// keyframe-row flag, and hands everything that rearranges the track to
// its row (`MaterialViewDelegate`).
//
// Pointer input follows the timeline tool (`currentCursorType` of
// GeneralModel: 1 select, 2 trim, 3 position, 4 blade, 5 zoom; nothing
// under the zoom tool): the outer 10 points are trim zones (not with the
// position tool), a press elsewhere moves, a click toggles the selection
// (the project's current source follows 0.2 s later), and the blade tool
// cuts at its mark on the row's 0.1 s grid. Every trim or move records the
// track's state for undo at its press.
//
// Thumbnails are made only inside the published visible rectangle
// (`materailVisibleRect`), tile i showing media time trimLocation +
// speed x (i x scaleMark + s) (reversed clips: trimLocation + speed x
// (duration - e)).
//
// Owned by its row's document view; the mark and the Start/End tooltip
// are children of that document too. Works on the project open when it
// was made. Main thread only.

#include "app/preview/ClipMenuItem.h"
#include "app/timeline/parts/StartEndTimeView.h"
#include "app/tracks/dialogs/SpeedWindowController.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

class MaterialViewDelegate;
class OVSource;
class QLabel;
class ThumbnailImageView;
class VideoDataManager;

namespace platform {
struct ShortcutEvent;
}

class MaterialView : public QWidget {
    Q_OBJECT

public:
    using SourcePtr = std::shared_ptr<OVSource>;

    static const QString kSelectedViewNotification; // "SelectedViewNotification", the selected view
    static const QString kUpdatePreviewNotification; // "UpdatePreview"
    static const QString kReplaceSourceNotification; // "ReplaceSourceNotification", the new source
    // Posted by the workspace's Delete item with the source to delete.
    static const QString kRemoveSourceNotification; // "removeSource"
    static constexpr double kEdgeZone = 10;

    enum MouseEvent { NoDrag = 0, HeadTrim = 1, TailTrim = 2, Move = 4 };

    explicit MaterialView(QWidget *parent = nullptr);
    ~MaterialView() override;

    SourcePtr source() const { return m_source; }
    void setSource(const SourcePtr &source);
    MaterialViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(MaterialViewDelegate *delegate) { m_delegate = delegate; }
    bool isDisable() const { return m_disable; }
    void setDisable(bool disable);
    // Seconds of the clip the view shows; the label shows them.
    double duration() const { return m_duration; }
    void setDuration(double seconds);
    // Lays out the thumbnail strip: tile width in points, seconds per tile,
    // and the second of the clip at which the first tile starts.
    void resetItemWidth(double itemWidth, double scaleMark, double startingTime);
    double itemWidth() const { return m_itemWidth; }
    double scaleMark() const { return m_scaleMark; }
    double startingTime() const { return m_startingTime; }
    // Pointer tracking, given up while another clip is carried over the rows.
    void removeTrack();
    void restoreTrackArea();
    bool isTracking() const { return m_tracking; }
    // The row took the running press over (the clip is being carried): the
    // press ends here without an edit.
    void cancelPress();

    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected);
    bool isHightlight() const { return m_isHightlight; }
    void setIsHightlight(bool highlight);
    // The marker of a transition about to be added (location 1 head, 2
    // tail, 3 between).
    // Shows where a transition would go: at the view's left end when
    // `isFirst`, else at its right end (30 points between clips, else 60).
    void willAddTransitionLocation(int location, bool isFirst);
    void willAddTransitionLocation(int location) { willAddTransitionLocation(location, location == 1); }
    int markerLocation() const { return m_markerLocation; }
    bool markerIsFirst() const { return m_markerIsFirst; }
    void removeTranstionMarker();
    QWidget *markerView() const { return m_markerView; }
    // A look was dropped on the clip.
    void addedFilter();
    void showSpeedState();
    void showTag();
    SourcePtr nextClip() const;
    SourcePtr previousClip() const;

    // The context menu's entries for the clip, and acting on one by id
    // (also when forwarded by the preview's clip overlay).
    QList<ClipMenuItem> menuItems();
    void menuAction(const QString &id);
    // Opens the context menu at a global position (not modal).
    void showMenu(QPoint globalPosition);
    QMenu *menu() const { return m_menu; }
    SpeedWindowController *speedWindowCtrl() const { return m_speedWindowCtrl; }

    // The parts, for the row and for tests.
    QLabel *timeLabel() const { return m_timeLabel; }
    QString tag1ImageName() const { return m_tag1Image; }
    QString tag2ImageName() const { return m_tag2Image; }
    QLabel *tag1View() const { return m_tag1View; }
    QLabel *tag2View() const { return m_tag2View; }
    QWidget *listView() const { return m_listView; }
    std::vector<ThumbnailImageView *> thumbnails() const;
    QWidget *trimMarkView() const { return m_trimMarkView; }
    StartEndTimeView *startEndView() const { return m_startEndView; }
    int mouseEventMode() const { return m_mouseEvent; }
    QColor backgroundColor() const;
    QColor borderColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    std::shared_ptr<VideoDataManager> project() const;
    bool ignoresPointer() const;
    void updatePointerPass();
    // Pointer positions: in the row's document and in the window.
    QPointF rowPoint(QPointF local) const;
    QPointF windowPoint(QPointF local) const;
    void layoutParts();
    void applyColours();
    void hover(QPointF local);
    void placeTrimMark(QPointF local);
    void removeTrimMark();
    void showStartEnd(QPointF local);
    void removeStartEnd();
    void beginDragged(QPointF local);
    void headTrimStep(QPointF row, bool shift);
    void tailTrimStep(QPointF row, bool shift);
    void releaseDrag(QPointF local);
    void clickToggle();
    // The second of the clip under row x `x` (play time, from the first
    // second the view shows).
    double clipTimeAtRowX(double x) const;
    void shortcut(const platform::ShortcutEvent &event);
    void openSpeedWindow();
    void replaceSource();
    void setKeyFramesShown(bool show);
    // Thumbnails.
    void refreshImage(ThumbnailImageView *tile, double clipTime);
    void thumbnailArrived(const QVariantMap &record);
    bool isTileVisible(const QRectF &tileInView) const;
    void postFrameChange();

    SourcePtr m_source;
    MaterialViewDelegate *m_delegate = nullptr;
    std::weak_ptr<VideoDataManager> m_currentVideo;
    bool m_disable = false;
    bool m_tracking = true;
    double m_duration = 0;
    double m_itemWidth = 0;
    double m_scaleMark = 0;
    double m_startingTime = 0;
    double m_previousItemWidth = 0;
    float m_thumbnailStartTime = 0;
    bool m_isSelected = false;
    bool m_isHightlight = false;
    int m_mouseEvent = NoDrag;
    QPointF m_beginPoint;
    QPointF m_previousPoint;
    std::vector<SourcePtr> m_clipsInOrbit;
    QWidget *m_listView = nullptr;
    QLabel *m_timeLabel = nullptr;
    QLabel *m_tag1View = nullptr;
    QLabel *m_tag2View = nullptr;
    QString m_tag1Image;
    QString m_tag2Image;
    QColor m_labelColour;
    QWidget *m_markerView = nullptr;
    int m_markerLocation = 0;
    bool m_markerIsFirst = false;
    QPointer<QWidget> m_trimMarkView;
    QPointer<StartEndTimeView> m_startEndView;
    QPointer<QMenu> m_menu;
    QPointer<SpeedWindowController> m_speedWindowCtrl;
    QMetaObject::Connection m_currentSourceConnection;
    std::vector<QMetaObject::Connection> m_parameterConnections;
};
