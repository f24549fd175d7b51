#pragma once
// The fields of one remote notice (a dictionary as a push payload or the
// notice list delivers it) and the comparison of two notices. The action
// fields come from "options" when it has keys, else from the notice itself.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

class RemoteNotification {
public:
    RemoteNotification() = delete;

    static QString content(const QVariantMap &notice);
    static QVariantMap aps(const QVariantMap &notice);
    static QString alert(const QVariantMap &notice);
    static QVariantMap remoteApsInfo(const QVariantMap &notice);
    // "a", else "action", of the action fields.
    static QString remoteAction(const QVariantMap &notice);
    static QString remoteParameter(const QVariantMap &notice);
    static QString remoteTitle(const QVariantMap &notice);
    static QString imageURLString(const QVariantMap &notice);
    static QString videoURLString(const QVariantMap &notice);
    static QString videoResource(const QVariantMap &notice);
    static QString errorMessage(const QVariantMap &notice);
    static QString createDateSting(const QVariantMap &notice);
    static QVariant messageID(const QVariantMap &notice);
    static bool isDefaultNotification(const QVariantMap &notice);
    static bool didRead(const QVariantMap &notice);
    // The first non-empty of content, title and alert; " " when none is.
    static QString showTitle(const QVariantMap &notice);
    // 2 with a video address, else 1 with a picture address, else 0.
    static int type(const QVariantMap &notice);
    // The "sent_at" time ("yyyy-MM-dd'T'HH:mm:ssZ", offsets as +hhmm, +hh:mm
    // or Z); invalid when it cannot be read.
    static QDateTime sentAt(const QVariantMap &notice);

    // Equal text ids; else equal non-text ids; else equal dictionaries.
    static bool isEqualToNotification(const QVariantMap &notice, const QVariantMap &other);
};
