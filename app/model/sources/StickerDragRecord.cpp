/*
 * Turns a sticker path into a small property list and back, and moves that list onto and off a
 * drag. Writing and reading share one path test and one process token, so a record can be read
 * back only by the run of the application that wrote it. Reading is a chain of tests in which the
 * first mismatch gives nullopt.
 */
#include "app/model/sources/StickerDragRecord.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Uuid.h"

#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

namespace {

const QString kMimeType = QStringLiteral("com.orvomobile.quiblet-mac.stamp");
const QString kFormat = QStringLiteral("format");
const QString kVersionKey = QStringLiteral("version");
const QString kProcess = QStringLiteral("process");
const QString kPath = QStringLiteral("path");
// A record is a few hundred bytes; anything far larger is refused before
// it is parsed.
constexpr qsizetype kMaximumSize = 16 * 1024;

// Identifies this process: records from another process are refused.
const QString &processToken()
{
    // Made on first use and kept until the process ends, so a record from an earlier run no longer
    // matches.
    static const QString token = platform::uuidString();
    return token;
}

bool isString(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

bool isUsablePath(const QString &path)
{
    // An embedded NUL would cut the path short in system calls that take C strings.
    return !path.isEmpty() && QDir::isAbsolutePath(path) && !path.contains(QChar(0));
}

} // namespace

QString StickerDragRecord::mimeType()
{
    return kMimeType;
}

QByteArray StickerDragRecord::data() const
{
    if (!isUsablePath(m_path))
        return {};
    // The reader insists on exactly these four keys and on a 64-bit version, hence the qint64; a
    // change here needs the matching change in recordWithData.
    const QVariantMap record{
        {kFormat, kMimeType},
        {kVersionKey, qint64(kVersion)},
        {kProcess, processToken()},
        {kPath, m_path},
    };
    return platform::PropertyList::xmlData(record);
}

std::optional<StickerDragRecord> StickerDragRecord::recordWithData(const QByteArray &data)
{
    if (data.isEmpty() || data.size() > kMaximumSize)
        return std::nullopt;
    const QVariant root = platform::PropertyList::readData(data);
    if (root.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap record = root.toMap();
    // Together with the tests of the four values below, this count rules out unknown keys: an
    // extra one makes five, and a missing one fails its own test.
    if (record.size() != 4)
        return std::nullopt;
    const QVariant format = record.value(kFormat);
    const QVariant process = record.value(kProcess);
    const QVariant path = record.value(kPath);
    if (!isString(format) || format.toString() != kMimeType || !isString(process)
        || process.toString() != processToken() || !isString(path) || !isUsablePath(path.toString()))
        return std::nullopt;
    const QVariant version = record.value(kVersionKey);
    // The type is tested before the value because toLongLong would also accept the text "1".
    if (version.typeId() != QMetaType::LongLong || version.toLongLong() != kVersion)
        return std::nullopt;
    return StickerDragRecord(path.toString());
}

bool StickerDragRecord::writeToMimeData(QMimeData &mimeData) const
{
    const QByteArray bytes = data();
    if (bytes.isEmpty())
        return false;
    mimeData.setData(kMimeType, bytes);
    mimeData.setUrls({QUrl::fromLocalFile(m_path)});
    return true;
}

std::optional<StickerDragRecord> StickerDragRecord::recordFromMimeData(const QMimeData &mimeData)
{
    if (!mimeData.hasFormat(kMimeType))
        return std::nullopt;
    return recordWithData(mimeData.data(kMimeType));
}
