#include "app/render/gpu/PixovaViewGeometry.h"

#include <cmath>

std::optional<PixovaViewGeometry::Quad> PixovaViewGeometry::textureCoordinatesForRotation(int mode)
{
    static const Quad kModes[8] = {
        {0, 1, 1, 1, 0, 0, 1, 0}, {0, 0, 0, 1, 1, 0, 1, 1}, {1, 1, 1, 0, 0, 1, 0, 0}, {0, 0, 1, 0, 0, 1, 1, 1},
        {1, 1, 0, 1, 1, 0, 0, 0}, {1, 0, 1, 1, 0, 0, 0, 1}, {1, 1, 1, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 1, 1, 0, 1},
    };
    if (mode < 0 || mode > 7) return std::nullopt;
    return kModes[mode];
}

int PixovaViewGeometry::rotateImage(int mode) { return mode == 0 || mode == 3 || mode == 4 || mode == 7 ? 1 : 0; }

QSizeF PixovaViewGeometry::rotatedSize(QSizeF size, int mode)
{
    return mode == 1 || mode == 2 || mode == 5 ? size.transposed() : size;
}

PixovaViewGeometry::Quad PixovaViewGeometry::imageVertices(QSizeF viewPixels, QSizeF inputSize, QSizeF sourceSize,
                                                         int fillMode, const Quad &previous)
{
    if (inputSize.width() < 1 || inputSize.height() < 1) return previous;
    if (sourceSize.width() >= 1 && sourceSize.height() >= 1) inputSize = sourceSize;
    const double viewWidth = viewPixels.width();
    const double viewHeight = viewPixels.height();
    QSizeF inset = inputSize.scaled(viewPixels, Qt::KeepAspectRatio);
    if (inset.width() < 1) inset = viewPixels;
    double w = 1;
    double h = 1;
    if (fillMode == 1) {
        w = inset.width() / viewWidth;
        h = inset.height() / viewHeight;
    } else if (fillMode == 2) {
        w = viewHeight / inset.height();
        h = viewWidth / inset.width();
    }
    const auto fw = float(w);
    const auto fh = float(h);
    return {-fw, -fh, fw, -fh, -fw, fh, fw, fh};
}

QSizeF PixovaViewGeometry::scal(const Quad &vertices)
{
    return {std::abs(vertices[2] - vertices[0]) / 2.0, std::abs(vertices[5] - vertices[1]) / 2.0};
}
