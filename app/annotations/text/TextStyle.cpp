/*
 * Reads a source's text style, either as stored or as drawn; the drawn style falls back to 0
 * unless a parameter record is present and allows animation.
 */
#include "app/annotations/text/TextStyle.h"

#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"

namespace annotations {

qint32 textStyleOf(const OVSource &source)
{
    const auto *text = dynamic_cast<const OVTextSource *>(&source);
    return text ? text->animationTextType() : 0;
}

qint32 drawnTextStyleOf(const OVSource &source)
{
    const OVSourceParameter *parameter = source.parameter();
    return parameter && parameter->isSupportAnimationText() ? textStyleOf(source) : 0;
}

} // namespace annotations
