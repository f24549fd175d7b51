#pragma once
// Watches the file that names the system time zone ("/etc/localtime").
//
// The file is usually a link that tools replace by renaming a new link over
// it; the link's old target never changes, so a watch on the file alone
// misses the change. The folder that holds the file is watched too, and a
// change is reported only when the link's target or the zone data differ
// from what was last seen.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

class QFileSystemWatcher;

class TimeZoneWatch : public QObject {
    Q_OBJECT

public:
    explicit TimeZoneWatch(const QString &path, QObject *parent = nullptr);

signals:
    void changed();

private:
    void recheck();
    QByteArray fingerprint() const;

    QString m_path;
    QByteArray m_last;
    QFileSystemWatcher *m_watcher = nullptr;
};
