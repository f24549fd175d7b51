/*
 * Trims a typed name and puts it through a chain of refusals where the first failing test gives
 * the reason, so the folder is listed only for a name that passed the others.
 */
#include "app/model/store/ProjectNameRule.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

namespace {

// Counted after UTF-8 encoding, not in characters: 128 letters "é" make 256 bytes and are refused.
constexpr qsizetype kMaximumNameBytes = 255;

QString reasonText(const char *text)
{
    return QCoreApplication::translate("ProjectNameRule", text);
}

bool takenByAnother(const QString &name, const QString &projectsFolder, const QString &ownFolderName)
{
    // A folder that does not exist lists nothing, so no name counts as taken there.
    const QStringList entries =
        QDir(projectsFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        // Compared exactly: renaming "Trip" to "trip" skips the entry "Trip", but a separate entry
        // "TRIP" still refuses it.
        if (entry == ownFolderName) continue;
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

} // namespace

ProjectNameCheck checkProjectName(const QString &typed, const QString &projectsFolder, const QString &ownFolderName)
{
    ProjectNameCheck check{typed.trimmed(), QString(), false};
    const QString &name = check.name;
    // The test for a leading dot also catches "." and "..".
    if (name.isEmpty())
        check.reason = reasonText("Please enter a project name.");
    else if (name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
             || name.contains(QChar(0)))
        check.reason = reasonText("A project name cannot begin with \".\" or hold \"/\" or \"\\\".");
    else if (name.toUtf8().size() > kMaximumNameBytes)
        check.reason = reasonText("This project name is too long.");
    else if ((check.taken = takenByAnother(name, projectsFolder, ownFolderName)))
        check.reason = reasonText("A project with this name already exists.");
    return check;
}
