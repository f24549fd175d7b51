#pragma once
// Pure operations on a notice list: ordering, insertion against the
// notification permission, the push-disabled notice and the read flags
// carried across a refetch.

#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

class NoticeList {
public:
    NoticeList() = delete;

    // Default notices ("version" "default") first, each group newest
    // "sent_at" first (an unreadable time counts as 0), equal times in their
    // given order; then the push-disabled notice removed when notifications
    // are allowed, or kept once at index 0 when they are not.
    static QVariantList ordered(const QVariantList &notices, bool allowed);

    // `notice` at index 0 when allowed; else behind the first element (the
    // push-disabled notice), at 0 of an empty list.
    static void insertByPermission(QVariantList &notices, const QVariantMap &notice, bool allowed);

    // The index of the first notice equal to `notice`, -1 when none is.
    static qsizetype indexOf(const QVariantList &notices, const QVariantMap &notice);

    // The first notice equal to `notice` with "didRead" set to 1.
    static QVariantList markedRead(const QVariantList &notices, const QVariantMap &notice);

    // The reply with each stored notice's "didRead" given to the first equal
    // notice of the reply.
    static QVariantList carryReadFlags(const QVariantList &reply, const QVariantList &stored);

    // The push-disabled notice (id "notAllowedNotification").
    static QVariantMap notAllowedNotice();
};
