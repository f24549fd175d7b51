// The yardstick of the launch benchmark: a Qt program that shows one empty
// window named "Quiblet" and runs its event loop.

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Quiblet"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
