// The data-source calls of a member: the credentials of the fax service and
// the note app Tessik (asked directly, or held in memory for 7200 s), their
// upload missions, the information of a fax item and the PDF folders.

#include "app/member/OVMember.h"

#include "app/member/ActivityControl.h"
#include "app/member/DataCenterCalls.h"
#include "app/member/DataSourceCalls.h"
#include "app/member/MissionCalls.h"
#include "app/member/OVServer.h"
#include "app/member/TokenInfo.h"
#include "app/member/URLEncoding.h"

namespace {

const QString kSourceGroup = QStringLiteral("source_group");

ActivityControl &dataGate() { return ActivityControl::defaultActivityControl(); }

} // namespace

QVariantMap OVMember::sourceCredentials(const QString &storeKey) const
{
    // Shares the mutex of the AWS credentials. An unknown key gives an empty map, which callers
    // read as "nothing held".
    std::lock_guard lock(m_tokenMutex);
    return m_sourceCredentials.value(storeKey).toMap();
}

void OVMember::setSourceCredentials(const QString &storeKey, const QVariantMap &credentials)
{
    std::lock_guard lock(m_tokenMutex);
    // Setting an empty map removes the entry, so this is also the way to clear one source while
    // leaving the other in place.
    if (credentials.isEmpty()) m_sourceCredentials.remove(storeKey);
    else m_sourceCredentials.insert(storeKey, credentials);
}

QVariantMap OVMember::faxTokenInfo() const { return sourceCredentials(DataSourceCalls::fax().storeKey); }

void OVMember::setFaxTokenInfo(const QVariantMap &credentials)
{
    setSourceCredentials(DataSourceCalls::fax().storeKey, credentials);
}

QVariantMap OVMember::tessikTokenInfo() const { return sourceCredentials(DataSourceCalls::tessik().storeKey); }

void OVMember::setTessikTokenInfo(const QVariantMap &credentials)
{
    setSourceCredentials(DataSourceCalls::tessik().storeKey, credentials);
}

// Asks the service directly and blocks until it answers; nothing is held or marked here. It uses
// the token the member has at this moment without fetching one, so a caller that needs a current
// token calls fetchTokenInfo first, as fetchKeptCredentials does.
std::optional<QVariantMap> OVMember::fetchPDFTokenInfoWithType(const QString &type)
{
    const OVServerConfig config = m_server ? m_server->config() : OVServerConfig{};
    const std::optional<MemberReply> reply =
        getOnWorker(DataSourceCalls::kCredentialsPath,
                    {{QStringLiteral("access_token"), TokenInfo::accessToken(tokenInfo())},
                     {QStringLiteral("app_id"), config.appID()},
                     {kSourceGroup, type}},
                    MemberReply::Rule::AnyReply);
    // No request sent and a reply judged as failed both become nullopt. The status inside the body
    // is left to the caller.
    if (!reply || !reply->succeeded()) return std::nullopt;
    return reply->reply();
}

void OVMember::fetchPDFTokenInfoWithType(const QString &type, Handler handler)
{
    // A null type is sent as an empty string, so the "source_group" entry is present either way.
    MemberCall::run(shared_from_this(), DataSourceCalls::credentials(),
                    {{kSourceGroup, type.isNull() ? QStringLiteral("") : type}}, std::move(handler));
}

// Common path of the fax and Tessik credentials: source supplies the store key, the freshness key,
// the group and how strictly the status is read. It may block on the service, and it returns an
// empty map once the member is signed out.
QVariantMap OVMember::fetchKeptCredentials(const DataSourceCalls::Source &source)
{
    if (!isActivity()) return {};
    // The result is dropped on purpose of the later step: fetchPDFTokenInfoWithType reads the
    // token from the member itself, so this has to come before it.
    fetchTokenInfo();
    if (!isActivity()) return {};
    const QString key = freshnessKey(source.freshnessKey);
    const QVariantMap held = sourceCredentials(source.storeKey);
    // Valid held credentials end the call without a request; a lapsed mark or an empty map goes on
    // to the service.
    if (!held.isEmpty() && dataGate().offlineDataStatusForKey(key) == OfflineDataStatusValid) return held;
    const std::optional<QVariantMap> reply = fetchPDFTokenInfoWithType(source.group);
    // Tested before the reply is looked at, so a sign-out during the request neither stores
    // credentials nor returns the held ones.
    if (!isActivity()) return {};
    if (!reply) return held;
    // For a source with this flag a body without "status" reads as 0 and is refused too. The held
    // credentials are returned and the mark stays as it was, so the next call asks again.
    if (source.onlyStatus200 && reply->value(QStringLiteral("status")).toInt() != 200) return held;
    const QVariantMap credentials = DataCenterCalls::credentialsOf(*reply);
    // Credentials go in before the mark, so that a valid mark is not set over the previous ones.
    setSourceCredentials(source.storeKey, credentials);
    dataGate().validOfflineDataForKey(key, DataSourceCalls::kCredentialsLifetime);
    return credentials;
}

QVariantMap OVMember::fetchFaxTokenInfo() { return fetchKeptCredentials(DataSourceCalls::fax()); }

QVariantMap OVMember::fetchTessikTokenInfo() { return fetchKeptCredentials(DataSourceCalls::tessik()); }

void OVMember::fetchFaxTokenInfoWithHander(Handler handler)
{
    MemberCall::run(shared_from_this(), DataSourceCalls::keptCredentials(DataSourceCalls::fax()),
                    {{kSourceGroup, DataSourceCalls::fax().group}}, std::move(handler));
}

void OVMember::fetchTessikTokenInfoWithHander(Handler handler)
{
    MemberCall::run(shared_from_this(), DataSourceCalls::keptCredentials(DataSourceCalls::tessik()),
                    {{kSourceGroup, DataSourceCalls::tessik().group}}, std::move(handler));
}

void OVMember::commitFaxUploadRequestWithInfo(const QVariantMap &info, Handler handler)
{
    // Nothing is added to tell the service that this is a fax upload. Fax and Tessik commits use
    // the same path, so info must already hold whatever distinguishes them.
    commitUploadRequestWithInfo(info, MissionCalls::kMissionsPath, std::move(handler));
}

void OVMember::commitTessikUploadRequestWithInfo(const QVariantMap &info, Handler handler)
{
    commitUploadRequestWithInfo(info, MissionCalls::kMissionsPath, std::move(handler));
}

void OVMember::finishFaxUploadRequestWithInfo(const QVariantMap &info, Handler handler)
{
    // Takes the overload that builds the path from info's "id", so that entry is required.
    finishUploadRequestWithInfo(info, std::move(handler));
}

void OVMember::finishTessikUploadRequestWithInfo(const QVariantMap &info, Handler handler)
{
    finishUploadRequestWithInfo(info, std::move(handler));
}

void OVMember::fetchFaxInfoWithID(const QString &itemID, Handler handler)
{
    QVariantMap params{{kSourceGroup, DataSourceCalls::fax().group}};
    // A null ID leaves only the source group in the query.
    if (!itemID.isNull()) params.insert(QStringLiteral("project_id"), urlEncoding(itemID));
    MemberCall::run(shared_from_this(), DataSourceCalls::faxInfo(), params, std::move(handler));
}

void OVMember::fetchPDFCloudItemsWithFolder(const QString &folder, Handler handler)
{
    QVariantMap info;
    // A null folder adds no entry, while an empty one is still sent as "folder".
    if (!folder.isNull()) info.insert(QStringLiteral("folder"), urlEncoding(folder));
    fetchCloudItemsWithInfo(info, QStringLiteral("/app_files/folder"), std::move(handler));
}
