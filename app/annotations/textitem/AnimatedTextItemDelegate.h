#pragma once

#include <QtCore/QMetaType>

#include <cstdint>

namespace annotations {

class AnimatedTextItem;

// Told when a cell of the style picker is clicked: the text panel.
class AnimatedTextItemDelegate {
public:
    virtual ~AnimatedTextItemDelegate() = default;
    virtual void animatedTextItem(AnimatedTextItem *item, int32_t style) = 0;
};

} // namespace annotations

// The picker cells receive their delegate in their record.
Q_DECLARE_METATYPE(annotations::AnimatedTextItemDelegate *)
