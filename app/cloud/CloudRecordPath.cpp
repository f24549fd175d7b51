#include "app/cloud/CloudRecordPath.h"

#include <utility>

namespace {

const QString coverSuffix = QStringLiteral("_cover.png");

// A path without the slashes that end it ("/" itself stays).
QString withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

QString lastComponent(const QString &path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    if (trimmed == QLatin1String("/")) return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

// The path of the folder that holds the last component ("" for a bare
// name, "/" for a component at the top).
QString parentPath(const QString &path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || trimmed == QLatin1String("/")) return {};
    return slash == 0 ? QStringLiteral("/") : trimmed.left(slash);
}

} // namespace

CloudRecordPath::CloudRecordPath(QString projectId, QString projectFolder)
    : m_projectId(std::move(projectId)), m_projectFolder(std::move(projectFolder))
{
}

QString CloudRecordPath::recordFilePath(const QString &path) const
{
    const QString name = lastComponent(path);
    if (name == m_projectId + coverSuffix) return name;
    const QString parent = parentPath(path);
    if (parent == m_projectFolder) return name;
    return lastComponent(parent) + QLatin1Char('_') + name;
}
