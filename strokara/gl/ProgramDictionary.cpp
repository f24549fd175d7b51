/*
 * Converts between render-type numbers and their text keys, and uses those keys to store and look
 * up values in a map owned by the caller. Storing under a type already present replaces its value.
 */
#include "strokara/gl/ProgramDictionary.h"

namespace strokara {
namespace {

const QLatin1String kTypePrefix("Type:");

} // namespace

QString ProgramDictionary::keyFromType(quint64 type) { return kTypePrefix + QString::number(type); }

quint64 ProgramDictionary::typeFromKey(const QString &key)
{
    if (!key.contains(kTypePrefix)) return kNotFound;
    QString rest = key;
    rest.remove(kTypePrefix);
    rest = rest.trimmed();
    // Read the leading digits, as the platform's integer reading of a text does.
    qsizetype end = 0;
    // One sign may precede the digits; reading stops at the first other character, so "Type:12ab"
    // gives 12.
    if (end < rest.size() && (rest[end] == QLatin1Char('-') || rest[end] == QLatin1Char('+'))) ++end;
    while (end < rest.size() && rest[end].isDigit()) ++end;
    bool ok = false;
    const qint64 value = rest.left(end).toLongLong(&ok);
    // Without digits the conversion fails and gives 0. A negative number wraps: "Type:-1" gives
    // 2^64 - 1.
    return ok ? quint64(value) : 0;
}

void ProgramDictionary::setValue(QVariantMap &dictionary, const QVariant &value, quint64 type)
{
    dictionary.insert(keyFromType(type), value);
}

QVariant ProgramDictionary::valueForType(const QVariantMap &dictionary, quint64 type)
{
    return dictionary.value(keyFromType(type));
}

} // namespace strokara
