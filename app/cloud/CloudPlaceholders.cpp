/*
 * Makes one temporary folder on demand and creates, recognises and deletes project folders
 * directly below it. Creating goes through root(), which makes the folder if needed, while holds
 * and removeFolder work only with one that is already there. Both ways of deleting a project
 * folder end in removeEntry, after the name or the path has been checked.
 */
#include "app/cloud/CloudPlaceholders.h"

#include "app/cloud/CloudObjectKeys.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

namespace {

// Removes a file, a link (not what it points at) or a folder tree; links
// met inside the tree are removed, not followed.
bool removeEntry(const QString &path)
{
    const QFileInfo info(path);
    // The link test comes first because the file and folder tests answer for a link's target.
    if (info.isSymLink() || info.isFile()) return QFile::remove(path);
    if (info.isDir()) return QDir(path).removeRecursively();
    // A path with nothing there counts as removed, so makeEmptyFolder can go on to create it.
    return !info.exists();
}

} // namespace

CloudPlaceholders &CloudPlaceholders::shared()
{
    static CloudPlaceholders placeholders;
    return placeholders;
}

CloudPlaceholders::CloudPlaceholders() = default;
CloudPlaceholders::~CloudPlaceholders() = default;

QString CloudPlaceholders::root()
{
    if (!m_root) {
        auto made = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("quiblet-cloud-XXXXXX")));
        // The member is set only after this test, so a failed attempt is repeated at the next
        // call.
        if (!made->isValid()) return {};
        QFile::setPermissions(made->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_root = std::move(made);
    }
    return m_root->path();
}

QString CloudPlaceholders::makeEmptyFolder(const QString &projectID)
{
    if (!CloudObjectKeys::isPlainName(projectID)) return {};
    const QString base = root();
    if (base.isEmpty()) return {};
    const QString path = base + QLatin1Char('/') + projectID;
    if (!removeEntry(path) || !QDir().mkdir(path)) return {};
    return path;
}

bool CloudPlaceholders::holds(const QString &path)
{
    if (!m_root) return false;
    const QFileInfo info(QDir::cleanPath(path));
    // Cleaning resolves ".." as text, so "<root>/a/../../x" is judged by where it ends. The root
    // itself fails, as its parent is another folder.
    return CloudObjectKeys::isPlainName(info.fileName()) && info.absolutePath() == QDir::cleanPath(m_root->path());
}

bool CloudPlaceholders::removeFolder(const QString &folderPath)
{
    if (!holds(folderPath)) return false;
    const QString path = QDir::cleanPath(folderPath);
    const QFileInfo info(path);
    // A link with a missing target does not "exist", so it is asked for separately.
    if (!info.exists() && !info.isSymLink()) return false;
    return removeEntry(path);
}

void CloudPlaceholders::reset() { m_root.reset(); }
