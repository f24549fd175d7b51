/*
 * Turns a property name into a typed value in two steps: the parameter table gives the id, then a
 * scan of the list finds the entry with that id. The typed helpers convert what was found and fall
 * back to an empty value. Tip pictures and control values differ: the first gather every matching
 * entry, the second combine several ids.
 */
#include "strokara/brush/OVBrush.h"

#include "strokara/brush/BrushParameter.h"
#include "strokara/brush/BrushParameterTable.h"
#include "strokara/brush/BrushParameterValue.h"
#include "strokara/canvas/ImageOperations.h"

#include <cmath>

namespace strokara {

QVariant OVBrush::paramValueForKey(int32_t key) const
{
    // A scan from the front, so with duplicate ids the earliest entry wins. Each call starts
    // again.
    for (const QVariant &item : m_params) {
        const BrushParameter param(item.toMap());
        if (param.key() == key)
            return param.paramValue();
    }
    return {};
}

QList<QImage> OVBrush::textureImages() const
{
    const auto rows = brushParameterRows("textureImages");
    QList<QImage> images;
    for (const QVariant &item : m_params) {
        const BrushParameter param(item.toMap());
        // The emptiness test must come first, since front() on no rows is undefined.
        if (rows.empty() || param.key() != rows.front().id)
            continue;
        const QImage image = ImageOperations::imageWithData(param.paramValue().toByteArray());
        if (!image.isNull())
            images.append(image);
    }
    return images;
}

QVariant OVBrush::propertyValue(std::string_view property) const
{
    const auto rows = brushParameterRows(property);
    return rows.empty() ? QVariant() : paramValueForKey(rows.front().id);
}

int32_t OVBrush::int32Property(std::string_view property) const
{
    return BrushParameterValue::int32Value(propertyValue(property));
}

uint64_t OVBrush::uint64Property(std::string_view property) const
{
    return static_cast<uint64_t>(BrushParameterValue::integerValue(propertyValue(property)));
}

float OVBrush::floatProperty(std::string_view property) const
{
    return BrushParameterValue::floatValue(propertyValue(property));
}

bool OVBrush::boolProperty(std::string_view property) const
{
    const auto rows = brushParameterRows(property);
    if (rows.empty())
        return false;
    const QVariant value = paramValueForKey(rows.front().id);
    // For these rows only the whole part counts: 0.7 and -0.5 give false, 1.0 gives true.
    if (rows.front().flags & kBrushBoolFromFloat)
        return std::trunc(BrushParameterValue::floatValue(value)) != 0.0f;
    return BrushParameterValue::boolValue(value);
}

QColor OVBrush::colorProperty(std::string_view property) const
{
    const QVariant value = propertyValue(property);
    // The exact type is required, because QVariant could otherwise convert a string such as a
    // colour name.
    return value.typeId() == QMetaType::QColor ? value.value<QColor>() : QColor();
}

QImage OVBrush::imageProperty(std::string_view property) const
{
    const QVariant value = propertyValue(property);
    // Only encoded picture bytes are accepted; an entry already holding a QImage gives a null
    // picture.
    if (value.typeId() != QMetaType::QByteArray)
        return {};
    return ImageOperations::imageWithData(value.toByteArray());
}

QString OVBrush::textProperty(std::string_view property) const
{
    const QVariant value = propertyValue(property);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

LPControlParams OVBrush::controlProperty(std::string_view property) const
{
    float fields[3] = {0.0f, 0.0f, 0.0f};
    for (const BrushParameterInfo &row : brushParameterRows(property)) {
        // The slot is checked before it indexes the array. Slots without a row or entry stay 0:
        // values 0.5 and 1 in slots 0 and 2 give {0.5, 0, 1}.
        if (row.role == BrushParameterRole::ControlField && row.slot >= 0 && row.slot < 3)
            fields[row.slot] = BrushParameterValue::floatValue(paramValueForKey(row.id));
    }
    return LPControlParams{fields[0], fields[1], fields[2]};
}

} // namespace strokara
