/*
 * Looks up the parts of an entry by key and converts them; a missing key gives an invalid
 * QVariant, which reads as 0, an empty string or no value.
 */
#include "strokara/brush/BrushParameter.h"

#include "strokara/brush/BrushParameterTable.h"
#include "strokara/brush/BrushParameterValue.h"

namespace strokara {

int32_t BrushParameter::key() const
{
    return BrushParameterValue::int32Value(m_entry.value(kBrushParamIDValueKey));
}

QString BrushParameter::method() const { return m_entry.value(kBrushParamMethodValueKey).toString(); }

QVariant BrushParameter::paramValue() const { return m_entry.value(kBrushParamPropertyValueKey); }

int32_t BrushParameter::type() const
{
    return BrushParameterValue::int32Value(m_entry.value(kBrushParamPropertyTypeKey));
}

} // namespace strokara
