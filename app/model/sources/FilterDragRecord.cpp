/*
 * Writes a look or transition type into drag data as a property list and reads it back. Both
 * directions use the same range check and the same process token, so they agree on what a record
 * may hold. The MIME entry points go through data() and recordWithData(), with the kind choosing
 * the MIME type, the use name and the range.
 */
#include "app/model/sources/FilterDragRecord.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Uuid.h"

#include <QtCore/QMimeData>
#include <QtCore/QVariantMap>

#include <limits>

namespace {

const QString kFilterMimeType = QStringLiteral("com.orvomobile.quiblet-mac.filter");
const QString kTransitionMimeType = QStringLiteral("com.orvomobile.quiblet-mac.transition");
const QString kFormat = QStringLiteral("format");
const QString kVersionKey = QStringLiteral("version");
const QString kProcess = QStringLiteral("process");
const QString kUse = QStringLiteral("use");
const QString kType = QStringLiteral("type");
const QString kFilterUse = QStringLiteral("filter");
const QString kTransitionUse = QStringLiteral("transition");
// A record is a few hundred bytes; anything far larger is refused before
// it is parsed.
constexpr qsizetype kMaximumSize = 4096;

// Identifies this process: records from another process are refused.
const QString &processToken()
{
    // Made on first use and kept until the process ends, so a record written earlier in the run
    // still matches.
    static const QString token = platform::uuidString();
    return token;
}

const QString &useName(FilterDragRecord::Use use)
{
    return use == FilterDragRecord::Use::Filter ? kFilterUse : kTransitionUse;
}

bool isString(const QVariant &value, const QString &expected)
{
    // The type is tested first because toString() would also convert a number to text and let it
    // pass as a string.
    return value.typeId() == QMetaType::QString && value.toString() == expected;
}

} // namespace

QString FilterDragRecord::mimeType(Use use)
{
    return use == Use::Filter ? kFilterMimeType : kTransitionMimeType;
}

bool FilterDragRecord::isAcceptedType(Use use, quint32 type)
{
    // The type is unsigned, so 0 is the lowest look and needs no lower bound; for transitions 0 is
    // refused.
    if (use == Use::Filter)
        return type <= kLastLookType;
    return type >= kFirstTransitionType && type <= kLastTransitionType;
}

QByteArray FilterDragRecord::data() const
{
    if (!isAcceptedType(m_use, m_type))
        return {};
    const QVariantMap record{
        {kFormat, mimeType(m_use)},
        {kVersionKey, qint64(kVersion)},
        {kProcess, processToken()},
        {kUse, useName(m_use)},
        {kType, qint64(m_type)},
    };
    return platform::PropertyList::xmlData(record);
}

std::optional<FilterDragRecord> FilterDragRecord::recordWithData(Use use, const QByteArray &data)
{
    if (data.isEmpty() || data.size() > kMaximumSize)
        return std::nullopt;
    const QVariant root = platform::PropertyList::readData(data);
    if (root.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap record = root.toMap();
    // With exactly five entries and each of the five keys checked by value here or below, an extra
    // or missing key cannot pass.
    if (record.size() != 5 || !isString(record.value(kFormat), mimeType(use))
        || !isString(record.value(kProcess), processToken()) || !isString(record.value(kUse), useName(use)))
        return std::nullopt;
    const QVariant version = record.value(kVersionKey);
    if (version.typeId() != QMetaType::LongLong || version.toLongLong() != kVersion)
        return std::nullopt;
    const QVariant type = record.value(kType);
    if (type.typeId() != QMetaType::LongLong)
        return std::nullopt;
    const qint64 number = type.toLongLong();
    // The range is tested in 64 bits before narrowing: 4294967297 would otherwise wrap to 1 and
    // pass as a transition.
    if (number < 0 || number > qint64(std::numeric_limits<quint32>::max()) || !isAcceptedType(use, quint32(number)))
        return std::nullopt;
    return FilterDragRecord(use, quint32(number));
}

bool FilterDragRecord::writeToMimeData(QMimeData &mimeData) const
{
    const QByteArray bytes = data();
    if (bytes.isEmpty())
        return false;
    mimeData.setData(mimeType(m_use), bytes);
    return true;
}

std::optional<FilterDragRecord> FilterDragRecord::recordFromMimeData(const QMimeData &mimeData)
{
    for (const Use use : {Use::Filter, Use::Transition}) {
        // A look record that is present but invalid does not end the search; the transition record
        // still gets its turn.
        if (mimeData.hasFormat(mimeType(use)))
            if (auto record = recordWithData(use, mimeData.data(mimeType(use))))
                return record;
    }
    return std::nullopt;
}
