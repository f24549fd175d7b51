#pragma once
// The export settings window of one project: the file's name and folder,
// the format, resolution, frame rate and time span, and the destination
// (this computer or one of six sites). It remembers the project's
// modification version when it is handed the project, so its opener can
// tell whether the project changed since. Export hands the choices to the
// export flow (`exportAction`); the flow calls the completion handler once,
// with true, when the user dismisses its result, and the opener then lets
// the window go. Cancel only closes the window: the opener keeps it, with
// its choices, for the next export of the unchanged project. Main thread.

#include "app/export/VideoExport.h"
#include "app/export/windows/RenderingWC.h"
#include "app/export/windows/ShareFinishedView.h"
#include "app/export/windows/TimeSpanWindowController.h"
#include "app/shell/widgets/ToolMenuViewDataSource.h"
#include "app/shell/widgets/ToolMenuViewDelegate.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class QLabel;
class ShareAdaptor;
class QUrl;
class QLineEdit;
class QPushButton;
class StatusButton;
class VideoDataManager;

class ExportSetWindowController : public QObject,
                                  public ToolMenuViewDataSource,
                                  public ToolMenuViewDelegate,
                                  public TimeSpanWindowControllerDelegate {
    Q_OBJECT

public:
    using CompleteHandler = std::function<void(bool closed)>;

    static constexpr int kMenuWidth = 240;

    explicit ExportSetWindowController(QObject *parent = nullptr);
    ~ExportSetWindowController() override;

    // The window, made with the controller; owned by it.
    QWidget *window() const { return m_window.get(); }

    // Keeps the project and its modifiedVersion as projectVersion, and
    // fills the window's first values from it.
    void setVideoData(const std::shared_ptr<VideoDataManager> &project);
    std::shared_ptr<VideoDataManager> videoData() const { return m_project; }
    QString projectVersion() const { return m_projectVersion; }

    void setCompleteHandler(CompleteHandler handler) { m_completeHandler = std::move(handler); }
    // The export flow is over (its result dismissed): the handler, once.
    void flowDidComplete();

    // What Export does: the export flow below, unless another action is
    // set in its place.
    void setExportAction(std::function<void()> action) { m_exportAction = std::move(action); }
    void exportAction();
    // Sets the movie's path without the save panel (without extension).
    void setSaveFilePath(const QString &path) { m_saveFilePath = path; }

    // ---- The export flow (ExportSetWindowControllerFlow.cpp)
    // Export: render (unless the last export had the same choices and its
    // file is still there), then share and show the result.
    void runExportFlow();
    void shareToPlatform();
    void shareFinishedIsSuccess(bool success, const QString &platform, const QUrl &url);
    // Dismisses the result panel: the flow is over.
    void closeAction();
    // The "Export" usage label of a project shape, or empty.
    static QString shapeLabel(const QSizeF &size);
    static QString platformName(int destination);
    QString exportPath() const { return m_exportPath; }
    QVariantMap exportParameter() const { return m_exportParameter; }
    RenderingWC *renderingWC() const { return m_renderingWC; }
    ShareFinishedView *sharedView() const { return m_sharedView; }
    VideoExport *videoExport() const { return m_videoExport; }

    // The controls' actions.
    void formatSeletedAction();
    void resolutionSeletedAction();
    void frameRateSeletedAction();
    void durationEditAction();
    void nameMoreAction();
    void chooseDestination(int type);
    void cancelAction();

    // The choices.
    QString projectName() const { return m_projectName; }
    QString saveFilePath() const { return m_saveFilePath; }
    int exportType() const { return m_exportType; }
    QStringList exportSizeArray() const { return m_exportSizeArray; }
    double startTotalTime() const { return m_startTotalTime; }
    double endTotalTotalTime() const { return m_endTotalTotalTime; }
    QStringList projectTitleWithIdentifier(const QString &identifier) const;

    QLineEdit *formatTF() const { return m_formatTF; }
    QLineEdit *resolutionTF() const { return m_resolutionTF; }
    QLineEdit *frameRateTF() const { return m_frameRateTF; }
    QLineEdit *durationTF() const { return m_durationTF; }
    QLabel *platformView() const { return m_platformView; }
    QLabel *shareDesLabel() const { return m_shareDesLabel; }
    QPushButton *destinationButton(int type) const;
    TimeSpanWindowController *timeSpanWindoController() const { return m_timeSpan; }

    // ToolMenuViewDataSource / ToolMenuViewDelegate
    qint64 numberOfLinesInMenuView(ToolMenuView *menu) override;
    MenuCellConfig configureOfCellIndex(qint64 index, ToolMenuView *menu) override;
    void selectIndex(qint64 index, bool isSelected, ToolMenuView *menu) override;
    void menuViewWillRemove(ToolMenuView *menu) override;
    // TimeSpanWindowControllerDelegate
    void timeSpanWindowControllerDidComplete(TimeSpanWindowController *controller, bool completed,
                                             const QVariantMap &span) override;

private:
    void buildWindow();
    void renderDidFinish(bool success);
    void showExportWindowAgain();
    void removeResult();
    void seletedMenu(QLineEdit *field, const QString &identifier);
    QLineEdit *fieldFor(const QString &identifier) const;
    void fileChosen(const QString &path);
    void takePath(const QString &path);

    std::unique_ptr<QWidget> m_window;
    std::shared_ptr<VideoDataManager> m_project;
    QString m_projectVersion;
    CompleteHandler m_completeHandler;
    std::function<void()> m_exportAction;
    bool m_completed = false;

    QString m_projectName;
    QString m_saveFilePath;
    int m_exportType = 0;
    QStringList m_exportSizeArray;
    QStringList m_resolutionTitles;
    double m_startTotalTime = 0;
    double m_endTotalTotalTime = 0;
    QPointer<TimeSpanWindowController> m_timeSpan;

    QLineEdit *m_formatTF = nullptr;
    QLineEdit *m_resolutionTF = nullptr;
    QLineEdit *m_frameRateTF = nullptr;
    QLineEdit *m_durationTF = nullptr;
    QLabel *m_platformView = nullptr;
    QLabel *m_shareDesLabel = nullptr;
    QList<QPushButton *> m_destinationButtons;

    QString m_exportPath;
    QVariantMap m_exportParameter;
    QPointer<RenderingWC> m_renderingWC;
    QPointer<VideoExport> m_videoExport;
    QPointer<ShareFinishedView> m_sharedView;
    QPointer<QPushButton> m_catchAll;
    std::shared_ptr<ShareAdaptor> m_adaptor;
};
