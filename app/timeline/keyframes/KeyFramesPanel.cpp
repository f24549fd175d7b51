/*
 * Turns a source into a stack of keyframe rows and keeps their place, size and content in step
 * with zoom, moves, edits and undo. setSource builds the rows; after that, notifications and the
 * zoom signal either reset the geometry or rebuild the row whose property changed. Deleting and
 * cutting ask for a backup while the keys are still old, change each row, then announce the
 * source. Rows call back through the delegate, so a drag or tap in one row reaches the others.
 */
#include "app/timeline/keyframes/KeyFramesPanel.h"

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/model/undo/SourceUndoManager.h"
#include "app/timeline/keyframes/KeyFrameMoves.h"
#include "app/timeline/keyframes/KeyFrameRows.h"
#include "app/timeline/keyframes/KeyFramesRowView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/YUpCoordinates.h"

#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

#include <cmath>
#include <limits>

namespace {

using SourcePtr = std::shared_ptr<OVSource>;

const QString kName = QStringLiteral("name");
const QString kType = QStringLiteral("type");
const QString kTime = QStringLiteral("time");

bool isDeleteKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
}

void post(const QString &name, const QVariant &object = {})
{
    platform::NotificationCenter::defaultCenter().postNotification(name, object);
}

} // namespace

const QString KeyFramesPanel::kSourceFrameChangeNotification = QStringLiteral("SourceFrameChange");
const QString KeyFramesPanel::kSourceKey = QStringLiteral("source");
const QString KeyFramesPanel::kFrameKey = QStringLiteral("frame");
const QString KeyFramesPanel::kKeyFrameChangeNotification = QStringLiteral("KeyFrameChangeNotification");

KeyFramesPanel::KeyFramesPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("keyFramesPanel"));
    setFocusPolicy(Qt::ClickFocus);
    connect(&GeneralModel::shared(), &GeneralModel::widthOfSecondsChanged, this, &KeyFramesPanel::followScale);

    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, kSourceFrameChangeNotification,
                       [this](const platform::Notification &note) { changeFrame(note.object); });
    center.addObserver(this, OVSourceParameter::kModifyNotification, [this](const platform::Notification &note) {
        // Without a record ("adjustKeyFrames" was answered) nothing is named.
        const QVariantMap record = note.object.toMap();
        if (record.contains(kName)) updateKeyFramesWithName(record.value(kName).toString());
    });
    center.addObserver(this, kKeyFrameChangeNotification, [this](const platform::Notification &note) {
        const QString name = note.object.toMap().value(kType).toString();
        // Each notification starts its own timer, and the source is read when it fires, so after a
        // setSource in between the refresh applies to the new source. Passing this as context
        // drops the call if the panel is destroyed first.
        QTimer::singleShot(kRefreshDelayMs, this, [this, name] {
            const OVSourceParameter *parameter = m_source ? m_source->parameter() : nullptr;
            if (parameter && parameter->isSupportTransform()) updateKeyFramesWithName(name);
        });
    });
    center.addObserver(this, OVUndoManager::kNotification, [this](const platform::Notification &note) {
        const QVariantMap notice = note.object.toMap();
        if (notice.value(OVUndoManager::kActionKey).toString() != SourceUndoManager::kKeyFramesAction) return;
        // Sources are compared by identity. The null test comes first because a notice without a
        // source converts to a null pointer, which would equal an unset m_source.
        if (!m_source || notice.value(OVUndoManager::kDataKey).value<SourcePtr>() != m_source) return;
        updateKeyFramesWithName(notice.value(OVUndoManager::kOthersKey).toMap().value(kName).toString());
    });
}

KeyFramesPanel::~KeyFramesPanel()
{
    // The observers capture this, so they must be gone before the panel is. The zoom connection
    // needs no such step, since QObject drops it.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void KeyFramesPanel::setSource(const std::shared_ptr<OVSource> &source)
{
    m_source = source;
    // The rows are deleted at once, not later, so this must not be reached from an event handler
    // of a row or one of its marks. The clipboard is kept: keys copied from one source can be
    // pasted into rows of the same title of the next.
    for (KeyFramesRowView *row : m_rows) delete row;
    m_rows.clear();
    const QList<timeline::KeyFrameRow> kinds =
        source ? timeline::keyFrameRowsForSource(*source) : QList<timeline::KeyFrameRow>{};
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        auto *row = new KeyFramesRowView(this);
        row->setSource(source);
        row->setDelegate(this);
        m_rows.push_back(row);
    }
    resize(width(), timeline::kKeyFrameRowHeight * int(m_rows.size()));
    // Called directly because resize sends no event when the size is unchanged and postpones it
    // for a hidden widget. The rows need their final height before setInfo builds the marks below.
    layoutRows();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->setInfo(kinds.at(qsizetype(i)).title);
        m_rows[i]->show();
    }
}

void KeyFramesPanel::layoutRows()
{
    // Row i lies 20 i above the bottom.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const QRectF frame(0, double(timeline::kKeyFrameRowHeight) * double(i), width(), timeline::kKeyFrameRowHeight);
        m_rows[i]->setGeometry(platform::flippedRect(frame, height()).toRect());
    }
}

void KeyFramesPanel::resizeEvent(QResizeEvent *)
{
    // Must be worked out before layoutRows, which makes both sides equal. Growing from 80 to 100
    // leaves the lowest row's bottom at 80, so the marks are placed again; a change of width alone
    // skips that.
    const bool rowsMoved = !m_rows.empty() && m_rows.front()->y() + m_rows.front()->height() != height();
    layoutRows();
    // Marks sit from the rows' bottoms.
    if (rowsMoved)
        for (KeyFramesRowView *row : m_rows) row->scaleMarkChanged();
}

void KeyFramesPanel::followScale()
{
    if (!m_source) return;
    const double scale = GeneralModel::shared().widthOfSeconds();
    // At 30 points per second, a start of 2 s and a duration of 5 s give x 60 and width 150.
    setGeometry(int(std::lround(m_source->keyFrameStartTime() * scale)), y(),
                int(std::lround(m_source->duration() * scale)), height());
    for (KeyFramesRowView *row : m_rows) row->scaleMarkChanged();
}

void KeyFramesPanel::changeFrame(const QVariant &record)
{
    const QVariantMap map = record.toMap();
    if (!m_source || map.value(kSourceKey).value<SourcePtr>() != m_source) return;
    const QRectF frame = map.value(kFrameKey).toRectF();
    setGeometry(int(std::lround(frame.x())), y(), int(std::lround(frame.width())), height());
    // Key times count from the panel's left edge, so a move leaves the marks where they are and
    // only their information is renewed.
    for (KeyFramesRowView *row : m_rows) row->changedSourcePosition();
}

void KeyFramesPanel::updateKeyFramesWithName(const QString &name)
{
    const QString title = timeline::rowTitleWithKeyFrameName(name);
    // A name that belongs to no row has no title and is ignored. For a match, setInfo with the
    // same title reads the list again, which also clears that row's selection.
    if (title.isEmpty()) return;
    for (KeyFramesRowView *row : m_rows)
        if (row->info() == title) row->setInfo(title);
}

void KeyFramesPanel::movePositionKeyFrameWithOffset(double offset)
{
    // Every row gets the offset, but each moves only its highlighted marks, so a selection that
    // spans rows moves as one.
    for (KeyFramesRowView *row : m_rows) row->resetKeyFramePositionWithOffset(float(offset));
}

void KeyFramesPanel::cancelOtherHighlight(KeyFramesRowView *row)
{
    for (KeyFramesRowView *other : m_rows)
        if (other != row) other->setIsHighlight(false);
}

void KeyFramesPanel::deleteKeyFrames()
{
    // Must come before the loop: a row records its list only while its selected marks still exist.
    post(KeyFramesRowView::kBackupKeyFramesNotification);
    for (KeyFramesRowView *row : m_rows) row->deleteKeyFrame();
    post(KeyFramesRowView::kAdjustKeyFramesNotification, QVariant::fromValue(m_source));
}

void KeyFramesPanel::copyOrCut(bool isCut)
{
    post(KeyFramesRowView::kBackupKeyFramesNotification);
    m_keyFrameAry.clear();
    // A row with nothing selected still adds an entry, with an empty key list that pasteAt skips.
    for (KeyFramesRowView *row : m_rows) m_keyFrameAry.append(row->selectedKeyFramesWithIsCut(isCut));
    // A cut changed the source's keys: the inspector follows and saves them.
    if (isCut) post(KeyFramesRowView::kAdjustKeyFramesNotification, QVariant::fromValue(m_source));
}

void KeyFramesPanel::copy()
{
    copyOrCut(false);
}

void KeyFramesPanel::cut()
{
    copyOrCut(true);
}

void KeyFramesPanel::paste()
{
    pasteAt(mapFromGlobal(QCursor::pos()).x());
}

void KeyFramesPanel::pasteAt(double x)
{
    const double scale = GeneralModel::shared().widthOfSeconds();
    const double pointerTime = scale > 0 ? x / scale : 0.0;
    // The minimum is taken over all rows, so the spacing between keys of different rows survives.
    // With an empty clipboard it stays infinite, but then no record is left to use it.
    float earliest = std::numeric_limits<float>::infinity();
    for (const QVariant &entry : std::as_const(m_keyFrameAry))
        for (const QVariant &record : entry.toMap().value(KeyFramesRowView::kKeyFramesKey).toList())
            earliest = std::min(earliest, timeline::keyFrameTime(record));
    for (const QVariant &entry : std::as_const(m_keyFrameAry)) {
        const QVariantMap map = entry.toMap();
        QVariantList records;
        for (const QVariant &record : map.value(KeyFramesRowView::kKeyFramesKey).toList()) {
            QVariantMap moved = record.toMap();
            // With keys at 2.0 and 3.5 s and the pointer at x 100 on a scale of 20, pointerTime is
            // 5 and the keys land at 5.0 and 6.5. The other values of the record are kept.
            moved.insert(kTime, double(float(double(timeline::keyFrameTime(record)) - double(earliest) + pointerTime)));
            records.append(moved);
        }
        if (records.isEmpty()) continue;
        const QString title = map.value(KeyFramesRowView::kTitleKey).toString();
        // Rows are matched by title, so an entry whose title this panel lacks is dropped when the
        // clipboard is emptied below.
        for (KeyFramesRowView *row : m_rows)
            if (row->info() == title) row->addKeyFrames(records);
    }
    m_keyFrameAry.clear();
    post(KeyFramesRowView::kAdjustKeyFramesNotification, QVariant::fromValue(m_source));
}

void KeyFramesPanel::enterEvent(QEnterEvent *event)
{
    // Key events go to the focused widget, so Delete works as soon as the pointer is over the
    // panel, without a click.
    setFocus(Qt::MouseFocusReason);
    QWidget::enterEvent(event);
}

void KeyFramesPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Only the anchor is stored; the box appears with the first move, so a plain click here leaves
    // the selection unchanged.
    m_fixedPoint = event->position();
    m_isBoxSelect = true;
}

void KeyFramesPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_isBoxSelect) return;
    // A drag up or left would give a negative size: from (50, 40) to (20, 10) it becomes a 30 by
    // 30 box at (20, 10).
    const QRectF box = QRectF(m_fixedPoint, event->position()).normalized();
    if (!m_boxView) {
        m_boxView = new QWidget(this);
        m_boxView->setObjectName(QStringLiteral("keyFramesBox"));
        m_boxView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_boxView->setStyleSheet(
            QStringLiteral("#keyFramesBox { background-color: rgba(0, 0, 0, 26); border: 1px solid lightgray; }"));
        m_boxView->setAttribute(Qt::WA_StyledBackground);
        m_boxView->show();
    }
    m_boxView->setGeometry(box.toRect());
    m_boxView->raise();
    // Each row recomputes its selection from the whole box, so marks drop out again when the box
    // shrinks.
    for (KeyFramesRowView *row : m_rows) row->selectKeyFrameFromRect(box);
}

void KeyFramesPanel::mouseReleaseEvent(QMouseEvent *)
{
    m_isBoxSelect = false;
    // Null after a click without a move, where delete does nothing.
    delete m_boxView;
    m_boxView = nullptr;
}

void KeyFramesPanel::keyPressEvent(QKeyEvent *event)
{
    // Deletion runs at the release; the press goes no further.
    if (isDeleteKey(event)) event->accept();
    else QWidget::keyPressEvent(event);
}

void KeyFramesPanel::keyReleaseEvent(QKeyEvent *event)
{
    if (!isDeleteKey(event)) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // A held key sends repeated releases; only the real one deletes, but all are accepted so that
    // none reaches the parent.
    if (!event->isAutoRepeat()) deleteKeyFrames();
    event->accept();
}
