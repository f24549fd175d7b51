/*
 * Unites one-pixel squares over pixels of alpha 128 or more; with none, the result stays null.
 */
#include "tests/annotations-text/InkBounds.h"

#include <QtGui/QImage>

QRect inkBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 127)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}
