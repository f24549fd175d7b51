/*
 * Orders, marks and merges notice lists without touching files or settings. Apart from
 * insertByPermission, which edits its argument, changes are made on a copy, so a caller has to
 * store the result. Ordering, marking and carrying flags all find a notice through indexOf and so
 * share one idea of equality. ordered() sets up what insertByPermission relies on: without
 * permission, index 0 holds the push-disabled notice.
 */
#include "app/notices/NoticeList.h"

#include "app/notices/RemoteNotification.h"

#include <algorithm>

namespace {

const QString kDidRead = QStringLiteral("didRead");
const QString kNotAllowedId = QStringLiteral("notAllowedNotification");
const QString kNotAllowedText =
    QStringLiteral("Enable push notification to receive our user stories, tips, and special offers.");

qint64 sentSeconds(const QVariant &notice)
{
    const QDateTime sent = RemoteNotification::sentAt(notice.toMap());
    // With 0, a notice without a readable time sorts behind those sent after 1970.
    return sent.isValid() ? sent.toSecsSinceEpoch() : 0;
}

void sortNewestFirst(QVariantList &notices)
{
    std::stable_sort(notices.begin(), notices.end(),
                     [](const QVariant &a, const QVariant &b) { return sentSeconds(a) > sentSeconds(b); });
}

} // namespace

QVariantList NoticeList::ordered(const QVariantList &notices, bool allowed)
{
    QVariantList defaults;
    QVariantList others;
    for (const QVariant &notice : notices)
        (RemoteNotification::isDefaultNotification(notice.toMap()) ? defaults : others).append(notice);
    sortNewestFirst(defaults);
    sortNewestFirst(others);
    QVariantList result = defaults + others;
    // Taking the notice out first keeps a list that was ordered before from gaining a second copy
    // below.
    const qsizetype disabled = indexOf(result, notAllowedNotice());
    if (disabled >= 0) result.removeAt(disabled);
    if (!allowed) result.prepend(notAllowedNotice());
    return result;
}

void NoticeList::insertByPermission(QVariantList &notices, const QVariantMap &notice, bool allowed)
{
    // Without permission, X put into [N, A] gives [N, X, A]. Index 0 is not checked, so the list
    // should come from ordered().
    notices.insert(allowed || notices.isEmpty() ? 0 : 1, notice);
}

qsizetype NoticeList::indexOf(const QVariantList &notices, const QVariantMap &notice)
{
    const auto found = std::find_if(notices.cbegin(), notices.cend(), [&](const QVariant &stored) {
        return RemoteNotification::isEqualToNotification(stored.toMap(), notice);
    });
    return found == notices.cend() ? -1 : found - notices.cbegin();
}

QVariantList NoticeList::markedRead(const QVariantList &notices, const QVariantMap &notice)
{
    QVariantList result = notices;
    const qsizetype index = indexOf(result, notice);
    if (index >= 0) {
        QVariantMap read = result.at(index).toMap();
        read.insert(kDidRead, 1);
        result[index] = read;
    }
    return result;
}

QVariantList NoticeList::carryReadFlags(const QVariantList &reply, const QVariantList &stored)
{
    QVariantList result = reply;
    for (const QVariant &old : stored) {
        const QVariantMap oldNotice = old.toMap();
        const qsizetype index = indexOf(result, oldNotice);
        // A stored notice the reply lacks is not added to the result.
        if (index < 0) continue;
        QVariantMap fresh = result.at(index).toMap();
        // The stored state wins in both directions: a flag the reply brings is removed when the
        // stored notice has none.
        if (oldNotice.contains(kDidRead)) fresh.insert(kDidRead, oldNotice.value(kDidRead));
        else fresh.remove(kDidRead);
        result[index] = fresh;
    }
    return result;
}

QVariantMap NoticeList::notAllowedNotice()
{
    return {{QStringLiteral("id"), kNotAllowedId},
            {QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), kNotAllowedText}}},
            {QStringLiteral("a"), QStringLiteral("openview")},
            {QStringLiteral("p"), QStringLiteral("notificationNotAvailable")},
            {QStringLiteral("t"), QString()},
            {QStringLiteral("i"), QString()},
            {QStringLiteral("v"), QString()}};
}
