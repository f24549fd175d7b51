#pragma once
// Helpers of the output view tests: running a picture through a view and
// reading its pixels as premultiplied colour.

#include <QtGui/QImage>

#include <array>
#include <memory>

class VAPixovaView;

namespace render_view_test {

using Color = std::array<double, 4>;

// Sends the picture (made in the view's context) to the view and waits for
// the draw; the view's read-back (first row = bottom row).
QImage drawPicture(const std::shared_ptr<VAPixovaView> &view, const QImage &picture);
// Draws the view's held frame again with its current settings and waits
// for the draw.
void redrawAndWait(VAPixovaView &view);
// The same; the read-back.
QImage redrawn(const std::shared_ptr<VAPixovaView> &view);
// Premultiplied colour 0 .. 1 of a straight ARGB32 read-back pixel.
Color premultipliedAt(const QImage &image, int x, int y);
// A picture of one colour.
QImage solidPicture(QSize size, QColor color);

} // namespace render_view_test
