#pragma once
// The application's open panel: existing files of the given extensions,
// several at once, starting in a folder; the chosen paths in the panel's
// order, empty when cancelled. Tests replace the panel with a function
// that returns the paths a user would choose. Main thread.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QWidget;

namespace shell {

class FileChooser {
public:
    using Function = std::function<QStringList(QWidget *parent, const QString &title, const QStringList &suffixes,
                                               const QString &folder)>;

    FileChooser() = delete;
    static QStringList chooseFiles(QWidget *parent, const QString &title, const QStringList &suffixes,
                                   const QString &folder);
    // The user's Downloads folder, where imports start.
    static QString downloadsFolder();
    // Replaces the panel; an empty function restores it.
    static void setReplacement(Function function);
};

} // namespace shell
