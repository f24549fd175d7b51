#pragma once
// The texts of property-list scalars in XML, read strictly: the one rule
// the platform's reader and the project file's fast reader share, so that
// both give one answer for one file. Blanks around a text are allowed (and
// inside Base64); anything else that is not the plain form is refused.
// Any thread.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QVariant>

#include <optional>
#include <string_view>

namespace platform {

class PropertyListText {
public:
    PropertyListText() = delete;

    // Decimal digits without leading zeros after an optional sign: a
    // qint64, or a qulonglong above the signed range; invalid otherwise
    // ("007", "0x10", "12abc", out of range, empty).
    static QVariant integer(std::string_view text);
    // A number in the form std::from_chars reads whole ("1.5", ".5", "1e3",
    // "nan", "inf"); no sign "+", no hexadecimal, nothing after it.
    static std::optional<double> real(std::string_view text);
    // Base64 in whole groups of four with padding only at the end.
    static std::optional<QByteArray> data(std::string_view text);
    // "yyyy-MM-ddTHH:mm:ssZ" of a real day and time (UTC).
    static QDateTime date(std::string_view text);
    // The text of a date in whole seconds, or empty for years outside
    // 1000..9999 (the years whose text has four digits everywhere).
    static QByteArray dateText(const QDateTime &date);
};

} // namespace platform
