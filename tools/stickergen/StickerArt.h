#pragma once
// The pictures of the built-in sticker packs, drawn with QPainter on
// transparent 240 px squares: "expression" (eight animated faces),
// "basic" (twelve shapes) and "label" (eight labels), and each pack's icon
// as SVG text. Deterministic: no text, no randomness.

#include <QtCore/QString>
#include <QtGui/QImage>

namespace stickergen {

constexpr int kSide = 240;
constexpr int kExpressionCount = 8;
constexpr int kExpressionFrames = 10;
constexpr int kBasicCount = 12;
constexpr int kLabelCount = 8;

// Frame `frame` (0 .. frames - 1) of face `number` (1 .. 8).
QImage expressionFrame(int number, int frame, int frames);
// Shape `number` (1 .. 12).
QImage basicSticker(int number);
// Label `number` (1 .. 8).
QImage labelSticker(int number);
// The icon of a pack, 64 px square.
QString packIconSvg(const QString &iden);

} // namespace stickergen
