/*
 * Builds the workspace's widgets, subscribes to notifications and store signals, and binds one
 * project at a time. A project reaches the screen through refreshData(), called by the delayed
 * first binding, a switch in the store or a cloud refresh; it replaces the old project's
 * connections and hands the new one to the timeline, inspector, toolbox and preview. Selection
 * changes then flow through currentSourceChanged(), which enables the clip buttons. The widgets
 * must exist before anything is observed, because the handlers use them without null checks.
 */
#include "app/shell/workspace/MainWindowView.h"

#include "app/annotations/item/AnnotationView.h"
#include "app/cloud/OrvoCloudProjectSync.h"
#include "app/library/media/SourceLibraryView.h"
#include "app/library/record/RecordView.h"
#include "app/library/toolbox/PanelLibraryView.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/Model.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/preview/PixovaTrackView.h"
#include "app/preview/PlayPreviewView.h"
#include "app/preview/PlayView.h"
#include "app/shell/links/MemberWindowLink.h"
#include "app/shell/links/ProjectListLink.h"
#include "app/shell/tour/GuideView.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/PixelFont.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/shell/workspace/MainWindowViewDelegate.h"
#include "app/shell/workspace/WorkspaceRules.h"
#include "app/timeline/inspector/PropertiesView.h"
#include "app/timeline/view/AdjustSpaceView.h"
#include "app/timeline/view/TimeLineView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

// This key is written to the user defaults; under another text the tour would count as not yet
// shown. The three texts below are notification names, and posters and observers meet only if the
// spelling is the same, odd or not.
const QString MainWindowView::kGuideViewKey = QStringLiteral("GuideView");
const QString MainWindowView::kOtherPlayNotification = QStringLiteral("otherPlayNotification");
const QString MainWindowView::kOpenSourcePanelNotification = QStringLiteral("openSourcePancelNotification");
const QString MainWindowView::kSelectedItemNotification = QStringLiteral("selectedItem");

namespace {

// A plain child widget does not paint its palette's window colour unless auto fill is on. One
// number serves for red, green and blue, so 44 gives #2C2C2C.
QWidget *coloured(QWidget *parent, int grey, const QString &name)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(name);
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(grey, grey, grey));
    palette.setColor(QPalette::WindowText, Qt::white);
    widget->setPalette(palette);
    return widget;
}

QToolButton *toolButton(QWidget *parent, const QString &name, const QString &tip, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    // Without focus on click, pressing a tool leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setFixedHeight(28);
    return button;
}

StatusButton *toggle(QWidget *parent, const QString &name, const QString &tip, const char *normal, const char *selected)
{
    auto *button = new StatusButton(parent);
    button->setObjectName(name);
    button->setNormalImage(shell::InterfaceImage::named(QLatin1String(normal)));
    button->setSelectedImage(shell::InterfaceImage::named(QLatin1String(selected)));
    button->setIsSelected(false);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFixedSize(28, 28);
    return button;
}

QLabel *whiteLabel(QWidget *parent, const QString &name, const QString &text = {})
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(shell::pixelFont(12));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

} // namespace

MainWindowView::MainWindowView(QWidget *parent, OVQuibletManager *store, SoundEngine *engine)
    : QWidget(parent)
    , m_store(store ? *store : OVQuibletManager::defaultManager())
    , m_engine(engine)
{
    setObjectName(QStringLiteral("MainWindowView"));
    setAccessibleName(tr("Workspace"));
    // The order matters: observe() installs handlers that touch the panels and labels made by
    // buildViews().
    buildViews();
    observe();
    connectCommands();
    // The first binding, once the window has settled; never after the
    // workspace is gone.
    QTimer::singleShot(kFirstBindingDelayMs, this, &MainWindowView::firstBinding);
    auto &defaults = platform::UserDefaults::standard();
    // The key is stored as soon as the guide is made, not when the tour ends, so a tour broken off
    // does not come back at the next start. The guide stays hidden with an empty rectangle here;
    // refreshData() calls toMyMedie() while it exists.
    if (!defaults.objectForKey(kGuideViewKey).isValid()) {
        m_guideView = new GuideView(this);
        m_guideView->setGeometry(QRect());
        m_guideView->hide();
        defaults.setObject(kGuideViewKey, 1);
    }
    if (shell::MemberWindowLink *member = shell::MemberWindowLink::shared()) {
        // The block captures the store and not the workspace, so it may still run after this
        // widget is gone, as long as the store lives.
        OVQuibletManager *projects = &m_store;
        // Signing out forgets which cloud version every project matched.
        member->setLogBlock([projects](int kind) {
            if (kind != 2) return;
            for (const auto &project : projects->videoProjects()) project->setSyncedVersion(QString());
        });
    }
    // Installed on the application, so eventFilter() sees the events of every widget in the main
    // thread, not only of this one's children.
    qApp->installEventFilter(this);
}

MainWindowView::~MainWindowView()
{
    // All outside callers are cut off first, so that none of them reaches a handler while the
    // members and child widgets are being destroyed. The project is shared and may live on after
    // the workspace.
    qApp->removeEventFilter(this);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    for (const auto &connection : m_projectConnections) disconnect(connection);
}

void MainWindowView::buildViews()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);

    m_leftGroup = coloured(this, 44, QStringLiteral("leftGroup"));
    m_leftGroup->setFixedWidth(kLeftGroupWidth);
    auto *leftStack = new QStackedLayout(m_leftGroup);
    // In this mode both pages can be visible at once, so a panel is switched by showing and hiding
    // the widgets themselves and not by the current index.
    leftStack->setStackingMode(QStackedLayout::StackAll);
    shell::ProjectListLink *projectList = shell::ProjectListLink::shared();
    // Without a project list link an empty grey panel takes its place, so the left stack and the
    // later calls still have a widget to work on.
    m_fileListView = projectList ? projectList->makeProjectList(m_leftGroup) : coloured(m_leftGroup, 44, QString());
    m_fileListView->setObjectName(QStringLiteral("fileListView"));
    m_libraryBgView = coloured(m_leftGroup, 44, QStringLiteral("libraryBgView"));
    leftStack->addWidget(m_fileListView);
    leftStack->addWidget(m_libraryBgView);

    m_filterBgView = coloured(this, 54, QStringLiteral("filterBgView"));
    // The filter column is closed by a width of 0, not by hiding it; refreshData() and
    // closeFilterList() return it to this state.
    m_filterBgView->setFixedWidth(0);

    auto *center = new QWidget(this);
    auto *centerColumn = new QVBoxLayout(center);
    centerColumn->setContentsMargins(0, 0, 0, 0);
    centerColumn->setSpacing(0);
    m_playBaseView = coloured(center, 0, QStringLiteral("playBaseView"));
    // The preview is added to no layout here. refreshData() and resizeEvent() give it the size of
    // m_playBaseView by hand, and it stays hidden until a project is bound.
    m_playPreviewView = new PlayPreviewView(PixovaTrackView::factory(m_engine), m_playBaseView, m_engine);
    m_playPreviewView->setDelegate(this);
    m_playPreviewView->hide();
    centerColumn->addWidget(m_playBaseView, 1);
    m_playToolBar = coloured(center, 74, QStringLiteral("playToolBar"));
    m_playToolBar->setFixedHeight(kToolBarHeight);
    centerColumn->addWidget(m_playToolBar);

    m_rightGroup = coloured(this, 44, QStringLiteral("rightGroup"));
    m_rightGroup->setFixedWidth(kRightGroupWidth);
    auto *rightStack = new QStackedLayout(m_rightGroup);
    rightStack->setStackingMode(QStackedLayout::StackAll);
    m_panelLibView = new PanelLibraryView(m_rightGroup);
    m_propertiesView = new PropertiesView(m_rightGroup);
    rightStack->addWidget(m_panelLibView);
    rightStack->addWidget(m_propertiesView);
    // Hidden only after they are in their stacks, because a stacked layout shows its current page
    // when it is added.
    for (QWidget *panel : {m_fileListView, m_libraryBgView, static_cast<QWidget *>(m_panelLibView),
                           static_cast<QWidget *>(m_propertiesView)})
        panel->hide();

    row->addWidget(m_leftGroup);
    row->addWidget(m_filterBgView);
    // Only the centre stretches. With both groups open and the filter column closed, a width of
    // 1280 leaves 1280 - 280 - 300 = 700 for the preview.
    row->addWidget(center, 1);
    row->addWidget(m_rightGroup);
    column->addLayout(row, 1);

    m_toolBar = coloured(this, 54, QStringLiteral("toolBar"));
    m_toolBar->setFixedHeight(kToolBarHeight);
    column->addWidget(m_toolBar);
    m_adjustView = new AdjustSpaceView(this);
    m_adjustView->setObjectName(QStringLiteral("adjustView"));
    column->addWidget(m_adjustView);
    m_timeLineView = new TimeLineView(this);
    column->addWidget(m_timeLineView);
    // Asks for 200 more than the timeline's minimum: a minimum of 150 starts it at 350.
    setTimelineHeight(int(m_timeLineView->minHeight()) + 200);
    m_adjustView->setMovePointBlock([this](QMouseEvent *, QPointF point) { splitterMoved(point); });
    m_adjustView->setBeginEndMoveBlock([this](bool begins) { splitterBeganOrEnded(begins); });
    // Runs once both bars exist, since it puts its layouts and buttons into them.
    buildToolBars();
    updateGroups();
}

void MainWindowView::buildToolBars()
{
    auto *play = new QHBoxLayout(m_playToolBar);
    play->setContentsMargins(10, 4, 10, 4);
    m_playBtn = toggle(m_playToolBar, QStringLiteral("playBtn"), tr("Play"), "btn_play", "btn_pause");
    connect(m_playBtn, &QAbstractButton::clicked, this, &MainWindowView::play);
    m_currentTimeLabel = whiteLabel(m_playToolBar, QStringLiteral("currentTimeLabel"), QStringLiteral("00:00:00.0"));
    m_zoomBGView = coloured(m_playToolBar, 54, QStringLiteral("zoomBGView"));
    m_zoomBGView->setToolTip(tr("Viewer Scale"));
    m_scaleLabel = whiteLabel(m_zoomBGView, QStringLiteral("scaleLabel"), QStringLiteral("100.0%"));
    (new QHBoxLayout(m_zoomBGView))->addWidget(m_scaleLabel);
    m_aspectRatioBGView = coloured(m_playToolBar, 54, QStringLiteral("aspectRatioBGView"));
    m_aspectRatioBGView->setToolTip(tr("Aspect Ratio"));
    m_aspectRadioLabel = whiteLabel(m_aspectRatioBGView, QStringLiteral("aspectRadioLabel"), QStringLiteral("16:9"));
    (new QHBoxLayout(m_aspectRatioBGView))->addWidget(m_aspectRadioLabel);
    m_autoFitBtn = toolButton(m_playToolBar, QStringLiteral("autoFitBtn"), tr("Crop to Fit"), tr("Fit"));
    connect(m_autoFitBtn, &QAbstractButton::clicked, this, &MainWindowView::autoFit);
    play->addWidget(m_playBtn);
    play->addWidget(m_currentTimeLabel);
    play->addStretch(1);
    play->addWidget(m_zoomBGView);
    play->addWidget(m_aspectRatioBGView);
    play->addWidget(m_autoFitBtn);

    auto *tools = new QHBoxLayout(m_toolBar);
    tools->setContentsMargins(10, 4, 10, 4);
    m_thumnailBarBtn = toggle(m_toolBar, QStringLiteral("thumnailBarBtn"), tr("Effect Time Panel"), "btn_flim01", "btn_flim02");
    // Starts selected to agree with firstBinding(), which turns the thumbnail bar on.
    m_thumnailBarBtn->setIsSelected(true);
    m_showTypeBtn = toolButton(m_toolBar, QStringLiteral("showTypeBtn"), tr("Effect Control"), tr("Effects"));
    m_cursorTypeBtn = toolButton(m_toolBar, QStringLiteral("cursorTypeBtn"), tr("Trim, cut, view your video"), tr("Tools"));
    m_speedBtn = toolButton(m_toolBar, QStringLiteral("speedBtn"), tr("Playing Speed"), tr("Speed"));
    m_cropBtn = toolButton(m_toolBar, QStringLiteral("cropBtn"), tr("Crop"), tr("Crop"));
    m_bgColorBtn = toolButton(m_toolBar, QStringLiteral("bgColorBtn"), tr("Background Color"), tr("Colour"));
    m_transitionBtn = toggle(m_toolBar, QStringLiteral("transitionBtn"), tr("Transition"), "btn_transition01", "btn_transition02");
    m_filterBtn = toggle(m_toolBar, QStringLiteral("filterBtn"), tr("Filter"), "btn_filter01", "btn_filter02");
    // The buttons are of two classes, so the element type must be spelled out; a bare braced list
    // would not deduce a common one.
    for (QWidget *button : std::initializer_list<QWidget *>{m_thumnailBarBtn, m_showTypeBtn, m_cursorTypeBtn, m_speedBtn,
                                                            m_cropBtn, m_bgColorBtn, m_transitionBtn, m_filterBtn})
        tools->addWidget(button);
    tools->addStretch(1);
    // These three need a selected clip; currentSourceChanged() enables them when the selection
    // suits.
    m_speedBtn->setEnabled(false);
    m_cropBtn->setEnabled(false);
    m_filterBtn->setEnabled(false);
    m_showTypeBtn->setIcon(QIcon(QPixmap::fromImage(shell::InterfaceImage::named(QStringLiteral("btn_show_all")))));
    m_cursorTypeBtn->setIcon(QIcon(QPixmap::fromImage(shell::InterfaceImage::named(QStringLiteral("btn_msi_select")))));
    // With icons only, the texts "Effects" and "Tools" are not drawn; the tool tip and the
    // accessible name still tell the buttons apart.
    for (QToolButton *button : {m_showTypeBtn, m_cursorTypeBtn}) {
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    connect(m_showTypeBtn, &QToolButton::clicked, this, &MainWindowView::selectShowObjectTypeInTimeLine);
    connect(m_cursorTypeBtn, &QToolButton::clicked, this, &MainWindowView::selectCursorType);
    connect(m_speedBtn, &QToolButton::clicked, this, &MainWindowView::changePlaySpeed);
}

void MainWindowView::observe()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, kOpenSourcePanelNotification, [this](const platform::Notification &note) {
        // The inspector shares its stack with the toolbox and both can be visible together, so it
        // is hidden before the toolbox is shown.
        m_propertiesView->hide();
        m_panelLibView->show();
        m_panelLibView->openPanel(note.object.value<std::shared_ptr<OVSource>>());
        updateGroups();
    });
    center.addObserver(this, RecordView::kPlayOrStopVideoNotification, [this](const platform::Notification &note) {
        // The state is taken from the note and not toggled, so a repeated note asks for the same
        // state again. An object that does not convert to true counts as stop.
        m_isPlaying = note.object.toBool();
        playOrStop();
    });
    center.addObserver(this, OVUndoManager::kNotification, [this](const platform::Notification &note) {
        // An undo record is a map with the action's name, the object it touched and an extra
        // value. Actions other than the three below are ignored here.
        const QVariantMap record = note.object.toMap();
        const QString action = record.value(OVUndoManager::kActionKey).toString();
        if (action == QLatin1String("speed")) {
            // The record carries the base type; the cast gives null when the source is not a video
            // clip.
            const auto clip = std::dynamic_pointer_cast<OVVideoSource>(
                record.value(OVUndoManager::kDataKey).value<std::shared_ptr<OVSource>>());
            changeVideoSpeed(clip, record.value(OVUndoManager::kOthersKey).toFloat());
        } else if (action == QLatin1String("crop")) {
            platform::NotificationCenter::defaultCenter().postNotification(kSelectedItemNotification);
        } else if (action == QLatin1String("projectSize")) {
            const auto project = record.value(OVUndoManager::kDataKey).value<std::shared_ptr<VideoDataManager>>();
            // An undo may concern a project that is not on screen; its size must not change the
            // labels and preview of the bound one.
            if (!project || project != m_currentVideo) return;
            showProjectAspectRadio();
            const QSizeF size = project->videoSize();
            // The height is tested because it divides: 1920 x 1080 gives about 1.78, and a height
            // of 0 leaves the preview's ratio as it was.
            if (size.height() > 0) m_playPreviewView->changePreviewAspectRatio(size.width() / size.height());
            // The restored size is a change of the project like any other.
            project->markModified();
        }
    });
    center.addObserver(this, OrvoCloudProjectSync::refreshProjectNotification, [this](const platform::Notification &note) {
        // The store is asked and not m_currentVideo, so a project that is current but still waits
        // for the first binding is refreshed as well.
        const auto current = m_store.currentVideo();
        if (current && note.object.value<std::shared_ptr<VideoDataManager>>() == current) refreshData(current);
    });
    connect(&m_store, &OVQuibletManager::currentVideoChanged, this, [this] {
        const auto current = m_store.currentVideo();
        refreshData(current);
        // The time goes back to 0 after the binding, when the time label is already connected to
        // the new project. autoFit() comes last, as it needs the new project in the preview.
        if (current) current->setCurrentTime(0);
        autoFit();
    });
}

void MainWindowView::firstBinding()
{
    // A switch in the store may have bound the project before this runs; binding it again is
    // allowed, as refreshData() drops its old connections first.
    m_timeLineView->thumbanilBarIsShow(true);
    refreshData(m_store.currentVideo());
    m_timeLineView->resetScaleFromCache();
}

// Null is a valid argument: the old project is let go, the panels receive null, the pickers close,
// and the function returns before the preview and scale are touched.
void MainWindowView::refreshData(const std::shared_ptr<VideoDataManager> &project)
{
    // Dropped before the new ones are made, so that the old project no longer drives the labels
    // and a second binding of the same project does not deliver each signal twice.
    for (const auto &connection : m_projectConnections) disconnect(connection);
    m_projectConnections.clear();
    m_currentVideo = project;
    if (project) {
        m_projectConnections << connect(project.get(), &VideoDataManager::currentSourceChanged, this,
                                        &MainWindowView::currentSourceChanged);
        m_projectConnections << connect(project.get(), &VideoDataManager::currentTimeChanged, this, [this](double time) {
            m_currentTimeLabel->setText(Model::timeIntervalToString(float(time), QStringLiteral("%02d:%02d:%02d.%0d")));
        });
        m_projectConnections << connect(project.get(), &VideoDataManager::projectNameChanged, this, [this] {
            if (m_delegate) m_delegate->modifyProjectName();
        });
        project->setCurrentSource(nullptr);
    }
    // Called directly as well, since with no project, or with nothing selected before, there may
    // be no signal to bring the buttons up to date.
    currentSourceChanged();
    m_timeLineView->setVideoData(project);
    m_propertiesView->setCurrentVideo(project);
    m_panelLibView->setCurrentVideo(project);

    m_transitionBtn->setIsSelected(false);
    m_filterBtn->setIsSelected(false);
    // An open picker belongs to the previous project, so both kinds are removed, found by object
    // name among the direct children. deleteLater() lets a picker finish its own event handler if
    // that is what led here.
    for (QWidget *child : m_filterBgView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->objectName() == QLatin1String("Transitions") || child->objectName() == QLatin1String("FilterList"))
            child->deleteLater();
    m_filterBgView->setFixedWidth(0);

    if (!project) return;
    // On the first binding the pane is still hidden from buildViews(); it gets its size before it
    // is shown. Later bindings find it visible and skip this.
    if (!m_playPreviewView->isVisible()) {
        m_playPreviewView->setGeometry(m_playBaseView->rect());
        m_playPreviewView->show();
        m_playPreviewView->showPreview();
    }
    m_playPreviewView->setVideoDataManger(project);
    showScale(project->scale());
    auto &model = GeneralModel::shared();
    model.setCurrentZoomIndex(
        shell::workspace::zoomIndexForBinding(project->scale(), model.zoomArray(), model.currentZoomIndex()));
    showProjectAspectRadio();
    // The pointer clears itself when the guide is deleted, so this step belongs to a first run
    // only.
    if (m_guideView) toMyMedie();
}

void MainWindowView::showScale(double scale)
{
    // The scale is a factor: 0.5 reads "50.0%" and 1.255 about "125.5%".
    m_scaleLabel->setText(QString::asprintf("%0.1f%%", scale * 100));
}

void MainWindowView::showProjectAspectRadio()
{
    if (!m_currentVideo) return;
    m_aspectRadioLabel->setText(shell::workspace::aspectRatioLabel(m_currentVideo->videoSize(), m_aspectRadioLabel->text()));
}

void MainWindowView::currentSourceChanged()
{
    const auto source = m_currentVideo ? m_currentVideo->currentSource() : nullptr;
    // Speed needs a source of the video type, while crop and filter need one that GeneralModel
    // counts as video material; the two tests are separate and may differ. Without a project or
    // selection both are false.
    const bool video = source && source->sourceType() == OVSource::TypeVideo;
    const bool trackClip = source && GeneralModel::isVideoMeterialWithSource(source.get());
    m_speedBtn->setEnabled(video);
    m_cropBtn->setEnabled(trackClip);
    m_filterBtn->setEnabled(trackClip);
    if (!trackClip) closeFilterList();
    // Crop and rotate are never both offered. A video-material clip sends (true, false), another
    // source that is not audio (false, true), and an audio source outside that material, or no
    // source, (false, false).
    emit editAvailabilityChanged(trackClip, source && !trackClip && source->sourceType() != OVSource::TypeAudio);
}

void MainWindowView::closeFilterList()
{
    m_filterBtn->setIsSelected(false);
    for (QWidget *child : m_filterBgView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->objectName() == QLatin1String("FilterList")) child->deleteLater();
    // The column is shared with the transition picker, so it keeps its width while the transition
    // button is selected; otherwise it closes.
    if (!m_transitionBtn->isSelected()) m_filterBgView->setFixedWidth(0);
}

void MainWindowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The pane follows by hand, and before windowWillResize(), so that the layer and the stack
    // reload against the new size.
    m_playPreviewView->setGeometry(m_playBaseView->rect());
    if (m_guideView && m_guideView->isVisible()) m_guideView->setGeometry(rect());
    windowWillResize();
}

void MainWindowView::windowWillResize()
{
    // Before a project has been shown there is nothing to lay out. Later the annotation layer or
    // the play view may still be null, and each is skipped on its own.
    if (!m_playPreviewView->isVisible()) return;
    if (auto *layer = m_playPreviewView->annotationView()) layer->reloadSize(QRectF());
    if (auto *stack = m_playPreviewView->playView()) stack->reloadItemSize(QRectF());
}
