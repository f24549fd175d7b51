#pragma once
// Where the box of a source lies over the preview at a time: the one
// placement that the clip overlay, the track views (which take their
// picture's placement from it), the annotation items and the export (over
// the exported project's own canvas at scale 1) share.
//
// All rectangles are in preview points with the stored convention (origin
// at the bottom left, y up), so nothing is read back from a widget's
// y-down frame; widgetFrame converts at the view boundary.
//
//   R = the source's rectangle before rotation at the keyframe time
//       (time - keyFrameStartTime(), in 32-bit float), project pixels
//   frame   = (R.x s + C.x - 8, R.y s + C.y - 8, R.w s + 16, R.h s + 16)
//   content = (R.x s, R.y s, R.w s, R.h s): the frame less its 8-point
//             margin, relative to the canvas origin (C = canvas frame,
//             s = project scale)
//
// A track clip's box is never turned; any other box turns by the keyframed
// rotation about its frame origin. Pure; main thread (reads the source).

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

class OVSource;

struct ItemBox {
    // The margin around the content on every side (points).
    static constexpr double kMargin = 8;

    // The box with its margin, in the canvas frame's coordinates (y up).
    QRectF frame;
    // The content relative to the canvas origin (y up): the picture's
    // place on the canvas.
    QRectF content;
    // The keyframed anchor point times the project scale (points).
    QPointF anchorPoint;
    // The keyframed rotation (degrees, clockwise).
    double angle = 0;
    // Whether the box turns by `angle` (every source but a track clip).
    bool turns = false;
    // The keyframed opacity.
    double opacity = 0;

    // The box of `source` at project time `currentTime` over the canvas
    // frame `canvas` (y up) at project scale `scale`.
    static ItemBox placeAt(const OVSource &source, double currentTime, const QRectF &canvas, float scale);

    // The picture's offset handed to a track's output view:
    // (content.x / canvas width, -content.y / canvas height).
    QPointF centerAspect(const QSizeF &canvasSize) const;
    // The picture's scale handed to a track's output view:
    // max(content.w / canvas width, content.h / canvas height).
    // Both are 0 for an empty canvas.
    double scaleAspect(const QSizeF &canvasSize) const;
    // The alpha a track's output view gets: the keyframed opacity, 0 while
    // the clip is selected (its overlay shows it instead).
    double alpha(bool isMove) const { return isMove ? 0.0 : opacity; }

    // `frame` in the y-down coordinates of a widget of height
    // `parentHeight` whose bottom left is the y-up origin.
    QRectF widgetFrame(double parentHeight) const;
    // A y-up rectangle in y-down coordinates of a parent of that height,
    // and back (the same mapping both ways).
    static QRectF flipped(const QRectF &rect, double parentHeight);
};
