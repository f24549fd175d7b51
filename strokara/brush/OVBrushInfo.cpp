/*
 * Reads the fields of a brush entry from its map at each call; a missing key yields an empty name,
 * an empty parameter list or version 0.
 */
#include "strokara/brush/OVBrushInfo.h"

#include "strokara/brush/BrushParameterTable.h"
#include "strokara/brush/BrushParameterValue.h"

namespace strokara {

QString OVBrushInfo::brushName() const { return m_entry.value(kBrushNameKey).toString(); }

OVBrush OVBrushInfo::brushParams() const { return OVBrush(m_entry.value(kBrushParamsKey).toList()); }

int32_t OVBrushInfo::brushVersion() const
{
    return BrushParameterValue::int32Value(m_entry.value(kBrushVersionKey));
}

} // namespace strokara
