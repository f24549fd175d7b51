#pragma once
// The timeline under the preview: from top to bottom the slider strip with
// the time-scale and object-scale sliders, the video-track area, the
// splitter, the ruler box beside the header column, and the layer rows,
// with the playhead handle over the ruler and its line across the tracks,
// the ruler and the rows.
//
// Zoom. The time scale T (0.1 … 1) and the object scale O (1 … 3) give the
// horizontal scale `scaleWidth` = O × the points per second T gives
// (timeScaleWidth), copied at every change into GeneralModel's
// widthOfSeconds, and the row sizes (bars 24 × O, tracks 30 + 30 × O).
// Every change hands the track area its item size, lays out the document
// width (play duration × scale + the screen's width), the ruler, and keeps
// the playhead where it is on screen. Releasing a slider saves both factors
// in "UIParameter"; resetScaleFromCache brings them back (finite values
// only, each factor on its own).
//
// Playhead. Positions count from the left edge of the time area (the
// ruler box and the bar area), where time 0 lies 29 points in; x is the
// playhead's distance from the start of the visible region (time × scale −
// scroll offset); the handle's constant is x + 20 (its right edge, 25
// points in from the area), the line's x + 4. Dragging the handle moves the
// current time (Shift snaps, see PlayheadSnap), the edge zones scroll, and
// 0.2 s after the release the time is pulled into view and rounded to
// tenths. A ruler click moves the time; the bar area, header column, ruler
// and tracks scroll as one, and scrolling by hand reads the time off the
// line, rounded when the scrolling ends.
//
// The project: setVideoData observes its current time (placing the
// playhead, following it during playback), play duration and current
// source. Main thread only; every delayed step has the view as context.

#include "app/timeline/view/IndexScrollDocumentViewDelegate.h"
#include "app/timeline/view/IndicatorViewDelegate.h"
#include "app/timeline/view/RulerViewDelegate.h"
#include "app/timeline/view/TimeLineTagViewDelegate.h"
#include "app/tracks/ManyRailViewDelegate.h"

#include <QtCore/QPointer>
#include <QtGui/QCursor>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

class AdjustSpaceView;
class QMimeData;
class IndexScrollDocumentView;
class IndicatorView;
class KeyFramesPanel;
class KeyFrameToolbar;
class TagIndexView;
class TimeLineTagView;
class ManyRailView;
class OVSource;
class QSlider;
class RulerView;
class TimeLineMaskView;
class TimelineScrollArea;
class VideoDataManager;
namespace platform {
struct ShortcutEvent;
}

class TimeLineView : public QWidget,
                     public ManyRailViewDelegate,
                     public RulerViewDelegate,
                     public IndicatorViewDelegate,
                     public TimeLineTagViewDelegate,
                     public IndexScrollDocumentViewDelegate {
    Q_OBJECT
public:
    using SourcePtr = std::shared_ptr<OVSource>;

    // Layout constants, in points.
    static constexpr int kSliderStripHeight = 32;
    static constexpr int kSplitterHeight = 10;
    static constexpr int kRulerBoxHeight = 30;
    static constexpr int kHeaderColumnWidth = 110;
    static constexpr int kTrackAreaShownHeight = 96;
    static constexpr int kMinTrackAreaHeight = 96;
    // The user default holding the zoom.
    static const QString kUIParameterKey; // "UIParameter"
    // Posted with the source a header drag moved in the stored order.
    static const QString kAdjustOrderNotification; // "AdjustOrderNotification"

    explicit TimeLineView(QWidget *parent = nullptr);
    ~TimeLineView() override;

    // ---- Zoom
    double scaleWidth() const { return m_scaleWidth; }
    double timeScaleWidth() const { return m_timeScaleWidth; }
    double standardScale() const { return m_standardScale; }
    float timeScale() const { return m_timeScale; }
    void setTimeScale(float T);
    float objectScale() const { return m_objectScale; }
    void setObjectScale(float O);
    void saveUIParameter();
    void resetScaleFromCache();
    // The time-scale slider's position (1 … 10) and the object-scale
    // slider's value (1 … 3).
    double timeScaleSliderPosition() const;
    double objectScaleSliderValue() const;
    // The smallest height the timeline may be given.
    double minHeight() const;

    // ---- The workspace's hooks
    void setVideoData(std::shared_ptr<VideoDataManager> project);
    std::shared_ptr<VideoDataManager> videoData() const { return m_videoData; }
    void thumbanilBarIsShow(bool show);
    void reloadThumbnials();
    void willPlay();
    void endPlay();
    void changedCursor();
    void willChnageCursor(const QCursor &cursor) override;
    void removeCurrentCursor();
    // The layer kinds listed (128 all, 32 none, else bits: 1 text, 2 music,
    // 4 picture, 8 sketch, 16 voice).
    qint64 showType() const { return m_showType; }
    void setShowType(qint64 type);
    const std::vector<SourcePtr> &annotations() const { return m_annotations; }

    // ---- Layer rows (TimeLineViewRows.cpp). Rows stack from the bottom of
    // both documents, the first listed layer lowest: bars 24 O high at a
    // pitch of 24 O + 5, a layer's keyframe panel below its bar and its
    // toolbar below its header.
    // The bars and headers in row order.
    std::vector<TimeLineTagView *> tagViews() const;
    std::vector<TagIndexView *> tagIndexViews() const;
    // The source's keyframe panel and toolbar, or null.
    KeyFramesPanel *keyFramesPanelOf(const SourcePtr &source) const;
    KeyFrameToolbar *keyFrameToolbarOf(const SourcePtr &source) const;
    void frameChangeWithOVSource(const SourcePtr &source, TimeLineTagView *bar, bool isLeft) override;
    void resetDurationWithTagView(TimeLineTagView *bar) override;
    void tagViewMouseUp() override;
    QWidget *tagViewHost() override { return this; }
    // Records the removal for undo, removes the layer and posts "Delete";
    // the rows rebuild from the post.
    void removeAnnotation(TimeLineTagView *bar) override;
    // Expands (the bar's source has isShowKeyFrames set) or collapses the
    // layer's keyframe rows: the panel takes the bar's place, the bar and
    // the rows above move up by its height.
    void isShowKeyFramePanel(bool show, TimeLineTagView *bar) override;
    // Scrolls the bar area and the header column so the bar lies 50 points
    // below the top of the visible rows (as far as they scroll).
    void scrollToCurrentLocation(TimeLineTagView *bar) override;
    // The header drag (IndexScrollDocumentView).
    void willMoveTag(int row, TagIndexView *header) override;
    void movingToPoint(TagIndexView *header, int scrollY) override;
    void moveOriginIndex(int from, int to) override;
    void moveEndToIndex(int row) override;
    void tagIndexSelected(bool selected, int row) override;

    // ---- Paste, insert and drops (TimeLineViewPaste.cpp)
    // Where a new layer enters the project's whole annotation list for a
    // point in bar-document coordinates (only its height counts): just
    // after the listed layer below the point, 0 without one, an append
    // above the highest bar.
    qsizetype insertAnnotationIndexWithPoint(QPointF documentPoint) const;
    // Pastes `source` (null does nothing) at the playhead: a track clip goes
    // to the track area with the window point and the playhead's, a layer
    // enters at the row under `windowPoint` (window coordinates); posts the
    // addition and clears the editor's paste source.
    void pasteSourceWithPoint(QPointF windowPoint, const SourcePtr &source);
    // Puts one new source in place without posting: a track clip into the
    // track under the window point, a layer at the row under it, starting
    // at the playhead.
    void insertSource(const SourcePtr &source, QPointF windowPoint);
    // Adds what a drop carries at a window point: the media library's
    // source, a sticker picture as a picture annotation, or the dropped
    // files (files of no media kind skipped), with their usage events, and
    // posts one "Add" listing them; nothing is posted when nothing was
    // added. False when the drop added nothing now.
    bool performDrop(const QMimeData &mimeData, QPointF windowPoint);

    // ---- Keys and undo (TimeLineViewKeys.cpp)
    // "pressShortcuts": with Ctrl held, ; toggles the time scale, I and O
    // go to the current source's start and end, K and J to its next and
    // previous keyframe, ← and → step the playhead (Shift 1 s, Alt to an
    // end). Key releases only, never while text is being edited.
    void shortcutEvent(const platform::ShortcutEvent &event);
    // "UndoManagerNotification": brings the rows and the tracks in line
    // with what an undo or redo restored.
    void undoManager(const QVariant &notice);

    // ---- Playhead and scrolling
    bool isManual() const { return m_isManual; }
    // The handle's and the line's x constants.
    double indicatorConstant() const { return m_indicatorConstant; }
    double lineConstant() const { return m_lineConstant; }
    float currentIndicatorPosition() const override;
    static float precisionTime(float time);
    void moveToPoint(QPointF windowPoint) override;
    void moveEnd() override;
    bool autoScrollAndIsLeft(bool left) override;
    QWidget *indicatorArea() const override;
    void scrollToContentOffset(double x, bool resetTime);
    void moveToTime(double seconds) override;
    // The bar area's scroll offset.
    double contentOffsetX() const;

    // ---- The track area
    void orbitScrollToPoint(QPointF point, ManyRailView *view) override;
    void endAddOrbitContentHeight(double height, ManyRailView *view) override;

    // ---- Parts, for the workspace and tests
    QWidget *contentView() const { return m_contentView; }
    QWidget *sliderBgView() const { return m_sliderBgView; }
    QSlider *calibrationSlider() const { return m_calibrationSlider; }
    QSlider *scaleSlider() const { return m_scaleSlider; }
    QWidget *manyRailBox() const { return m_manyRailBox; }
    ManyRailView *manyRailView() const { return m_manyRailView; }
    AdjustSpaceView *adjustView() const { return m_adjustView; }
    QWidget *rulerBoxView() const { return m_rulerBoxView; }
    RulerView *rulerView() const { return m_rulerView; }
    TimelineScrollArea *scrollView() const { return m_scrollView; }
    TimelineScrollArea *indexScrollView() const { return m_indexScrollView; }
    QWidget *barDocumentView() const { return m_barDocument; }
    IndexScrollDocumentView *indexDocumentView() const { return m_indexDocument; }
    IndicatorView *indicatorView() const { return m_indicatorView; }
    QWidget *lineView() const { return m_lineView; }
    TimeLineMaskView *maskView() const { return m_maskView; }
    // The track area's height.
    int trackAreaHeight() const { return m_trackAreaHeight; }
    // The cursor shown over the whole timeline, if any.
    std::optional<QCursor> currentCursor() const { return m_cursor; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Moves over the bar document outside the bars: the trim cursor reaches
    // 40 points beyond a bar's ends (Qt reports moves only inside a widget).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildContentView();
    void layoutParts();
    void placeTimeArea();
    double timelineWidth() const;
    double documentWidth() const;
    void applyHorizontalScale();
    void holdPlayhead();
    void placeRuler();
    void resetTrackItems();
    void setScaleWidth(double width);
    void calibrationChanged(bool released);
    void scalingChanged(bool released);
    void zoomStep(float step);
    void setTrackAreaHeight(int height);
    void splitterMoved(QPointF windowPoint);
    void setPlayheadX(double x);
    double timeUnderLine(double offset) const;
    void barAreaScrolled(QPoint origin);
    void headerColumnScrolled(QPoint origin);
    void liveScrollEnded();
    void showSources(const std::vector<SourcePtr> &sources);
    void rebuildRows();
    void layoutRows();
    void highlightCurrentHeader();
    TimeLineTagView *barOf(const SourcePtr &source) const;
    int rowOf(const SourcePtr &source) const;
    void reloadData(const QVariant &variation);
    void currentTimeChanged();
    void playDurationChanged();
    void dropSelectionOutside(double time);
    float playDuration() const;
    // Makes a source of a dropped file, with its usage events; null for a
    // file of no media kind.
    SourcePtr sourceOfDroppedFile(const QString &path, bool fromStickers) const;
    qsizetype rowIndexAtWindowPoint(QPointF windowPoint) const;
    // Inserts a layer at `index` of the annotation list, starting at
    // `start` (the project rounds both and records the undo step).
    void insertLayer(const SourcePtr &source, qsizetype index, double start);
    void toggleTimeScale();
    void jumpToKeyFrame(bool forward);

    // Zoom state.
    double m_scaleWidth = 0;
    double m_timeScaleWidth = 0;
    double m_standardScale = 0;
    float m_timeScale = 1;
    float m_objectScale = 1;
    qint64 m_showType = 128;
    std::optional<QCursor> m_cursor;
    bool m_isManual = false;
    double m_indicatorConstant = 20;
    double m_lineConstant = 4;
    float m_lastFollowTime = 0;
    int m_trackAreaHeight = 0;

    std::shared_ptr<VideoDataManager> m_videoData;
    std::vector<SourcePtr> m_annotations;
    struct LayerRow {
        SourcePtr source;
        TimeLineTagView *bar = nullptr;
        TagIndexView *header = nullptr;
    };
    std::vector<LayerRow> m_rows;
    struct KeyFrameRows {
        SourcePtr source;
        KeyFramesPanel *panel = nullptr;
        KeyFrameToolbar *toolbar = nullptr;
    };
    std::vector<KeyFrameRows> m_keyFrameRows;
    // The header drag: the row it started in, the dragged bar, the bars in
    // their current order.
    int m_moveIndex = -1;
    TimeLineTagView *m_currentTagView = nullptr;
    std::vector<TimeLineTagView *> m_sortTagViews;
    bool m_documentTrimCursor = false;
    std::vector<QMetaObject::Connection> m_projectConnections;
    quint64 m_variationObserver = 0;

    QWidget *m_contentView = nullptr;
    QWidget *m_sliderBgView = nullptr;
    QSlider *m_calibrationSlider = nullptr;
    QSlider *m_scaleSlider = nullptr;
    QWidget *m_manyRailBox = nullptr;
    ManyRailView *m_manyRailView = nullptr;
    AdjustSpaceView *m_adjustView = nullptr;
    QWidget *m_rulerBoxView = nullptr;
    RulerView *m_rulerView = nullptr;
    TimelineScrollArea *m_scrollView = nullptr;
    TimelineScrollArea *m_indexScrollView = nullptr;
    QWidget *m_barDocument = nullptr;
    IndexScrollDocumentView *m_indexDocument = nullptr;
    IndicatorView *m_indicatorView = nullptr;
    QWidget *m_lineView = nullptr;
    TimeLineMaskView *m_maskView = nullptr;
};
