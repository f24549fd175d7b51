/*
 * Moves brushes between a paint target, parameter lists made of variant maps, and binary brush
 * files. Saving reads the target row by row into a list, then turns the entries into typed records
 * in a file. Loading runs the other way: records become entries, and applying them looks up each
 * id in the parameter table to find the setter. Both directions depend on the same table of ids
 * and value types. Applying starts with a reset and ends with steps that need the whole list.
 */
#include "strokara/brush/OVBrushManager.h"

#include "strokara/brush/BrushParameter.h"
#include "strokara/brush/BrushParameterHexText.h"
#include "strokara/brush/BrushParameterTable.h"
#include "strokara/brush/BrushParameterValue.h"
#include "strokara/brush/BrushTarget.h"
#include "strokara/canvas/ImageOperations.h"

#include <QtCore/QFile>
#include <QtCore/QStringDecoder>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace strokara {

namespace {

using Value = BrushParameterValue;

// --- version-100 completion ------------------------------------------------

constexpr LPControlParams kNoControl{0.0f, 0.0f, 0.0f};

// Rows for the legacy control indices 3, 4, 5, ...
constexpr std::array<LPControlParams, 9> kRadiusTable = {{
    {1, 0, 1}, {-1, 0, -1}, {0, 1, 1}, {0, 1, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 1, 1},
}};
// Indices 5 and 6 hold zero rows here, which shifts the later rows by two against kCommonTable:
// {0, 1, 1} is index 5 there but index 7 here.
constexpr std::array<LPControlParams, 10> kAngleTable = {{
    {1, 0, 1}, {-1, 0, -1}, {0, 0, 0}, {0, 0, 0}, {0, 1, 1}, {0, 1, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0},
    {0, 1, 0},
}};
constexpr std::array<LPControlParams, 8> kCommonTable = {{
    {1, 0, 1}, {-1, 0, -1}, {0, 1, 1}, {0, 1, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 1, 0},
}};
constexpr int32_t kFirstLegacyIndex = 3;

// Subtracts 3 to turn a stored index into a row, so index 5 in kCommonTable gives row 2, {0, 1,
// 1}. Indices below 3 or past the end give kNoControl instead of reading outside the array: 11 is
// the last index of kRadiusTable but already too high for kCommonTable.
template <size_t N>
LPControlParams legacyRow(const std::array<LPControlParams, N> &table, int64_t index)
{
    const int64_t row = index - kFirstLegacyIndex;
    return row >= 0 && row < int64_t(N) ? table[size_t(row)] : kNoControl;
}

// Collects legacy values while a list is applied. The defaults matter: a missing switch counts as
// off, and a missing index is 0, which lies below the first table row.
struct LegacyState {
    std::array<bool, kLegacySwitchCount> switches{};
    std::array<int64_t, kLegacyIndexCount> indices{};
};

// Rebuilds the controls of a legacy brush. One switch can govern several of them: with the shape
// switch on and a radius index of 4, the radius control becomes {-1, 0, -1}; with it off, radius,
// radian and roundness all get kNoControl whatever their indices say. It runs after the list has
// been applied and so replaces what the list set for these properties.
void completeLegacyBrush(BrushTarget &target, const LegacyState &legacy)
{
    const auto on = [&](BrushLegacySwitch which) { return legacy.switches[size_t(which)]; };
    const auto index = [&](BrushLegacyIndex which) { return legacy.indices[size_t(which)]; };

    target.setMaxRadius(1.0f);
    target.setMaxFlow(1.0f);
    const bool shape = on(kLegacyShapeSwitch);
    target.setRadiusControl(shape ? legacyRow(kRadiusTable, index(kLegacyRadiusIndex)) : kNoControl);
    target.setRadianControl(shape ? legacyRow(kAngleTable, index(kLegacyAngleIndex)) : kNoControl);
    target.setRoundnessControl(shape ? legacyRow(kCommonTable, index(kLegacyRoundnessIndex)) : kNoControl);
    const bool scatter = on(kLegacyScatterSwitch);
    target.setDistributionControl(scatter ? legacyRow(kCommonTable, index(kLegacyScatterIndex)) : kNoControl);
    target.setDistributionCountControl(scatter ? legacyRow(kCommonTable, index(kLegacyCountIndex)) : kNoControl);
    target.setColorControl(on(kLegacyColorSwitch) ? legacyRow(kCommonTable, index(kLegacyColorIndex)) : kNoControl);
    target.setFlowControl(on(kLegacyFlowSwitch) ? legacyRow(kCommonTable, index(kLegacyFlowIndex)) : kNoControl);
    target.setTextureControl(on(kLegacyTextureSwitch) ? legacyRow(kCommonTable, index(kLegacyTextureIndex))
                                                      : kNoControl);
}

// --- applying one entry ----------------------------------------------------

float &controlField(LPControlParams &control, int8_t field)
{
    // Returns a reference, so one lookup serves both to read a field and to overwrite it. Slots
    // other than pressure and altitude select speed.
    switch (field) {
    case kControlPressure:
        return control.pressure;
    case kControlAltitude:
        return control.altitude;
    default:
        return control.speed;
    }
}

void applyProperty(BrushTarget &target, const BrushParameterInfo &row, const QVariant &value)
{
    // The accessor type stored in the row picks the conversion and the setter. A type without a
    // branch compiles but does nothing, as with std::monostate, so a new type needs a branch here
    // and in targetValue.
    std::visit(
        [&](const auto &access) {
            using Access = std::decay_t<decltype(access)>;
            if constexpr (std::is_same_v<Access, BrushAccess<bool>>) {
                (target.*access.set)(Value::boolValue(value));
            } else if constexpr (std::is_same_v<Access, BrushAccess<int32_t>>) {
                (target.*access.set)(Value::int32Value(value));
            } else if constexpr (std::is_same_v<Access, BrushAccess<uint64_t>>) {
                (target.*access.set)(static_cast<uint64_t>(Value::integerValue(value)));
            } else if constexpr (std::is_same_v<Access, BrushAccess<float>>) {
                if (row.flags & kBrushTruncateOnApply)
                    (target.*access.set)(static_cast<float>(Value::integerValue(value)));
                else
                    (target.*access.set)(Value::floatValue(value));
            } else if constexpr (std::is_same_v<Access, BrushAccess<QColor, const QColor &>>) {
                // A value of another type is skipped, so the target keeps the colour it already
                // has.
                if (value.typeId() == QMetaType::QColor)
                    (target.*access.set)(value.value<QColor>());
            } else if constexpr (std::is_same_v<Access, BrushAccess<QImage, const QImage &>>) {
                const QImage image = ImageOperations::imageWithData(value.toByteArray());
                if (!image.isNull())
                    (target.*access.set)(image);
            } else if constexpr (std::is_same_v<Access, BrushAccess<QString, const QString &>>) {
                if (value.typeId() == QMetaType::QString)
                    (target.*access.set)(value.toString());
            } else if constexpr (std::is_same_v<Access, BrushAccess<LPControlParams>>) {
                // An entry carries one field of a control, so the whole control is read, changed
                // in that field and written back. Starting from a fresh LPControlParams would wipe
                // the fields set by earlier entries.
                LPControlParams control = (target.*access.get)();
                controlField(control, row.slot) = Value::floatValue(value);
                (target.*access.set)(control);
            }
        },
        row.access);
}

// --- reading what the target holds -----------------------------------------

QVariant targetValue(const BrushTarget &target, const BrushParameterInfo &row)
{
    return std::visit(
        [&](const auto &access) -> QVariant {
            using Access = std::decay_t<decltype(access)>;
            if constexpr (std::is_same_v<Access, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<Access, BrushAccess<bool>>) {
                const bool on = (target.*access.get)();
                if (row.flags & kBrushBoolWrittenAsNumber)
                    return QVariant(on ? 1.0f : 0.0f);
                return QVariant(on);
            } else if constexpr (std::is_same_v<Access, BrushAccess<int32_t>>) {
                return QVariant(int((target.*access.get)()));
            } else if constexpr (std::is_same_v<Access, BrushAccess<uint64_t>>) {
                return QVariant(qulonglong((target.*access.get)()));
            } else if constexpr (std::is_same_v<Access, BrushAccess<float>>) {
                return QVariant((target.*access.get)());
            } else if constexpr (std::is_same_v<Access, BrushAccess<QColor, const QColor &>>) {
                return QVariant((target.*access.get)());
            } else if constexpr (std::is_same_v<Access, BrushAccess<QImage, const QImage &>>) {
                const QByteArray png = UIImagePNGRepresentation((target.*access.get)());
                // An empty encoding becomes an invalid variant, not an empty byte array, which is
                // how paramsOfDrawView can tell that there is no picture.
                return png.isEmpty() ? QVariant() : QVariant(png);
            } else if constexpr (std::is_same_v<Access, BrushAccess<LPControlParams>>) {
                LPControlParams control = (target.*access.get)();
                return QVariant(controlField(control, row.slot));
            } else {
                return {};
            }
        },
        row.access);
}

// --- records ----------------------------------------------------------------

// What a record carries behind its value field, kept alive while it is written.
struct RecordValue {
    OBRParamValue value;
    QByteArray bytes;
};

// Fills the union member that the record type calls for; unknown types keep all-zero bytes. String
// and data values point into the record's own bytes, so the record must outlive the write and its
// bytes must not change. The pointers survive the return, because moving a QByteArray keeps its
// heap buffer at the same address.
RecordValue recordValue(int32_t type, const QVariant &object)
{
    RecordValue record;
    memset(&record.value, 0, sizeof record.value);
    switch (type) {
    case kOBRTypeBool:
        record.value.boolValue = Value::boolValue(object);
        break;
    case kOBRTypeInt:
        record.value.intValue = Value::int32Value(object);
        break;
    case kOBRTypeFloat:
        record.value.floatValue = Value::floatValue(object);
        break;
    case kOBRTypeDouble:
        record.value.doubleValue = Value::doubleValue(object);
        break;
    case kOBRTypeColor: {
        int16_t components[4] = {0, 0, 0, 0};
        if (object.typeId() == QMetaType::QColor)
            Value::colorComponents(object.value<QColor>(), components);
        record.value.color = RGBAType{components[0], components[1], components[2], components[3]};
        break;
    }
    case kOBRTypeChar: {
        const QByteArray utf8 = object.toString().toUtf8();
        record.value.charValue = utf8.isEmpty() ? '\0' : utf8.at(0);
        break;
    }
    case kOBRTypeString:
        record.bytes = hexString(object.toString()).toLatin1();
        record.value.stringValue = record.bytes.data();
        break;
    case kOBRTypeData:
        record.bytes = object.typeId() == QMetaType::QByteArray ? object.toByteArray() : QByteArray();
        // The bytes are described as a picture one row high with one byte per pixel. A 1200-byte
        // PNG becomes 1200 x 1 x 1, and paramFromParamData gets the length back as the product.
        record.value.texture.size.width = static_cast<int32_t>(record.bytes.size());
        record.value.texture.size.height = 1;
        record.value.texture.bytesPerPixel = 1;
        record.value.texture.data = reinterpret_cast<unsigned char *>(record.bytes.data());
        break;
    default:
        break;
    }
    return record;
}

// Writes one complete brush: a header with a count of 1, the name, the parameter records, then a
// record with id 0 that ends the list. brushesWithOBRPath reads in this same order, so the two
// must change together. After the first failed write nothing more is written.
bool writeBrush(FILE *file, const QVariantList &params, int32_t version, const QString &name)
{
    bool ok = AddOBRInfo(file, version, kOBRInfoFlag, 1) && AddBrushName(file, name.toUtf8().constData());
    for (const QVariant &item : params) {
        const BrushParameter param(item.toMap());
        // An id of 0 would end the brush's list where it stands.
        if (!ok || param.key() == 0)
            continue;
        const RecordValue record = recordValue(param.type(), param.paramValue());
        ok = AddValue(file, param.key(), param.method().toUtf8().constData(), param.type(), record.value);
    }
    OBRParamValue none;
    memset(&none, 0, sizeof none);
    return ok && AddValue(file, 0, "", 0, none);
}

} // namespace

QVariantMap OVBrushManager::paramWithID(uint32_t paramID, const QString &method, const QVariant &propertyValue,
                                        uint32_t propertyType)
{
    QVariantMap entry;
    entry.insert(kBrushParamIDValueKey, int(paramID));
    entry.insert(kBrushParamMethodValueKey, method);
    if (propertyValue.isValid())
        entry.insert(kBrushParamPropertyValueKey, propertyValue);
    entry.insert(kBrushParamPropertyTypeKey, int(propertyType));
    return entry;
}

// Does the reverse of recordValue. Strings and data are copied into Qt types, so the entry stays
// valid after the caller frees the record with OBRFreeParamData. An unknown record type yields the
// integer 0.
QVariantMap OVBrushManager::paramFromParamData(const OBRParamData &data)
{
    QVariant object;
    const OBRParamValue &value = data.value;
    switch (data.type) {
    case kOBRTypeBool:
        object = QVariant(value.boolValue);
        break;
    case kOBRTypeInt:
        object = QVariant(int(value.intValue));
        break;
    case kOBRTypeFloat:
        object = QVariant(value.floatValue);
        break;
    case kOBRTypeDouble:
        object = QVariant(value.doubleValue);
        break;
    case kOBRTypeColor:
        object = QVariant(Value::colorFromComponents(value.color.red, value.color.green, value.color.blue,
                                                     value.color.alpha));
        break;
    case kOBRTypeChar:
        object = QVariant(QString(QChar(static_cast<unsigned char>(value.charValue))));
        break;
    case kOBRTypeString:
        object = QVariant(value.stringValue ? baseString(QString::fromLatin1(value.stringValue)) : QString());
        break;
    case kOBRTypeData: {
        const OBRTexture &texture = value.texture;
        const int64_t size = int64_t(texture.size.width) * texture.size.height * texture.bytesPerPixel;
        QByteArray bytes;
        if (texture.data && size > 0 && size <= std::numeric_limits<qsizetype>::max())
            bytes = QByteArray(reinterpret_cast<const char *>(texture.data), qsizetype(size));
        object = QVariant(bytes);
        break;
    }
    default:
        object = QVariant(int(0));
        break;
    }
    // The method field is a fixed-size array; strnlen stops at its end when a name fills it
    // without a terminator.
    const QByteArray method(data.method, qsizetype(strnlen(data.method, sizeof data.method)));
    return paramWithID(uint32_t(data.paramID), textFromUtf8OrLatin1(method), object, uint32_t(data.type));
}

// Ids without a table row are skipped. Tip images repeat their id: three pictures give three
// entries, which resetDrawView gathers back into one list in the same order.
std::optional<QVariantList> OVBrushManager::paramsOfDrawView(const BrushTarget *drawView)
{
    if (!drawView)
        return std::nullopt;
    QVariantList params;
    for (const int32_t id : brushCanvasListOrder()) {
        const BrushParameterInfo *row = brushParameterInfo(id);
        if (!row)
            continue;
        const QString setter = brushSetterName(row->property);
        if (row->role == BrushParameterRole::TipImage) {
            if (drawView->textureType() != 0)
                continue;
            for (const QImage &image : drawView->textureImages())
                params.append(paramWithID(uint32_t(id), setter, UIImagePNGRepresentation(image), uint32_t(row->valueType)));
            continue;
        }
        const QVariant value = targetValue(*drawView, *row);
        // The sub-line picture is written only when there is one; the mask
        // entry is always written, without a value when there is no mask.
        if (row->property == "slTextureImage" && !value.isValid())
            continue;
        params.append(paramWithID(uint32_t(id), setter, value, uint32_t(row->valueType)));
    }
    return params;
}

bool OVBrushManager::saveParamsWithDrawView(const BrushTarget *drawView, const QString &name, const QString &path)
{
    if (!drawView || path.isEmpty())
        return false;
    return saveParams(paramsOfDrawView(drawView), kBrushVersionCurrent, name, path);
}

// The order is write, flush, sync, close, rename, so the data is pushed to disk before the new
// name appears. An empty list is still accepted and gives a file with header, name and end record;
// an absent one is refused.
bool OVBrushManager::saveParams(const std::optional<QVariantList> &params, int32_t version, const QString &name,
                                const QString &path)
{
    if (!params || path.isEmpty())
        return false;
    // Written beside the target and renamed over it once complete, so a
    // failed write never leaves a damaged brush file behind.
    const QByteArray nativePath = QFile::encodeName(path);
    // mkstemp replaces the six X characters in place, so they must stay at the very end. Keeping
    // the target's directory puts both names on one file system, which rename needs.
    QByteArray temporary = nativePath + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    FILE *file = descriptor >= 0 ? fdopen(descriptor, "w+b") : nullptr;
    if (!file) {
        if (descriptor >= 0) {
            close(descriptor);
            unlink(temporary.constData());
        }
        printf("Open file(%s) error!\n", nativePath.constData());
        return false;
    }
    // mkstemp creates the file with mode 0600; without this the finished brush file would be
    // readable by its owner alone.
    fchmod(descriptor, 0644);
    bool ok = writeBrush(file, *params, version, name);
    // The call stands before the && so that flushing, syncing and closing run even after an
    // earlier failure; otherwise the file could stay open. The rename below tests ok first and
    // runs only for a complete file.
    ok = fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    ok = OBRClose(file) == 0 && ok;
    ok = ok && rename(temporary.constData(), nativePath.constData()) == 0;
    if (!ok) {
        unlink(temporary.constData());
        printf("Open file(%s) error!\n", nativePath.constData());
    }
    return ok;
}

std::optional<QVariantList> OVBrushManager::brushesWithOBRPath(const QString &path, int32_t *version)
{
    FILE *file = OBROpen(path.isEmpty() ? nullptr : QFile::encodeName(path).constData());
    if (!file)
        return std::nullopt;
    const OBRInfo info = ReadOBRInfo(file);
    if (version)
        *version = info.version;

    QVariantList brushes;
    // The count is not trusted: reading stops where the file ends or is damaged.
    for (int32_t i = 0; i < info.count; ++i) {
        char *rawName = ReadBrushName(file);
        if (!rawName)
            break;
        QVariantMap brush;
        // Stateless makes a sequence cut off at the end of the name count as an error instead of
        // waiting for more input. A name that is not valid UTF-8 is left out of the entry, and
        // OVBrushInfo::brushName then returns an empty string.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString name = utf8.decode(QByteArrayView(rawName, qsizetype(strlen(rawName))));
        if (!utf8.hasError())
            brush.insert(kBrushNameKey, name);
        free(rawName);
        brush.insert(kBrushVersionKey, int(info.version));

        QVariantList params;
        for (;;) {
            OBRParamData data = NextParamData(file);
            if (data.paramID == 0)
                break;
            params.append(paramFromParamData(data));
            OBRFreeParamData(&data);
        }
        brush.insert(kBrushParamsKey, params);
        brushes.append(brush);
    }
    OBRClose(file);
    return brushes;
}

// The file is read before the target is touched, which is why a failed read leaves it unchanged.
// If the file holds several brushes, the earlier ones are read and dropped.
bool OVBrushManager::resetDrawView(BrushTarget *drawView, const QString &obrPath)
{
    int32_t version = 0;
    const std::optional<QVariantList> brushes = brushesWithOBRPath(obrPath, &version);
    if (!brushes || brushes->isEmpty())
        return false;
    const QVariantMap last = brushes->last().toMap();
    return resetDrawView(drawView, last.value(kBrushParamsKey).toList(), version);
}

// Works in two phases. The loop sets ordinary properties at once but only collects tip images and
// legacy values, because their use depends on the whole list, whatever its order. The steps after
// the loop then put them to use. An empty list still resets the target and returns true.
bool OVBrushManager::resetDrawView(BrushTarget *drawView, const std::optional<QVariantList> &params, int32_t version)
{
    if (!drawView || !params)
        return false;
    BrushTarget &target = *drawView;
    target.resetParams();

    QList<QImage> tipImages;
    LegacyState legacy;
    for (const QVariant &item : *params) {
        const BrushParameter param(item.toMap());
        const BrushParameterInfo *row = brushParameterInfo(param.key());
        if (!row)
            continue;
        const QVariant value = param.paramValue();
        switch (row->role) {
        case BrushParameterRole::Property:
        case BrushParameterRole::ControlField:
            applyProperty(target, *row, value);
            break;
        case BrushParameterRole::TipImage: {
            const QImage image = ImageOperations::imageWithData(value.toByteArray());
            if (!image.isNull())
                tipImages.append(image);
            break;
        }
        case BrushParameterRole::LegacySwitch:
            legacy.switches[size_t(row->slot)] = Value::boolValue(value);
            break;
        case BrushParameterRole::LegacyIndex:
            legacy.indices[size_t(row->slot)] = Value::integerValue(value);
            break;
        case BrushParameterRole::ListOnly:
        case BrushParameterRole::Ignored:
            break;
        }
    }

    if (version == kBrushVersionLegacy)
        completeLegacyBrush(target, legacy);
    // The type is read from the target, since an entry or the reset may have changed it. For type
    // 0 the pictures are replaced even when no tip image was found.
    if (target.textureType() == 0)
        target.setTextureImages(tipImages);
    // Checked last, on the values the list left behind: with repeated rendering on, a relation
    // type of 0 becomes 2, and other types are kept.
    if (target.repeatedlyRenderEnabled() && target.slRadiusRelationType() == 0)
        target.setSlRadiusRelationType(2);
    return true;
}

} // namespace strokara
