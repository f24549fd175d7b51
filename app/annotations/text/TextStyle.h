#pragma once
// The text-style rules of the annotation layer, shared with the export.

#include <QtCore/QtGlobal>

class OVSource;

namespace annotations {

// The style the layer places a text by: its `animationTextType` (0 for a
// source that is no text). 0 follows its keyframes like a picture; 5 and 6
// (the spins) turn themselves; every other style keeps the stored angle.
qint32 textStyleOf(const OVSource &source);

// The style a text is drawn with: its `animationTextType` while its
// parameter record allows animation, else 0 (the text at rest).
qint32 drawnTextStyleOf(const OVSource &source);

} // namespace annotations
