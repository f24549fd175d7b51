#pragma once
// Where an output view lays its frames: the rotation modes of incoming
// frames and the fitted quad of the fill modes.
//
// Rotation modes (0-7) give the texture coordinates of the full-view quad's
// corners (-1, -1), (1, -1), (-1, 1), (1, 1); mode 0 puts texture row 0 (a
// picture's top row) at the top of the view. Modes 0, 3, 4 and 7 keep width
// and height; 1, 2 and 5 exchange them.
//
// Fill modes: 0 stretch, 1 fit (preserve the aspect ratio), 2 fill
// (preserve the aspect ratio, cut the overflow). The fitted quad is
// (-w, -h, w, -h, -w, h, w, h): w and h are the fractions of the view's
// width and height the frame covers (above 1 when it overflows).

#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QSizeF>

#include <array>
#include <optional>

class PixovaViewGeometry {
public:
    using Quad = std::array<float, 8>;

    // The texture coordinates of a rotation mode; none outside 0-7.
    static std::optional<Quad> textureCoordinatesForRotation(int mode);
    // The shaders' "rotateImage": 1 for the modes that keep width and height.
    static int rotateImage(int mode);
    // The size of a frame after the rotation mode.
    static QSizeF rotatedSize(QSizeF size, int mode);

    // The fitted quad for a view of viewPixels showing frames of inputSize.
    // A source size with both sides of 1 or more takes the frames' place;
    // an input size with a side below 1 leaves `previous` as it is.
    static Quad imageVertices(QSizeF viewPixels, QSizeF inputSize, QSizeF sourceSize, int fillMode,
                              const Quad &previous);
    // The shaders' "scal": (w, h) of a fitted quad.
    static QSizeF scal(const Quad &vertices);
    // How far framePixels reaches past the frame each way (pixels).
    static constexpr int kFrameMargin = 1;

    // The frame as the shaders place it in a view of `viewPixels` (zoomed
    // by scalAspect, its left edge at centerAspect.x and its bottom edge at
    // -centerAspect.y, fractions of the view), in GL window coordinates
    // (from the bottom left, so QRectF's top() is the frame's lower edge),
    // neither widened nor cut; none when the numbers are not finite.
    static std::optional<QRectF> frameRect(QSize viewPixels, QSizeF scal, QPointF scalAspect, QPointF centerAspect,
                                           int rotateImage);
    // The pixels of a view of `viewPixels` that the frame covers as the
    // shaders place it (zoomed by scalAspect, its left edge at
    // centerAspect.x and its bottom edge at -centerAspect.y, fractions of
    // the view), in GL window coordinates (from the bottom left), widened
    // by a pixel each way and cut to the view; none when the numbers are
    // not finite. Outside it the display shader draws nothing.
    static std::optional<QRect> framePixels(QSize viewPixels, QSizeF scal, QPointF scalAspect, QPointF centerAspect,
                                            int rotateImage);
    // Whether framePixels lies wholly inside the view before it is cut:
    // nothing of the frame is cut off. False when the numbers are not finite.
    static bool framePixelsInside(QSize viewPixels, QSizeF scal, QPointF scalAspect, QPointF centerAspect,
                                  int rotateImage);
};
