// Prints the MIME type Qt's database gives each file named on the command
// line, one per line (the database as the environment's XDG folders hold it).

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeDatabase>
#include <QtCore/QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QMimeDatabase database;
    for (const QString &path : QCoreApplication::arguments().mid(1))
        out << database.mimeTypeForFile(path).name() << '\n';
    return 0;
}
