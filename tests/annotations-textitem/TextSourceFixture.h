#pragma once

#include <QtCore/QRectF>
#include <QtCore/QString>

#include <memory>

class OVTextSource;

// A text source with its own parameter record: "Helvetica" at `size`,
// white with a red outline, animation on, the given style and frame,
// starting at 0 and lasting 2 s.
std::shared_ptr<OVTextSource> makeTextSource(const QString &text, int style, const QRectF &baseFrame,
                                             double size = 40);

// Where tests leave their screenshots for a look by eye.
QString screenshotFolder();
