#pragma once
// What My Media shows of each file, found off the main thread: whether the
// file is there, the length of a video or sound (the media services, which
// any thread may call), and the row picture — a picture decoded at row size
// on the pool (within the picture size limits), a video's first frame from
// the media services at row size. Each file is asked once; forget() lets
// Refresh ask again. Main thread; `probed` tells each answer.

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtGui/QImage>

class LibraryProbes : public QObject {
    Q_OBJECT

public:
    struct Probe {
        bool done = false;       // existence and length known
        bool exists = false;
        double duration = 0.0;
        QImage picture;
        bool pictureDone = false; // the picture came (or there is none)
    };

    explicit LibraryProbes(QSize pictureSize, QObject *parent = nullptr);

    // Starts the probe of a file of that type (1 video, 2 picture, 3
    // audio) unless it was asked already.
    void request(const QString &path, int type);
    // Null before the file was asked for.
    const Probe *probe(const QString &path) const;
    void forget(const QString &path);
    // Files asked for whose answers have not all come.
    int pending() const { return m_pending; }

signals:
    void probed(const QString &path);

private:
    void finish(const QString &path, quint64 generation);

    QSize m_pictureSize;
    QHash<QString, Probe> m_probes;
    QHash<QString, quint64> m_generations;
    quint64 m_nextGeneration = 1;
    int m_pending = 0;
};
