// A layer bar's blade tool (the mark on the 0.1 s grid, the ruler's record,
// the cursor and the cut), its keyboard cuts and trims, and its removal by
// the Delete key.

#include "app/timeline/view/TimeLineTagView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/ResourceCursor.h"
#include "app/timeline/scale/BladeMarkRecord.h"
#include "app/timeline/view/TimeLineTagViewDelegate.h"
#include "app/tracks/clip/ClipEditRules.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ShortcutEvent.h"

#include <QtGui/QEnterEvent>
#include <QtGui/QKeyEvent>

#include <algorithm>
#include <cmath>

using namespace timeline;

namespace {

constexpr int kBladeTool = 4;
constexpr double kMarkLead = 4;
constexpr int kMarkWidth = 2;
const QColor kMarkColor(39, 255, 166);

bool isAudio(const OVSource &source)
{
    return source.sourceType() == OVSource::TypeAudio;
}

} // namespace

// ---- The blade mark

void TimeLineTagView::enterEvent(QEnterEvent *event)
{
    if (GeneralModel::shared().currentCursorType() == kBladeTool && m_source) {
        trimMarkViewWithPointerX(event->position().x());
        if (!m_bladeCursor) {
            setCursor(shell::resourceCursor(QStringLiteral("cur_qv_blade"), QPoint(12, 0)));
            m_bladeCursor = true;
        }
        postBladeMark();
    }
    QWidget::enterEvent(event);
}

void TimeLineTagView::trimMarkViewWithPointerX(double pointerX)
{
    const double scale = GeneralModel::shared().widthOfSeconds();
    if (!(scale > 0)) return;
    if (!m_trimMarkView) {
        m_trimMarkView = new QWidget(this);
        m_trimMarkView->setObjectName(QStringLiteral("trimMarkView"));
        m_trimMarkView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_trimMarkView->setAutoFillBackground(true);
        QPalette palette = m_trimMarkView->palette();
        palette.setColor(QPalette::Window, kMarkColor);
        m_trimMarkView->setPalette(palette);
        m_trimMarkView->show();
    }
    // Four points left of the pointer, on the bar, snapped to the grid.
    const double x = std::clamp(pointerX - kMarkLead, 0.0, m_frame.width());
    const float t = GeneralModel::precisionTime(float((m_frame.x() + x) / scale));
    const double snapped = double(t) * scale - m_frame.x();
    m_trimMarkView->setGeometry(int(std::lround(snapped)), 0, kMarkWidth, height());
    m_markX = snapped;
}

void TimeLineTagView::postBladeMark()
{
    if (!m_trimMarkView) return;
    // The snapped cut x in timeline points: the ruler marks that time.
    const double offset = m_frame.x() + m_markX;
    platform::NotificationCenter::defaultCenter().postNotification(kShowBladeMark,
                                                                   BladeMarkRecord{true, offset}.toMap());
}

void TimeLineTagView::removeTrimMark()
{
    delete m_trimMarkView;
    m_trimMarkView = nullptr;
}

float TimeLineTagView::pointsPerSecond() const
{
    if (!m_source || !(m_source->duration() > 0)) return 0;
    return float(m_frame.width() / m_source->duration());
}

double TimeLineTagView::markTime() const
{
    const float pps = pointsPerSecond();
    if (!m_trimMarkView || !(pps > 0)) return 0;
    return double(float(m_markX / double(pps)));
}

void TimeLineTagView::bladeAtMark()
{
    const double t = markTime();
    removeTrimMark();
    // A cut within 0.1 s of either end would leave a layer of no length.
    if (!m_source || !m_project || !tracks::isCutAllowed(t, m_source->duration())) return;
    // The project records the undo step and announces the new part, which
    // rebuilds the rows.
    m_project->bladeSource(m_source, t);
}

// ---- Keys

void TimeLineTagView::shortcutsEvent(const platform::ShortcutEvent &event)
{
    if (event.kind != platform::ShortcutEvent::KeyRelease || event.isTextEditing
        || GeneralModel::shared().isEditText() || !m_source || m_renameField)
        return;
    if (GeneralModel::shared().currentCursorType() == kBladeTool && m_trimMarkView) {
        // With a mark on this bar no other shortcut of the bar applies.
        markShortcut(event);
        return;
    }
    selectedShortcut(event);
}

void TimeLineTagView::markShortcut(const platform::ShortcutEvent &event)
{
    const bool ctrl = event.modifiers & Qt::ControlModifier;
    const double t = markTime();
    if (!ctrl || !tracks::isCutAllowed(t, m_source->duration())) return;
    switch (event.key) {
    case Qt::Key_B:
        bladeAtMark();
        return;
    case Qt::Key_BracketRight:
    case Qt::Key_BracketLeft: {
        // Start, duration and trim location in one undo step.
        OVUndoManager::defaultManager().backupHaldSource(m_source, float(m_source->trimLocation()));
        removeTrimMark();
        applyTrim(trimmedAtMark(layerTimes(), layerMedia(), t, event.key == Qt::Key_BracketLeft));
        return;
    }
    default:
        return;
    }
}

void TimeLineTagView::selectedShortcut(const platform::ShortcutEvent &event)
{
    const bool ctrlAlt = (event.modifiers & Qt::ControlModifier) && (event.modifiers & Qt::AltModifier);
    if (!ctrlAlt || !m_selected) return;
    if (event.key == Qt::Key_A) {
        setKeyFramesShown(!m_source->isShowKeyFrames());
        return;
    }
    if (event.key != Qt::Key_BracketRight && event.key != Qt::Key_BracketLeft) return;
    const double now = m_project ? m_project->currentTime() : 0.0;
    const std::optional<LayerTimes> trimmed =
        trimmedToPlayhead(layerTimes(), layerMedia(), now, event.key == Qt::Key_BracketLeft);
    if (!trimmed) {
        // Nothing to trim; the bar still follows its source.
        applyTrim(layerTimes());
        return;
    }
    OVUndoManager::defaultManager().backupHaldSource(m_source, float(m_source->trimLocation()));
    applyTrim(*trimmed);
}

LayerTimes TimeLineTagView::layerTimes() const
{
    return {m_source->startTime(), m_source->duration(), m_source->trimLocation()};
}

LayerMedia TimeLineTagView::layerMedia() const
{
    return {isAudio(*m_source), isAudio(*m_source) ? m_source->originalDuration() : 0.0};
}

void TimeLineTagView::applyTrim(const LayerTimes &times)
{
    const bool changed = times.start != m_source->startTime() || times.duration != m_source->duration()
                         || times.trimLocation != m_source->trimLocation();
    m_source->setStartTime(times.start);
    m_source->setDuration(times.duration);
    if (isAudio(*m_source)) m_source->setTrimLocation(times.trimLocation);
    const double scale = GeneralModel::shared().widthOfSeconds();
    setFrame(QRectF(times.start * scale, m_frame.y(), times.duration * scale, m_frame.height()));
    if (!changed || !m_project) return;
    m_project->setNeedSave(true);
    m_project->resetPlayDuration();
}

// ---- Removal

void TimeLineTagView::keyReleaseEvent(QKeyEvent *event)
{
    const bool deleteKey = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    // The rename field passes its key releases on: they are typing.
    if (!deleteKey || event->isAutoRepeat() || !m_highlighted || m_renameField || GeneralModel::shared().isEditText()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (m_delegate) m_delegate->removeAnnotation(this);
}
