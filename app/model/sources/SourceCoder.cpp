/*
 * Keeps values in one map by key and reads them back only after checking the stored kind. Geometry
 * and colours become texts and fonts and nested coders become dictionaries on the way in, and the
 * decoders reverse this. A decoder answers nullopt for an absent key and for a wrong kind alike,
 * but only the second clears the valid flag. A reader therefore has to check isValid() after its
 * last decode to tell a record with gaps from a damaged one.
 */
#include "app/model/sources/SourceCoder.h"

#include "app/model/sources/Model.h"
#include "platform/foundation/GeometryText.h"
#include "platform/foundation/TextFontLookup.h"

#include <cmath>

namespace {
const QString kPoint = QStringLiteral("point");
const QString kTime = QStringLiteral("time");
const QString kFontName = QStringLiteral("name");
const QString kFontSize = QStringLiteral("size");

// Whole numbers pass as well as fractions, so a size stored as 12 reads like 12.0. A flag or a
// text such as "12" does not.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A fractional type is refused even when its value is whole (3.0), so decodeInteger never has to
// cut off a fraction.
bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}
} // namespace

SourceCoder::SourceCoder(QVariantMap values)
    : m_values(std::move(values))
{
}

void SourceCoder::encodeString(const QString &key, const QString &value)
{
    m_values.insert(key, value);
}

void SourceCoder::encodeInteger(const QString &key, qint64 value)
{
    m_values.insert(key, value);
}

void SourceCoder::encodeDouble(const QString &key, double value)
{
    m_values.insert(key, value);
}

void SourceCoder::encodeBool(const QString &key, bool value)
{
    m_values.insert(key, value);
}

void SourceCoder::encodePoint(const QString &key, const QPointF &value)
{
    m_values.insert(key, platform::stringFromPoint(value));
}

void SourceCoder::encodeRect(const QString &key, const QRectF &value)
{
    m_values.insert(key, platform::stringFromRect(value));
}

void SourceCoder::encodeColor(const QString &key, const QColor &value)
{
    // An invalid colour leaves the map untouched, so decodeColor later finds no key and the coder
    // stays valid.
    if (value.isValid()) m_values.insert(key, Model::hexStringWithAlphaColor(value));
}

void SourceCoder::encodeFont(const QString &key, const QFont &value)
{
    // A font sized in pixels reports a point size of -1, which is stored as it is; decodeFont has
    // to cope with sizes that are not positive.
    m_values.insert(key, QVariantMap{{kFontName, platform::TextFontLookup::faceNameOfFont(value)},
                                     {kFontSize, value.pointSizeF()}});
}

// Works on a copy of each record, so the caller's list keeps its point values. A record that is
// not a dictionary turns into an empty one, which decodeKeyFrames refuses because it has no time.
void SourceCoder::encodeKeyFrames(const QString &key, const QVariantList &records)
{
    QVariantList out;
    out.reserve(records.size());
    for (const QVariant &record : records) {
        QVariantMap map = record.toMap();
        auto point = map.find(kPoint);
        if (point != map.end() && point->typeId() == QMetaType::QPointF)
            *point = platform::stringFromPoint(point->toPointF());
        out.append(map);
    }
    m_values.insert(key, out);
}

void SourceCoder::encodeCoder(const QString &key, const SourceCoder &nested)
{
    m_values.insert(key, nested.values());
}

// Compares the exact type and converts nothing: the integer 1 under a key read as a flag marks the
// coder failed. An invalid QVariant is returned for both an absent key and a wrong kind.
QVariant SourceCoder::valueOfType(const QString &key, int typeId) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend()) return {};
    if (it->typeId() != typeId) {
        markInvalid();
        return {};
    }
    return *it;
}

std::optional<QString> SourceCoder::decodeString(const QString &key) const
{
    const QVariant value = valueOfType(key, QMetaType::QString);
    // Tests whether a value was found, not whether it has content, so a stored empty text comes
    // back as a text and not as nullopt.
    if (!value.isValid()) return std::nullopt;
    return value.toString();
}

std::optional<qint64> SourceCoder::decodeInteger(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend()) return std::nullopt;
    if (!isInteger(*it)) {
        markInvalid();
        return std::nullopt;
    }
    return it->toLongLong();
}

std::optional<double> SourceCoder::decodeDouble(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend()) return std::nullopt;
    if (!isNumber(*it)) {
        markInvalid();
        return std::nullopt;
    }
    return it->toDouble();
}

std::optional<bool> SourceCoder::decodeBool(const QString &key) const
{
    const QVariant value = valueOfType(key, QMetaType::Bool);
    if (!value.isValid()) return std::nullopt;
    return value.toBool();
}

std::optional<QPointF> SourceCoder::decodePoint(const QString &key) const
{
    const std::optional<QString> text = decodeString(key);
    if (!text) return std::nullopt;
    return platform::pointFromString(*text);
}

std::optional<QRectF> SourceCoder::decodeRect(const QString &key) const
{
    const std::optional<QString> text = decodeString(key);
    if (!text) return std::nullopt;
    return platform::rectFromString(*text);
}

std::optional<QColor> SourceCoder::decodeColor(const QString &key) const
{
    const std::optional<QString> text = decodeString(key);
    if (!text) return std::nullopt;
    const QColor color = Model::colorWithHexString(*text);
    // A second way to fail: the value is a text, but no colour can be made from it.
    if (!color.isValid()) {
        markInvalid();
        return std::nullopt;
    }
    return color;
}

std::optional<QFont> SourceCoder::decodeFont(const QString &key) const
{
    const QVariant value = valueOfType(key, QMetaType::QVariantMap);
    if (!value.isValid()) return std::nullopt;
    const QVariantMap map = value.toMap();
    const QVariant name = map.value(kFontName);
    const QVariant size = map.value(kFontSize);
    // A missing name or size reads as an invalid QVariant and fails here too. Infinite and NaN
    // sizes are stopped before they reach the font lookup.
    if (name.typeId() != QMetaType::QString || !isNumber(size) || !std::isfinite(size.toDouble())) {
        markInvalid();
        return std::nullopt;
    }
    if (std::optional<QFont> font = platform::TextFontLookup::fontWithName(name.toString(), size.toDouble())) return font;
    // A font this system does not have keeps its name and size.
    QFont font(name.toString());
    // QFont does not accept a point size of zero or less, so such a font keeps the default size.
    if (size.toDouble() > 0) font.setPointSizeF(size.toDouble());
    return font;
}

// One bad record refuses the whole list, so a caller never gets part of an animation. An empty
// list is valid and comes back empty.
std::optional<QVariantList> SourceCoder::decodeKeyFrames(const QString &key) const
{
    const QVariant value = valueOfType(key, QMetaType::QVariantList);
    if (!value.isValid()) return std::nullopt;
    QVariantList out;
    const QVariantList records = value.toList();
    out.reserve(records.size());
    for (const QVariant &record : records) {
        if (record.typeId() != QMetaType::QVariantMap) {
            markInvalid();
            return std::nullopt;
        }
        QVariantMap map = record.toMap();
        if (!isNumber(map.value(kTime))) {
            markInvalid();
            return std::nullopt;
        }
        auto point = map.find(kPoint);
        // The point is optional, unlike the time; keys other than these two pass through
        // unchecked.
        if (point != map.end()) {
            if (point->typeId() != QMetaType::QString) {
                markInvalid();
                return std::nullopt;
            }
            *point = platform::pointFromString(point->toString());
        }
        out.append(map);
    }
    return out;
}

// The nested coder starts with its own valid flag. Failures while reading it do not reach this
// coder, so the caller has to check both.
std::optional<SourceCoder> SourceCoder::decodeCoder(const QString &key) const
{
    const QVariant value = valueOfType(key, QMetaType::QVariantMap);
    if (!value.isValid()) return std::nullopt;
    return SourceCoder(value.toMap());
}
