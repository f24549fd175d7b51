#pragma once
// The interface pictures, looked up by base name under resources/images/:
// "<name>.svg" first, else "<name>.png". Main thread (SVG renders through
// Qt's image plugin).

#include <QtCore/QString>
#include <QtGui/QImage>

namespace shell {

class InterfaceImage {
public:
    InterfaceImage() = delete;
    // The picture, or a null image when neither file exists or reads; each
    // name is read once per process.
    static QImage named(const QString &baseName);
    // The file that `named` reads, or an empty string.
    static QString pathNamed(const QString &baseName);
};

} // namespace shell
