/*
 * Shows one layer as a bar and lets the pointer select, move, trim or cut it. A press picks the
 * gesture from the tool and the place, and records the undo state; each later move derives a new
 * frame from the last and hands it to the delegate; the release rounds the times, lays the bar out
 * again and decides between drag and click. Highlight is tied to the project's current source, so
 * a change made by another view comes back through currentSourceChanged. Selection is a separate
 * flag, which a notification clears on the other bars.
 */
#include "app/timeline/view/TimeLineTagView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/ResourceCursor.h"
#include "app/timeline/keyframes/KeyFramesPanel.h"
#include "app/timeline/parts/StartEndTimeView.h"
#include "app/timeline/scale/BladeMarkRecord.h"
#include "app/timeline/scale/LayerRows.h"
#include "app/timeline/view/TimeLineTagViewDelegate.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include <cmath>

using namespace timeline;

namespace {

// These numbers are compared with GeneralModel's currentCursorType() and must stay in step with
// it.
constexpr int kSelectTool = 1;
constexpr int kTrimTool = 2;
constexpr int kPositionTool = 3;
constexpr int kBladeTool = 4;
constexpr int kZoomTool = 5;
constexpr double kCornerRadius = 5;
constexpr int kTooltipOffset = 15;

// The look of one layer kind, found by comparing `kind` with layerKindBit() of the source; `icon`
// is the name of an interface image.
struct KindLook {
    qint64 kind;
    QColor bottom;
    QColor top;
    const char *icon;
};
// A kind without an entry here leaves the bar with no colours and no icon, so only the muted fill
// and the highlight border can show.
const KindLook kLooks[] = {
    {kSketchKind, QColor(35, 189, 47), QColor(81, 254, 97), "ic_track_brush"},
    {kPictureKind, QColor(216, 0, 246), QColor(245, 122, 252), "ic_track_sticker"},
    {kMusicKind, QColor(44, 107, 222), QColor(44, 152, 248), "ic_track_music"},
    {kVoiceKind, QColor(216, 41, 51), QColor(255, 0, 0), "ic_track_recording"},
    {kTextKind, QColor(234, 130, 16), QColor(254, 202, 47), "ic_track_text"},
};

// The cursor during a trim, handed to the delegate; hovering uses trimHoverCursor(), whose hot
// spot lies 5 points further right.
QCursor trimCursor()
{
    return shell::resourceCursor(QStringLiteral("cur_qv_trim"), QPoint(15, 10));
}
QCursor positionCursor()
{
    return shell::resourceCursor(QStringLiteral("cur_qv_position"), QPoint(15, 10));
}

bool isAudio(const OVSource &source)
{
    return source.sourceType() == OVSource::TypeAudio;
}

bool isMuted(const OVSource &source)
{
    return isAudio(source) && source.parameter() && source.parameter()->isMute();
}

void post(const QString &name, const QVariant &object = {})
{
    platform::NotificationCenter::defaultCenter().postNotification(name, object);
}

} // namespace

const QString TimeLineTagView::kSelectedViewNotification = QStringLiteral("SelectedViewNotification");
const QString TimeLineTagView::kUpdatePreviewNotification = QStringLiteral("UpdatePreview");
const QColor TimeLineTagView::kHighlightColor(0x00, 0xFF, 0xB4);
const QColor TimeLineTagView::kMutedColor(0xCC, 0xCC, 0xCC);

// Builds the bar for a layer of the project open at this moment and holds that project for the
// bar's lifetime. With no project open the bar still draws, but has no current source to follow
// and nothing to snap to.
TimeLineTagView *TimeLineTagView::createWithSourceInfo(const SourcePtr &source, QWidget *parent)
{
    auto *bar = new TimeLineTagView(parent);
    bar->setTagInfo(source);
    bar->m_project = OVQuibletManager::defaultManager().currentVideo();
    if (bar->m_project)
        bar->m_projectConnection = connect(bar->m_project.get(), &VideoDataManager::currentSourceChanged, bar,
                                           &TimeLineTagView::currentSourceChanged);
    return bar;
}

TimeLineTagView::TimeLineTagView(QWidget *parent)
    : LayerRowWidget(parent), m_iconView(new QLabel(this)), m_nameLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("timeLineTagView"));
    // Without tracking, moves would arrive only with a button held, and the hover cursors and the
    // blade mark would not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    m_iconView->setScaledContents(true);
    QPalette palette = m_nameLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_nameLabel->setPalette(palette);
    for (QLabel *label : {m_iconView, m_nameLabel}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The bar that posted the note skips it and so keeps the selection it has just made; the
    // others drop both flags. Headers post the same name, and then no bar matches.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kSelectedViewNotification, [this](const platform::Notification &note) {
            if (note.object.value<QObject *>() == this) return;
            m_selected = false;
            m_highlighted = false;
        });
    observeNotifications();
}

TimeLineTagView::~TimeLineTagView()
{
    // The observer's closure holds `this`, so it must go before the bar does.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The tooltip is a child of the host widget and would outlive the bar if it were not deleted
    // here.
    removeStartEndView();
    // Deferred, so that a menu still delivering an action can return to the event loop first.
    if (m_menu) m_menu->deleteLater();
}

// Binds the bar to a source: drops everything taken from the old one, then picks colours, icon and
// label by kind and connects the changes that matter to that kind. A null source leaves an empty
// bar that paints nothing.
void TimeLineTagView::setTagInfo(const SourcePtr &source)
{
    // A source shown earlier would otherwise go on writing its text into this label.
    for (const QMetaObject::Connection &connection : m_sourceConnections) disconnect(connection);
    m_sourceConnections.clear();
    m_source = source;
    m_colors.clear();
    m_iconView->clear();
    m_nameLabel->clear();
    if (!source) return;
    const qint64 kind = layerKindBit(*source);
    for (const KindLook &look : kLooks) {
        if (look.kind != kind) continue;
        m_colors = {look.bottom, look.top};
        const QImage icon = shell::InterfaceImage::named(QString::fromLatin1(look.icon));
        if (!icon.isNull()) m_iconView->setPixmap(QPixmap::fromImage(icon));
    }
    // The layer's own name wins over the timeline's temporary one.
    const QString name = source->tagName().isEmpty() ? m_tempTagName : source->tagName();
    if (kind == kPictureKind || kind == kMusicKind) {
        const QString file = source->fileName();
        // Without a name the file name is shown less its last extension: "a.b.png" gives "a.b".
        // With no dot, lastIndexOf gives −1 and left(−1) returns the whole name.
        m_nameLabel->setText(!name.isEmpty() ? name : file.left(file.lastIndexOf(QLatin1Char('.'))));
    } else if (kind == kTextKind) {
        const auto *text = dynamic_cast<const OVTextSource *>(source.get());
        // A text layer shows its text before any name. When the text later becomes empty, the
        // label keeps the last one.
        m_nameLabel->setText(text && !text->text().isEmpty() ? text->text() : name);
        if (text)
            m_sourceConnections.push_back(connect(text, &OVTextSource::textChanged, this, [this](const QString &value) {
                if (!value.isEmpty()) m_nameLabel->setText(value);
            }));
        // Only text layers pass their duration changes on to the delegate.
        m_sourceConnections.push_back(connect(source.get(), &OVSource::durationChanged, this, [this] {
            if (m_delegate) m_delegate->resetDurationWithTagView(this);
        }));
    }
    if (isAudio(*source) && source->parameter())
        m_sourceConnections.push_back(connect(source->parameter(), &OVSourceParameter::isMuteChanged, this,
                                              qOverload<>(&QWidget::update)));
    // Hands the label as shown back to the source. Sketch and voice layers have an empty label at
    // this point; setTempTagName fills it.
    source->setTempTagName(m_nameLabel->text());
    update();
}

void TimeLineTagView::setTempTagName(const QString &name)
{
    m_tempTagName = name;
    // Only fills a gap: a label that already shows a name, file or text stays, though the new name
    // is still stored for the next setTagInfo.
    if (m_nameLabel->text().isEmpty()) m_nameLabel->setText(name);
    if (m_source) m_source->setTempTagName(name);
}

QString TimeLineTagView::labelText() const
{
    return m_nameLabel->text();
}

void TimeLineTagView::resizeEvent(QResizeEvent *)
{
    // Icon at the left, as high as the bar less 5; the name beside it.
    const int icon = std::max(0, height() - 5 - 4);
    // At a height of 30 the icon is 21 points square at (4, 4); the name starts at x 29 and ends 4
    // points before the bar's right edge. The lower bounds of 0 keep very small bars from getting
    // negative sizes.
    m_iconView->setGeometry(4, (height() - icon) / 2, icon, icon);
    m_nameLabel->setGeometry(4 + icon + 4, 0, std::max(0, width() - icon - 12), height());
}

void TimeLineTagView::setFrame(const QRectF &frame)
{
    // The exact frame is kept beside the rounded geometry because drags add their steps to it;
    // adding to whole points would pile up rounding errors. An x of 10.6 and a width of 20.3 place
    // the widget at 11 with a width of 20.
    m_frame = frame;
    setGeometry(QRect(int(std::lround(frame.x())), int(std::lround(frame.y())), int(std::lround(frame.width())),
                      int(std::lround(frame.height()))));
    if (m_source && m_source->isShowKeyFrames())
        post(KeyFramesPanel::kSourceFrameChangeNotification,
             QVariantMap{{KeyFramesPanel::kSourceKey, QVariant::fromValue(m_source)},
                         {KeyFramesPanel::kFrameKey, frame}});
}

void TimeLineTagView::setHighlighted(bool value)
{
    // The flag is set before the project is told: when the change comes back through
    // currentSourceChanged, a bar that is already highlighted returns early and keeps its
    // selection. Passing false clears the project's current source, whichever layer it was.
    m_highlighted = value;
    if (m_project) m_project->setCurrentSource(value ? m_source : nullptr);
    applyBorder();
}

void TimeLineTagView::setSelected(bool value)
{
    m_selected = value;
    if (value) {
        // Delete and Backspace are read from the bar's own key releases, so a selected bar needs
        // the focus. No repaint is needed, since the border depends on the highlight alone.
        setFocus(Qt::MouseFocusReason);
        GeneralModel::trackEventWithCategory(QStringLiteral("Edit"), QStringLiteral("Success"),
                                             QStringLiteral("Edit_Success_Select_gav3"));
    }
}

void TimeLineTagView::setAlphaValue(double alpha)
{
    m_alpha = alpha;
    update();
}

void TimeLineTagView::currentSourceChanged()
{
    // Compares the source objects, so a bar without a project or a source is never the current
    // one.
    const bool mine = m_project && m_source && m_project->currentSource() == m_source;
    // A bar that made its source current itself keeps its own selection
    // state (a click then toggles it).
    if (mine && m_highlighted) return;
    // A bar made current from elsewhere becomes both highlighted and selected; one that lost its
    // place drops both.
    m_highlighted = mine;
    m_selected = mine;
    applyBorder();
}

void TimeLineTagView::applyBorder()
{
    update();
}

void TimeLineTagView::paintEvent(QPaintEvent *)
{
    if (!m_source) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fades the fill and the border; icon and name are child widgets and are not affected.
    painter.setOpacity(m_alpha);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    // Mute replaces the gradient, but the highlight border is still drawn on top.
    if (isMuted(*m_source)) {
        painter.fillPath(shape, kMutedColor);
    } else if (m_colors.size() == 2) {
        QLinearGradient gradient(0, height(), 0, 0);
        gradient.setColorAt(0, m_colors.at(0));
        gradient.setColorAt(1, m_colors.at(1));
        painter.fillPath(shape, gradient);
    }
    if (m_highlighted) {
        QPainterPath border;
        // The pen is 2 wide and centred on the path, so an inset of 1 keeps the whole stroke
        // inside the widget; without it the outer half would be clipped.
        border.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCornerRadius, kCornerRadius);
        painter.setPen(QPen(kHighlightColor, 2));
        painter.drawPath(border);
    }
}

// ---- Hover

void TimeLineTagView::hoverAt(double x)
{
    const int tool = GeneralModel::shared().currentCursorType();
    // The zoom tool's overlay sets its own cursor, so the bar leaves the hover alone.
    if (tool == kZoomTool) return;
    if (tool == kBladeTool) {
        trimMarkViewWithPointerX(x);
        postBladeMark();
        return;
    }
    if (tool == kPositionTool) {
        setCursor(positionCursor());
        return;
    }
    // Here x counts from the bar's left edge, and the width is the unrounded one.
    const bool trim = showsTrimCursor(x, m_frame.width());
    if (trim) setCursor(trimHoverCursor());
    else setCursor(Qt::ArrowCursor);
}

bool TimeLineTagView::showsTrimCursorAt(QPointF point) const
{
    const int tool = GeneralModel::shared().currentCursorType();
    // Other tools have no trim by pointer, so they get no trim cursor outside the bar either.
    if (tool != kSelectTool && tool != kTrimTool) return false;
    // The point is in document coordinates, so x is made relative to the bar. The top edge belongs
    // to the row and the bottom edge does not, so of two rows that touch only one answers.
    return point.y() >= m_frame.top() && point.y() < m_frame.bottom()
           && showsTrimCursor(point.x() - m_frame.x(), m_frame.width());
}

QCursor TimeLineTagView::trimHoverCursor()
{
    return shell::resourceCursor(QStringLiteral("cur_qv_trim"), QPoint(20, 10));
}

void TimeLineTagView::leaveEvent(QEvent *event)
{
    // Under every tool but zoom the ruler's blade mark goes with the
    // pointer, and so do the bar's mark, tooltip and cursor.
    if (GeneralModel::shared().currentCursorType() != kZoomTool) {
        post(timeline::kShowBladeMark, timeline::BladeMarkRecord{false, 0}.toMap());
        removeTrimMark();
        removeStartEndView();
        m_bladeCursor = false;
        unsetCursor();
    }
    QWidget::leaveEvent(event);
}

// ---- Gestures

void TimeLineTagView::recordForUndo()
{
    // An audio layer's trims move its media offset too: one step keeps
    // start, duration and trim location.
    if (m_source && isAudio(*m_source) && (m_gesture == BarGesture::LeftTrim || m_gesture == BarGesture::RightTrim))
        OVUndoManager::defaultManager().backupHaldSource(m_source, float(m_source->trimLocation()));
    else
        OVUndoManager::defaultManager().backupPositionOfSource(m_source);
}

bool TimeLineTagView::beginTrim(double x)
{
    // With the 20-point zones, a press at x 15 on a bar 100 wide trims the left end, while x 50 is
    // in no zone, and the caller goes on with the gesture still None.
    const BarGesture zone = trimZone(x, m_frame.width());
    if (zone == BarGesture::None) return false;
    // Must be set before recordForUndo, which reads it to decide whether an audio layer's trim
    // location is saved too.
    m_gesture = zone;
    if (m_delegate) m_delegate->willChnageCursor(trimCursor());
    setHighlighted(true);
    // Recorded at the press, before a step changes the frame or the times, so undo returns to the
    // state before the drag.
    recordForUndo();
    return true;
}

void TimeLineTagView::beginMove()
{
    // Set first, so that recordForUndo takes the plain position record, for audio layers as well.
    m_gesture = BarGesture::Move;
    if (m_delegate) m_delegate->willChnageCursor(positionCursor());
    recordForUndo();
    setHighlighted(true);
}

void TimeLineTagView::mousePressEvent(QMouseEvent *event)
{
    const int tool = GeneralModel::shared().currentCursorType();
    if (event->button() != Qt::LeftButton || tool == kZoomTool || !m_source) {
        // Left to the parent widget, such as a press of another button.
        event->ignore();
        return;
    }
    m_moved = false;
    // Empty until the first drag event, which only fills it.
    m_prePoint.reset();
    m_startPoint = event->globalPosition();
    m_gesture = BarGesture::None;
    if (m_project) m_project->setNeedSave(true);
    const double x = event->position().x();
    // The cut happens at the press. The gesture stays None, so moves that follow with the button
    // held change nothing.
    if (tool == kBladeTool) {
        bladeAtMark();
        return;
    }
    if (tool == kPositionTool) {
        beginMove();
    } else if (tool == kTrimTool) {
        OVUndoManager::defaultManager().backupPositionOfSource(m_source);
        // In the middle of the bar the trim tool only toggles the highlight; near an end beginTrim
        // then turns it on in either case.
        setHighlighted(!m_highlighted);
        // x is still valid here because a change of highlight does not alter the bar's frame.
        beginTrim(x);
    } else if (!beginTrim(x)) {
        beginMove();
    }
    // The tooltip appears with the press, before the bar has moved.
    if (m_gesture != BarGesture::None) showStartEndView(event->globalPosition());
}

std::vector<SnapTarget> TimeLineTagView::snapTargets() const
{
    const double scale = GeneralModel::shared().widthOfSeconds();
    std::vector<SnapTarget> targets;
    if (!m_project) return targets;
    // The playhead takes part as a target 1 point wide.
    targets.push_back({float(m_project->currentTime() * scale), 1});
    for (const SourcePtr &other : m_project->annotationsAry()) {
        // The bar's own layer is left out, or it would keep snapping to where it already is.
        if (!other || other == m_source) continue;
        // Targets use the same scale as the bars' frames: at 50 points per second, a layer that
        // starts at 2 s and lasts 3 s gives 100 and 150.
        targets.push_back({float(other->startTime() * scale), float(other->duration() * scale)});
    }
    return targets;
}

void TimeLineTagView::mouseMoveEvent(QMouseEvent *event)
{
    const int tool = GeneralModel::shared().currentCursorType();
    if (tool == kZoomTool) return;
    if (!(event->buttons() & Qt::LeftButton)) {
        hoverAt(event->position().x());
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Shared through GeneralModel and refreshed at each drag event, also when this bar has no
    // gesture under way.
    GeneralModel::shared().setIsPressedShift(shift);
    if (m_gesture == BarGesture::None || !m_source) return;
    if (!m_prePoint) {
        m_prePoint = event->globalPosition();
        return;
    }
    // The distance since the last event, not since the press: a pointer going from 300 to 306
    // gives 6, which is added to the current frame.
    const double dx = event->globalPosition().x() - m_prePoint->x();
    removeTrimMark();
    QRectF proposed = steppedFrame(m_frame, dx, m_gesture);
    // Snapping works on the proposed frame and needs the old one for comparison, so it comes after
    // the step and before finishedStep.
    if (shift) proposed = adsorptionWithRect(proposed, m_frame, m_gesture, snapTargets());
    // Only audio passes the length of its media; other kinds pass 0.
    const BarSource source{m_source->duration(), isAudio(*m_source), m_source->trimLocation(),
                           isAudio(*m_source) ? m_source->originalDuration() : 0.0};
    const BarStep step = finishedStep(m_frame, proposed, m_gesture, source);
    // Trimming the left end of an audio layer moves the point where its media starts; a right trim
    // or a move leaves that offset alone.
    if (source.isAudio && m_gesture == BarGesture::LeftTrim) m_source->setTrimLocation(step.trimLocation);
    // The frame comes first, because the delegate is handed the bar, and the tooltip after it, so
    // that it shows the times just written.
    setFrame(step.frame);
    if (m_delegate) m_delegate->frameChangeWithOVSource(m_source, this, m_gesture == BarGesture::LeftTrim);
    showStartEndView(event->globalPosition());
    m_moved = true;
    m_prePoint = event->globalPosition();
}

void TimeLineTagView::mouseReleaseEvent(QMouseEvent *event)
{
    const int tool = GeneralModel::shared().currentCursorType();
    // A blade cut retires the bar before its release arrives.
    if (event->button() != Qt::LeftButton || tool == kZoomTool || !m_source || isHidden()) return;
    const QPointF offset = event->globalPosition() - m_startPoint;
    // Without a real move None is passed, so a click near an end does not count as a moved edge.
    const BarTimes times = releasedTimes(m_moved ? m_gesture : BarGesture::None, m_source->startTime(),
                                         m_source->duration());
    m_source->setStartTime(times.start);
    m_source->setDuration(times.duration);
    const double scale = GeneralModel::shared().widthOfSeconds();
    // Lays the bar out from the rounded times, so it may jump a little at the release: at 50
    // points per second, 2 s and 3.1 s give x 100 and width 155. The row's y and height stay.
    setFrame(QRectF(times.start * scale, m_frame.y(), times.duration * scale, m_frame.height()));
    // Both parts are needed for a drag. An offset of (6, 8) is exactly 10 points and still a
    // click, though the times written above are kept.
    if (m_moved && float(std::hypot(offset.x(), offset.y())) > float(kClickTravel)) {
        setHighlighted(false);
        post(kUpdatePreviewNotification);
    } else {
        // The highlight was turned on at the press by a move or trim, so it is now set to match
        // the toggled selection; a click that deselects also clears the current source.
        setSelected(!m_selected);
        setHighlighted(m_selected);
        if (m_selected) post(kSelectedViewNotification, QVariant::fromValue<QObject *>(this));
    }
    removeStartEndView();
    removeTrimMark();
    // Tests the gesture, so it has to run before the reset below.
    if ((m_gesture == BarGesture::LeftTrim || m_gesture == BarGesture::RightTrim) && m_project)
        m_project->resetPlayDuration();
    m_gesture = BarGesture::None;
    m_moved = false;
    // Comes last, when the gesture, tooltip and mark are already cleared.
    if (m_delegate) m_delegate->tagViewMouseUp();
}

void TimeLineTagView::showStartEndView(QPointF globalPoint)
{
    // The tooltip belongs to this wider widget, so the bar's own edges do not clip it.
    QWidget *host = m_delegate ? m_delegate->tagViewHost() : window();
    if (!host) return;
    // One tooltip serves the whole gesture; the pointer turns null by itself if the host deletes
    // it.
    if (!m_startEndView) {
        m_startEndView = new StartEndTimeView(host);
        m_startEndView->show();
    }
    const QPoint pointer = host->mapFromGlobal(globalPoint.toPoint());
    // The height follows the bar, not the pointer: with a bar 30 high and a tooltip 20 high it
    // sits 5 below the bar's top. mapTo needs the host to be an ancestor of the bar.
    const QPoint barPoint = mapTo(host, QPoint(0, height() - 5 - m_startEndView->height()));
    m_startEndView->move(pointer.x() + kTooltipOffset, barPoint.y());
    m_startEndView->raise();
    m_startEndView->setSource(m_source);
}

StartEndTimeView *TimeLineTagView::startEndView() const
{
    return m_startEndView.data();
}

void TimeLineTagView::removeStartEndView()
{
    // May be called at any time: deleting null does nothing, and the QPointer clears itself once
    // the tooltip is gone.
    delete m_startEndView.data();
}
