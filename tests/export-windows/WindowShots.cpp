/*
 * Grabs a widget's current look into a PNG named by the caller, creating the output folder
 * beforehand if needed.
 */
#include "tests/export-windows/WindowShots.h"

#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtWidgets/QWidget>

void saveWindowShot(QWidget *window, const QString &name)
{
    const QString folder = quiblet::test::outputFolder("QUIBLET_SHOTS_DIR");
    QDir().mkpath(folder);
    window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
