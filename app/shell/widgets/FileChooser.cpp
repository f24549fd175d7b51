/*
 * Runs a modal dialog for picking existing files, or calls the installed replacement with the same
 * arguments. The replacement is a single process-wide slot that stays in effect until it is set
 * again.
 */
#include "app/shell/widgets/FileChooser.h"

#include <QtCore/QStandardPaths>
#include <QtWidgets/QFileDialog>

namespace shell {

namespace {

FileChooser::Function &replacement()
{
    // Being local, the slot is built on first use and does not depend on the order of static
    // initialisation.
    static FileChooser::Function function;
    return function;
}

} // namespace

QStringList FileChooser::chooseFiles(QWidget *parent, const QString &title, const QStringList &suffixes,
                                     const QString &folder)
{
    if (replacement()) return replacement()(parent, title, suffixes, folder);
    QFileDialog dialog(parent, title, folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    QStringList patterns;
    // Suffixes come without a dot: mp4 and mov under the title Import give the filter "Import
    // (*.mp4 *.mov)".
    for (const QString &suffix : suffixes) patterns << QStringLiteral("*.") + suffix;
    dialog.setNameFilter(QStringLiteral("%1 (%2)").arg(title, patterns.join(QLatin1Char(' '))));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString FileChooser::downloadsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

void FileChooser::setReplacement(Function function)
{
    replacement() = std::move(function);
}

} // namespace shell
