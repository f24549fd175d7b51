/*
 * Shows the keys of one property as mark widgets and edits the source's own list in place. A mark
 * knows its key only by position, so whatever removes, adds or reorders keys must renumber or
 * rebuild the marks; resetConnectionLine and setInfo do most of that work. The list is looked up
 * through the parameter whenever it is needed and is not stored. Marks call into the row for drags
 * and taps, and the row hands on to its delegate what concerns other rows.
 */
#include "app/timeline/keyframes/KeyFramesRowView.h"

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/timeline/keyframes/KeyFrameMarkView.h"
#include "app/timeline/keyframes/KeyFrameMoves.h"
#include "app/timeline/keyframes/KeyFramesRowViewDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/YUpCoordinates.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <numeric>

namespace {

const QColor kBarColor(75, 187, 248);
constexpr double kBarRadius = 8;
const QString kTime = QStringLiteral("time");

// The record with its time stored as a 32-bit float.
QVariant withTime(const QVariant &record, float time)
{
    // toMap gives a copy, so the caller has to write the result back into the list.
    QVariantMap map = record.toMap();
    map.insert(kTime, double(time));
    return map;
}

} // namespace

const QString KeyFramesRowView::kBackupKeyFramesNotification = QStringLiteral("backupKeyFrames");
const QString KeyFramesRowView::kAdjustKeyFramesNotification = QStringLiteral("adjustKeyFrames");
const QString KeyFramesRowView::kTitleKey = QStringLiteral("title");
const QString KeyFramesRowView::kKeyFramesKey = QStringLiteral("keyFrames");

KeyFramesRowView::KeyFramesRowView(QWidget *parent) : QWidget(parent)
{
    platform::NotificationCenter::defaultCenter().addObserver(this, kBackupKeyFramesNotification,
                                                              [this](const platform::Notification &) {
                                                                  backupKeyFrames();
                                                              });
}

KeyFramesRowView::~KeyFramesRowView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Null without a source or parameter, so callers test it before use. The pointer leads into the
// source's parameter record: writing through it changes the source at once.
QVariantList *KeyFramesRowView::keyFrames() const
{
    OVSourceParameter *parameter = m_source ? m_source->parameter() : nullptr;
    return parameter ? parameter->keyFramesWithName(m_keyFrameName) : nullptr;
}

double KeyFramesRowView::scale() const
{
    return GeneralModel::shared().widthOfSeconds();
}

void KeyFramesRowView::clearMarks()
{
    // A mark may be the one handling the event that rebuilds its row: it
    // goes once that event is over.
    for (KeyFrameMarkView *mark : m_marks) {
        // Until the deferred deletion runs the mark is still alive; blocking its signals and
        // hiding it keep it from reporting or showing meanwhile.
        mark->blockSignals(true);
        mark->hide();
        mark->deleteLater();
    }
    m_marks.clear();
}

void KeyFramesRowView::placeMark(KeyFrameMarkView *mark, float time)
{
    // Half a mark is taken off so that the centre sits on the time: 2.5 s at a scale of 40 puts
    // the centre at x 100.
    mark->setMarkX(double(time) * scale() - timeline::kMarkSize / 2);
}

void KeyFramesRowView::setInfo(const QString &title)
{
    m_title = title;
    m_keyFrameName = timeline::keyFrameNameWithTitle(title);
    clearMarks();
    // The sort runs after the old marks are gone and before new ones exist, so there is nothing to
    // renumber and i below is already the sorted position.
    resetConnectionLine();
    const QVariantList *list = keyFrames();
    if (!list) return;
    for (int i = 0; i < list->size(); ++i) {
        auto *mark = new KeyFrameMarkView(this);
        mark->setSource(m_source);
        mark->setIndex(i);
        mark->setInfo(list->at(i).toMap());
        placeMark(mark, timeline::keyFrameTime(list->at(i)));
        mark->show();
        m_marks.push_back(mark);
    }
}

void KeyFramesRowView::setIsHighlight(bool value)
{
    // Holds the last state given to the whole row; selecting a single mark afterwards, as
    // singleTap does, does not change it.
    m_isHighlight = value;
    for (KeyFrameMarkView *mark : m_marks) mark->setIsHighlight(value);
}

void KeyFramesRowView::selectKeyFrameFromRect(const QRectF &rect)
{
    setIsHighlight(false);
    // Mark frames are in the row's coordinates and the box is in the panel's. For a row at y 60, a
    // mark at y 5 is tested at y 65.
    const QPointF offset = parentWidget() ? QPointF(mapTo(parentWidget(), QPoint(0, 0))) : QPointF();
    for (KeyFrameMarkView *mark : m_marks)
        if (mark->markFrame().translated(offset).intersects(rect)) mark->setIsHighlight(true);
}

QVariantMap KeyFramesRowView::selectedKeyFramesWithIsCut(bool isCut)
{
    QVariantList selected;
    // The keys are copied before the cut below, because deleteKeyFrame shifts the positions the
    // marks refer to.
    if (const QVariantList *list = keyFrames())
        for (KeyFrameMarkView *mark : m_marks)
            if (mark->isHighlight() && mark->index() < list->size()) selected.append(list->at(mark->index()));
    if (isCut) deleteKeyFrame();
    return {{kTitleKey, m_title}, {kKeyFramesKey, selected}};
}

void KeyFramesRowView::deleteKeyFrame()
{
    QVariantList *list = keyFrames();
    if (!list) return;
    // Highest positions first, so the positions still to go stay valid.
    std::vector<KeyFrameMarkView *> selected;
    std::vector<KeyFrameMarkView *> kept;
    for (KeyFrameMarkView *mark : m_marks) (mark->isHighlight() ? selected : kept).push_back(mark);
    if (selected.empty()) return;
    // To remove positions 1 and 3, 3 goes first. The other way round, the key once at 3 would
    // already sit at 2 and the wrong one would go.
    std::sort(selected.begin(), selected.end(),
              [](const KeyFrameMarkView *a, const KeyFrameMarkView *b) { return a->index() > b->index(); });
    for (KeyFrameMarkView *mark : selected) {
        if (mark->index() < list->size()) list->removeAt(mark->index());
        mark->hide();
        mark->deleteLater();
    }
    m_marks = kept;
    // m_marks is kept in list order, so counting up gives the new positions: kept marks 0, 2 and 4
    // become 0, 1 and 2.
    for (int i = 0; i < int(m_marks.size()); ++i) m_marks[size_t(i)]->setIndex(i);
    resetConnectionLine();
}

void KeyFramesRowView::addKeyFrames(const QVariantList &records)
{
    QVariantList *list = keyFrames();
    if (!list) return;
    for (const QVariant &record : records) {
        // The search runs on the growing list, so a pasted key can also replace one added earlier
        // in this loop. A negative result means no key has that time.
        const int same = OVSourceParameter::currentIndexWithCurrentTime(timeline::keyFrameTime(record), *list);
        if (same >= 0) (*list)[same] = record;
        else list->append(record);
    }
    // Appended keys may be out of order and have no marks yet; setInfo sorts the list and builds
    // the marks anew.
    setInfo(m_title);
}

void KeyFramesRowView::resetKeyFramePositionWithOffset(float offset)
{
    QVariantList *list = keyFrames();
    if (!list || !m_source) return;
    const double w = scale();
    const double half = timeline::kMarkSize * 0.5;
    for (KeyFrameMarkView *mark : m_marks) {
        if (!mark->isHighlight() || mark->index() >= list->size()) continue;
        // Adding half a mark turns the left edge into the centre, which stands for the time; the
        // line below takes it off again. The starting point is the drag x, which backupKeyFrames
        // resets, so the backup request has to precede a group move.
        const float time = timeline::groupMoveTime(mark->dragX() + offset + half, w, m_source->duration());
        mark->moveDragX(offset, double(time) * w - half);
        (*list)[mark->index()] = withTime(list->at(mark->index()), time);
    }
    // Sorting waits until every mark has moved: inside the loop it would replace m_marks while it
    // is being walked.
    resetConnectionLine();
}

void KeyFramesRowView::moveToPosition(double x, KeyFrameMarkView *mark)
{
    QVariantList *list = keyFrames();
    if (!list || !m_source || !mark || mark->index() >= list->size()) return;
    // The list must be recorded before it is written below. Calls made while the mark reports
    // isMoveing add no further record, so a drag does not fill the undo history with its steps.
    if (!mark->isMoveing()) backup();
    const double w = scale();
    const float time = timeline::singleMoveTime(x, w, m_source->duration());
    placeMark(mark, time);
    (*list)[mark->index()] = withTime(list->at(mark->index()), time);
    resetConnectionLine();
}

float KeyFramesRowView::locationWithTime(float time) const
{
    // Without a source the upper limit is 0.
    return timeline::clampedKeyFrameTime(time, m_source ? m_source->duration() : 0.0);
}

void KeyFramesRowView::scaleMarkChanged()
{
    const QVariantList *list = keyFrames();
    if (!list) return;
    // The list is live and may have become shorter since the marks were built, so a mark without a
    // key is skipped.
    for (KeyFrameMarkView *mark : m_marks)
        if (mark->index() < list->size()) placeMark(mark, timeline::keyFrameTime(list->at(mark->index())));
    resetConnectionLine();
}

void KeyFramesRowView::changedSourcePosition()
{
    const QVariantList *list = keyFrames();
    if (!list) return;
    for (KeyFrameMarkView *mark : m_marks)
        if (mark->index() < list->size()) mark->setInfo(list->at(mark->index()).toMap());
}

void KeyFramesRowView::resetConnectionLine()
{
    if (QVariantList *list = keyFrames()) {
        std::vector<int> order(size_t(list->size()));
        std::iota(order.begin(), order.end(), 0);
        // order maps each new position to the old one: times 1, 5, 3 give 0, 2, 1. The stable sort
        // keeps keys of equal time in their order, so a mark dragged onto another's time does not
        // swap with it.
        std::stable_sort(order.begin(), order.end(), [list](int a, int b) {
            return timeline::keyFrameTime(list->at(a)) < timeline::keyFrameTime(list->at(b));
        });
        // An ascending order means the list is already sorted and neither list nor marks need
        // touching.
        if (!std::is_sorted(order.begin(), order.end())) {
            QVariantList sorted;
            sorted.reserve(list->size());
            for (int i : order) sorted.append(list->at(i));
            // The list object stays the source's; the marks follow their keys.
            *list = sorted;
            // With differing counts, as in setInfo where no marks exist yet, positions cannot be
            // matched and the marks are left alone.
            if (m_marks.size() == order.size()) {
                std::vector<KeyFrameMarkView *> byIndex(m_marks.size(), nullptr);
                for (KeyFrameMarkView *mark : m_marks)
                    if (mark->index() >= 0 && size_t(mark->index()) < byIndex.size())
                        byIndex[size_t(mark->index())] = mark;
                std::vector<KeyFrameMarkView *> marks;
                for (size_t i = 0; i < order.size(); ++i) {
                    // In the example above, the mark of old position 2 gets index 1. Collecting
                    // marks in this sequence keeps m_marks in list order, which deleteKeyFrame
                    // relies on.
                    KeyFrameMarkView *mark = byIndex[size_t(order[i])];
                    if (!mark) continue;
                    mark->setIndex(int(i));
                    marks.push_back(mark);
                }
                m_marks = marks;
            }
        }
    }
    // Repaints even when nothing was reordered, since times, scale or the number of keys may have
    // changed the bar.
    update();
}

void KeyFramesRowView::backupKeyFrames()
{
    // Every mark is reset, selected or not; only the undo record below depends on a selection.
    for (KeyFrameMarkView *mark : m_marks) mark->resetDragX();
    const bool anySelected =
        std::any_of(m_marks.begin(), m_marks.end(), [](const KeyFrameMarkView *mark) { return mark->isHighlight(); });
    if (anySelected) backup();
}

void KeyFramesRowView::backup()
{
    const QVariantList *list = keyFrames();
    // The name is what later tells the panel which row to rebuild after an undo, so nothing is
    // recorded without one.
    if (!list || m_keyFrameName.isEmpty()) return;
    OVUndoManager::defaultManager().backupKeyFrames(*list, m_source, m_keyFrameName);
}

void KeyFramesRowView::moveSelectedKeyFrames(double offset)
{
    // The row does not move its own marks here: the delegate sends the offset to all rows, this
    // one included, through resetKeyFramePositionWithOffset.
    if (m_delegate) m_delegate->movePositionKeyFrameWithOffset(offset);
}

void KeyFramesRowView::endMoveKeyFrames()
{
    platform::NotificationCenter::defaultCenter().postNotification(kAdjustKeyFramesNotification,
                                                                   QVariant::fromValue(m_source));
    // The rebuild clears the selection and retires the old marks, including one that may be making
    // this call, so it comes last.
    setInfo(m_title);
}

void KeyFramesRowView::singleTap(KeyFrameMarkView *mark)
{
    // The row is cleared before the tapped mark is set, as the reverse order would deselect it
    // too. The delegate then clears the other rows, leaving one selected mark.
    setIsHighlight(false);
    mark->setIsHighlight(true);
    if (m_delegate) m_delegate->cancelOtherHighlight(this);
}

void KeyFramesRowView::paintEvent(QPaintEvent *)
{
    const QVariantList *list = keyFrames();
    if (!list || list->size() < 2) return;
    // Because the list is sorted, its first and last keys are the earliest and latest, and the bar
    // spans them all.
    const QRectF bar = platform::flippedRect(
        timeline::connectingBarRect(timeline::keyFrameTime(list->first()), timeline::keyFrameTime(list->last()), scale()),
        height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(bar, kBarRadius, kBarRadius);
    painter.fillPath(path, kBarColor);
}
