#pragma once
// The pictures of the project list's rows: each project's first track clip
// made at row size, kept per project (and medium) while the list lives.
// A picture clip is decoded off the main thread (two at a time) already
// scaled (QImageReader::setScaledSize), a video clip's first frame comes
// from the media services at row size; nothing full-size reaches the main thread and
// a project's contents are never read for its picture. Main thread.

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <atomic>
#include <memory>

class VideoDataManager;

class ProjectRowPictures : public QObject {
    Q_OBJECT

public:
    explicit ProjectRowPictures(QSize size, QObject *parent = nullptr);
    ~ProjectRowPictures() override;

    QSize pictureSize() const { return m_size; }
    // The project's picture when made for its current first clip; a null
    // image otherwise (also for a project without track clips).
    QImage picture(const VideoDataManager *project) const;
    // Starts making the project's picture unless it is made or under way
    // for its current first clip. pictureReady follows (on a later turn).
    void request(const std::shared_ptr<VideoDataManager> &project);
    // Drops what is kept for the project.
    void forget(const VideoDataManager *project);
    // How many pictures were started since the list was made.
    int decodesStarted() const { return m_decodesStarted; }

signals:
    void pictureReady(const VideoDataManager *project);

private:
    struct Entry {
        QString medium;
        QImage image;
        bool pending = false;
    };
    void deliver(const VideoDataManager *project, const QString &medium, const QImage &image);

    QSize m_size;
    QHash<const VideoDataManager *, Entry> m_entries;
    int m_decodesStarted = 0;
    std::shared_ptr<std::atomic<bool>> m_alive;
};
