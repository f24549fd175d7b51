/*
 * Turns the text between a scalar's tags into a Qt value. Numbers and date fields go through one
 * helper that demands the whole text be used up; blanks are dropped around those texts, and
 * everywhere in Base64. Refusal is an invalid QVariant or QDateTime, or an empty optional.
 */
#include "platform/foundation/PropertyListText.h"

#include <QtCore/QTimeZone>

#include <algorithm>
#include <charconv>
#include <limits>

namespace platform {
namespace {

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
    return text;
}

template <typename T>
bool readsWhole(std::string_view text, T &value)
{
    // std::from_chars skips no blanks, ignores the locale and stops at the first character it
    // cannot use: "12abc" reads 12 with `end` at the 'a', which the comparison refuses.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

} // namespace

QVariant PropertyListText::integer(std::string_view text)
{
    text = trimmed(text);
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (negative || text.front() == '+')) text.remove_prefix(1);
    uint64_t magnitude = 0;
    // The target is unsigned, so a second sign as in "+-5" fails here; "0" passes, "007" does not.
    if ((text.size() > 1 && text.front() == '0') || !readsWhole(text, magnitude)) return {};
    constexpr uint64_t kSignedMax = uint64_t(std::numeric_limits<qint64>::max());
    if (negative) {
        // The negative range reaches one further: "-9223372036854775808" has magnitude 2^63, and 0
        // minus that wraps to the bits of the lowest qint64.
        if (magnitude > kSignedMax + 1) return {};
        return QVariant::fromValue<qint64>(qint64(0 - magnitude));
    }
    if (magnitude > kSignedMax) return QVariant::fromValue<qulonglong>(magnitude);
    return QVariant::fromValue<qint64>(qint64(magnitude));
}

std::optional<double> PropertyListText::real(std::string_view text)
{
    double value = 0;
    if (!readsWhole(trimmed(text), value)) return std::nullopt;
    return value;
}

std::optional<QByteArray> PropertyListText::data(std::string_view text)
{
    QByteArray kept;
    kept.reserve(qsizetype(text.size()));
    for (char c : text)
        if (!isXmlSpace(c)) kept.append(c);
    // Qt's decoder accepts missing padding, so the length is checked here: "QUI=" gives "AB",
    // "QUI" is refused.
    if (kept.size() % 4 != 0) return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(kept, QByteArray::Base64Encoding
                                                           | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return std::move(result.decoded);
}

QDateTime PropertyListText::date(std::string_view text)
{
    text = trimmed(text);
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':'
        || text[16] != ':' || text[19] != 'Z')
        return {};
    int fields[6] = {};
    const size_t starts[6] = {0, 5, 8, 11, 14, 17};
    for (int i = 0; i < 6; ++i) {
        const std::string_view digits = text.substr(starts[i], i == 0 ? 4 : 2);
        // Reading into an int would accept a minus sign, and "-001" would pass as a year QDate
        // allows.
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })
            || !readsWhole(digits, fields[i]))
            return {};
    }
    const QDate day(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5]);
    if (!day.isValid() || !time.isValid()) return {};
    return QDateTime(day, time, QTimeZone::utc());
}

QByteArray PropertyListText::dateText(const QDateTime &date)
{
    // The year is tested in UTC, since the offset can move a date across a year's end.
    const QDateTime utc = date.toUTC();
    if (utc.date().year() < 1000 || utc.date().year() > 9999) return {};
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1();
}

} // namespace platform
