/*
 * Gathers a paged object list into one array and hands it to the caller's completion. start
 * fetches an access token once; requestPage and answer then take turns until a reply ends the list
 * or something fails. The listing owns itself through the callbacks: each pending request holds a
 * shared pointer to it, so it goes away when the last callback is released. Both ways out, the end
 * of the list in answer and fail, move the completion out of the listing, so after either one no
 * further page may be asked for.
 */
#include "app/member/CloudObjectListing.h"

#include "app/member/DataCenterCalls.h"
#include "app/member/OVServer.h"
#include "app/member/RequestServer.h"
#include "app/member/TokenInfo.h"
#include "app/member/URLEncoding.h"

namespace {

// An empty value leaves its key out of the query altogether. The first page depends on this: it is
// asked for with an empty token and so carries no "next_token_value".
void insertPresent(QVariantMap &params, const QString &key, const QString &value)
{
    if (!value.isEmpty()) params.insert(key, value);
}

} // namespace

platform::Error CloudObjectListing::endlessPagingError(int code)
{
    return platform::Error{QStringLiteral("CloudObjectListing"), code,
                           {{QStringLiteral("message"), QStringLiteral("the object list does not end")}}};
}

CloudObjectListing::CloudObjectListing(std::shared_ptr<OVMember> member, QString projectID, QString bucketName,
                                       OVMember::Handler completion)
    : m_member(std::move(member)), m_projectID(std::move(projectID)), m_bucketName(std::move(bucketName)),
      m_completion(std::move(completion))
{
}

void CloudObjectListing::start(const std::shared_ptr<OVMember> &member, const QString &projectID,
                               const QString &bucketName, OVMember::Handler completion)
{
    if (!member->isActivity()) return completion(member, {}, MemberReply::signedOutError());
    // Must be owned by a shared_ptr before any page is asked for, because requestPage calls
    // shared_from_this.
    auto listing = std::make_shared<CloudObjectListing>(member, projectID, bucketName, std::move(completion));
    member->fetchTokenInfoWithHander(
        [listing](const std::shared_ptr<OVMember> &, const QVariantMap &token, const platform::Error &error) {
            if (!error.isNull()) return listing->fail(error);
            listing->m_accessToken = TokenInfo::accessToken(token);
            listing->requestPage({});
        });
}

void CloudObjectListing::requestPage(const QString &token)
{
    // The member may have no server; the host is then an empty string and the configuration a
    // default one.
    OVServer *server = m_member->server();
    const QString url = MemberSettings::urlOn(server ? server->settings().dataCenterHost : QString(),
                                              DataCenterCalls::kObjectListPath);
    if (url.isEmpty()) return fail(MemberCall::noHostError());
    const OVServerConfig config = server ? server->config() : OVServerConfig{};
    QVariantMap params;
    insertPresent(params, QStringLiteral("access_token"), m_accessToken);
    insertPresent(params, QStringLiteral("app_id"), config.appID());
    insertPresent(params, QStringLiteral("project_id"), m_projectID);
    insertPresent(params, QStringLiteral("bucket_name"), m_bucketName.isEmpty() ? config.bucketName() : m_bucketName);
    // The service's token is opaque text: encoded, so "+", "&" or a space
    // arrive as they were given.
    insertPresent(params, QStringLiteral("next_token_value"), urlEncoding(token));
    // Counts pages asked for, not pages answered, so answer sees 1 while it handles the first
    // reply.
    ++m_pages;
    auto self = shared_from_this();
    RequestServer::startAppendRequestWithURL(
        url, QStringLiteral("GET"), params, false,
        [self](std::shared_ptr<RSFormDataRequest> request, const platform::Error &error) {
            self->answer(MemberReply::fromRequest(MemberReply::Rule::DataCenterExactly200, request.get(), error));
        });
}

void CloudObjectListing::answer(const MemberReply &reply)
{
    // The member can sign out while a page is on its way; testing this before the reply means such
    // a page is dropped even if it succeeded.
    if (!m_member->isActivity()) return fail(MemberReply::signedOutError());
    if (!reply.succeeded()) return fail(reply.error());
    const QVariantMap data = reply.reply().value(QStringLiteral("data")).toMap();
    // A reply without "data" or "list" adds nothing here, since the conversions give empty
    // containers; without a token as well, it ends the listing as a success.
    m_keys.append(data.value(QStringLiteral("list")).toList());
    const QString next = data.value(QStringLiteral("next_token_value")).toString();
    if (next.isEmpty()) {
        const auto completion = std::move(m_completion);
        return completion(m_member, {{QStringLiteral("data"), m_keys}}, {});
    }
    // Remembering every token catches longer loops too: with replies naming A, B, A, the third
    // finds A in the set and fails instead of asking for A's page again.
    if (m_seenTokens.contains(next)) return fail(endlessPagingError(kRepeatedToken));
    // Tested after the empty token, so a list that ends exactly on page 1000 still succeeds; only
    // a page 1000 that names another page fails.
    if (m_pages >= kMaxPages) return fail(endlessPagingError(kTooManyPages));
    m_seenTokens.insert(next);
    requestPage(next);
}

void CloudObjectListing::fail(const platform::Error &error)
{
    const auto completion = std::move(m_completion);
    completion(m_member, {}, error);
}
