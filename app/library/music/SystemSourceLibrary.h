#pragma once
// The user's music, read from the Music folder: every sound file below it
// (symlinked folders not followed, hidden entries skipped, movies left
// out), with its name, "artist" tag and length, in the order of its path
// below the folder (letter case ignored). The scan runs on the pool at a
// lowered priority and reports the files read so far; it always answers,
// also for a missing or empty folder. A new load replaces the one under
// way, whose caller is never answered. Main thread; no Widgets.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct MusicRecord {
    QString path;
    QString fileName;
    QString artist;
    double duration = 0;
};

class SystemSourceLibrary : public QObject {
    Q_OBJECT

public:
    using Progress = std::function<void(int filesRead)>;
    using Done = std::function<void(const std::vector<MusicRecord> &records)>;

    explicit SystemSourceLibrary(QObject *parent = nullptr);
    ~SystemSourceLibrary() override;

    // The Music folder (XDG), or `folder` when set.
    QString musicFolder() const;
    void setMusicFolder(const QString &folder) { m_folder = folder; }

    // Scans; `progress` and `done` run on the main thread.
    void load(Progress progress, Done done);

    // The scan itself, on the calling thread (the pool's worker).
    static std::vector<MusicRecord> scan(const QString &folder, const std::function<bool()> &cancelled,
                                         const std::function<void(int)> &progress);

private:
    QString m_folder;
    std::shared_ptr<std::atomic<quint64>> m_generation;
};
