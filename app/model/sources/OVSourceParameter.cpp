/*
 * Keeps the adjustable settings of one source (colour, text style, feature flags and keyframe
 * lists) and converts them between three shapes: the live record, the dictionary of the parameter
 * file, and the archived form. Writing and reading come in pairs, parameterInfo with initWithInfo
 * and encodeWithCoder with initWithCoder, so a new field has to enter both halves of each pair and
 * copy(), or it is lost on the way. Keyframe points are point values in memory and text only in
 * the file dictionary. Time lookups work on a list passed in, usually one that keyFramesWithName
 * hands out, and need no sorted order.
 */
#include "app/model/sources/OVSourceParameter.h"

#include "app/model/sources/Model.h"
#include "app/model/sources/SourceCoder.h"
#include "app/model/sources/StoredValue.h"
#include "platform/foundation/GeometryText.h"
#include "platform/foundation/TextFontLookup.h"

#include <cmath>
#include <utility>

namespace {

// Keys inside a single keyframe record: a time, plus a point for two-dimensional tracks or a value
// for one-dimensional ones. The conversions below touch only these three; other entries of a
// record pass through as they are.
const QString kTime = QStringLiteral("time");
const QString kPoint = QStringLiteral("point");
const QString kValue = QStringLiteral("value");

// Parameter file keys.
const QString kHue = QStringLiteral("hue");
// These texts are the file format itself, so changing one makes the setting read as absent from
// parameter files already saved.
const QString kSaturation = QStringLiteral("saturation");
const QString kLightness = QStringLiteral("lightness");
const QString kBrightness = QStringLiteral("brightness");
const QString kContrast = QStringLiteral("contrast");
const QString kAnchorPoint = QStringLiteral("anchorPoint");
const QString kFilterType = QStringLiteral("filterType");
// The suffix keeps the keyframe list apart from the fixed anchor point, which is stored under the
// plain key in the same dictionary.
const QString kAnchorPointKeyFrame = QStringLiteral("anchorPointKeyFrame");
const QString kScaleKeyFrame = QStringLiteral("scaleKeyFrame");
const QString kRotateKeyFrame = QStringLiteral("rotateKeyFrame");
const QString kPositionKeyFrame = QStringLiteral("positionKeyFrame");
const QString kOpacityKeyFrame = QStringLiteral("opacityKeyFrame");
const QString kAudioLevelKeyFrame = QStringLiteral("audioLevelKeyFrame");
const QString kIsSupportFilter = QStringLiteral("isSupportFilter");
const QString kIsSupportTransform = QStringLiteral("isSupportTransform");
const QString kIsSupportHue = QStringLiteral("isSupportHue");
const QString kIsSupportBrightness = QStringLiteral("isSupportBrightness");
const QString kIsSupportAnimationText = QStringLiteral("isSupportAnimationText");
const QString kIsMute = QStringLiteral("isMute");
const QString kIsEffect = QStringLiteral("isEffect");
const QString kTextFontName = QStringLiteral("textFontName");
const QString kTextFontSize = QStringLiteral("textFontSize");
const QString kTextColor = QStringLiteral("textColor");
// The spelling is part of the stored format and has to stay as it is.
const QString kTextAligment = QStringLiteral("textAligment");
const QString kFieldColor = QStringLiteral("fieldColor");
const QString kOutlineColor = QStringLiteral("outlineColor");
const QString kThickness = QStringLiteral("thickness");
const QString kTextOpacity = QStringLiteral("textOpacity");
const QString kTextAttributed = QStringLiteral("textAttributed");

// Archived-form keys that differ from the file's.
const QString kCoderAudioLevel = QStringLiteral("audioLevel");
// One font value here takes the place of the file's separate name and size entries.
const QString kCoderFont = QStringLiteral("font");
const QString kCoderAligment = QStringLiteral("aligment");
// The archived form uses the short names for these lists, but the anchor list keeps its file key,
// because "anchorPoint" already holds the fixed point there too.
const QString kCoderPosition = QStringLiteral("position");
const QString kCoderScale = QStringLiteral("scale");
const QString kCoderRotate = QStringLiteral("rotate");
const QString kCoderOpacity = QStringLiteral("opacity");

double keyTime(const QVariantMap &record)
{
    // Narrowing on each read makes a record just added with a full double compare the same as one
    // reloaded from a file, whose time was narrowed by readKeyFrames.
    return StoredValue::narrowedDouble(record.value(kTime));
}

// Keyframe records read from a file: dictionaries only, "time" and "value"
// narrowed to 32-bit floats, "point" texts as point values when asked.
QVariantList readKeyFrames(const QVariant &stored, bool pointsAsText)
{
    QVariantList out;
    // A missing or wrongly typed entry gives an empty list, which means no keyframes, rather than
    // failing the whole read.
    if (stored.typeId() != QMetaType::QVariantList) return out;
    const QVariantList records = stored.toList();
    out.reserve(records.size());
    for (const QVariant &record : records) {
        // Dropping an entry moves the later ones up, so indexes count the accepted records and not
        // the entries of the file.
        if (record.typeId() != QMetaType::QVariantMap) continue;
        QVariantMap map = record.toMap();
        // The contains() tests keep a missing key missing; inserting without them would add a
        // made-up time or value to the record.
        if (map.contains(kTime)) map.insert(kTime, StoredValue::narrowedDouble(map.value(kTime)));
        if (map.contains(kValue)) map.insert(kValue, StoredValue::narrowedDouble(map.value(kValue)));
        if (pointsAsText && map.contains(kPoint))
            map.insert(kPoint, platform::pointFromString(StoredValue::stringValue(map.value(kPoint))));
        out.append(map);
    }
    return out;
}

// The key of the time text at tenths: two times show the same text exactly
// when their keys agree.
std::pair<qint64, qint64> tenthsKey(double time)
{
    qint64 whole = 0;
    qint64 tenths = 0;
    // The cast to float comes first so that 2.3 as a double and 2.3 as a stored 32-bit time split
    // into the same parts.
    Model::timeTextParts(float(time), &whole, &tenths);
    return {whole, tenths};
}

} // namespace

// Only the name is defined here; the setters below announce changes through their own Qt signals
// and do not post it.
const QString OVSourceParameter::kModifyNotification = QStringLiteral("SoureModifyParameter");

std::shared_ptr<OVSourceParameter> OVSourceParameter::init()
{
    // The constructor is called directly and not through make_shared, which could not reach a
    // non-public constructor.
    std::shared_ptr<OVSourceParameter> parameter(new OVSourceParameter);
    // A new record supports everything and counts as an effect; isMute is the one flag not
    // switched on here. The two reading factories skip init(), so their flags come from the stored
    // data instead of these defaults.
    parameter->m_isSupportFilter = true;
    parameter->m_isSupportTransform = true;
    parameter->m_isSupportHue = true;
    parameter->m_isSupportBrightness = true;
    parameter->m_isSupportAnimationText = true;
    parameter->m_isEffect = true;
    return parameter;
}

std::shared_ptr<OVSourceParameter> OVSourceParameter::initWithInfo(const QVariantMap &info)
{
    // Starts from the bare constructor and assigns the members directly, so no change signal fires
    // while the record is being filled.
    std::shared_ptr<OVSourceParameter> p(new OVSourceParameter);
    // Numbers are narrowed to 32-bit precision on reading: a hue saved as 0.1 comes back as about
    // 0.1000000015. Code that compares settings before and after a reload must allow for that.
    p->m_hue = StoredValue::narrowedDouble(info.value(kHue));
    p->m_saturation = StoredValue::narrowedDouble(info.value(kSaturation));
    p->m_lightness = StoredValue::narrowedDouble(info.value(kLightness));
    p->m_brightness = StoredValue::narrowedDouble(info.value(kBrightness));
    p->m_contrast = StoredValue::narrowedDouble(info.value(kContrast));
    p->m_anchorPoint = platform::pointFromString(StoredValue::stringValue(info.value(kAnchorPoint)));
    p->m_filterType = qint32(StoredValue::integerValue(info.value(kFilterType)));
    // The flag is true for the lists whose records carry points (anchor, scale, position). It must
    // match the lists that parameterInfo passes through convertValueToString, or points would stay
    // text in memory.
    p->m_anchorPointArray = readKeyFrames(info.value(kAnchorPointKeyFrame), true);
    p->m_scaleArray = readKeyFrames(info.value(kScaleKeyFrame), true);
    p->m_rotateArray = readKeyFrames(info.value(kRotateKeyFrame), false);
    p->m_positionArray = readKeyFrames(info.value(kPositionKeyFrame), true);
    p->m_opacityAry = readKeyFrames(info.value(kOpacityKeyFrame), false);
    p->m_audioLevelArray = readKeyFrames(info.value(kAudioLevelKeyFrame), false);
    p->m_isSupportFilter = StoredValue::boolValue(info.value(kIsSupportFilter));
    p->m_isSupportTransform = StoredValue::boolValue(info.value(kIsSupportTransform));
    p->m_isSupportHue = StoredValue::boolValue(info.value(kIsSupportHue));
    p->m_isSupportBrightness = StoredValue::boolValue(info.value(kIsSupportBrightness));
    p->m_isSupportAnimationText = StoredValue::boolValue(info.value(kIsSupportAnimationText));
    p->m_isMute = StoredValue::boolValue(info.value(kIsMute));
    p->m_isEffect = StoredValue::boolValue(info.value(kIsEffect));
    // When the lookup finds no font for the stored name and size, the default font steps in. A
    // record read from a file therefore always has a font, even if it had none when it was saved;
    // initWithCoder differs here.
    p->m_textFont = platform::TextFontLookup::fontWithName(StoredValue::stringValue(info.value(kTextFontName)),
                                                 StoredValue::floatValue(info.value(kTextFontSize)))
                        .value_or(platform::TextFontLookup::defaultFont());
    p->m_textColor = Model::colorWithHexString(StoredValue::stringValue(info.value(kTextColor)));
    p->m_textAligment = quint64(StoredValue::integerValue(info.value(kTextAligment)));
    p->m_fieldColor = Model::colorWithHexString(StoredValue::stringValue(info.value(kFieldColor)));
    p->m_outlineColor = Model::colorWithHexString(StoredValue::stringValue(info.value(kOutlineColor)));
    p->m_thickness = StoredValue::narrowedDouble(info.value(kThickness));
    p->m_textOpacity = StoredValue::narrowedDouble(info.value(kTextOpacity));
    p->m_textAttributed = StoredValue::integerValue(info.value(kTextAttributed));
    return p;
}

// Builds the dictionary that initWithInfo reads back. Values go in at full precision, as the
// narrowing happens on reading.
QVariantMap OVSourceParameter::parameterInfo() const
{
    QVariantMap info;
    info.insert(kHue, m_hue);
    info.insert(kSaturation, m_saturation);
    info.insert(kLightness, m_lightness);
    info.insert(kBrightness, m_brightness);
    info.insert(kContrast, m_contrast);
    info.insert(kAnchorPoint, platform::stringFromPoint(m_anchorPoint));
    // Passing through quint32 stores the type as a non-negative number: -1 is written as
    // 4294967295. The cast to qint32 in initWithInfo is the other half of this.
    info.insert(kFilterType, qint64(quint32(m_filterType)));
    // A property list has no point type, so points must become text before the dictionary is
    // written. The rotation, opacity and audio lists hold plain numbers and go in unchanged.
    info.insert(kAnchorPointKeyFrame, convertValueToString(m_anchorPointArray));
    info.insert(kScaleKeyFrame, convertValueToString(m_scaleArray));
    info.insert(kRotateKeyFrame, m_rotateArray);
    info.insert(kPositionKeyFrame, convertValueToString(m_positionArray));
    info.insert(kOpacityKeyFrame, m_opacityAry);
    info.insert(kAudioLevelKeyFrame, m_audioLevelArray);
    info.insert(kIsSupportFilter, m_isSupportFilter);
    info.insert(kIsSupportTransform, m_isSupportTransform);
    info.insert(kIsSupportHue, m_isSupportHue);
    info.insert(kIsSupportBrightness, m_isSupportBrightness);
    info.insert(kIsSupportAnimationText, m_isSupportAnimationText);
    info.insert(kIsMute, m_isMute);
    info.insert(kIsEffect, m_isEffect);
    // Without a font the name is left out while the size is still written, as 0.
    if (m_textFont) info.insert(kTextFontName, platform::TextFontLookup::faceNameOfFont(*m_textFont));
    info.insert(kTextFontSize, m_textFont ? m_textFont->pointSizeF() : 0.0);
    // An invalid colour means none is set, so its key is left out rather than written as some real
    // colour; the field and outline colours follow the same rule.
    if (m_textColor.isValid()) info.insert(kTextColor, Model::hexStringWithAlphaColor(m_textColor));
    // The unsigned value is stored as signed and cast back on reading, which keeps the bits
    // unchanged.
    info.insert(kTextAligment, qint64(m_textAligment));
    if (m_fieldColor.isValid()) info.insert(kFieldColor, Model::hexStringWithAlphaColor(m_fieldColor));
    if (m_outlineColor.isValid()) info.insert(kOutlineColor, Model::hexStringWithAlphaColor(m_outlineColor));
    info.insert(kThickness, m_thickness);
    info.insert(kTextOpacity, m_textOpacity);
    info.insert(kTextAttributed, m_textAttributed);
    return info;
}

// Points, colours and the font are handed to the coder as values, without the text conversion of
// the file form. The keys here must match those in initWithCoder one for one.
void OVSourceParameter::encodeWithCoder(SourceCoder &coder) const
{
    coder.encodeDouble(kHue, m_hue);
    coder.encodeDouble(kSaturation, m_saturation);
    coder.encodeDouble(kLightness, m_lightness);
    coder.encodeDouble(kBrightness, m_brightness);
    coder.encodeDouble(kContrast, m_contrast);
    coder.encodePoint(kAnchorPoint, m_anchorPoint);
    coder.encodeKeyFrames(kCoderAudioLevel, m_audioLevelArray);
    // Leaving the key out is how "no font" is archived; initWithCoder turns the missing key back
    // into an empty font.
    if (m_textFont) coder.encodeFont(kCoderFont, *m_textFont);
    coder.encodeColor(kTextColor, m_textColor);
    coder.encodeInteger(kCoderAligment, qint64(m_textAligment));
    coder.encodeDouble(kThickness, m_thickness);
    coder.encodeInteger(kFilterType, m_filterType);
    coder.encodeKeyFrames(kAnchorPointKeyFrame, m_anchorPointArray);
    coder.encodeKeyFrames(kCoderPosition, m_positionArray);
    coder.encodeKeyFrames(kCoderScale, m_scaleArray);
    coder.encodeKeyFrames(kCoderRotate, m_rotateArray);
    coder.encodeKeyFrames(kCoderOpacity, m_opacityAry);
    coder.encodeColor(kFieldColor, m_fieldColor);
    coder.encodeColor(kOutlineColor, m_outlineColor);
    coder.encodeInteger(kTextAttributed, m_textAttributed);
    coder.encodeDouble(kTextOpacity, m_textOpacity);
    coder.encodeBool(kIsSupportFilter, m_isSupportFilter);
    coder.encodeBool(kIsSupportTransform, m_isSupportTransform);
    coder.encodeBool(kIsSupportHue, m_isSupportHue);
    coder.encodeBool(kIsSupportBrightness, m_isSupportBrightness);
    coder.encodeBool(kIsSupportAnimationText, m_isSupportAnimationText);
    coder.encodeBool(kIsMute, m_isMute);
    coder.encodeBool(kIsEffect, m_isEffect);
}

std::shared_ptr<OVSourceParameter> OVSourceParameter::initWithCoder(const SourceCoder &coder)
{
    std::shared_ptr<OVSourceParameter> p(new OVSourceParameter);
    // Each decode gives an optional, so an absent key falls back to zero, an empty list or an
    // invalid colour, and reading goes on.
    p->m_hue = coder.decodeDouble(kHue).value_or(0);
    p->m_saturation = coder.decodeDouble(kSaturation).value_or(0);
    p->m_lightness = coder.decodeDouble(kLightness).value_or(0);
    p->m_brightness = coder.decodeDouble(kBrightness).value_or(0);
    p->m_contrast = coder.decodeDouble(kContrast).value_or(0);
    p->m_anchorPoint = coder.decodePoint(kAnchorPoint).value_or(QPointF());
    p->m_audioLevelArray = coder.decodeKeyFrames(kCoderAudioLevel).value_or(QVariantList());
    // There is no fallback, unlike in initWithInfo: a record archived without a font comes back
    // without one.
    p->m_textFont = coder.decodeFont(kCoderFont);
    p->m_textColor = coder.decodeColor(kTextColor).value_or(QColor());
    p->m_textAligment = quint64(coder.decodeInteger(kCoderAligment).value_or(0));
    p->m_thickness = coder.decodeDouble(kThickness).value_or(0);
    p->m_filterType = qint32(coder.decodeInteger(kFilterType).value_or(0));
    p->m_anchorPointArray = coder.decodeKeyFrames(kAnchorPointKeyFrame).value_or(QVariantList());
    p->m_positionArray = coder.decodeKeyFrames(kCoderPosition).value_or(QVariantList());
    p->m_scaleArray = coder.decodeKeyFrames(kCoderScale).value_or(QVariantList());
    p->m_rotateArray = coder.decodeKeyFrames(kCoderRotate).value_or(QVariantList());
    p->m_opacityAry = coder.decodeKeyFrames(kCoderOpacity).value_or(QVariantList());
    p->m_fieldColor = coder.decodeColor(kFieldColor).value_or(QColor());
    p->m_outlineColor = coder.decodeColor(kOutlineColor).value_or(QColor());
    p->m_textAttributed = coder.decodeInteger(kTextAttributed).value_or(0);
    p->m_textOpacity = coder.decodeDouble(kTextOpacity).value_or(0);
    // An absent flag reads as false here, although a record made by init() starts with it on.
    p->m_isSupportFilter = coder.decodeBool(kIsSupportFilter).value_or(false);
    p->m_isSupportTransform = coder.decodeBool(kIsSupportTransform).value_or(false);
    p->m_isSupportHue = coder.decodeBool(kIsSupportHue).value_or(false);
    p->m_isSupportBrightness = coder.decodeBool(kIsSupportBrightness).value_or(false);
    p->m_isSupportAnimationText = coder.decodeBool(kIsSupportAnimationText).value_or(false);
    p->m_isMute = coder.decodeBool(kIsMute).value_or(false);
    p->m_isEffect = coder.decodeBool(kIsEffect).value_or(false);
    // Checked once after all the reads, because the fallbacks above hide a failed decode. A
    // damaged record is dropped whole, so callers must handle null.
    if (!coder.isValid()) return nullptr;
    return p;
}

std::shared_ptr<OVSourceParameter> OVSourceParameter::copy() const
{
    // The defaults set by init() do not survive: every flag is overwritten below, so a source with
    // a feature switched off yields a copy with it off.
    std::shared_ptr<OVSourceParameter> p = init();
    p->m_hue = m_hue;
    p->m_saturation = m_saturation;
    p->m_lightness = m_lightness;
    p->m_brightness = m_brightness;
    p->m_contrast = m_contrast;
    p->m_anchorPoint = m_anchorPoint;
    p->m_filterType = m_filterType;
    p->m_textFont = m_textFont;
    p->m_textColor = m_textColor;
    p->m_fieldColor = m_fieldColor;
    p->m_outlineColor = m_outlineColor;
    p->m_textAligment = m_textAligment;
    p->m_thickness = m_thickness;
    p->m_textAttributed = m_textAttributed;
    p->m_textOpacity = m_textOpacity;
    // The six lists are rebuilt record by record, so editing a keyframe of the copy leaves the
    // original alone.
    p->m_anchorPointArray = deepCopyArray(m_anchorPointArray);
    p->m_positionArray = deepCopyArray(m_positionArray);
    p->m_scaleArray = deepCopyArray(m_scaleArray);
    p->m_rotateArray = deepCopyArray(m_rotateArray);
    p->m_opacityAry = deepCopyArray(m_opacityAry);
    p->m_audioLevelArray = deepCopyArray(m_audioLevelArray);
    p->m_isSupportFilter = m_isSupportFilter;
    p->m_isSupportTransform = m_isSupportTransform;
    p->m_isSupportHue = m_isSupportHue;
    p->m_isSupportBrightness = m_isSupportBrightness;
    p->m_isSupportAnimationText = m_isSupportAnimationText;
    p->m_isMute = m_isMute;
    p->m_isEffect = m_isEffect;
    return p;
}

// Gives one output record per input, in the same order, and leaves the input list untouched. A
// record without a point passes through unchanged.
QVariantList OVSourceParameter::convertValueToString(const QVariantList &records)
{
    QVariantList out;
    out.reserve(records.size());
    for (const QVariant &record : records) {
        QVariantMap map = record.toMap();
        auto point = map.find(kPoint);
        // The point must still be a point value. toPointF() on text gives (0, 0), so running an
        // already converted list through here again would move its points to the origin.
        if (point != map.end()) *point = platform::stringFromPoint(point->toPointF());
        out.append(map);
    }
    return out;
}

// The reverse of convertValueToString. Unlike readKeyFrames it keeps every entry and does not
// narrow times or values.
QVariantList OVSourceParameter::convertStringToValue(const QVariantList &records)
{
    QVariantList out;
    out.reserve(records.size());
    for (const QVariant &record : records) {
        QVariantMap map = record.toMap();
        auto point = map.find(kPoint);
        if (point != map.end()) *point = platform::pointFromString(StoredValue::stringValue(*point));
        out.append(map);
    }
    return out;
}

QVariantList OVSourceParameter::deepCopyArray(const QVariantList &records)
{
    // Records are value types: detaching each map makes an independent copy.
    QVariantList out;
    out.reserve(records.size());
    for (const QVariant &record : records) {
        QVariantMap map = record.toMap();
        // toMap() shares its data with the original until one side is written; detach() makes the
        // separate copy at once.
        map.detach();
        out.append(map);
    }
    return out;
}

QVariantList *OVSourceParameter::keyFramesWithName(const QString &name)
{
    // Reuses the const lookup so the names are listed only once. Casting const away is allowed
    // because this overload runs on a non-const object.
    return const_cast<QVariantList *>(std::as_const(*this).keyFramesWithName(name));
}

// Returns a pointer into this record, valid only while the record lives, and null for an unknown
// name. The names are case-sensitive and are not the file keys: "Rotation" here is
// "rotateKeyFrame" in the file. Edits made through the non-const overload emit no signal.
const QVariantList *OVSourceParameter::keyFramesWithName(const QString &name) const
{
    if (name == QLatin1String("Anchor")) return &m_anchorPointArray;
    if (name == QLatin1String("Position")) return &m_positionArray;
    if (name == QLatin1String("Rotation")) return &m_rotateArray;
    if (name == QLatin1String("Scale")) return &m_scaleArray;
    if (name == QLatin1String("Opacity")) return &m_opacityAry;
    if (name == QLatin1String("AudioLevel")) return &m_audioLevelArray;
    return nullptr;
}

// Scans the whole list for the latest time before the given one and returns its index, or -1. With
// times 5, 0, 2 and a current time of 4, 5 is rejected, 0 is taken first and 2 replaces it, giving
// index 2.
int OVSourceParameter::previousIndexWithCurrentTime(double time, const QVariantList &records)
{
    int best = -1;
    double bestTime = 0;
    for (int i = 0; i < records.size(); ++i) {
        const double t = keyTime(records.at(i).toMap());
        // The 0.001 margin keeps a keyframe at the current time from counting as its own
        // predecessor: 2.3 narrowed to 32 bits is about 2.29999995, just below 2.3. Times of -1 or
        // less are skipped, and the negated tests skip NaN as well.
        if (!(t > -1) || !(t < time) || !(std::fabs(time - t) > 0.001)) continue;
        // The strict comparison means that the first of several records with equal times wins.
        if (best < 0 || t > bestTime) {
            best = i;
            bestTime = t;
        }
    }
    return best;
}

// The mirror of previousIndexWithCurrentTime: the earliest time after the given one, or -1. With
// times 5, 0, 2 and a current time of 2, only 5 passes, giving index 0.
int OVSourceParameter::nextIndexWithCurrentTime(double time, const QVariantList &records)
{
    int best = -1;
    double bestTime = 0;
    for (int i = 0; i < records.size(); ++i) {
        const double t = keyTime(records.at(i).toMap());
        // The margin matters on this side too: 0.1 narrowed to 32 bits is about 0.1000000015,
        // which would otherwise count as coming after 0.1.
        if (!(t > time) || !(std::fabs(time - t) > 0.001)) continue;
        if (best < 0 || t < bestTime) {
            best = i;
            bestTime = t;
        }
    }
    return best;
}

// Matches by displayed tenth and not by the 0.001 margin, and returns the first match in list
// order, not the nearest. A record at 2.01 is current for 2.04, yet previousIndexWithCurrentTime
// reports it too, since they are 0.03 apart. Callers that want the neighbours of a current
// keyframe should search from that keyframe's own time.
int OVSourceParameter::currentIndexWithCurrentTime(double time, const QVariantList &records)
{
    const auto wanted = tenthsKey(time);
    for (int i = 0; i < records.size(); ++i) {
        if (tenthsKey(keyTime(records.at(i).toMap())) == wanted) return i;
    }
    return -1;
}

// Returns a copy of the record, so changing it does not change the list. To edit a keyframe, take
// the index and write through the list itself.
std::optional<QVariantMap> OVSourceParameter::previousParameterWithCurrentTime(double time, const QVariantList &records)
{
    const int index = previousIndexWithCurrentTime(time, records);
    if (index < 0) return std::nullopt;
    return records.at(index).toMap();
}

// Empty when no keyframe lies after the time, which is also the case for an empty list.
std::optional<QVariantMap> OVSourceParameter::nextParameterWithCurrentTime(double time, const QVariantList &records)
{
    const int index = nextIndexWithCurrentTime(time, records);
    if (index < 0) return std::nullopt;
    return records.at(index).toMap();
}

// Empty when no keyframe shows the same tenth; a caller can use that to choose between adding a
// record and updating one.
std::optional<QVariantMap> OVSourceParameter::currentParameterWithCurrentTime(double time, const QVariantList &records)
{
    const int index = currentIndexWithCurrentTime(time, records);
    if (index < 0) return std::nullopt;
    return records.at(index).toMap();
}

// Empties the same six lists that keyFramesWithName can return and leaves the fixed settings
// alone. No signal is emitted, so views have to be refreshed by the caller.
void OVSourceParameter::clearKeyFrames()
{
    m_anchorPointArray.clear();
    m_positionArray.clear();
    m_scaleArray.clear();
    m_rotateArray.clear();
    m_opacityAry.clear();
    m_audioLevelArray.clear();
}

// As in the setters below, the value is stored before the signal, so a slot that reads the record
// sees the new one. Equal values notify too; a slot that assigns the same property again would
// call itself without end.
void OVSourceParameter::setFilterType(qint32 value)
{
    m_filterType = value;
    emit filterTypeChanged(value);
}

void OVSourceParameter::setIsSupportFilter(bool value)
{
    m_isSupportFilter = value;
    emit isSupportFilterChanged(value);
}

void OVSourceParameter::setIsSupportAnimationText(bool value)
{
    m_isSupportAnimationText = value;
    emit isSupportAnimationTextChanged(value);
}

void OVSourceParameter::setIsMute(bool value)
{
    m_isMute = value;
    emit isMuteChanged(value);
}

void OVSourceParameter::setTextFont(const QFont &value)
{
    m_textFont = value;
    emit textFontChanged(value);
}

// Removes the font instead of setting a default one, so parameterInfo leaves out the name and
// encodeWithCoder leaves out the font.
void OVSourceParameter::clearTextFont()
{
    m_textFont.reset();
    // The signal can carry only a QFont, so a default-constructed one stands for "none"; a slot
    // must ask the record itself to tell the two apart.
    emit textFontChanged(QFont());
}

void OVSourceParameter::setTextAligment(quint64 value)
{
    m_textAligment = value;
    emit textAligmentChanged(value);
}

// An invalid colour is accepted and clears the setting, in that parameterInfo then writes no key
// for it. The same holds for the field and outline colours.
void OVSourceParameter::setTextColor(const QColor &value)
{
    m_textColor = value;
    emit textColorChanged(value);
}

void OVSourceParameter::setFieldColor(const QColor &value)
{
    m_fieldColor = value;
    emit fieldColorChanged(value);
}

void OVSourceParameter::setOutlineColor(const QColor &value)
{
    m_outlineColor = value;
    emit outlineColorChanged(value);
}

// The number is stored as given, with no range check or clamping; setTextOpacity does the same, so
// limits are up to the caller.
void OVSourceParameter::setThickness(double value)
{
    m_thickness = value;
    emit thicknessChanged(value);
}

void OVSourceParameter::setTextOpacity(double value)
{
    m_textOpacity = value;
    emit textOpacityChanged(value);
}

void OVSourceParameter::setTextAttributed(qint64 value)
{
    m_textAttributed = value;
    emit textAttributedChanged(value);
}
