// The row's more menu: upload, export, rename in place, duplicate and
// delete.

#include "app/cloud/CloudProjectSyncStarter.h"
#include "app/cloud/views/FileTableCell.h"
#include "app/member/OVServer.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/store/ProjectNameRule.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/shell/widgets/WarnAlert.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QMenu>

namespace {

// One menu entry. The title is kept untranslated, since it is both the translation key and the
// action's object name.
struct MenuRow {
    FileTableCell::MenuItem item;
    const char *title;
    const char *onImage;
    const char *offImage;
};

// The order here is the order in the menu. The titles are only marked for translation, in the
// context that tr() uses in this class, and are translated each time the menu opens.
const MenuRow kMenuRows[] = {
    {FileTableCell::Upload, QT_TRANSLATE_NOOP("FileTableCell", "Upload"), "ic_upload_light", "ic_upload_dark"},
    {FileTableCell::Export, QT_TRANSLATE_NOOP("FileTableCell", "Export"), "ic_export_light", "ic_export_light copy"},
    {FileTableCell::Rename, QT_TRANSLATE_NOOP("FileTableCell", "Rename"), "ic_rename_light", "ic_rename_dark"},
    {FileTableCell::Duplicate, QT_TRANSLATE_NOOP("FileTableCell", "Duplicate"), "ic_copy_light", "ic_copy_dark"},
    {FileTableCell::Delete, QT_TRANSLATE_NOOP("FileTableCell", "Delete"), "ic_delete_light", "ic_delete_dark"},
};

QIcon menuIcon(const MenuRow &row)
{
    QIcon icon;
    // The off image is the resting look; the on image serves both the entry being pointed at
    // (Active) and a checked one (On).
    icon.addPixmap(QPixmap::fromImage(shell::InterfaceImage::named(QString::fromLatin1(row.offImage))), QIcon::Normal,
                   QIcon::Off);
    icon.addPixmap(QPixmap::fromImage(shell::InterfaceImage::named(QString::fromLatin1(row.onImage))), QIcon::Active,
                   QIcon::Off);
    icon.addPixmap(QPixmap::fromImage(shell::InterfaceImage::named(QString::fromLatin1(row.onImage))), QIcon::Normal,
                   QIcon::On);
    return icon;
}

} // namespace

void FileTableCell::editProject()
{
    // An unbound row has nothing to act on, and a menu that is already open is not opened twice.
    if (!m_project || m_menu) return;
    m_editBtn->setIsSelected(true);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("FileTableCellMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuRow &row : kMenuRows) {
        // The member is asked at each opening, so signing in or out shows at the next one without
        // binding the row again.
        if (row.item == Upload && !m_server.member()) continue;
        if (row.item == Duplicate) menu->addSeparator();
        QAction *action = menu->addAction(menuIcon(row), tr(row.title));
        // The choice travels as a number, so it does not depend on the translated title.
        action->setData(int(row.item));
        action->setObjectName(QString::fromLatin1(row.title));
    }
    // Set before update(), because paintEvent and isMenuOpen read the open state from this
    // pointer.
    m_menu = menu;
    QPointer<FileTableCell> self(this);
    connect(menu, &QMenu::triggered, this, [self](QAction *action) {
        const int item = action->data().toInt();
        // The choice runs once the menu is gone, as the row it acts on may
        // be bound anew or its list reloaded.
        QTimer::singleShot(0, self, [self, item] {
            if (self) self->editMenuAction(item);
        });
    });
    connect(menu, &QMenu::aboutToHide, this, &FileTableCell::menuDidClose);
    update();
    // popup() returns at once, so all that follows a choice or a dismissal comes through the two
    // connections above.
    menu->popup(m_editBtn->mapToGlobal(QPoint(0, m_editBtn->height())));
}

void FileTableCell::menuDidClose()
{
    // The menu object still exists while it hides, so the pointer is cleared by hand; the repaint
    // then drops the menu ground and another menu can open.
    m_menu = nullptr;
    m_editBtn->setIsSelected(false);
    // Keeps the hover frame from staying on if the pointer left the row while the menu was up; the
    // next enter event brings it back.
    m_isEnter = false;
    update();
}

void FileTableCell::editMenuAction(int item)
{
    if (!m_project) return;
    // The questions and the delay below can outlast this binding, so they keep the project itself
    // and compare it with m_project later.
    const std::shared_ptr<VideoDataManager> project = m_project;
    switch (item) {
    case Upload:
        // Only the open project needs the question. uploadProject works on m_project, so after a
        // Yes the row must still show the same project.
        if (project == m_store.currentVideo()) {
            QPointer<FileTableCell> self(this);
            WarnAlert::alertWithMessageText(tr("We are about to leave the editing mode. Are you sure?"), tr("Yes"),
                                            tr("No"), QString(), QString(), window(), [self, project](int response) {
                                                if (response == WarnAlert::kFirstButtonReturn && self
                                                    && self->m_project == project)
                                                    self->uploadProject();
                                            });
        } else {
            uploadProject();
        }
        break;
    case Export:
        platform::NotificationCenter::defaultCenter().postNotification(VideoDataManager::kExportProjectNotification,
                                                                       QVariant::fromValue(project));
        break;
    case Rename: {
        QPointer<FileTableCell> self(this);
        // The row may be bound anew during the delay; the rename starts only if it still shows the
        // project the choice was made for.
        QTimer::singleShot(kRenameDelayMs, this, [self, project] {
            if (self && self->m_project == project) self->startRename();
        });
        break;
    }
    case Duplicate:
        m_store.copyVideoProject(project);
        if (m_delegate) m_delegate->refreshList();
        break;
    case Delete: {
        QPointer<FileTableCell> self(this);
        // The deletion needs only the store and the project, so a Yes counts even when the row is
        // gone by then. The bare delegate pointer is used only while the row still exists.
        OVQuibletManager *store = &m_store;
        FileTableCellDelegate *delegate = m_delegate;
        WarnAlert::alertWithMessageText(
            tr("Are you sure you want to delete this project?"), tr("Yes"), tr("No"), QString(), QString(), window(),
            [self, store, delegate, project](int response) {
                if (response != WarnAlert::kFirstButtonReturn) return;
                store->deleteVideoProject(project);
                // The captured shared pointer keeps the project alive after its removal, so the
                // notice can still carry it.
                platform::NotificationCenter::defaultCenter().postNotification(kDeleteProjectNotification,
                                                                               QVariant::fromValue(project));
                // The editor always has a project open.
                if (store->videoProjects().empty()) store->createNewProject();
                // Comes last, so that the list also counts a project just created to replace the
                // last one.
                if (self && delegate) delegate->refreshList();
            });
        break;
    }
    default:
        break;
    }
}

void FileTableCell::uploadProject()
{
    // Checked again here, as a transfer may have begun while the question was up.
    if (!m_project || m_project->syncStatus() != 0) return;
    m_editBtn->setEnabled(false);
    // The starter marks the project busy and undoes it when the job ends;
    // the row follows through the project's sync notices.
    auto job = std::make_shared<OrvoCloudProjectSync>();
    job->setMember(m_server.member());
    CloudProjectSyncStarter::startUpload(m_project, {}, job);
}

void FileTableCell::startRename()
{
    if (!m_project) return;
    // From here on presses no longer open the project, showName leaves the colours alone and
    // textDidEndEditing takes effect.
    m_renaming = true;
    setNameFieldEditing(true);
    m_fileNameLabel->setFocus(Qt::OtherFocusReason);
    // With the whole name selected, typing replaces it.
    m_fileNameLabel->selectAll();
}

void FileTableCell::textDidEndEditing(InputField *field)
{
    // endRename lowers the flag first, so a second end-of-editing notice for the same rename
    // changes nothing.
    if (field == m_fileNameLabel && m_renaming) endRename(true);
}

void FileTableCell::endRename(bool apply)
{
    // Must come before showName, which sets the name's colour only when no rename is under way.
    m_renaming = false;
    m_editBtn->setIsSelected(false);
    setNameFieldEditing(false);
    showName();
    if (!m_project) return;
    const std::shared_ptr<VideoDataManager> project = m_project;
    if (apply) {
        const QString ownFolder = QFileInfo(project->projectPath()).fileName();
        const ProjectNameCheck check =
            checkProjectName(m_fileNameLabel->text(), OVQuibletManager::projectsDirectory(), ownFolder);
        // The name that came out of the check is compared, not the typed text. If it equals the
        // present name, there is neither a renaming nor a message.
        if (check.name != project->projectName()) {
            if (!check.accepted()) {
                if (m_delegate) m_delegate->showToast(check.reason);
            } else if (!project->setProjectName(check.name)) {
                if (m_delegate) m_delegate->showToast(tr("The project could not be renamed."));
            }
        }
        OVUndoManager::defaultManager().clearVideoDataActions();
        project->setNeedSave(true);
    }
    // Read back from the project, not the field: an accepted name shows as the project holds it,
    // and a refused or abandoned one gives way to the old name.
    m_fileNameLabel->setText(project->projectName());
}
