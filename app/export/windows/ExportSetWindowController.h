#pragma once
// The export settings window of one project. It remembers the project's
// modification version when it is handed the project, so its opener can
// tell whether the project changed since, and calls its completion handler
// once, with true, when its window closes.
//
// For now the window shows only the project's name; the export settings
// come with the export flow. Main thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>

class QWidget;
class VideoDataManager;

class ExportSetWindowController : public QObject {
    Q_OBJECT

public:
    using CompleteHandler = std::function<void(bool closed)>;

    explicit ExportSetWindowController(QObject *parent = nullptr);
    ~ExportSetWindowController() override;

    // The window, made with the controller; owned by it.
    QWidget *window() const { return m_window.get(); }

    // Keeps the project and its modifiedVersion as projectVersion.
    void setVideoData(const std::shared_ptr<VideoDataManager> &project);
    std::shared_ptr<VideoDataManager> videoData() const { return m_project; }
    QString projectVersion() const { return m_projectVersion; }

    void setCompleteHandler(CompleteHandler handler) { m_completeHandler = std::move(handler); }

private:
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::unique_ptr<QWidget> m_window;
    std::shared_ptr<VideoDataManager> m_project;
    QString m_projectVersion;
    CompleteHandler m_completeHandler;
    bool m_reportedClose = false;
};
