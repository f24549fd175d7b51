// The workspace's commands: the filter column with its look and transition
// pickers, the timeline's video-track area, the project's background
// colour, the crop dialog, the new-project window, importing media, and
// pasting at the pointer.

#include "app/shell/workspace/MainWindowView.h"

#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/MediaReadability.h"
#include "app/model/sources/Model.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/SourceMediaServices.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/preview/FilterListView.h"
#include "app/preview/PlayItemView.h"
#include "app/preview/PlayPreviewView.h"
#include "app/preview/TransitionsListView.h"
#include "app/shell/links/ProjectListLink.h"
#include "app/shell/newproject/NewProjectWindow.h"
#include "app/shell/widgets/FileChooser.h"
#include "app/shell/widgets/SharedColorPanel.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/shell/widgets/WarnAlert.h"
#include "app/timeline/view/TimeLineView.h"
#include "app/tracks/dialogs/CutWindowController.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QFileInfo>
#include <QtGui/QCursor>
#include <QtWidgets/QColorDialog>

// Turns button clicks and notifications into changes of the current project, the timeline and the
// preview. The transition and filter pickers share one column: opening either one deselects the
// other's button, removes its picker and widens the column, and the buttons' selected state
// decides whether a later request opens a picker or updates the open one. The crop and new-project
// dialogs are each remembered in a pointer that stops a second one while it is set, and their
// completion callbacks clear it.
const QString MainWindowView::kOpenTransitionListNotification = QStringLiteral("openTransitionList");

namespace {

const QString kFilterList = QStringLiteral("FilterList");
const QString kTransitions = QStringLiteral("Transitions");
// The colour panel is shared, so changeProjectColor sets this scenario and the colour handler
// compares against it; a colour picked under another scenario leaves the background alone.
constexpr qint32 kBackgroundScenario = 3;

// The two import events of a kind, with their spellings as the service
// knows them.
QStringList importLabels(qint32 type)
{
    switch (type) {
    case OVSource::TypeVideo:
        return {QStringLiteral("Import_Success_VideoMyMedia_gav3"), QStringLiteral("Import_Success_V1Timeline_gav3")};
    case OVSource::TypeAudio:
        return {QStringLiteral("Import_Success_MusicMyMeida_gav3"), QStringLiteral("Import_Success_MusicTimeline_gav3")};
    case OVSource::TypePicture:
        return {QStringLiteral("Import_Success_ImageMyMedia_gav3"), QStringLiteral("Import_Success_ImageTimeline_gav3")};
    default:
        // importSource takes an empty list as the sign of a kind that cannot be imported, so a new
        // source type is refused until it has labels here.
        return {};
    }
}

void removeChildrenNamed(QWidget *parent, const QString &name)
{
    // Direct children only, so a widget of the same name deeper inside a picker is not touched.
    for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->objectName() == name) {
            // Hiding works at once, while deleteLater waits for the event loop. The picker lookups
            // skip hidden children, so a picker on its way out is not returned although it is
            // still in the column under the same name.
            child->hide();
            child->deleteLater();
        }
}

} // namespace

MainWindowView::FileChooser MainWindowView::defaultFileChooser()
{
    return [](QWidget *parent, const QString &title, const QStringList &suffixes) {
        return shell::FileChooser::chooseFiles(parent, title, suffixes, shell::FileChooser::downloadsFolder());
    };
}

void MainWindowView::connectCommands()
{
    connect(m_transitionBtn, &QAbstractButton::clicked, this, &MainWindowView::openTransiton);
    connect(m_filterBtn, &QAbstractButton::clicked, this, &MainWindowView::filterAction);
    connect(m_thumnailBarBtn, &QAbstractButton::clicked, this, &MainWindowView::timeLineThumbnailBarShow);
    connect(m_bgColorBtn, &QAbstractButton::clicked, this, &MainWindowView::changeProjectColor);
    connect(m_cropBtn, &QAbstractButton::clicked, this, &MainWindowView::cropVideoClip);
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, kOpenTransitionListNotification, [this](const platform::Notification &) { openTransitionList(); });
    center.addObserver(this, PlayItemView::kFilterSourceNotification, [this](const platform::Notification &note) {
        filterNotificaton(note.object.value<std::shared_ptr<OVSource>>());
    });
    m_playPreviewView->setColorPanel(&SharedColorPanel::shared());
    // Fires on each colour change, not just on a final choice, so the background follows the panel
    // live. Passing this view as the context ends the connection with the view, which matters
    // because the panel is shared and not tied to it.
    connect(&SharedColorPanel::shared(), &QColorDialog::currentColorChanged, this, [this](const QColor &colour) {
        if (GeneralModel::shared().colorPickerScenario() != kBackgroundScenario) return;
        const auto project = m_store.currentVideo();
        if (!project) return;
        // The stored background is opaque whatever the panel reports: red 10, green 20, blue 30
        // with alpha 128 is stored with alpha 255.
        QColor opaque = colour.toRgb();
        opaque.setAlpha(255);
        project->setBackgroundColor(opaque);
        project->setNeedSave(true);
        GeneralModel::trackEventWithCategory(QStringLiteral("Effect"), QStringLiteral("Success"),
                                             QStringLiteral("Effect_Success_Background_gav3"));
    });
}

// ---- Filter column ----

void MainWindowView::openTransiton()
{
    // The flag is flipped first and the rest follows its new value, so each call toggles; a caller
    // that only wants the list open has to test the button beforehand.
    m_transitionBtn->setIsSelected(!m_transitionBtn->isSelected());
    if (m_transitionBtn->isSelected()) {
        m_filterBgView->setFixedWidth(kFilterColumnWidth);
        m_filterBtn->setIsSelected(false);
        // Both pickers fill the column from its top left corner, so the other one has to go first
        // or the two would lie on top of each other.
        removeChildrenNamed(m_filterBgView, kFilterList);
        auto *picker = new TransitionsListView(m_filterBgView);
        picker->setObjectName(kTransitions);
        picker->setGeometry(0, 0, kFilterColumnWidth, m_filterBgView->height());
        picker->refreshUI();
        // A child made under a visible parent stays hidden until it is shown, and
        // transitionsListView passes over hidden children.
        picker->show();
    } else {
        removeChildrenNamed(m_filterBgView, kTransitions);
        // Zero width closes the column without hiding it, so the next opening only has to set the
        // width again.
        m_filterBgView->setFixedWidth(0);
    }
}

void MainWindowView::filterAction()
{
    m_filterBtn->setIsSelected(!m_filterBtn->isSelected());
    if (!m_filterBtn->isSelected()) {
        closeFilterList();
        return;
    }
    FilterListView *picker = createFilterListView();
    const auto source = m_currentVideo ? m_currentVideo->currentSource() : nullptr;
    // A current source that fails the video check is not handed over; the picker still opens, with
    // no source set from here.
    if (source && GeneralModel::isVideoMeterialWithSource(source.get())) picker->setSource(source);
}

// Takes the column over from the transitions and fills it with a new filter picker. It neither
// selects m_filterBtn nor removes an earlier filter picker, so callers select the button
// themselves and call this only when it was unselected before.
FilterListView *MainWindowView::createFilterListView()
{
    m_transitionBtn->setIsSelected(false);
    removeChildrenNamed(m_filterBgView, kTransitions);
    m_filterBgView->setFixedWidth(kFilterColumnWidth);
    auto *picker = new FilterListView(m_store.currentVideo(), m_filterBgView);
    const QPointer<FilterListView> weak(picker);
    PlayPreviewView *preview = m_playPreviewView;
    // The block is run by the picker later, so it holds a guarded pointer: once the picker is
    // gone, no screenshot is asked for and the answer is not called. The source is read at that
    // moment, so the picture belongs to the clip set last, not to the one set at creation.
    picker->setImageBlock([weak, preview](std::function<void(QImage)> answer) {
        if (weak) preview->screenshotsWithSource(weak->source(), std::move(answer));
    });
    // filterListView and removeChildrenNamed find the picker by this name.
    picker->setObjectName(kFilterList);
    picker->setGeometry(0, 0, kFilterColumnWidth, m_filterBgView->height());
    picker->show();
    return picker;
}

FilterListView *MainWindowView::filterListView() const
{
    // Tests isHidden rather than isVisible, because a picker in a window that is not on screen is
    // not visible yet still counts as open.
    for (QWidget *child : m_filterBgView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->objectName() == kFilterList && !child->isHidden()) return qobject_cast<FilterListView *>(child);
    return nullptr;
}

TransitionsListView *MainWindowView::transitionsListView() const
{
    for (QWidget *child : m_filterBgView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->objectName() == kTransitions && !child->isHidden()) return qobject_cast<TransitionsListView *>(child);
    return nullptr;
}

void MainWindowView::openTransitionList()
{
    // openTransiton toggles, so calling it with the button selected would close the list. An open
    // list is refreshed in place instead.
    if (!m_transitionBtn->isSelected()) {
        openTransiton();
        return;
    }
    if (TransitionsListView *picker = transitionsListView()) picker->refreshUI();
}

void MainWindowView::filterNotificaton(const std::shared_ptr<OVSource> &clip)
{
    // An open picker just gets the new clip and is not rebuilt. Otherwise the button is selected
    // below, before the picker is made.
    if (m_filterBtn->isSelected()) {
        if (FilterListView *picker = filterListView()) picker->setSource(clip);
        return;
    }
    m_filterBtn->setIsSelected(true);
    createFilterListView()->setSource(clip);
}

void MainWindowView::timeLineThumbnailBarShow()
{
    m_thumnailBarBtn->setIsSelected(!m_thumnailBarBtn->isSelected());
    m_timeLineView->thumbanilBarIsShow(m_thumnailBarBtn->isSelected());
    GeneralModel::trackEventWithCategory(QStringLiteral("Environment"), QStringLiteral("Success"),
                                         QStringLiteral("Environment_Success_SwitchDisplay_gav3"));
}

// ---- Background colour ----

void MainWindowView::changeProjectColor()
{
    const auto project = m_store.currentVideo();
    if (!project) return;
    // Taken once, before the panel opens. The live colour changes take no backup of their own, so
    // this one holds the colour from before the whole session with the panel.
    OVUndoManager::defaultManager().backupProjectColor(project);
    QColorDialog &panel = SharedColorPanel::shared();
    panel.setOption(QColorDialog::ShowAlphaChannel, false);
    // Shown before the panel serves the background, so showing it is no pick.
    panel.setCurrentColor(project->backgroundColor());
    GeneralModel::shared().setColorPickerScenario(kBackgroundScenario);
    panel.show();
    panel.raise();
    // 300 px right of the window's left edge, its bottom 50 px above the timeline.
    const QPoint left = window()->mapToGlobal(QPoint(kBackgroundPanelLeft, 0));
    const int timelineTop = m_timeLineView->mapToGlobal(QPoint(0, 0)).y();
    // move places the top left corner of the frame, so the frame's height is subtracted: a
    // timeline top at 700 and a panel 400 high give 700 - 50 - 400 = 250. This comes after show,
    // as the window frame cannot be counted before the panel is on screen.
    panel.move(left.x(), timelineTop - kBackgroundPanelGap - panel.frameGeometry().height());
}

// ---- Crop ----

void MainWindowView::cropVideoClip()
{
    if (m_cutWindowCtrl) return;
    auto *dialog = new CutWindowController(window());
    // The dialog frees itself on closing, so nothing here deletes it and the later callbacks reach
    // it through guarded pointers.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_cutWindowCtrl = dialog;
    const QPointer<MainWindowView> self(this);
    // Runs when the dialog is done. Only an applied crop marks the project for saving and
    // announces the selected item, but the pointer is cleared either way, which lets the next crop
    // open.
    dialog->setCropCompleteBlock([self](bool applied) {
        if (!self) return;
        if (applied) {
            if (const auto project = self->m_store.currentVideo()) project->setNeedSave(true);
            platform::NotificationCenter::defaultCenter().postNotification(kSelectedItemNotification);
        }
        self->m_cutWindowCtrl = nullptr;
    });
    const auto project = m_store.currentVideo();
    // Null without a project or without a current clip; both image branches below are then skipped
    // and the dialog opens with no image from here.
    const auto source = project ? project->currentSource() : nullptr;
    dialog->setSource(source);
    if (source && source->sourceType() == OVSource::TypeVideo) {
        // The frame comes from the clip's player; a dialog closed meanwhile gets nothing.
        const QPointer<CutWindowController> shown(dialog);
        m_playPreviewView->screenshotsWithSource(source, [shown](QImage frame) {
            if (shown) shown->setOriginalImage(frame);
        });
    } else if (auto *picture = dynamic_cast<OVImageSource *>(source.get()))
        dialog->setOriginalImage(picture->image());
    const QRect main = window()->geometry();
    // Both points are in screen coordinates: a main window centred on (800, 500) puts a 1000 by
    // 600 dialog at (300, 200).
    dialog->move(main.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    dialog->show();
    dialog->raise();
}

// ---- New project ----

void MainWindowView::newVideoProject()
{
    if (m_projectWindow) return;
    auto *dialog = new NewProjectWindow(window(), &m_store);
    m_projectWindow = dialog;
    dialog->setPlayViewframe(m_playBaseView->geometry());
    const QPointer<MainWindowView> self(this);
    // The flag is not looked at: the project list is reloaded and the pointer cleared on either
    // outcome. The link is fetched at that moment and may be absent.
    dialog->setCompleteHandler([self](bool) {
        if (!self) return;
        if (shell::ProjectListLink *link = shell::ProjectListLink::shared()) link->reloadProjectList(self->m_fileListView);
        self->m_projectWindow = nullptr;
    });
    const QRect main = window()->geometry();
    dialog->move(main.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    dialog->show();
    dialog->raise();
}

// ---- Imports ----

void MainWindowView::importSource()
{
    const QStringList files = m_fileChooser(window(), tr("Import Media"), OVSource::supportedFileTypes());
    // Fetched after the chooser returns, so files go to the project that is current once they are
    // picked. A cancelled chooser and a missing project end the import alike.
    const auto project = m_store.currentVideo();
    if (files.isEmpty() || !project) return;
    QVariantList added;
    QStringList refused;
    const OVSource::ProjectContextPtr context = project->projectContext();
    for (const QString &path : files) {
        // Checked before anything is made or counted.
        const qint32 type = Model::sourceTypeWithFilePath(path);
        const auto source = readsAsItsKind(path, type) ? OVSource::sourceWithFilePath(path, context) : nullptr;
        // A file is refused when no source came of it or when its kind has no import labels. One
        // refusal does not stop the batch: of a readable clip and a broken one, the first is added
        // and the second is named in the alert.
        if (!source || importLabels(source->sourceType()).isEmpty()) {
            refused << QFileInfo(path).fileName();
            continue;
        }
        // Both events of the kind are sent for each file, so three videos send six.
        for (const QString &label : importLabels(source->sourceType()))
            GeneralModel::trackEventWithCategory(QStringLiteral("Import"), QStringLiteral("Success"), label);
        project->addSource(source);
        added.append(QVariant::fromValue(source));
    }
    // Posted once for the whole batch, after the loop, so observers find every new source already
    // in the project.
    if (!added.isEmpty()) VideoDataManager::postSourcesVariation(VideoDataManager::kVariationAdd, added);
    if (!refused.isEmpty())
        WarnAlert::alertWithMessageText(tr("These files cannot be imported:"), tr("Ok"), QString(), QString(),
                                        refused.join(QLatin1Char('\n')), window(), [](int) {});
}

void MainWindowView::pasteSource()
{
    const QPointF pointer = window()->mapFromGlobal(QCursor::pos());
    m_timeLineView->pasteSourceWithPoint(pointer, GeneralModel::shared().pasteSource());
    // The slot is emptied after use, so repeating the command does not paste the same source
    // again.
    GeneralModel::shared().setPasteSource(nullptr);
}
