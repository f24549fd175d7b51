// The workspace's side panels, their saved state and the first-run tour.

#include "app/library/media/SourceLibraryView.h"
#include "app/library/toolbox/PanelLibraryView.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/links/ProjectListLink.h"
#include "app/shell/titlebar/TitleBarView.h"
#include "app/shell/tour/GuideView.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/shell/workspace/MainWindowView.h"
#include "app/shell/workspace/MainWindowViewDelegate.h"
#include "app/shell/workspace/WorkspaceRules.h"
#include "app/timeline/inspector/PropertiesView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <QtWidgets/QVBoxLayout>

using namespace shell::workspace;

// Restoring the saved panels starts here because the restore also marks the bar's buttons as
// selected. Each call runs the whole restore again.
void MainWindowView::setTitleBarView(TitleBarView *bar)
{
    m_titleBarView = bar;
    resetUIParameterFromCache();
}

// Reads isHidden rather than isVisible: a panel in a hidden group or a window not yet shown is not
// visible, though it may not have been hidden itself, and the group would then never come back.
void MainWindowView::updateGroups()
{
    // A group with both members hidden takes no width.
    m_leftGroup->setVisible(!m_fileListView->isHidden() || !m_libraryBgView->isHidden());
    m_rightGroup->setVisible(!m_panelLibView->isHidden() || !m_propertiesView->isHidden());
}

// The model takes the new type before the notification goes out, so an observer that reads the
// model finds the new value.
void MainWindowView::postAnnotationTypeChange(const QString &type)
{
    GeneralModel::shared().setOpenAnnotationType(type);
    platform::NotificationCenter::defaultCenter().postNotification(GeneralModel::kOpenAnnotationTypeChangeNotification);
}

// The toolbox and the properties share the right column, so opening one hides the other, while
// closing one does not bring the other back.
void MainWindowView::panelLibraryIsShow(bool show)
{
    m_panelLibView->closeCurrentAnnotation();
    if (show) {
        m_propertiesView->hide();
        const auto project = m_store.currentVideo();
        // Without a project, or with nothing selected, this stays null and toolboxOpeningFor picks
        // the opening for an empty selection.
        const auto selected = project ? project->currentSource() : nullptr;
        const ToolboxOpening opening = toolboxOpeningFor(selected.get());
        if (opening.annotationType) postAnnotationTypeChange(*opening.annotationType);
        // A new overlay picture takes precedence over the selected source; when neither flag is
        // set, the toolbox is shown without opening a particular panel.
        if (opening.openPanelWithNewPicture) {
            auto picture = OVImageSource::init();
            picture->setImageType(OVImageSource::ImageOverlay);
            m_panelLibView->openPanel(picture);
        } else if (opening.openPanelWithSource) {
            m_panelLibView->openPanel(selected);
        }
        m_panelLibView->show();
    } else {
        postAnnotationTypeChange(GeneralModel::kAnnotationTypeHidden);
        m_panelLibView->hide();
    }
    updateGroups();
    // Saving comes after the show and hide calls because saveUIParameter reads the panels' actual
    // state; saved earlier, it would store the previous layout.
    saveUIParameter(1);
}

void MainWindowView::propertyIsShow(bool show)
{
    if (show) {
        m_panelLibView->hide();
        m_propertiesView->show();
    } else {
        m_propertiesView->hide();
    }
    updateGroups();
    saveUIParameter(2);
}

// The file list and the source library share the left column, so the library is hidden whichever
// way the list goes.
void MainWindowView::openFileListIsShow(bool show)
{
    m_libraryBgView->hide();
    if (show) {
        m_fileListView->show();
        // The open project is moved ahead in the store before the list is reloaded, so the reload
        // works from the new order.
        if (m_currentVideo) m_store.moveVideoProjectToFront(m_currentVideo);
        if (shell::ProjectListLink *link = shell::ProjectListLink::shared()) link->reloadProjectList(m_fileListView);
    } else {
        m_fileListView->hide();
    }
    updateGroups();
    saveUIParameter(3);
}

void MainWindowView::sourceLibraryIsShow(bool show)
{
    m_fileListView->hide();
    if (show) {
        m_libraryBgView->show();
        // The library view is built on the first opening and kept; later openings only show it and
        // reload its data.
        if (!m_sourceLibraryView) {
            m_sourceLibraryView = new SourceLibraryView(m_libraryBgView, &m_store);
            auto *layout = new QVBoxLayout(m_libraryBgView);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(m_sourceLibraryView);
        }
        m_sourceLibraryView->show();
        m_sourceLibraryView->reloadData();
    } else {
        m_libraryBgView->hide();
    }
    updateGroups();
    saveUIParameter(4);
    if (m_delegate) m_delegate->opendSourceLibrary(show);
}

// The code tells which column changed, 1 and 2 for the right and 3 and 4 for the left, and
// panelStateAfter rewrites only that column's two entries. The library counts as open only once
// its view has been built, even if its background is showing.
void MainWindowView::saveUIParameter(int code)
{
    auto &defaults = platform::UserDefaults::standard();
    const QVariantMap state =
        panelStateAfter(panelStateFrom(defaults.objectForKey(kPanelParameterKey)), code, !m_panelLibView->isHidden(),
                        !m_propertiesView->isHidden(), !m_fileListView->isHidden(),
                        m_sourceLibraryView && !m_libraryBgView->isHidden());
    defaults.setObject(kPanelParameterKey, state);
}

// The state is read once into a local map, because each opening below saves its own result and
// would otherwise alter what the later checks see. If both panels of a column are stored as open,
// the later one stays: the properties over the toolbox, the library over the file list. Entries
// not stored as open leave their panels as they are.
void MainWindowView::resetUIParameterFromCache()
{
    const QVariantMap state = panelStateFrom(platform::UserDefaults::standard().objectForKey(kPanelParameterKey));
    // A missing key gives an empty string, which counts as not open.
    const auto open = [&state](const char *key) { return state.value(QLatin1String(key)).toString() == QLatin1String("open"); };
    if (open("panelLibView")) {
        panelLibraryIsShow(true);
        if (m_titleBarView) m_titleBarView->panelBtn()->setIsSelected(true);
    }
    if (open("propertiesView")) {
        propertyIsShow(true);
        if (m_titleBarView) m_titleBarView->propertyBtn()->setIsSelected(true);
    }
    if (open("fileListView")) {
        openFileListIsShow(true);
        if (m_titleBarView) m_titleBarView->fileListBtn()->setIsSelected(true);
    }
    if (open("sourceLibraryView")) {
        sourceLibraryIsShow(true);
        if (m_titleBarView) m_titleBarView->libraryBtn()->setIsSelected(true);
    }
}

// First step of the tour: it frames the library's area, mapped into this view's coordinates to
// match rect(), and its callback leads on to toToolBox. The guarded pointer covers a press that
// comes after the workspace is gone.
void MainWindowView::toMyMedie()
{
    if (!m_guideView) return;
    QPointer<MainWindowView> self(this);
    m_guideView->guideViewWithType(0, rect(), QRect(m_libraryBgView->mapTo(this, QPoint()), m_libraryBgView->size()),
                                   [self](QMouseEvent *, int) {
                                       if (self) self->toToolBox();
                                   });
}

// Second step, framing the toolbox and leading on to the tool bar.
void MainWindowView::toToolBox()
{
    if (!m_guideView) return;
    QPointer<MainWindowView> self(this);
    m_guideView->guideViewWithType(1, rect(), QRect(m_panelLibView->mapTo(this, QPoint()), m_panelLibView->size()),
                                   [self](QMouseEvent *, int) {
                                       if (self) self->toEffectPanelTimeline();
                                   });
}

// Last step, framing the tool bar; its callback takes the overlay down instead of leading on.
void MainWindowView::toEffectPanelTimeline()
{
    if (!m_guideView) return;
    QPointer<MainWindowView> self(this);
    m_guideView->guideViewWithType(2, rect(), QRect(m_toolBar->mapTo(this, QPoint()), m_toolBar->size()),
                                   [self](QMouseEvent *, int) {
                                       // The tour ends: the overlay goes once the press is over.
                                       if (!self || !self->m_guideView) return;
                                       self->m_guideView->hide();
                                       // The callback runs from the overlay's own press handling,
                                       // so deletion waits for the event loop rather than
                                       // destroying an object still in use.
                                       self->m_guideView->deleteLater();
                                       // Clearing the pointer makes further calls to the three
                                       // tour steps return at once.
                                       self->m_guideView = nullptr;
                                   });
}
