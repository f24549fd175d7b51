#include "app/notices/TimeZoneWatch.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>

namespace {

// Zone files are a few kilobytes; anything larger is not one, and only its
// start is compared.
constexpr qint64 kMaxZoneBytes = 1 << 20;

} // namespace

TimeZoneWatch::TimeZoneWatch(const QString &path, QObject *parent)
    : QObject(parent), m_path(path), m_watcher(new QFileSystemWatcher(this))
{
    const QFileInfo info(path);
    m_watcher->addPath(info.absolutePath());
    if (info.exists()) m_watcher->addPath(path);
    m_last = fingerprint();
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &TimeZoneWatch::recheck);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &TimeZoneWatch::recheck);
}

void TimeZoneWatch::recheck()
{
    // The file watch follows a link to its target and stays on a replaced
    // file's old inode: move it to whatever the path names now.
    m_watcher->removePath(m_path);
    if (QFileInfo::exists(m_path)) m_watcher->addPath(m_path);
    QByteArray now = fingerprint();
    if (now == m_last) return;
    m_last = std::move(now);
    emit changed();
}

QByteArray TimeZoneWatch::fingerprint() const
{
    QByteArray print = QFileInfo(m_path).symLinkTarget().toUtf8();
    print += '\0';
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly)) print += file.read(kMaxZoneBytes);
    return print;
}
