#pragma once
// The editor workspace: the preview pane over its play tool bar, the tool
// bar, the splitter and the timeline, between two side groups (left: the
// project list or My Media; right: the toolbox or the inspector) and the
// filter column. It binds to the store's current project (2 s after it is
// made, then on every switch), keeps the panels' saved state
// ("PanelParameter"), runs playback, shows the preview's scale and aspect
// ratio, starts the first-run tour, and gates the pointer: while playing
// nothing is hit (a later press stops play), while recording only the
// record button, while the project is busy only the project list. Main
// thread.

#include "app/preview/PlayPreviewViewDelegate.h"
#include "app/shell/widgets/ToolMenuView.h"
#include "app/shell/widgets/ToolMenuViewDataSource.h"
#include "app/shell/widgets/ToolMenuViewDelegate.h"
#include "app/shell/newproject/NewProjectWindow.h"
#include "app/shell/titlebar/TitleBarView.h"
#include "app/shell/tour/GuideView.h"
#include "app/tracks/dialogs/CutWindowController.h"

#include <QtCore/QPointer>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class AdjustSpaceView;
class FilterListView;
class OVSource;
class TransitionsListView;
class MainWindowViewDelegate;
class OVQuibletManager;
class OVVideoSource;
class PanelLibraryView;
class PlayPreviewView;
class PropertiesView;
class QAbstractButton;
class QLabel;
class SoundEngine;
class SourceLibraryView;
class StatusButton;
class TimeLineView;
class VideoDataManager;

namespace platform {
class FileJob;
}

class MainWindowView : public QWidget,
                       public PlayPreviewViewDelegate,
                       public ToolMenuViewDataSource,
                       public ToolMenuViewDelegate {
    Q_OBJECT

public:
    static constexpr int kFirstBindingDelayMs = 2000;
    static constexpr int kLeftGroupWidth = 280;
    static constexpr int kRightGroupWidth = 300;
    static constexpr int kFilterColumnWidth = 288;
    static constexpr int kToolBarHeight = 36;
    static const QString kGuideViewKey;                 // "GuideView"
    static const QString kOtherPlayNotification;        // "otherPlayNotification"
    static const QString kOpenSourcePanelNotification;  // "openSourcePancelNotification", a source
    static const QString kSelectedItemNotification;     // "selectedItem"
    // A track clip asks for the transition picker (posted by the clip rows).
    static const QString kOpenTransitionListNotification; // "openTransitionList"
    static constexpr int kBackgroundPanelLeft = 300;
    static constexpr int kBackgroundPanelGap = 50;

    // Asks the user for files of the given extensions (several at once);
    // empty when cancelled. The default is a file dialog starting in the
    // Downloads folder; tests put their own.
    using FileChooser = std::function<QStringList(QWidget *parent, const QString &title, const QStringList &suffixes)>;
    static FileChooser defaultFileChooser();
    void setFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }

    // The store is the program's unless given; the preview's sound plays
    // through `engine` (the program's when none).
    explicit MainWindowView(QWidget *parent = nullptr, OVQuibletManager *store = nullptr, SoundEngine *engine = nullptr);
    ~MainWindowView() override;

    MainWindowViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(MainWindowViewDelegate *delegate) { m_delegate = delegate; }
    TitleBarView *titleBarView() const { return m_titleBarView; }
    // Keeps the title bar and restores the saved panels.
    void setTitleBarView(TitleBarView *bar);

    // Binds the workspace to `project`.
    void refreshData(const std::shared_ptr<VideoDataManager> &project);
    std::shared_ptr<VideoDataManager> currentVideo() const { return m_currentVideo; }

    // Playback.
    void play();
    void stop();
    bool isPlaying() const { return m_isPlaying; }
    double startPlayTime() const { return m_startPlayTime; }

    // The preview's scale.
    void autoFit();
    // The preview pane changed size: fitted again in auto fit, else
    // centred at its scale.
    void previewPaneResized();
    void zoomIn();
    void zoomOut();

    // The side panels (shown or hidden) and their saved state.
    void openFileListIsShow(bool show);
    void sourceLibraryIsShow(bool show);
    void panelLibraryIsShow(bool show);
    void propertyIsShow(bool show);
    void saveUIParameter(int code);
    void resetUIParameterFromCache();

    // The tool-bar menus.
    void selectShowObjectTypeInTimeLine();
    void selectCursorType();
    void changePlaySpeed();
    void changeAspectRatio();
    void previewScale();
    // A clip's speed change (also the undo of one); a speed that is no
    // positive finite number changes nothing.
    void changeVideoSpeed(const std::shared_ptr<OVVideoSource> &clip, float speed);
    ToolMenuView *currentMenuView() const { return m_currentMenuView; }
    ToolMenuView *selectShowTypeMenu() const { return m_selectShowTypeMenu; }

    // ToolMenuViewDataSource / ToolMenuViewDelegate
    qint64 numberOfLinesInMenuView(ToolMenuView *menu) override;
    MenuCellConfig configureOfCellIndex(qint64 index, ToolMenuView *menu) override;
    void selectIndex(qint64 index, bool isSelected, ToolMenuView *menu) override;
    void menuViewWillRemove(ToolMenuView *menu) override;

    // The commands of the tool bar and the main menu.
    void openTransiton();
    void filterAction();
    FilterListView *createFilterListView();
    void closeFilterList();
    void openTransitionList();
    void filterNotificaton(const std::shared_ptr<OVSource> &clip);
    void timeLineThumbnailBarShow();
    void changeProjectColor();
    void cropVideoClip();
    void newVideoProject();
    void importSource();
    void importVideoProject();
    // Imports project packages (".qbp", ".zip"); the last one imported
    // becomes current, and one alert names those that failed.
    void importPackages(const QStringList &files);
    // Exports the current project as a package: a save panel, then
    // exportPackageTo() with the chosen path.
    void exportVideoProject();
    // Packs the current project into the package path of `path` on a
    // worker, with a progress window whose Cancel stops it; a failure shows
    // an alert that says why. The running job, or null when there is no
    // project or a package is being written already.
    std::shared_ptr<platform::FileJob> exportPackageTo(const QString &path);
    // Pastes the editor's held source into the timeline, at the row under
    // the pointer and at the playhead.
    void pasteSource();
    // The cursor tool by its row in the tool menu (0 select, 1 trim, 2 move,
    // 3 blade, 4 zoom), as a key chooses it.
    void chooseCursorTool(int row) { setCursorType(row, false); }
    // The open pickers and dialogs, or null.
    FilterListView *filterListView() const;
    TransitionsListView *transitionsListView() const;
    NewProjectWindow *projectWindow() const { return m_projectWindow; }
    CutWindowController *cutWindowCtrl() const { return m_cutWindowCtrl; }

    // The window is being resized: the layer and the stack take the new size.
    void windowWillResize();

    // PlayPreviewViewDelegate
    void playPreviewViewDidPlayFinish(PlayPreviewView *view) override;
    void currentScale(float scale) override;

    PlayPreviewView *previewPane() const { return m_playPreviewView; }
    TimeLineView *timeLineView() const { return m_timeLineView; }
    AdjustSpaceView *adjustView() const { return m_adjustView; }
    QWidget *toolBar() const { return m_toolBar; }
    QWidget *playToolBar() const { return m_playToolBar; }
    QLabel *scaleLabel() const { return m_scaleLabel; }
    QLabel *aspectRadioLabel() const { return m_aspectRadioLabel; }
    QLabel *currentTimeLabel() const { return m_currentTimeLabel; }
    StatusButton *playBtn() const { return m_playBtn; }
    QToolButton *speedBtn() const { return m_speedBtn; }
    QToolButton *cropBtn() const { return m_cropBtn; }
    QToolButton *showTypeBtn() const { return m_showTypeBtn; }
    QToolButton *cursorTypeBtn() const { return m_cursorTypeBtn; }
    QWidget *zoomBGView() const { return m_zoomBGView; }
    QWidget *aspectRatioBGView() const { return m_aspectRatioBGView; }
    StatusButton *filterBtn() const { return m_filterBtn; }
    StatusButton *transitionBtn() const { return m_transitionBtn; }
    QWidget *filterBgView() const { return m_filterBgView; }
    PanelLibraryView *panelLibView() const { return m_panelLibView; }
    PropertiesView *propertiesView() const { return m_propertiesView; }
    QWidget *fileListView() const { return m_fileListView; }
    QWidget *libraryBgView() const { return m_libraryBgView; }
    SourceLibraryView *sourceLibraryView() const { return m_sourceLibraryView; }
    GuideView *guideView() const { return m_guideView; }
    int timelineHeight() const;

signals:
    // The selection allows a crop, a rotation (the main menu's items).
    void editAvailabilityChanged(bool crop, bool rotate);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildViews();
    void buildToolBars();
    void observe();
    void firstBinding();
    void playOrStop();
    void willPlay();
    void willEndPlay();
    void showScale(double scale);
    void showProjectAspectRadio();
    void currentSourceChanged();
    void connectCommands();
    void splitterMoved(QPointF windowPoint);
    void splitterBeganOrEnded(bool begins);
    void setTimelineHeight(int height);
    void updateGroups();
    void toMyMedie();
    void toToolBox();
    void toEffectPanelTimeline();
    void postAnnotationTypeChange(const QString &type);
    // Whether the pointer event for `target` reaches it.
    bool admits(QWidget *target, QEvent *event);
    ToolMenuView *openMenu(const QString &identifier, QWidget *button, bool once);
    // A key release or modifier change of this window: its shortcut, then
    // "pressShortcuts".
    void keyOfWindow(QKeyEvent *event);
    void runShortcut(int shortcut);
    void chooseSpeed(int row, const QString &identifier);
    void chooseAspect(int row);
    void chooseViewerScale(int row);
    void setShowType(int row);
    void setCursorType(int row, bool fromMenu);

    OVQuibletManager &m_store;
    MainWindowViewDelegate *m_delegate = nullptr;
    QPointer<TitleBarView> m_titleBarView;
    std::shared_ptr<VideoDataManager> m_currentVideo;
    QList<QMetaObject::Connection> m_projectConnections;
    bool m_isPlaying = false;
    double m_startPlayTime = 0;
    SoundEngine *m_engine = nullptr;

    QWidget *m_leftGroup = nullptr;
    QWidget *m_rightGroup = nullptr;
    QWidget *m_filterBgView = nullptr;
    QWidget *m_playBaseView = nullptr;
    PlayPreviewView *m_playPreviewView = nullptr;
    QWidget *m_playToolBar = nullptr;
    QWidget *m_toolBar = nullptr;
    AdjustSpaceView *m_adjustView = nullptr;
    TimeLineView *m_timeLineView = nullptr;
    PanelLibraryView *m_panelLibView = nullptr;
    PropertiesView *m_propertiesView = nullptr;
    QWidget *m_fileListView = nullptr;
    QWidget *m_libraryBgView = nullptr;
    SourceLibraryView *m_sourceLibraryView = nullptr;
    QPointer<GuideView> m_guideView;
    QPointer<ToolMenuView> m_selectShowTypeMenu;
    QPointer<ToolMenuView> m_currentMenuView;
    QPointer<NewProjectWindow> m_projectWindow;
    QPointer<CutWindowController> m_cutWindowCtrl;
    FileChooser m_fileChooser = defaultFileChooser();
    std::shared_ptr<platform::FileJob> m_packageJob;

    StatusButton *m_playBtn = nullptr;
    QLabel *m_currentTimeLabel = nullptr;
    QWidget *m_zoomBGView = nullptr;
    QLabel *m_scaleLabel = nullptr;
    QWidget *m_aspectRatioBGView = nullptr;
    QLabel *m_aspectRadioLabel = nullptr;
    QToolButton *m_autoFitBtn = nullptr;
    StatusButton *m_thumnailBarBtn = nullptr;
    QToolButton *m_showTypeBtn = nullptr;
    QToolButton *m_cursorTypeBtn = nullptr;
    QToolButton *m_speedBtn = nullptr;
    QToolButton *m_cropBtn = nullptr;
    QToolButton *m_bgColorBtn = nullptr;
    StatusButton *m_transitionBtn = nullptr;
    StatusButton *m_filterBtn = nullptr;
};
