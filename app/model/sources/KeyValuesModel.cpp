/*
 * Works out a clip's animated values at a given time from the key frame lists of its parameter.
 * The point and number fetches pick a list by type, fall back to a fixed value when it is empty,
 * and otherwise share one evaluation that differs only in how a record is read. fetchKeySource
 * gathers all six values, while fetchBeforeRotatePointWithSource combines position, anchor and
 * scale into a rectangle.
 */
#include "app/model/sources/KeyValuesModel.h"

#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/StoredValue.h"
#include "platform/foundation/GeometryText.h"

namespace {

const QString kTime = QStringLiteral("time");
const QString kPoint = QStringLiteral("point");
const QString kValue = QStringLiteral("value");

// Callers receive references, so the empty case needs a list that outlives the call.
const QVariantList &emptyList()
{
    static const QVariantList empty;
    return empty;
}

const QVariantList &keyFrames(const OVSource *source, qint32 type)
{
    const OVSourceParameter *p = source ? source->parameter() : nullptr;
    if (!p) return emptyList();
    switch (type) {
    case KeyValuesModel::AnchorPoint: return p->anchorPointArray();
    case KeyValuesModel::Position: return p->positionArray();
    case KeyValuesModel::Rotation: return p->rotateArray();
    case KeyValuesModel::Scale: return p->scaleArray();
    case KeyValuesModel::Opacity: return p->opacityAry();
    case KeyValuesModel::Volume: return p->audioLevelArray();
    default: return emptyList();
    }
}

double timeOf(const QVariant &record)
{
    return StoredValue::narrowedDouble(record.toMap().value(kTime));
}

QPointF pointOf(const QVariant &record)
{
    const QVariant point = record.toMap().value(kPoint);
    if (point.typeId() == QMetaType::QString) return platform::pointFromString(point.toString());
    return point.toPointF();
}

double numberOf(const QVariant &record)
{
    return StoredValue::narrowedDouble(record.toMap().value(kValue));
}

// Steps 2 to 5 of the evaluation over a non-empty list, for points and
// numbers alike.
template <typename Value, typename Read>
Value evaluate(const QVariantList &records, double t, Read read)
{
    // The lookup must come first: the loop below compares strictly between neighbours, so a time
    // exactly on an inner key frame would match no branch and leave the result zero.
    const int hit = OVSourceParameter::currentIndexWithCurrentTime(t, records);
    if (hit >= 0) return read(records.at(hit));
    if (records.size() == 1) return read(records.first());
    Value result{};
    const qsizetype last = records.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const double ti = timeOf(records.at(i));
        if (t > ti && i < last) {
            const double next = timeOf(records.at(i + 1));
            if (t < next) {
                const Value vi = read(records.at(i));
                const Value vn = read(records.at(i + 1));
                // Linear between neighbours: 10 at 1 s and 20 at 3 s give 15 at 2 s. The divisor
                // is above zero because ti < t < next.
                result = vi + (vn - vi) * ((t - ti) / (next - ti));
            }
        } else if (i == 0 && t <= ti) {
            // Times before the first key frame hold its value; the branch below does the same
            // after the last.
            result = read(records.at(i));
        } else if (i == last && t >= ti) {
            result = read(records.at(i));
        }
    }
    return result;
}

} // namespace

QPointF KeyValuesModel::fetchKeyValuePoint(const OVSource *source, qint32 type, double time)
{
    if (type != AnchorPoint && type != Position && type != Scale) return {};
    if (!source) return {};
    const QVariantList &records = keyFrames(source, type);
    if (records.isEmpty()) {
        if (type == AnchorPoint) return source->parameter() ? source->parameter()->anchorPoint() : QPointF();
        if (type == Position) return source->baseFrame().topLeft();
        // Scale key frames hold a width and height, not factors, so the fallback is the base
        // frame's size.
        return QPointF(source->baseFrame().width(), source->baseFrame().height());
    }
    return evaluate<QPointF>(records, time, pointOf);
}

double KeyValuesModel::fetchKeyValue(const OVSource *source, qint32 type, double time)
{
    if (type != Rotation && type != Opacity && type != Volume) return 0;
    // Without a source the volume is 1, while rotation and opacity are 0.
    if (!source) return type == Volume ? 1.0 : 0.0;
    const QVariantList &records = keyFrames(source, type);
    if (records.isEmpty()) {
        if (type == Rotation) return source->roteAngle();
        if (type == Opacity) return double(source->opacity());
        const auto *audio = qobject_cast<const OVAudioSource *>(source);
        return audio && audio->sourceType() == OVSource::TypeAudio ? audio->volume() : 1.0;
    }
    return evaluate<double>(records, time, numberOf);
}

QVariantMap KeyValuesModel::fetchKeySource(const OVSource *source, double time)
{
    // Key frame times count from the source's key frame start, so the playhead time is shifted
    // here: 12 s with a start of 10 looks up 2.
    const double t = time - (source ? source->keyFrameStartTime() : 0.0);
    return {
        {QStringLiteral("anchorPoint"), fetchKeyValuePoint(source, AnchorPoint, t)},
        {QStringLiteral("position"), fetchKeyValuePoint(source, Position, t)},
        {QStringLiteral("scale"), fetchKeyValuePoint(source, Scale, t)},
        {QStringLiteral("rotation"), fetchKeyValue(source, Rotation, t)},
        {QStringLiteral("opacity"), fetchKeyValue(source, Opacity, t)},
        {QStringLiteral("volume"), fetchKeyValue(source, Volume, t)},
    };
}

QRectF KeyValuesModel::fetchBeforeRotatePointWithSource(const OVSource *source, double time)
{
    if (!source) return {};
    QRectF rect = source->baseFrame();
    const OVSourceParameter *p = source->parameter();
    if (!p || !p->isSupportTransform()) return rect;
    QPointF origin = rect.topLeft();
    if (!p->positionArray().isEmpty()) origin = fetchKeyValuePoint(source, Position, time);
    // The position marks where the anchor sits, so the corner lies one anchor offset before it:
    // position (100, 50) with anchor (20, 10) gives (80, 40). The time is passed on unshifted, so
    // it must already count from the key frame start.
    origin -= fetchKeyValuePoint(source, AnchorPoint, time);
    QSizeF size = rect.size();
    if (!p->scaleArray().isEmpty()) {
        const QPointF scale = fetchKeyValuePoint(source, Scale, time);
        size = QSizeF(scale.x(), scale.y());
    }
    return QRectF(origin, size);
}
