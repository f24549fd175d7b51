// A layer bar's context menu and its actions: editing a text, showing or
// hiding the keyframe rows, the duration dialog, the in-place rename and
// the deletion, also when the canvas item's menu forwards an entry.

#include "app/timeline/view/TimeLineTagView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/shell/widgets/InputField.h"
#include "app/timeline/view/TimeLineTagViewDelegate.h"
#include "app/tracks/dialogs/DurationWindowController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ShortcutEvent.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

using namespace timeline;

namespace {

// With this tool chosen a right click on a bar opens no menu. TimeLineView reacts to the same
// value by laying its mask view over the whole timeline.
constexpr int kZoomTool = 5;
constexpr int kForwardedScrollDelayMs = 500;
const QString kEditTextNotification = QStringLiteral("editTextNotification");
const QString kRightSelectedNotification = QStringLiteral("willRightSeletedAnnotationNotification");
const QString kRemoveSourceNotification = QStringLiteral("removeSource");

} // namespace

// Every bar registers here and gets each post, so the handlers pick out the bar that is meant: two
// compare the source in the post with their own, and shortcutsEvent goes by the bar's mark,
// selection and open rename field.
void TimeLineTagView::observeNotifications()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, kRightSelectedNotification,
                       [this](const platform::Notification &note) { forwardedMenuItem(note.object); });
    center.addObserver(this, platform::ShortcutEvent::kNotification, [this](const platform::Notification &note) {
        // value() on some other payload would yield a default-built event instead of failing,
        // hence the type test first.
        if (note.object.canConvert<platform::ShortcutEvent>()) shortcutsEvent(note.object.value<platform::ShortcutEvent>());
    });
    // The main menu's Delete, with the current source.
    center.addObserver(this, kRemoveSourceNotification, [this](const platform::Notification &note) {
        // m_source is tested first because a post without a source converts to a null pointer,
        // which would otherwise equal the null source of an empty bar.
        if (m_source && note.object.value<SourcePtr>() == m_source && m_delegate) m_delegate->removeAnnotation(this);
    });
}

void TimeLineTagView::contextMenuEvent(QContextMenuEvent *event)
{
    showContextMenu(event->globalPos());
}

void TimeLineTagView::showContextMenu(QPoint globalPoint)
{
    if (!m_source || GeneralModel::shared().currentCursorType() == kZoomTool) return;
    // The highlight is also what lets keyReleaseEvent accept the Delete key for this bar.
    setHighlighted(true);
    if (m_menu) m_menu->deleteLater();
    // Not the bar's child: a Delete chosen in it rebuilds the rows, which
    // deletes the bar while the menu still handles the choice.
    auto *menu = new QMenu;
    // Having no parent, the menu has no owner to free it, so closing it does. A menu still around
    // at the next right click goes through the deleteLater above.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool isText = m_source->sourceType() == OVSource::TypeText;
    const bool isAudio = m_source->sourceType() == OVSource::TypeAudio;
    for (const LayerMenuRow &row : layerMenuRows(isText, isAudio, m_source->isShowKeyFrames())) {
        // The title is looked up at run time in the context "TimeLineTagView"; one without a
        // translation is shown as it stands.
        QAction *action = menu->addAction(QCoreApplication::translate("TimeLineTagView", row.title.toUtf8().constData()));
        action->setData(int(row.id));
        const LayerMenuEntry entry = row.id;
        // The connection belongs to the menu, which can outlive the bar, so only this guard keeps
        // a late choice from calling a deleted bar.
        const QPointer<TimeLineTagView> guard(this);
        connect(action, &QAction::triggered, menu, [guard, entry] {
            if (guard) guard->menuAction(entry);
        });
    }
    m_menu = menu;
    menu->popup(globalPoint);
}

QMenu *TimeLineTagView::contextMenu() const
{
    return m_menu.data();
}

DurationWindowController *TimeLineTagView::durationController() const
{
    return m_durationCtrl.data();
}

// Both the bar's own menu and the forwarded entries end here. Delete may destroy the bar before
// the call returns, so nothing after the switch may touch a member.
void TimeLineTagView::menuAction(LayerMenuEntry entry)
{
    if (!m_source) return;
    switch (entry) {
    case LayerMenuEntry::Edit:
        if (m_project) m_project->setCurrentSource(m_source);
        // Only the text view of this source begins an edit.
        platform::NotificationCenter::defaultCenter().postNotification(kEditTextNotification,
                                                                       QVariant::fromValue(m_source));
        break;
    case LayerMenuEntry::ShowKeyFrames:
    case LayerMenuEntry::HideKeyFrames:
        // The entry itself gives the wanted state. It is not a toggle, so choosing Show when the
        // rows are already shown leaves them shown.
        setKeyFramesShown(entry == LayerMenuEntry::ShowKeyFrames);
        break;
    case LayerMenuEntry::Duration:
        openDurationDialog();
        break;
    case LayerMenuEntry::Rename:
        beginRename();
        break;
    case LayerMenuEntry::Delete:
        if (m_delegate) m_delegate->removeAnnotation(this);
        break;
    }
}

void TimeLineTagView::forwardedMenuItem(const QVariant &value)
{
    const QVariantMap record = value.toMap();
    // The post reaches all bars; only the one holding the same source object goes on.
    if (!m_source || record.value(QStringLiteral("source")).value<SourcePtr>() != m_source) return;
    const std::optional<LayerMenuEntry> entry = layerEntryOfForwarded(record.value(QStringLiteral("menuItem")).toInt());
    if (!entry) return;
    menuAction(*entry);
    // After a Delete the bar may be gone, so this test reads the local entry and no member.
    if (*entry != LayerMenuEntry::ShowKeyFrames) return;
    const QPointer<TimeLineTagView> guard(this);
    QTimer::singleShot(kForwardedScrollDelayMs, this, [guard] {
        if (guard && guard->m_delegate) guard->m_delegate->scrollToCurrentLocation(guard);
    });
}

// Callers must have checked m_source. The source's flag is set before the delegate is told, the
// order the delegate relies on.
void TimeLineTagView::setKeyFramesShown(bool show)
{
    m_source->setIsShowKeyFrames(show);
    if (m_delegate) m_delegate->isShowKeyFramePanel(show, this);
}

void TimeLineTagView::openDurationDialog()
{
    // One dialog per bar at a time.
    if (m_durationCtrl) return;
    // The dialog is a child of the window, not of the bar, so it survives a rebuild of the rows.
    // That is why the exit block holds a guarded pointer.
    auto *dialog = new DurationWindowController(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setSource(m_source);
    dialog->adjustSize();
    const QRect main = window()->geometry();
    // Centred on the window, which needs the final size from adjustSize. With a 1200 x 800 window
    // at (100, 50) and a 300 x 200 dialog: (700, 450) less (150, 100) gives (550, 350).
    dialog->move(main.topLeft() + QPoint(main.width() / 2, main.height() / 2)
                 - QPoint(dialog->width() / 2, dialog->height() / 2));
    const QPointer<TimeLineTagView> guard(this);
    dialog->setExitBlock([guard] {
        if (!guard || !guard->m_source) return;
        QRectF frame = guard->m_frame;
        // The left edge stays and the width follows the duration: 2.5 s at 480 points per second
        // is 1200 points.
        frame.setWidth(guard->m_source->duration() * GeneralModel::shared().widthOfSeconds());
        guard->setFrame(frame);
        guard->m_durationCtrl = nullptr;
    });
    m_durationCtrl = dialog;
    dialog->show();
    dialog->raise();
}

void TimeLineTagView::beginRename()
{
    if (m_renameField) return;
    if (m_project) m_project->setNeedSave(true);
    m_origainName = m_nameLabel->text();
    // While this pointer is set, the bar ignores shortcuts and the Delete key, since those keys
    // are typing.
    m_renameField = new InputField(this);
    m_renameField->setObjectName(QStringLiteral("renameField"));
    m_renameField->setText(m_origainName);
    m_renameField->setGeometry(m_nameLabel->geometry());
    m_renameField->selectAll();
    m_renameField->show();
    m_renameField->setFocus(Qt::OtherFocusReason);
    // Return or the focus leaving ends the rename, typed into or not.
    connect(m_renameField, &QLineEdit::editingFinished, this, &TimeLineTagView::endRename);
}

void TimeLineTagView::endRename()
{
    InputField *field = m_renameField;
    if (!field) return;
    // Cleared before the field is hidden: hiding a focused field takes its focus away, which can
    // emit editingFinished again, and that second call then returns at the test above.
    m_renameField = nullptr;
    const QString name = field->text();
    // An empty name keeps the old one; a rename records no undo step.
    if (!name.isEmpty()) {
        if (m_source) m_source->setTagName(name);
        m_nameLabel->setText(name);
    } else {
        m_nameLabel->setText(m_origainName);
    }
    field->hide();
    // This runs inside the field's own signal, so the field must live until control is back in the
    // event loop.
    field->deleteLater();
}
