#include "app/export/ExportDestination.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>

#include <cstdio>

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
