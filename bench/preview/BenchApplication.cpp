/*
 * Makes the process's one QApplication if none exists; Qt keeps references to the static
 * arguments.
 */
#include "bench/preview/BenchApplication.h"

#include <QtWidgets/QApplication>

void ensureBenchApplication()
{
    static int argc = 1;
    static char name[] = "preview_bench";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}
