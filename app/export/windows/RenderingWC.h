#pragma once
// The progress window of an export: an animation, the movie's name and
// properties, where it goes, a 300-point bar with its percentage, and
// Cancel. Only a progress of exactly 1 switches to the finishing
// animation. setProgress may be called from any thread; the window draws
// on the main one. Cancel tells the completion false, then (as the window
// closes) true; any other close tells true. Main thread otherwise.

#include <QtCore/QObject>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <functional>
#include <memory>

class GIFImageView;
class QLabel;
class QPushButton;
class QWidget;

class RenderingWC : public QObject {
    Q_OBJECT

public:
    static constexpr int kBarWidth = 300;

    explicit RenderingWC(QObject *parent = nullptr);
    ~RenderingWC() override;

    QWidget *window() const { return m_window.get(); }

    void setProjectName(const QString &name);
    void setFormat(const QString &extension);
    void setExportPath(const QString &path) { m_exportPath = path; }
    void setExportSize(const QSizeF &size);
    void setFrameRate(const QString &rate);
    void setDuration(const QString &duration);
    // 0 saves to this computer, 1-6 shares to a site.
    void setExportType(int type);
    // From any thread.
    void setProgress(double progress);
    double progress() const { return m_progress; }
    void setCompleteHandler(std::function<void(bool)> handler) { m_completeHandler = std::move(handler); }
    void cancelAction();
    void close();

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *desLabel() const { return m_desLabel; }
    QLabel *propertyLabel() const { return m_propertyLabel; }
    QLabel *progressingLabel() const { return m_progressingLabel; }
    QWidget *progressTopView() const { return m_progressTopView; }
    GIFImageView *imageView() const { return m_imageView; }
    bool showsFinish() const { return m_showsFinish; }

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showTitle();
    void showProperty();
    void showProgress(double progress);
    void placeTexts();

    std::unique_ptr<QWidget> m_window;
    QString m_projectName;
    QString m_format;
    QString m_exportPath;
    QSizeF m_exportSize;
    QString m_frameRate;
    QString m_duration;
    int m_exportType = 0;
    double m_progress = 0;
    bool m_showsFinish = false;
    std::function<void(bool)> m_completeHandler;
    GIFImageView *m_imageView = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_desLabel = nullptr;
    QLabel *m_propertyLabel = nullptr;
    QLabel *m_progressingLabel = nullptr;
    QWidget *m_progressBottomView = nullptr;
    QWidget *m_progressTopView = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
