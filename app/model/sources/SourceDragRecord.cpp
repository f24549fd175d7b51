/*
 * Carries one source through a drag as an XML property list and rebuilds it on the drop. Writing
 * wraps the source's encoded values in an envelope of five entries; reading checks that envelope
 * entry by entry before OVSource::sourceWithCoder gets the class name and values. A refusal at any
 * step gives a null pointer.
 */
#include "app/model/sources/SourceDragRecord.h"

#include "app/model/sources/OVSource.h"
#include "app/model/sources/SourceCoder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Uuid.h"

#include <QtCore/QMimeData>

namespace {

// Serves both as the MIME type and as the "format" value inside the record, so a change here
// alters both.
const QString kMimeType = QStringLiteral("com.orvomobile.quiblet-mac.source");
const QString kFormat = QStringLiteral("format");
const QString kVersionKey = QStringLiteral("version");
const QString kProcess = QStringLiteral("process");
const QString kClass = QStringLiteral("class");
const QString kSource = QStringLiteral("source");
// A dragged source is a few kilobytes; anything far larger is refused
// before it is parsed.
constexpr qsizetype kMaximumSize = 16 * 1024 * 1024;

// Identifies this process: records from another process are refused.
const QString &processToken()
{
    // Made on first use and kept until the process ends, so writer and reader compare the same
    // text, while a record left from an earlier run does not match.
    static const QString token = platform::uuidString();
    return token;
}

} // namespace

QString SourceDragRecord::mimeType()
{
    return kMimeType;
}

QByteArray SourceDragRecord::dataWithSource(const OVSource &source)
{
    SourceCoder coder;
    source.encodeWithCoder(coder);
    // The reader insists on exactly these five entries and on a 64-bit version number, hence the
    // qint64 cast; a new entry needs a matching change in sourceWithData.
    const QVariantMap record{
        {kFormat, kMimeType},
        {kVersionKey, qint64(kVersion)},
        {kProcess, processToken()},
        {kClass, source.archiveClassName()},
        {kSource, coder.values()},
    };
    return platform::PropertyList::xmlData(record);
}

std::shared_ptr<OVSource> SourceDragRecord::sourceWithData(const QByteArray &data)
{
    if (data.isEmpty() || data.size() > kMaximumSize) return nullptr;
    const QVariant root = platform::PropertyList::readData(data);
    if (root.typeId() != QMetaType::QVariantMap) return nullptr;
    const QVariantMap record = root.toMap();
    // Together with the checks of all five keys below, this rules out extra entries. A missing key
    // reads as an invalid QVariant and fails its type check.
    if (record.size() != 5) return nullptr;
    if (record.value(kFormat).typeId() != QMetaType::QString || record.value(kFormat).toString() != kMimeType)
        return nullptr;
    const QVariant version = record.value(kVersionKey);
    if (version.typeId() != QMetaType::LongLong || version.toLongLong() != kVersion) return nullptr;
    if (record.value(kProcess).typeId() != QMetaType::QString || record.value(kProcess).toString() != processToken())
        return nullptr;
    if (record.value(kClass).typeId() != QMetaType::QString) return nullptr;
    if (record.value(kSource).typeId() != QMetaType::QVariantMap) return nullptr;
    return OVSource::sourceWithCoder(record.value(kClass).toString(), SourceCoder(record.value(kSource).toMap()));
}

void SourceDragRecord::writeToMimeData(QMimeData &mimeData, const OVSource &source)
{
    mimeData.setData(kMimeType, dataWithSource(source));
}

std::shared_ptr<OVSource> SourceDragRecord::sourceFromMimeData(const QMimeData &mimeData)
{
    if (!mimeData.hasFormat(kMimeType)) return nullptr;
    return sourceWithData(mimeData.data(kMimeType));
}
