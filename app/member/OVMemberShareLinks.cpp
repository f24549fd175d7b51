// The share-link calls of a member: the link of one stored file, the list
// of the member's links (held for 20 s) and the deletion of one.

#include "app/member/OVMember.h"

#include "app/member/ActivityControl.h"
#include "app/member/ShareLinkCalls.h"
#include "app/member/ShareLinkInfo.h"
#include "app/member/URLEncoding.h"

void OVMember::fetchSharelinkWithInfo(const QVariantMap &info, Handler handler)
{
    MemberCall::run(shared_from_this(), ShareLinkCalls::shareLink(), info, std::move(handler));
}

void OVMember::fetchPDFSharelinkWithFile(const QString &file, Handler handler)
{
    // The file is identified by its project ID, encoded here because fetchSharelinkWithInfo passes
    // info on untouched.
    fetchSharelinkWithInfo({{QStringLiteral("project_id"), urlEncoding(file)}}, std::move(handler));
}

void OVMember::fetchShareLinksWithHander(Handler handler)
{
    MemberCall::run(shared_from_this(), ShareLinkCalls::list(), {}, std::move(handler));
}

void OVMember::removeShareLinkWithURLToken(const QString &urlToken, Handler handler)
{
    QVariantMap params;
    // Only a null token is left out; an empty one is still sent.
    if (!urlToken.isNull()) params.insert(QStringLiteral("url_token"), urlToken);
    MemberCall::run(shared_from_this(), ShareLinkCalls::remove(), params,
                    [urlToken, handler = std::move(handler)](const std::shared_ptr<OVMember> &member,
                                                             const QVariantMap &result, const platform::Error &error) {
                        // The held list is updated before the handler runs, so a handler that
                        // redraws from it no longer finds the link. After a failure the list keeps
                        // the record.
                        if (error.isNull()) member->removeCacheShareLinkWithURLToken(urlToken);
                        handler(member, result, error);
                    });
}

void OVMember::removeShareLink(const QVariantMap &record, Handler handler)
{
    removeShareLinkWithURLToken(ShareLinkInfo(record).urlToken(), std::move(handler));
}

void OVMember::removeCacheShareLink(const QVariantMap &record)
{
    if (!m_shareLinks) return;
    // Removes records equal to this one in every field. A copy that differs in a single value
    // stays, which is why removal after a deletion goes by token instead.
    m_shareLinks->removeAll(QVariant(record));
}

void OVMember::removeCacheShareLinkWithURLToken(const QString &urlToken)
{
    if (!m_shareLinks) return;
    // Drops each record with this token, duplicates included. Qt treats null and empty strings as
    // equal, so a null token matches records whose token is empty.
    m_shareLinks->removeIf(
        [&urlToken](const QVariant &record) { return ShareLinkInfo(record.toMap()).urlToken() == urlToken; });
}

bool OVMember::invalidOfflineShareLinks()
{
    ActivityControl::defaultActivityControl().invalidOfflineDataForKey(freshnessKey(ShareLinkCalls::kShareLinksKey));
    return true;
}
