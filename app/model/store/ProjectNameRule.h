#pragma once
// The rule for project names a user types (the new-project dialog and the
// project list's rename): the name is trimmed, then refused when empty,
// "." or "..", beginning with ".", holding "/", "\" or NUL, longer than 255
// bytes in UTF-8, or when another entry of the projects folder has that
// name in any letter case (a case-folding disk would make them one
// folder). A rename may change the letter case of its own name.

#include <QtCore/QString>

struct ProjectNameCheck {
    QString name;   // the trimmed name
    QString reason; // why it is refused (translated); empty when accepted
    bool taken = false; // refused because another entry has the name
    bool accepted() const { return reason.isEmpty(); }
};

// `ownFolderName` is the folder name of the project being renamed (empty
// for a new project): that entry does not count as taken.
ProjectNameCheck checkProjectName(const QString &typed, const QString &projectsFolder,
                                  const QString &ownFolderName = QString());
