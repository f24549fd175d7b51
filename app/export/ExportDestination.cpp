#include "app/export/ExportDestination.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>

#include <cstdio>

#include <sys/stat.h>

namespace {

// The mode a new file of this user gets (0666 less the umask), read without
// changing the process's umask.
mode_t newFileMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return mode_t(0666 & ~mask);
        }
    }
    return 0644;
}

} // namespace

ExportDestination::~ExportDestination()
{
    discard();
}

platform::Error ExportDestination::reserve(const QString &destination)
{
    discard();
    m_destination = destination;
    const QFileInfo info(destination);
    // Hidden, beside the destination, so the final rename stays on one file system.
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open())
        return platform::Error::make(platform::Error::Kind::WriteFailed,
                                     QStringLiteral("cannot write into %1: %2").arg(info.absolutePath(), file.errorString()));
    m_temporary = file.fileName();
    return {};
}

platform::Error ExportDestination::moveIntoPlace()
{
    if (m_temporary.isEmpty() || !QFileInfo::exists(m_temporary))
        return platform::Error::make(platform::Error::Kind::WriteFailed, QStringLiteral("the movie was not written"));
    // The hidden file was made for us alone; the movie is a file like any
    // other the user saves.
    ::chmod(QFile::encodeName(m_temporary).constData(), newFileMode());
    // rename() replaces the destination in one step.
    if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_destination).constData()) != 0)
        return platform::Error::make(platform::Error::Kind::WriteFailed,
                                     QStringLiteral("cannot move the movie onto %1").arg(m_destination));
    m_temporary.clear();
    return {};
}

void ExportDestination::discard()
{
    if (!m_temporary.isEmpty()) QFile::remove(m_temporary);
    m_temporary.clear();
}
