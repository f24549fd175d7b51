// The cloud state of a project: transfer progress, synced version, cloud
// item record, the running sync job and the cloud status derived from the
// two versions.

#include "app/model/document/VideoDataManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

namespace {

// The 64-bit integer of the text's leading digits (after blanks and a
// sign), as the platform reads numeric text; 0 when there are none.
qint64 versionNumber(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace()) ++start;
    qsizetype end = start;
    if (end < text.size() && (text.at(end) == QLatin1Char('-') || text.at(end) == QLatin1Char('+'))) ++end;
    while (end < text.size() && text.at(end) >= QLatin1Char('0') && text.at(end) <= QLatin1Char('9')) ++end;
    bool ok = false;
    const qint64 value = text.mid(start, end - start).toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

void VideoDataManager::setProgress(float progress)
{
    m_progress = progress;
    postSyncStatus();
}

int VideoDataManager::cloudStatus() const
{
    if (m_syncedVersion.isEmpty()) return m_modifiedVersion.isEmpty() ? 0 : 1;
    if (m_modifiedVersion.isEmpty()) return 2;
    return versionNumber(m_syncedVersion) == versionNumber(m_modifiedVersion) ? 3 : 4;
}

bool VideoDataManager::isLocalVersionNewer() const
{
    return cloudStatus() == 4 && versionNumber(m_syncedVersion) < versionNumber(m_modifiedVersion);
}

QString VideoDataManager::cloudStatusStringWithStatus(int status) const
{
    const char *text = "Latest:Cloud";
    if (status == 1)
        text = "Device";
    else if (status == 2)
        text = "Cloud";
    else if (status == 3)
        text = "Cloud&Device";
    else if (versionNumber(m_syncedVersion) < versionNumber(m_modifiedVersion))
        text = "Latest:Device";
    return QCoreApplication::translate("Localizable", text);
}

QString VideoDataManager::clousStatusIconWithStatus(int status) const
{
    switch (status) {
    case 1:
        return QStringLiteral("ic_cloudstatus_2");
    case 2:
        return QStringLiteral("ic_cloudstatus_1");
    case 3:
        return QStringLiteral("ic_cloudstatus_3");
    default:
        return QStringLiteral("ic_cloudstatus_4");
    }
}

void VideoDataManager::adoptProjectFolder(const QString &folderPath)
{
    m_projectPath = folderPath;
    m_projectName = QFileInfo(folderPath).fileName();
    emit projectNameChanged(m_projectName);
}
