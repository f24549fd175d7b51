// The main window's menu bar and the commands it decides itself: cut, copy
// and paste between text fields, keyframe panels and the project, delete,
// the tools, crop and rotate, help.

#include "app/shell/mainwindow/MainWindowController.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/titlebar/TitleBarView.h"
#include "app/shell/workspace/MainWindowView.h"
#include "app/timeline/keyframes/KeyFramesPanel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

namespace {

// Tool numbers handed to the workspace's chooseCursorTool: Trim passes 1 and Split passes 3, so
// both must agree with the numbering the workspace uses.
constexpr int kTrimTool = 1;
constexpr int kBladeTool = 3;

// Where the Edit menu's cut, copy and paste go when the focus is in text or
// in a keyframe panel: that widget's own slot.
bool sendToFocused(const char *slot)
{
    // True means the command has been dealt with; on false the caller acts on the project instead.
    // The slot is looked up by its name at run time, so a widget class without a slot of that name
    // also gives false, and the command falls through to the project.
    QWidget *focused = QApplication::focusWidget();
    if (!focused) return false;
    // A text view's focus may sit on its viewport.
    for (QWidget *widget : {focused, focused->parentWidget()}) {
        // The first text widget found settles the matter, whatever invokeMethod returns; a
        // keyframe panel further up is not tried after it.
        if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QTextEdit *>(widget)
            || qobject_cast<QPlainTextEdit *>(widget))
            return QMetaObject::invokeMethod(widget, slot);
    }
    // A panel counts at any depth above the focus, so a focused child several levels inside it
    // still reaches the panel's slot. Text widgets are looked for only one level up.
    for (QWidget *widget = focused; widget; widget = widget->parentWidget())
        if (auto *panel = qobject_cast<KeyFramesPanel *>(widget)) return QMetaObject::invokeMethod(panel, slot);
    return false;
}

} // namespace

// Needs m_mainView to exist already, because the crop and rotate entries are connected to it here.
// The id given to each entry becomes its object name, which menuAction searches for and
// menuActionIds lists, so ids must stay unique and a renamed id must be renamed for its callers
// too.
void MainWindowController::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setAccessibleName(tr("Menu Bar"));
    // Light titles on the dark strip (the window itself is black).
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor(40, 40, 40));
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    bar->setPalette(palette);
    // A child widget does not fill its background with the palette's Window colour by itself, so
    // the dark strip depends on this.
    bar->setAutoFillBackground(true);
    // Makes one entry and ties it to a member function of this window. An empty key sequence
    // leaves the entry without a shortcut, which is how keys that other views handle themselves
    // are kept free.
    auto entry = [this](QMenu *menu, const char *id, const QString &title, const QKeySequence &keys,
                        void (MainWindowController::*action)()) {
        QAction *item = menu->addAction(title);
        item->setObjectName(QString::fromLatin1(id));
        if (!keys.isEmpty()) item->setShortcut(keys);
        connect(item, &QAction::triggered, this, action);
        return item;
    };
    QMenu *file = bar->addMenu(tr("File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    entry(file, "newProject", tr("New Project"), QKeySequence(Qt::CTRL | Qt::Key_N), &MainWindowController::newProject);
    entry(file, "importProject", tr("Import Project…"), {}, &MainWindowController::importProject);
    entry(file, "exportProject", tr("Export Project…"), {}, &MainWindowController::exportProject);
    // Ctrl+I is the timeline's jump to the current layer's start.
    entry(file, "importSource", tr("Import Media…"), {}, &MainWindowController::importSourceMenuAction);
    file->addSeparator();
    entry(file, "saveDocument", tr("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), &MainWindowController::saveDocument);
    entry(file, "orvoCloud", tr("Orvo Cloud…"), {}, &MainWindowController::mainMenuOrvoCloudAction);
    entry(file, "shareTo", tr("Share…"), QKeySequence(Qt::CTRL | Qt::Key_E), &MainWindowController::mainMenuSharetoAction);
    file->addSeparator();
    entry(file, "close", tr("Close"), QKeySequence(Qt::CTRL | Qt::Key_W), &MainWindowController::closeAction);
    entry(file, "quit", tr("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), &MainWindowController::quitAction);

    QMenu *edit = bar->addMenu(tr("Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    entry(edit, "undo", tr("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), &MainWindowController::undoAction);
    entry(edit, "redo", tr("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &MainWindowController::redoAction);
    edit->addSeparator();
    entry(edit, "cut", tr("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X), &MainWindowController::mainMenuCutAction);
    entry(edit, "copy", tr("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), &MainWindowController::mainMenuCopyAction);
    entry(edit, "paste", tr("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), &MainWindowController::mainMenuPasteAction);
    // Delete and Backspace belong to the focused view.
    entry(edit, "delete", tr("Delete"), {}, &MainWindowController::mainMenuDeleteAction);

    // The workspace reads Ctrl+= and Ctrl+- itself (at the release).
    QMenu *view = bar->addMenu(tr("View"));
    view->setObjectName(QStringLiteral("viewMenu"));
    entry(view, "previewZoomIn", tr("Zoom In"), {}, &MainWindowController::previewZoomIn);
    entry(view, "previewZoomOut", tr("Zoom Out"), {}, &MainWindowController::previewZoomOut);
    entry(view, "fullScreen", tr("Full Screen"), QKeySequence(Qt::Key_F11), &MainWindowController::toggleFullScreen);

    QMenu *clip = bar->addMenu(tr("Clip"));
    clip->setObjectName(QStringLiteral("clipMenu"));
    entry(clip, "split", tr("Split"), {}, &MainWindowController::mainMenuSplitAction);
    entry(clip, "trim", tr("Trim"), {}, &MainWindowController::mainMenuTrimAction);
    QAction *crop = entry(clip, "crop", tr("Crop"), {}, &MainWindowController::mainMenuCropAction);
    QAction *rotate = entry(clip, "rotate", tr("Rotate"), {}, &MainWindowController::mainMenuRotateAction);
    // Both entries start disabled and change only with the workspace's signal, so they stay grey
    // until it first reports what can be edited.
    crop->setEnabled(false);
    rotate->setEnabled(false);
    // The lambda holds plain pointers to the two entries; they belong to the menu under this
    // window's menu bar, and using the window as context ends the connection with it.
    connect(m_mainView, &MainWindowView::editAvailabilityChanged, this, [crop, rotate](bool canCrop, bool canRotate) {
        crop->setEnabled(canCrop);
        rotate->setEnabled(canRotate);
    });

    QMenu *help = bar->addMenu(tr("Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    QAction *page = entry(help, "help", tr("Quiblet Help"), {}, &MainWindowController::menuHelpAction);
    // Decided once, while the menus are built. An empty address parses to a URL without a scheme,
    // which leaves the entry disabled.
    page->setEnabled(QUrl(platform::UserDefaults::standard().stringForKey(kHelpPageKey)).scheme() == QStringLiteral("https"));
}

QAction *MainWindowController::menuAction(const QString &id) const
{
    // The search is recursive, so an entry is found in whichever menu it sits. Only actions match:
    // "crop" finds the entry, while "clipMenu" names a QMenu and gives null.
    for (QAction *item : menuBar()->findChildren<QAction *>(id)) return item;
    return nullptr;
}

QStringList MainWindowController::menuActionIds() const
{
    QStringList ids;
    // The bar's own actions each stand for a menu; the ids come from the entries inside.
    // Separators carry no id and are skipped, so the list starts newProject, importProject,
    // exportProject, importSource, saveDocument.
    for (QAction *menu : menuBar()->actions())
        if (menu->menu())
            for (QAction *item : menu->menu()->actions())
                if (!item->isSeparator()) ids << item->objectName();
    return ids;
}

void MainWindowController::newProject()
{
    m_mainView->newVideoProject();
}

void MainWindowController::importProject()
{
    m_mainView->importVideoProject();
}

void MainWindowController::exportProject()
{
    m_mainView->exportVideoProject();
}

void MainWindowController::importSourceMenuAction()
{
    m_mainView->importSource();
}

void MainWindowController::previewZoomIn()
{
    m_mainView->zoomIn();
}

void MainWindowController::previewZoomOut()
{
    m_mainView->zoomOut();
}

void MainWindowController::undoAction()
{
    // Unlike cut, copy and paste, undo and redo do not ask the focused widget first: chosen from
    // the menu, they step the shared undo manager even while a text field has the focus.
    OVUndoManager::defaultManager().undo();
}

void MainWindowController::redoAction()
{
    OVUndoManager::defaultManager().redo();
}

void MainWindowController::mainMenuCopyAction()
{
    if (sendToFocused("copy")) return;
    // Without a project or a current source nothing is stored, and whatever was held for pasting
    // stays held.
    const auto project = currentProject();
    if (const auto source = project ? project->currentSource() : nullptr)
        GeneralModel::shared().setPasteSource(source->copy());
}

void MainWindowController::mainMenuCutAction()
{
    if (sendToFocused("cut")) return;
    const auto project = currentProject();
    // Copy fills the same holder that is tested below, so a copied source also keeps Cut from
    // running until the holder is empty again.
    const auto source = project ? project->currentSource() : nullptr;
    // A held source is pasted before another is cut.
    if (!source || GeneralModel::shared().pasteSource()) return;
    // The source itself is held, where Copy holds the result of copy(). The undo backup is taken
    // while the source is still in the project, and the change is posted only after the removal,
    // so listeners that read the project find it already updated.
    GeneralModel::shared().setPasteSource(source);
    OVUndoManager::defaultManager().backupRemoveSource(source);
    project->removeSource(source);
    VideoDataManager::postSourcesVariation(VideoDataManager::kVariationDelete, {QVariant::fromValue(source)});
}

void MainWindowController::mainMenuPasteAction()
{
    if (sendToFocused("paste")) return;
    m_mainView->pasteSource();
}

void MainWindowController::mainMenuDeleteAction()
{
    // Nothing is removed here and the focus is not consulted. The notification goes out even when
    // no source is current, with an empty QVariant, so receivers must check the value before using
    // it.
    const auto project = currentProject();
    const auto source = project ? project->currentSource() : nullptr;
    platform::NotificationCenter::defaultCenter().postNotification(
        kRemoveSourceNotification, source ? QVariant::fromValue(source) : QVariant());
}

void MainWindowController::mainMenuSharetoAction()
{
    m_titleBarView->exportVideoAction();
}

void MainWindowController::mainMenuSplitAction()
{
    m_mainView->chooseCursorTool(kBladeTool);
}

void MainWindowController::mainMenuTrimAction()
{
    m_mainView->chooseCursorTool(kTrimTool);
}

void MainWindowController::mainMenuCropAction()
{
    m_mainView->cropVideoClip();
}

void MainWindowController::mainMenuRotateAction()
{
    platform::NotificationCenter::defaultCenter().postNotification(kRotateNotification);
}

void MainWindowController::menuHelpAction()
{
    // The address is read again on each use, so one changed since the menus were built is checked
    // afresh. An http or file address opens nothing; QUrl lowercases the scheme, so "HTTPS" passes
    // as well.
    const QUrl page(platform::UserDefaults::standard().stringForKey(kHelpPageKey));
    if (page.scheme() == QStringLiteral("https")) m_services.openUrl(page);
}

void MainWindowController::toggleFullScreen()
{
    // The window's own state is asked instead of a separate flag, so the toggle stays right when
    // full screen was entered or left another way. showNormal also clears a maximized state.
    if (isFullScreen()) showNormal();
    else showFullScreen();
}
