#pragma once
// Times as the services write them to the second: "yyyy-MM-ddTHH:mm:ss"
// followed by "Z", "+hhmm" or "+hh:mm" (or "-"). Anything else, a date that
// does not exist or an offset beyond 14 hours, reads as an invalid date.

#include <QtCore/QDateTime>
#include <QtCore/QString>

namespace platform {

QDateTime dateFromServiceSecondsText(const QString &text);

} // namespace platform
