// The timeline's construction, layout and zoom.

#include "app/timeline/view/TimeLineView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/timeline/scale/RulerScale.h"
#include "app/timeline/scale/TimelineZoom.h"
#include "app/timeline/view/AdjustSpaceView.h"
#include "app/timeline/view/IndexScrollDocumentView.h"
#include "app/timeline/view/IndicatorView.h"
#include "app/timeline/view/RulerView.h"
#include "app/timeline/view/TimeLineMaskView.h"
#include "app/timeline/view/TimelineScrollArea.h"
#include "app/tracks/ManyRailView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ShortcutEvent.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSlider>

#include <algorithm>
#include <cmath>

using namespace timeline;

// saveUIParameter writes both zoom scales under this key and resetScaleFromCache reads them back;
// a changed key would lose the zoom users have stored.
const QString TimeLineView::kUIParameterKey = QStringLiteral("UIParameter");

namespace {

// Slider positions are kept in hundredths, so a restored time scale shows
// where it lies between the whole positions.
constexpr int kSliderUnits = 100;
constexpr int kZoomTool = 5;
const QColor kStripGrey(54, 54, 54);

// A plain child widget does not paint its palette's background unless autoFillBackground is set.
// The widget is returned so that it can be created and filled in one expression.
QWidget *filled(QWidget *widget, const QColor &colour, const QString &name)
{
    widget->setObjectName(name);
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    return widget;
}

} // namespace

// The child views are built first because layoutParts, and the handlers registered here, use them
// without null tests. The ruler is the exception: it may still be null, and the code below tests
// for it.
TimeLineView::TimeLineView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TimeLineView"));
    setAccessibleName(tr("Timeline"));
    buildContentView();
    auto &center = platform::NotificationCenter::defaultCenter();
    m_variationObserver = center.addObserver(
        this, VideoDataManager::kVideoSourcesVariation, [this](const platform::Notification &notice) { reloadData(notice.object); });
    center.addObserver(this, platform::ShortcutEvent::kNotification, [this](const platform::Notification &notice) {
        if (notice.object.canConvert<platform::ShortcutEvent>()) shortcutEvent(notice.object.value<platform::ShortcutEvent>());
    });
    center.addObserver(this, OVUndoManager::kNotification,
                       [this](const platform::Notification &notice) { undoManager(notice.object); });
    setAcceptDrops(true);

    // The start zoom: 480 points per second, every layer kind listed.
    m_standardScale = kStandardScale;
    m_timeScale = 1;
    m_objectScale = 1;
    m_timeScaleWidth = kFullScale;
    // The rule m_scaleWidth = m_objectScale * m_timeScaleWidth holds from the start, here 1 * 480.
    // setTimeScale and setObjectScale keep it.
    setScaleWidth(kFullScale);
    m_showType = 128;
    layoutParts();
}

TimeLineView::~TimeLineView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    for (const QMetaObject::Connection &connection : m_projectConnections) disconnect(connection);
}

// Creates the parts and wires them up, but gives them no positions; those come from layoutParts.
// Siblings created later lie on top, so the playhead line, its handle and the mask come last.
void TimeLineView::buildContentView()
{
    m_contentView = filled(new QWidget(this), Qt::black, QStringLiteral("contentView"));

    m_sliderBgView = filled(new QWidget(m_contentView), kStripGrey, QStringLiteral("sliderBgView"));
    auto *strip = new QHBoxLayout(m_sliderBgView);
    strip->setContentsMargins(kHeaderColumnWidth, 4, 12, 4);
    m_calibrationSlider = new QSlider(Qt::Horizontal, m_sliderBgView);
    m_calibrationSlider->setObjectName(QStringLiteral("calibrationSlider"));
    m_calibrationSlider->setAccessibleName(tr("Time scale"));
    m_calibrationSlider->setRange(1 * kSliderUnits, 10 * kSliderUnits);
    // Set before the signals are connected. Otherwise calibrationChanged would run now, while the
    // scroll areas and the rail view do not exist yet.
    m_calibrationSlider->setValue(1 * kSliderUnits);
    m_scaleSlider = new QSlider(Qt::Horizontal, m_sliderBgView);
    m_scaleSlider->setObjectName(QStringLiteral("scaleSlider"));
    m_scaleSlider->setAccessibleName(tr("Object scale"));
    m_scaleSlider->setRange(int(kMinObjectScale) * kSliderUnits, int(kMaxObjectScale) * kSliderUnits);
    m_scaleSlider->setValue(kSliderUnits);
    for (QSlider *slider : {m_calibrationSlider, m_scaleSlider}) {
        // A click on a slider leaves the keyboard focus where it was.
        slider->setFocusPolicy(Qt::NoFocus);
        slider->setMaximumWidth(200);
        strip->addWidget(slider);
    }
    strip->addStretch(1);
    // During a drag the slider is down, so each change counts as unfinished and sliderReleased
    // finishes it. A change by wheel, by a click on the groove or by setValue comes with the
    // slider up and counts as finished at once.
    connect(m_calibrationSlider, &QSlider::valueChanged, this,
            [this] { calibrationChanged(!m_calibrationSlider->isSliderDown()); });
    connect(m_calibrationSlider, &QSlider::sliderReleased, this, [this] { calibrationChanged(true); });
    connect(m_scaleSlider, &QSlider::valueChanged, this, [this] { scalingChanged(!m_scaleSlider->isSliderDown()); });
    connect(m_scaleSlider, &QSlider::sliderReleased, this, [this] { scalingChanged(true); });

    m_manyRailBox = new QWidget(m_contentView);
    m_manyRailBox->setObjectName(QStringLiteral("manyRailBox"));
    m_manyRailView = new ManyRailView(m_manyRailBox);
    m_manyRailView->setObjectName(QStringLiteral("manyRailView"));
    m_manyRailView->setDelegate(this);

    m_adjustView = new AdjustSpaceView(m_contentView);
    filled(m_adjustView, kStripGrey, QStringLiteral("adjustView"));
    m_adjustView->setMovePointBlock([this](QMouseEvent *, QPointF point) { splitterMoved(point); });

    m_rulerBoxView = new QWidget(m_contentView);
    m_rulerBoxView->setObjectName(QStringLiteral("rulerBoxView"));

    m_indexScrollView = new TimelineScrollArea(m_contentView);
    m_indexScrollView->setObjectName(QStringLiteral("indexScrollView"));
    m_indexScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_indexScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_indexDocument = new IndexScrollDocumentView;
    m_indexDocument->setScrollView(m_indexScrollView);
    m_indexDocument->setDelegate(this);
    // The scroll area takes ownership of the document, which is why it was created without a
    // parent; the same goes for m_barDocument below.
    m_indexScrollView->setWidget(m_indexDocument);
    m_scrollView = new TimelineScrollArea(m_contentView);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_barDocument = new QWidget;
    m_barDocument->setObjectName(QStringLiteral("barDocumentView"));
    m_scrollView->setWidget(m_barDocument);
    // Tracking delivers mouse moves with no button pressed, and the filter brings them to this
    // view's eventFilter.
    m_barDocument->setMouseTracking(true);
    m_barDocument->installEventFilter(this);
    for (TimelineScrollArea *area : {m_scrollView, m_indexScrollView}) {
        area->viewport()->setAutoFillBackground(false);
        area->setStyleSheet(QStringLiteral("background: transparent"));
    }
    connect(m_scrollView, &TimelineScrollArea::liveScrolled, this, &TimeLineView::barAreaScrolled);
    connect(m_indexScrollView, &TimelineScrollArea::liveScrolled, this, &TimeLineView::headerColumnScrolled);
    for (TimelineScrollArea *area : {m_scrollView, m_indexScrollView})
        connect(area, &TimelineScrollArea::liveScrollEnded, this, &TimeLineView::liveScrollEnded);

    m_lineView = filled(new QWidget(m_contentView), Qt::white, QStringLiteral("lineView"));
    // The line crosses the tracks and the rows, so without this it would catch clicks meant for
    // the bars beneath it.
    m_lineView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_indicatorView = new IndicatorView(m_contentView);
    m_indicatorView->setDelegate(this);

    m_maskView = new TimeLineMaskView(m_contentView);
    // Each step from the mask raises the scaling flag in zoomStep; the end block lowers it when
    // the gesture is over.
    m_maskView->setGenerateValueBlock([this](float step) { zoomStep(step); });
    m_maskView->setEndBlock([] { GeneralModel::shared().setIsTimelineScaling(false); });
    m_maskView->hide();
}

// ---- Layout -------------------------------------------------------------

void TimeLineView::resizeEvent(QResizeEvent *)
{
    layoutParts();
}

double TimeLineView::timelineWidth() const
{
    return double(width() - kHeaderColumnWidth);
}

// Stacks the parts from the top: slider strip, track area, splitter, ruler box, then the rows,
// which get whatever height is left and never less than zero. The ruler and the playhead come last
// because they read the ruler box's new position and size. Call it after any change to the view's
// size or to m_trackAreaHeight.
void TimeLineView::layoutParts()
{
    const int w = width();
    const int h = height();
    m_contentView->setGeometry(0, 0, w, h);
    m_sliderBgView->setGeometry(0, 0, w, kSliderStripHeight);
    int y = kSliderStripHeight;
    m_manyRailBox->setGeometry(0, y, w, m_trackAreaHeight);
    m_manyRailView->setGeometry(0, 0, w, m_trackAreaHeight);
    y += m_trackAreaHeight;
    m_adjustView->setGeometry(0, y, w, kSplitterHeight);
    m_adjustView->isEnabledAreaTrack(GeneralModel::shared().currentCursorType() != kZoomTool);
    y += kSplitterHeight;
    m_rulerBoxView->setGeometry(kHeaderColumnWidth, y, std::max(0, w - kHeaderColumnWidth), kRulerBoxHeight);
    y += kRulerBoxHeight;
    const int rowsHeight = std::max(0, h - y);
    m_indexScrollView->setGeometry(0, y, kHeaderColumnWidth, rowsHeight);
    m_scrollView->setGeometry(kHeaderColumnWidth, y, std::max(0, w - kHeaderColumnWidth), rowsHeight);
    m_maskView->setGeometry(0, 0, w, h);
    placeRuler();
    placeTimeArea();
}

// The playhead's handle and line from their constants.
void TimeLineView::placeTimeArea()
{
    const int left = kHeaderColumnWidth + int(kTimeOrigin) - 4;
    const int rulerTop = m_rulerBoxView->y();
    // The handle's right edge, not its middle, lies at left plus the constant. The line below is
    // two points wide and straddles its own constant: at 100 it starts at left + 99.
    m_indicatorView->move(left + int(std::lround(m_indicatorConstant)) - IndicatorView::kWidth, rulerTop);
    m_lineView->setGeometry(left + int(std::lround(m_lineConstant)) - 1, kSliderStripHeight, 2,
                            std::max(0, height() - kSliderStripHeight));
    m_lineView->raise();
    m_indicatorView->raise();
    // The two raises above would put the line and the handle over the mask, where the handle could
    // take the mouse from the zoom tool.
    if (m_maskView->isVisible()) m_maskView->raise();
}

// The project's length in points plus one screen width, so the end of the project can be scrolled
// well into view. For 10 s at 480 points per second on a 1920 point screen: 4800 + 1920 = 6720.
double TimeLineView::documentWidth() const
{
    return double(float(double(playDuration()) * m_scaleWidth + GeneralModel::screenSize().width()));
}

void TimeLineView::placeRuler()
{
    if (!m_rulerView) return;
    const double width = std::max(double(m_rulerBoxView->width()) - kTimeOrigin, documentWidth());
    // The ruler does not sit in a scroll area. It is shifted left by the content offset inside its
    // box, which clips it, so this has to run after each scroll or change of scale. The width is
    // at least what fills the box.
    m_rulerView->setGeometry(int(kTimeOrigin) - int(std::lround(contentOffsetX())), 2, int(std::ceil(width)),
                             RulerView::kHeight);
}

double TimeLineView::minHeight() const
{
    return double(m_trackAreaHeight + kSliderStripHeight + kSplitterHeight + kRulerBoxHeight);
}

void TimeLineView::thumbanilBarIsShow(bool show)
{
    // Passing 0 collapses the track area entirely. setTrackAreaHeight does no clamping; the limits
    // for dragging are in splitterMoved alone.
    setTrackAreaHeight(show ? kTrackAreaShownHeight : 0);
}

void TimeLineView::setTrackAreaHeight(int height)
{
    m_trackAreaHeight = height;
    layoutParts();
}

void TimeLineView::splitterMoved(QPointF windowPoint)
{
    // The height from the strip's bottom to the pointer, at least 96 and at
    // most what leaves room for the ruler box and 20 points.
    const double top = m_sliderBgView->y() + m_sliderBgView->height();
    const double limit = height() - kSliderStripHeight - kRulerBoxHeight - 20;
    // The pointer comes in window coordinates and is mapped into this view before the strip's
    // bottom is taken off.
    const double h = mapFrom(window(), windowPoint).y() - top;
    // A pointer 40 points below the strip gives 96. The upper limit is applied last, so in a low
    // window it wins over the minimum.
    setTrackAreaHeight(int(std::lround(std::min(std::max(h, double(kMinTrackAreaHeight)), limit))));
}

// ---- Zoom ---------------------------------------------------------------

void TimeLineView::setScaleWidth(double width)
{
    m_scaleWidth = width;
    // The layer bars turn times into x positions with the model's copy, so the two values must
    // change together; set the scale only through here.
    GeneralModel::shared().setWidthOfSeconds(width);
}

// The order matters. The new width comes first because every later step reads it, the ruler's
// space is set before resetTrackItems reads it, and holdPlayhead scrolls only once the document
// has its new width.
void TimeLineView::setTimeScale(float T)
{
    // A NaN fails every comparison in std::clamp and would pass through it into all the widths.
    if (!std::isfinite(T)) return;
    m_timeScale = std::clamp(T, kMinTimeScale, kMaxTimeScale);
    m_timeScaleWidth = timeline::timeScaleWidth(m_timeScale, double(playDuration()), timelineWidth());
    setScaleWidth(double(m_objectScale) * m_timeScaleWidth);
    applyHorizontalScale();
    if (m_rulerView) {
        const double step = rulerStep(m_scaleWidth, double(m_objectScale));
        m_rulerView->setScaleValue(step);
        // The step is in seconds, the space in points: a step of 0.5 s at 480 points per second
        // puts the marks 240 points apart.
        m_rulerView->setSpace(step * m_scaleWidth);
    }
    holdPlayhead();
    resetTrackItems();
}

// Stretches what setTimeScale chose: m_timeScaleWidth and the ruler's step stay, only the
// distances grow. With a time scale width of 480 and a step of 0.5 s, going from 1 to 2 takes a
// second from 480 to 960 points and the marks from 240 to 480 apart.
void TimeLineView::setObjectScale(float O)
{
    if (!std::isfinite(O)) return;
    m_objectScale = std::clamp(O, kMinObjectScale, kMaxObjectScale);
    setScaleWidth(double(m_objectScale) * m_timeScaleWidth);
    applyHorizontalScale();
    if (m_rulerView) m_rulerView->setSpace(m_rulerView->scaleValue() * m_scaleWidth);
    holdPlayhead();
    resetTrackItems();
}

void TimeLineView::applyHorizontalScale()
{
    if (!(m_scaleWidth > 0)) return;
    const double width = documentWidth();
    // A narrower document can force the scroll position back, so the callers run holdPlayhead
    // afterwards to set it again.
    m_scrollView->quietly([&] { m_barDocument->resize(int(std::ceil(width)), m_barDocument->height()); });
    placeRuler();
    m_manyRailView->setContentWidth(width);
    layoutRows();
}

void TimeLineView::resetTrackItems()
{
    // One horizontal scale for the tracks and the rows, whatever changed it.
    const double photoWidth = m_rulerView ? m_rulerView->space() : 0;
    // A track item is as wide as one second, a photo as wide as one ruler step, or 0 as long as
    // there is no ruler.
    m_manyRailView->resetItemSize(QSizeF(m_scaleWidth, trackItemHeight(m_objectScale)), photoWidth);
}

// Keeps the current time under the playhead's present x when the scale changes, by scrolling
// instead of moving the playhead. At 10 s with the playhead at 300, going from 480 to 960 points
// per second moves the offset from 4500 to 9300.
void TimeLineView::holdPlayhead()
{
    if (!m_videoData || !(m_scaleWidth > 0)) return;
    const double time = m_videoData->currentTime();
    float offset = float(time * m_scaleWidth - double(currentIndicatorPosition()));
    // Near the start there is nothing further left to scroll to, so the playhead moves instead. At
    // 0.5 s and 480 points per second the time lies at 240; with the playhead at 300 the offset
    // would be -60, so the playhead goes to 240 and the offset to 0.
    if (offset < 0) {
        setPlayheadX(double(float(double(precisionTime(float(time))) * m_scaleWidth)));
        offset = 0;
    }
    m_scrollView->scrollContentTo(QPoint(int(std::lround(offset)), m_scrollView->visibleOrigin().y()));
    m_manyRailView->scrollToContentOffsetX(offset);
    // Comes after the scroll, since the ruler's position is taken from the content offset.
    placeRuler();
}

void TimeLineView::calibrationChanged(bool released)
{
    // The flag is up while a drag lasts and down again before the final scale is applied. The zoom
    // is stored and the event tracked only at the end, not at each step of the drag.
    GeneralModel::shared().setIsTimelineScaling(!released);
    setTimeScale(timeScaleAtSliderPosition(timeScaleSliderPosition()));
    if (!released) return;
    saveUIParameter();
    GeneralModel::trackEventWithCategory(QStringLiteral("Environment"), QStringLiteral("Success"),
                                         QStringLiteral("Environment_Success_TimelineView_gav3"), QVariant());
}

void TimeLineView::scalingChanged(bool released)
{
    GeneralModel::shared().setIsTimelineScaling(!released);
    setObjectScale(float(objectScaleSliderValue()));
    if (!released) return;
    saveUIParameter();
    GeneralModel::trackEventWithCategory(QStringLiteral("Environment"), QStringLiteral("Success"),
                                         QStringLiteral("Environment_Success_TimelineZoom_gav3"), QVariant());
}

void TimeLineView::zoomStep(float step)
{
    const float O = steppedObjectScale(m_objectScale, step);
    GeneralModel::shared().setIsTimelineScaling(true);
    // Without the blocker, setValue would reach scalingChanged as a finished change, lowering the
    // scaling flag and storing the zoom at each step. It would also apply the slider's rounded
    // value: 1.234 is shown as 123 hundredths, while setObjectScale below gets the exact number.
    const QSignalBlocker quiet(m_scaleSlider);
    m_scaleSlider->setValue(int(std::lround(double(O) * kSliderUnits)));
    setObjectScale(O);
}

double TimeLineView::timeScaleSliderPosition() const
{
    return double(m_calibrationSlider->value()) / kSliderUnits;
}

double TimeLineView::objectScaleSliderValue() const
{
    return double(m_scaleSlider->value()) / kSliderUnits;
}

void TimeLineView::saveUIParameter()
{
    auto &defaults = platform::UserDefaults::standard();
    defaults.setObject(kUIParameterKey, storedZoomRecord(m_objectScale, m_timeScale));
    defaults.synchronize();
}

// Either scale may be absent from the stored record, and then the present one stays. Each slider
// is set from the member after clamping, with its signals blocked, so that its rounded position
// does not overwrite the restored scale or store it anew.
void TimeLineView::resetScaleFromCache()
{
    const StoredZoom stored = storedZoom(platform::UserDefaults::standard().objectForKey(kUIParameterKey));
    if (stored.objectScale) {
        setObjectScale(*stored.objectScale);
        const QSignalBlocker quiet(m_scaleSlider);
        m_scaleSlider->setValue(int(std::lround(double(m_objectScale) * kSliderUnits)));
    }
    if (stored.timeScale) {
        setTimeScale(*stored.timeScale);
        const QSignalBlocker quiet(m_calibrationSlider);
        m_calibrationSlider->setValue(int(std::lround(sliderPositionOfTimeScale(m_timeScale) * kSliderUnits)));
    }
}

// ---- The workspace's hooks ----------------------------------------------

void TimeLineView::willPlay()
{
    m_isManual = false;
}

void TimeLineView::endPlay()
{
    // Only an end at time 0 scrolls back to the start; after a stop elsewhere the view stays where
    // it is.
    if (m_videoData && m_videoData->currentTime() == 0) scrollToContentOffset(0, false);
}

// Must run after each change of tool. The visible mask covers the whole view and takes the mouse
// for zooming, and the splitter's tracking is off meanwhile; layoutParts applies the same splitter
// rule on a resize.
void TimeLineView::changedCursor()
{
    const bool zoomTool = GeneralModel::shared().currentCursorType() == kZoomTool;
    m_adjustView->isEnabledAreaTrack(!zoomTool);
    m_maskView->setVisible(zoomTool);
    if (zoomTool) m_maskView->raise();
}

void TimeLineView::willChnageCursor(const QCursor &cursor)
{
    // Remembered so that removeCurrentCursor knows there is a cursor to take back. Child widgets
    // with a cursor of their own keep showing that one.
    m_cursor = cursor;
    setCursor(cursor);
}

void TimeLineView::removeCurrentCursor()
{
    if (!m_cursor) return;
    m_cursor.reset();
    unsetCursor();
}

void TimeLineView::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    removeCurrentCursor();
    // removeCurrentCursor does nothing if willChnageCursor set no cursor, so this also clears one
    // that was set on the view in another way.
    unsetCursor();
}
