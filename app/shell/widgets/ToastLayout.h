#pragma once
// The lines of a toast's message inside a maximum size: wrapped at word
// boundaries, words longer than a line broken anywhere, and the last line
// that fits elided when the text is taller than the size allows.

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>

namespace shell {

struct ToastLayout {
    QStringList lines;
    QSize size{0, 0}; // (tw, th): the widest line and the lines' height, rounded up

    static ToastLayout measure(const QString &message, const QFont &font, const QSize &maximum);
};

} // namespace shell
