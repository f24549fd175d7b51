/*
 * Reads single fields out of a notice dictionary without storing or changing anything. Action
 * fields go through remoteApsInfo, which picks the one map they are all read from, while content,
 * id, read flag and sending time come from the notice itself. Missing fields yield empty values
 * rather than errors.
 */
#include "app/notices/RemoteNotification.h"

#include "platform/foundation/ServiceDates.h"


namespace {

QString text(const QVariantMap &map, const char *key) { return map.value(QLatin1String(key)).toString(); }

bool isText(const QVariant &value) { return value.typeId() == QMetaType::QString; }

} // namespace

QString RemoteNotification::content(const QVariantMap &notice) { return text(notice, "content"); }
QVariantMap RemoteNotification::aps(const QVariantMap &notice) { return notice.value(QStringLiteral("aps")).toMap(); }
QString RemoteNotification::alert(const QVariantMap &notice) { return text(aps(notice), "alert"); }

QVariantMap RemoteNotification::remoteApsInfo(const QVariantMap &notice)
{
    const QVariantMap options = notice.value(QStringLiteral("options")).toMap();
    // One map serves every action field, with no mixing: options {"a": "openurl"} beside a
    // top-level "p" gives an empty parameter.
    return options.isEmpty() ? notice : options;
}

QString RemoteNotification::remoteAction(const QVariantMap &notice)
{
    const QVariantMap info = remoteApsInfo(notice);
    const QVariant action = info.value(QStringLiteral("a"));
    // Presence decides, not content: an "a" holding an empty string still hides "action".
    return action.isValid() ? action.toString() : text(info, "action");
}

QString RemoteNotification::remoteParameter(const QVariantMap &notice) { return text(remoteApsInfo(notice), "p"); }
QString RemoteNotification::remoteTitle(const QVariantMap &notice) { return text(remoteApsInfo(notice), "t"); }
QString RemoteNotification::imageURLString(const QVariantMap &notice) { return text(remoteApsInfo(notice), "i"); }
QString RemoteNotification::videoURLString(const QVariantMap &notice) { return text(remoteApsInfo(notice), "v"); }
QString RemoteNotification::videoResource(const QVariantMap &notice) { return text(remoteApsInfo(notice), "vr"); }
QString RemoteNotification::errorMessage(const QVariantMap &notice) { return text(notice, "message"); }
QString RemoteNotification::createDateSting(const QVariantMap &notice) { return text(notice, "sent_at"); }
QVariant RemoteNotification::messageID(const QVariantMap &notice) { return notice.value(QStringLiteral("id")); }

bool RemoteNotification::isDefaultNotification(const QVariantMap &notice)
{
    return text(notice, "version") == QLatin1String("default");
}

// A notice without the flag counts as unread, since an invalid variant converts to false.
bool RemoteNotification::didRead(const QVariantMap &notice) { return notice.value(QStringLiteral("didRead")).toBool(); }

QString RemoteNotification::showTitle(const QVariantMap &notice)
{
    for (const QString &candidate : {content(notice), remoteTitle(notice), alert(notice)}) {
        if (!candidate.isEmpty()) return candidate;
    }
    return QStringLiteral(" ");
}

int RemoteNotification::type(const QVariantMap &notice)
{
    if (!videoURLString(notice).isEmpty()) return 2;
    if (!imageURLString(notice).isEmpty()) return 1;
    return 0;
}

QDateTime RemoteNotification::sentAt(const QVariantMap &notice)
{
    return platform::dateFromServiceSecondsText(createDateSting(notice));
}

bool RemoteNotification::isEqualToNotification(const QVariantMap &notice, const QVariantMap &other)
{
    // Text and non-text ids never match each other: "7" against 7 falls through to the
    // whole-dictionary comparison, as do differing or missing ids. There two copies that differ
    // only in "didRead" are unequal, so a shared id is what lets a read copy match its unread one.
    const QVariant id = messageID(notice);
    const QVariant otherId = messageID(other);
    if (isText(id) && isText(otherId) && id.toString() == otherId.toString()) return true;
    if (id.isValid() && otherId.isValid() && !isText(id) && !isText(otherId) && id == otherId) return true;
    return notice == other;
}
