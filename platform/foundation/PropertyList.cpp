#include "platform/foundation/PropertyList.h"

#include "platform/foundation/PropertyListText.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryFile>
#include <QtCore/QTimeZone>

#include <plist/plist.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>

namespace platform {
namespace {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

// The XML text of one node: libplist 2.2 gives dates only as 32-bit
// seconds and integers only as their 64 bits, while its XML text keeps
// every date and the sign of every integer.
QByteArray xmlTextOf(plist_t node)
{
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    QByteArray text(xml ? xml : "", qsizetype(length));
    plist_to_xml_free(xml);
    return text;
}

// A node made by libplist's reader from one XML element: the only way in
// libplist 2.2 to get a date beyond 32-bit seconds or an integer above the
// signed range that is written back as the same digits.
plist_t nodeFromElement(const QByteArray &element)
{
    const QByteArray xml = "<plist version=\"1.0\">" + element + "</plist>";
    plist_t node = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &node);
    return node;
}

QVariant dateOf(plist_t node)
{
    int32_t sec = 0, usec = 0;
    plist_get_date_val(node, &sec, &usec);
    // Seconds beyond 32 bits come back as the lowest value: read the text.
    if (sec != std::numeric_limits<int32_t>::min() && sec != std::numeric_limits<int32_t>::max())
        return referenceDate().addMSecs(qint64(sec) * 1000 + usec / 1000);
    const QByteArray xml = xmlTextOf(node);
    const qsizetype open = xml.indexOf("<date>");
    if (open < 0) return {};
    const qsizetype close = xml.indexOf("</date>", open);
    if (close < 0) return {};
    // libplist writes years below 1000 without leading zeros.
    QByteArray text = xml.mid(open + 6, close - open - 6);
    const qsizetype dash = text.indexOf('-');
    if (dash >= 1 && dash < 4) text.prepend(QByteArray(4 - dash, '0'));
    const QDateTime date = PropertyListText::date(std::string_view(text.constData(), size_t(text.size())));
    return date.isValid() ? QVariant(date) : QVariant();
}

QVariant integerOf(plist_t node)
{
    uint64_t value = 0;
    plist_get_uint_val(node, &value);
    // The library keeps every integer in 64 bits; negative values are
    // stored in two's complement, so read them back as signed, and values
    // above the signed range as unsigned.
    if (value > uint64_t(std::numeric_limits<qint64>::max()) && !xmlTextOf(node).contains("<integer>-"))
        return QVariant::fromValue<qulonglong>(value);
    return QVariant::fromValue<qint64>(qint64(value));
}

// libplist reads number, data and date texts leniently ("010" as octal 8,
// "12abc" as 12, an empty <real/> as 0, damaged Base64 by skipping,
// impossible dates by wrapping). Property lists whose texts other readers
// refuse or read differently are refused here. The scan looks at every
// start tag of those elements, so one inside a comment counts too.
// XML has no NUL character, raw or as a reference, and libplist stops the
// process on a string or key that holds one.
bool hasNulCharacter(const QByteArray &bytes)
{
    if (bytes.contains('\0')) return true;
    for (qsizetype at = bytes.indexOf("&#"); at >= 0; at = bytes.indexOf("&#", at + 2)) {
        qsizetype p = at + 2;
        const bool hex = p < bytes.size() && (bytes[p] == 'x' || bytes[p] == 'X');
        if (hex) ++p;
        while (p < bytes.size() && bytes[p] == '0') ++p;
        if (p < bytes.size() && bytes[p] == ';' && p > at + 2 + (hex ? 1 : 0)) return true;
    }
    return false;
}

bool scalarTextsAreStrict(const QByteArray &bytes)
{
    const std::string_view xml(bytes.constData(), size_t(bytes.size()));
    struct Kind {
        std::string_view tag;
        bool (*valid)(std::string_view);
        bool mayBeEmpty;
    };
    static const Kind kinds[] = {
        {"<integer", [](std::string_view text) { return PropertyListText::integer(text).isValid(); }, false},
        {"<real", [](std::string_view text) { return PropertyListText::real(text).has_value(); }, false},
        {"<data", [](std::string_view text) { return PropertyListText::data(text).has_value(); }, true},
        {"<date", [](std::string_view text) { return PropertyListText::date(text).isValid(); }, false},
    };
    for (size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        for (const Kind &kind : kinds) {
            if (xml.compare(at, kind.tag.size(), kind.tag) != 0) continue;
            const size_t nameEnd = at + kind.tag.size();
            if (nameEnd >= xml.size()) return false;
            if (std::string_view(" \t\r\n/>").find(xml[nameEnd]) == std::string_view::npos) continue;
            const size_t close = xml.find('>', nameEnd);
            if (close == std::string_view::npos) return false;
            if (xml[close - 1] == '/') {
                if (!kind.mayBeEmpty) return false;
                continue;
            }
            const size_t end = xml.find('<', close + 1);
            if (end == std::string_view::npos) return false;
            const std::string_view text = xml.substr(close + 1, end - close - 1);
            if (text.find('&') != std::string_view::npos || !kind.valid(text)) return false;
        }
    }
    return true;
}

QVariant toVariant(plist_t node, int depth)
{
    if (!node || depth > 512) return {};
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!key) break;
            QVariant converted = toVariant(value, depth + 1);
            map.insert(QString::fromUtf8(key), converted);
            std::free(key);
            if (!converted.isValid()) { std::free(it); return {}; }
        }
        std::free(it);
        return map;
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        list.reserve(int(count));
        for (uint32_t i = 0; i < count; ++i) {
            QVariant converted = toVariant(plist_array_get_item(node, i), depth + 1);
            if (!converted.isValid()) return {};
            list.append(converted);
        }
        return list;
    }
    case PLIST_STRING: {
        // By pointer and length: libplist asserts that a copied string has
        // no NUL inside, which a binary list may well hold.
        uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        return QString::fromUtf8(text ? text : "", text ? qsizetype(length) : 0);
    }
    case PLIST_UINT:
        return integerOf(node);
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return bool(value);
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        return QByteArray(bytes ? bytes : "", qsizetype(length));
    }
    case PLIST_DATE:
        return dateOf(node);
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariant::fromValue<qint64>(qint64(value));
    }
    default:
        return {};
    }
}

plist_t fromVariant(const QVariant &value, int depth)
{
    if (depth > 512) return nullptr;
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            plist_t item = fromVariant(it.value(), depth + 1);
            if (!item) { plist_free(dict); return nullptr; }
            plist_dict_set_item(dict, it.key().toUtf8().constData(), item);
        }
        return dict;
    }
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it) map.insert(it.key(), it.value());
        return fromVariant(map, depth);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        const QVariantList list = value.toList();
        for (const QVariant &element : list) {
            plist_t item = fromVariant(element, depth + 1);
            if (!item) { plist_free(array); return nullptr; }
            plist_array_append_item(array, item);
        }
        return array;
    }
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::Bool:
        return plist_new_bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const qulonglong n = value.toULongLong();
        if (n <= qulonglong(std::numeric_limits<qint64>::max())) return plist_new_uint(n);
        return nodeFromElement("<integer>" + QByteArray::number(n) + "</integer>");
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 ms = referenceDate().msecsTo(value.toDateTime());
        qint64 sec = ms / 1000;
        qint64 rem = ms % 1000;
        if (rem < 0) { rem += 1000; --sec; }
        if (sec > std::numeric_limits<int32_t>::min() && sec < std::numeric_limits<int32_t>::max())
            return plist_new_date(int32_t(sec), int32_t(rem * 1000));
        // Beyond 32-bit seconds the date is written in whole seconds, as
        // the XML form holds it anyway.
        const QByteArray text = PropertyListText::dateText(value.toDateTime());
        return text.isEmpty() ? nullptr : nodeFromElement("<date>" + text + "</date>");
    }
    default:
        return nullptr;
    }
}

} // namespace

QVariant PropertyList::readData(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > INT32_MAX) return {};
    const bool binary = plist_is_binary(bytes.constData(), uint32_t(bytes.size()));
    if (!binary && (hasNulCharacter(bytes) || !scalarTextsAreStrict(bytes))) return {};
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    PlistPtr owner(root);
    return toVariant(root, 0);
}

QVariant PropertyList::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return readData(file.readAll());
}

QByteArray PropertyList::xmlData(const QVariant &value)
{
    PlistPtr root(fromVariant(value, 0));
    if (!root) return {};
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    QByteArray result(xml ? xml : "", qsizetype(length));
    plist_to_xml_free(xml);
    return result;
}

bool PropertyList::writeFile(const QString &path, const QVariant &value)
{
    const QByteArray xml = xmlData(value);
    if (xml.isEmpty()) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(xml) != xml.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool PropertyList::writeOwnerOnlyFile(const QString &path, const QVariant &value)
{
    const QByteArray xml = xmlData(value);
    if (xml.isEmpty()) return false;
    // QTemporaryFile creates its file with mode 0600, unlike QSaveFile, which
    // makes a new file readable by others until it is chmod-ed.
    const QFileInfo target(path);
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!file.open()) return false;
    if (file.permissions() != (QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    if (file.write(xml) != xml.size() || !file.flush() || ::fsync(file.handle()) != 0) return false;
    file.close();
    // rename(2) replaces the old file in one step; QFile::rename would not
    // replace an existing file.
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) return false;
    file.setAutoRemove(false);
    return true;
}

} // namespace platform
