#pragma once
// The toolbox panel (right side of the workspace): for now what the
// workspace asks of it, recorded, with no panel content yet. The record
// button exists once the voice recorder does; until then it is null.
// Main thread.

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <memory>

class OVSource;
class QAbstractButton;
class VideoDataManager;

class PanelLibraryView : public QWidget {
    Q_OBJECT

public:
    explicit PanelLibraryView(QWidget *parent = nullptr);

    void setCurrentVideo(const std::shared_ptr<VideoDataManager> &project);
    void closeCurrentAnnotation();
    // Opens the panel of the source's kind (stickers for a new picture).
    void openPanel(const std::shared_ptr<OVSource> &source);
    QAbstractButton *recordButton() const { return m_recordButton; }
    void setRecordButton(QAbstractButton *button) { m_recordButton = button; }

    // What the panel was asked, in order.
    const QStringList &calls() const { return m_calls; }
    std::shared_ptr<OVSource> openedSource() const { return m_openedSource; }

private:
    QStringList m_calls;
    std::shared_ptr<OVSource> m_openedSource;
    QAbstractButton *m_recordButton = nullptr;
};
