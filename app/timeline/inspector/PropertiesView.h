#pragma once
// The inspector (right side of the workspace): for now what the workspace
// asks of it, recorded, with no sections yet. Main thread.

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <memory>

class VideoDataManager;

class PropertiesView : public QWidget {
    Q_OBJECT

public:
    explicit PropertiesView(QWidget *parent = nullptr);

    void setCurrentVideo(const std::shared_ptr<VideoDataManager> &project);
    const QStringList &calls() const { return m_calls; }

private:
    QStringList m_calls;
};
