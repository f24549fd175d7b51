/*
 * Describes the share-link calls as data rather than running them. Each function builds its row
 * once, on first use, from the common data-center row, changes what differs and then returns the
 * same constant row. The callbacks keep no state of their own and work on the member and reply
 * passed to them.
 */
#include "app/member/ShareLinkCalls.h"

#include "app/member/DataCenterCalls.h"
#include "app/member/OVMember.h"

const QString ShareLinkCalls::kShareLinksKey = QStringLiteral("ShareLinks(%1)");

const MemberCallRow &ShareLinkCalls::shareLink()
{
    static const MemberCallRow row = [] {
        MemberCallRow r = DataCenterCalls::dataCenterRow(QStringLiteral("GET"), QStringLiteral("/app_files/download"));
        r.leaveOutMissing = true;
        return r;
    }();
    return row;
}

const MemberCallRow &ShareLinkCalls::list()
{
    static const MemberCallRow row = [] {
        MemberCallRow r = DataCenterCalls::dataCenterRow(QStringLiteral("GET"), QStringLiteral("/share_links/list_by_app"));
        r.steps = MemberCallRow::Steps::TokenOnly;
        r.freshnessKey = kShareLinksKey;
        r.lifetime = [](const OVMember &) { return kShareLinksLifetime; };
        r.kept = [](const OVMember &member) -> std::optional<QVariantMap> {
            const std::optional<QVariantList> links = member.shareLinks();
            // No stored list means no kept answer, while a stored empty list is a valid one.
            if (!links) return std::nullopt;
            return QVariantMap{{QStringLiteral("data"), *links}};
        };
        r.keep = [](OVMember &member, const MemberReply &reply) -> std::optional<QVariantMap> {
            // A reply without "data" or "link_infos" stores an empty list, replacing the links
            // held before.
            member.setShareLinks(
                reply.reply().value(QStringLiteral("data")).toMap().value(QStringLiteral("link_infos")).toList());
            return reply.reply();
        };
        r.reshapeFailure = [](MemberReply &reply) { reply.reportHttpStatus(true); };
        return r;
    }();
    return row;
}

const MemberCallRow &ShareLinkCalls::remove()
{
    static const MemberCallRow row = [] {
        MemberCallRow r = DataCenterCalls::dataCenterRow(QStringLiteral("GET"), QStringLiteral("/app_files/share_link"));
        // Only the method is replaced; whatever the common row set up for a "GET" stays.
        r.method = QStringLiteral("DELETE");
        r.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
        r.reshapeFailure = [](MemberReply &reply) { reply.reportHttpStatus(false); };
        return r;
    }();
    return row;
}
