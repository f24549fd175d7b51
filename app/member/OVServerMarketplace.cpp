// The public marketplace listings of the member server: no sign-in, no
// token, "app_id" alone besides the listing's own values.

#include "app/member/OVServer.h"

#include "app/member/MarketplaceCalls.h"
#include "app/member/URLEncoding.h"

namespace {

// The five listings all go through here: the path becomes a public call, sent through the shared
// server with no member.
void runPublic(const QString &path, const QVariantMap &params, OVServer::ReplyHandler handler)
{
    MemberCall::runWithoutMember(OVServer::server(), MarketplaceCalls::publicCall(path), params, std::move(handler));
}

} // namespace

void OVServer::fetchPagelynItemsWithInfo(const QVariantMap &info, ReplyHandler handler)
{
    // The info feeds both halves of the request: tagPath works out the path, listQuery the
    // parameters.
    runPublic(MarketplaceCalls::tagPath(MarketplaceCalls::kListPath, info), MarketplaceCalls::listQuery(info),
              std::move(handler));
}

void OVServer::fetchPagelynTypesWithComplention(ReplyHandler handler)
{
    runPublic(QStringLiteral("/v2/materials/official_list_info"), {}, std::move(handler));
}

void OVServer::fetchPagelynItemsForType(const QString &type, quint64 page, ReplyHandler handler)
{
    // The type is URL-encoded before it enters the parameters; the page goes as decimal text, so
    // page 2 is sent as "2".
    runPublic(QStringLiteral("/v2/materials/official_scope_list"),
              {{QStringLiteral("scope"), urlEncoding(type)}, {QStringLiteral("page"), QString::number(page)}},
              [handler = std::move(handler)](const QVariantMap &reply, const platform::Error &error) {
                  // On an error the reply is not read and the handler gets an empty map beside the
                  // error. It is called without a test, so it must not be empty.
                  handler(error.isNull() ? MarketplaceCalls::dataOf(reply) : QVariantMap{}, error);
              });
}

void OVServer::fetchRecommentTagListWithComplention(ReplyHandler handler)
{
    runPublic(QStringLiteral("/v2/tag_list/recommend"), {}, std::move(handler));
}

void OVServer::fetchHotTagListWithComplention(ReplyHandler handler)
{
    runPublic(QStringLiteral("/v2/tag_list/hot"), {}, std::move(handler));
}
