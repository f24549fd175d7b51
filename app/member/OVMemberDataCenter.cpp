// The data-center calls of a member: cloud items, object lists, storage
// credentials, upload missions and deletions.

#include "app/member/OVMember.h"

#include "app/member/ActivityControl.h"
#include "app/member/CloudObjectListing.h"
#include "app/member/DataCenterCalls.h"
#include "app/member/MissionCalls.h"
#include "app/member/OVServer.h"
#include "app/member/RSFormDataRequest.h"
#include "app/member/TokenInfo.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/net/UrlRules.h"

#include <QtCore/QUrl>

const QString OVMember::kCloudItemDidDeleteNotification = QStringLiteral("kCloudItemDidDeleteNotification");
const QString OVMember::kCloudItemFailDeleteNotification = QStringLiteral("kCloudItemFailDeleteNotification");
const QString OVMember::kCloudFolderDidDeleteNotification = QStringLiteral("kCloudFolderDidDeleteNotification");

namespace {

// Applies to every request sent through getOnWorker, so the calling thread can be held for up to
// 20 s by this setting; the fax and Tessik credentials use the same helper.
constexpr int kCredentialsTimeoutMs = 20000;

ActivityControl &dataGate() { return ActivityControl::defaultActivityControl(); }

bool isSignedOut(const platform::Error &error)
{
    // Both code and domain must match, because an error of another domain may carry the same
    // number with a different meaning.
    return error.code == MemberReply::kSignedOutCode && error.domain == MemberReply::signedOutError().domain;
}

// Percent-encoding yields plain ASCII, so the Latin-1 conversion loses nothing. A value such as
// "a&b=c" becomes "a%26b%3Dc" and cannot split the query into extra pairs.
QString queryValue(const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

} // namespace

void OVMember::setCloudItems(const QVariantList &items)
{
    m_cloudItems = items;
    // Set even for an empty list, which keeps "held but empty" apart from "not set yet".
    m_hasCloudItems = true;
}

QVariantMap OVMember::awsTokenInfo() const
{
    // The same mutex also guards the fax and Tessik credentials. The map is copied out while the
    // lock is held, so the caller can use its copy without locking.
    std::lock_guard lock(m_tokenMutex);
    return m_awsTokenInfo;
}

void OVMember::setAwsTokenInfo(const QVariantMap &credentials)
{
    std::lock_guard lock(m_tokenMutex);
    m_awsTokenInfo = credentials;
}

void OVMember::fetchCloudItemsWithComplention(Handler handler)
{
    MemberCall::run(shared_from_this(), DataCenterCalls::cloudItems(), {}, std::move(handler));
}

void OVMember::fetchCloudItemsWithInfo(const QVariantMap &info, const QString &urlAppendString, Handler handler)
{
    // An empty or null path means the standard cloud item list.
    const QString path = urlAppendString.isEmpty() ? DataCenterCalls::kCloudItemsPath : urlAppendString;
    // The standard list without filters is handed to the plain call and its own row. As soon as
    // info has an entry or the path differs, the request is described by otherList instead, so a
    // filtered result is not treated as the full list.
    if (info.isEmpty() && path == DataCenterCalls::kCloudItemsPath) return fetchCloudItemsWithComplention(std::move(handler));
    MemberCall::run(shared_from_this(), DataCenterCalls::otherList(path), info, std::move(handler));
}

bool OVMember::invalidOfflineCloudItems()
{
    dataGate().invalidOfflineDataForKey(freshnessKey(DataCenterCalls::kCloudItemsKey));
    return true;
}

void OVMember::listObjectsOfCloudItem(const QString &projectID, Handler handler)
{
    // Passes a null bucket name on; the three-argument overload does the work.
    listObjectsOfCloudItem(projectID, {}, std::move(handler));
}

void OVMember::listObjectsOfCloudItem(const QString &projectID, const QString &bucketName, Handler handler)
{
    CloudObjectListing::start(shared_from_this(), projectID, bucketName, std::move(handler));
}

void OVMember::fetchAWSTokenInfoWithComplention(Handler handler)
{
    MemberCall::run(shared_from_this(), DataCenterCalls::credentials(), {}, std::move(handler));
}

bool OVMember::invalidAWSTokenInfo()
{
    dataGate().invalidOfflineDataForKey(freshnessKey(DataCenterCalls::kAWSTokenKey));
    return true;
}

// Returns the storage credentials directly instead of through a handler. Held credentials are
// returned while their mark is valid; otherwise the service is asked and the calling thread waits
// for the answer, so keep this off a thread that must stay responsive. An empty map means signed
// out or nothing obtained.
QVariantMap OVMember::fetchAWSTokenInfo()
{
    if (!isActivity()) return {};
    const QString accessToken = TokenInfo::accessToken(fetchTokenInfo());
    // Checked again because the member may have signed out while the token was being fetched.
    if (!isActivity()) return {};
    const QString key = freshnessKey(DataCenterCalls::kAWSTokenKey);
    const QVariantMap held = awsTokenInfo();
    // Both conditions are needed: a valid mark without held credentials still leads to a request,
    // and so do held credentials whose mark has lapsed.
    if (!held.isEmpty() && dataGate().offlineDataStatusForKey(key) == OfflineDataStatusValid) return held;

    // A member without a server falls back on a default config, and getOnWorker does the same with
    // the settings.
    const OVServerConfig config = m_server ? m_server->config() : OVServerConfig{};
    const std::optional<MemberReply> reply =
        getOnWorker(DataCenterCalls::kCredentialsPath,
                    {{QStringLiteral("access_token"), accessToken}, {QStringLiteral("app_id"), config.appID()}},
                    MemberReply::Rule::DataCenterExactly200);
    // The request blocks, so a sign-out can happen meanwhile. Leaving here keeps new credentials
    // from being stored for a member who is no longer signed in.
    if (!isActivity()) return {};
    // A failed request falls back on what was held, possibly outdated or empty. The mark is not
    // renewed, so the next call tries the service again.
    if (!reply || !reply->succeeded()) return held;
    const QVariantMap credentials = DataCenterCalls::credentialsOf(reply->reply());
    // Stored before the mark is set. The other order would let a second caller find a valid mark
    // next to the old credentials.
    setAwsTokenInfo(credentials);
    dataGate().validOfflineDataForKey(key, DataCenterCalls::kAWSTokenLifetime);
    return credentials;
}

// Builds the full address from the data-center host, sends one blocking GET and judges the reply
// by the given rule. The result is nullopt when no request was sent; a request that was sent and
// failed comes back as a MemberReply, so callers have to test both.
std::optional<MemberReply> OVMember::getOnWorker(const QString &path, const QList<std::pair<QString, QString>> &query,
                                                 MemberReply::Rule rule)
{
    const MemberSettings settings = m_server ? m_server->settings() : MemberSettings{};
    const QString url = MemberSettings::urlOn(settings.dataCenterHost, path);
    // Stops before a request is built when there is no usable address or UrlRules reports a plain
    // remote one, since the query carries the access token.
    if (url.isEmpty() || platform::net::UrlRules::isPlainRemote(url.toUtf8())) return std::nullopt;
    QStringList pairs;
    // Only the values are encoded, so names must already be fit for a query. The pair "app_id" and
    // "a b" becomes "app_id=a%20b".
    for (const auto &[name, value] : query) pairs << name + QLatin1Char('=') + queryValue(value);
    RSFormDataRequest request(url + QLatin1Char('?') + pairs.join(QLatin1Char('&')));
    request.setRequestMethod(QStringLiteral("GET"));
    request.setTimeoutMs(kCredentialsTimeoutMs);
    request.setCAFile(m_server ? m_server->caFile() : QString());
    request.setDefaultResponseEncoding(QStringConverter::Utf8);
    request.startSynchronous();
    // The request lives on this stack frame, so the reply has to be made from it before returning.
    return MemberReply::fromRequest(rule, &request, request.error());
}

void OVMember::commitUploadRequestWithProjectID(const QString &projectID, qint64 fileSize, Handler handler)
{
    // The size is sent as unsigned decimal text, so fileSize must not be negative: 1024 becomes
    // "1024", but -1 would become "18446744073709551615".
    const QVariantMap info{{QStringLiteral("project_id"), projectID},
                           {QStringLiteral("project_size"), QString::number(static_cast<quint64>(fileSize))}};
    commitUploadRequestWithInfo(info, MissionCalls::kMissionsPath, std::move(handler));
}

void OVMember::commitUploadRequestWithInfo(const QVariantMap &info, const QString &urlAppendString, Handler handler)
{
    MemberCall::run(shared_from_this(), MissionCalls::openMission(urlAppendString), info, std::move(handler));
}

void OVMember::finishUploadRequestWithInfo(const QVariantMap &info, Handler handler)
{
    // The mission's own path ends in its ID: an info with "id" 42 gives the missions path followed
    // by "/42". The caller must therefore supply "id"; info itself is passed on unchanged, with
    // the ID still in it.
    finishUploadRequestWithInfo(info, MissionCalls::kMissionsPath + QLatin1Char('/') + info.value(QStringLiteral("id")).toString(),
                                std::move(handler));
}

void OVMember::finishADUploadRequestWithInfo(const QVariantMap &info, Handler handler)
{
    finishUploadRequestWithInfo(info, std::move(handler));
}

void OVMember::finishUploadRequestWithInfo(const QVariantMap &info, const QString &urlAppendString, Handler handler)
{
    MemberCall::run(shared_from_this(), MissionCalls::closeMission(urlAppendString), info, std::move(handler));
}

void OVMember::deleteCloudItem(const QString &projectID, Handler handler)
{
    deleteCloudItem(projectID, {}, std::move(handler));
}

void OVMember::deleteCloudItem(const QString &projectID, const QString &bucketName, Handler handler)
{
    QVariantMap params;
    // Null and empty values are both left out, so a call without a bucket name carries no
    // "bucket_name" at all.
    if (!projectID.isEmpty()) params.insert(QStringLiteral("project_id"), projectID);
    if (!bucketName.isEmpty()) params.insert(QStringLiteral("bucket_name"), bucketName);
    MemberCall::run(shared_from_this(), MissionCalls::deleteCloudItem(), params,
                    [handler = std::move(handler)](const std::shared_ptr<OVMember> &member, const QVariantMap &result,
                                                   const platform::Error &error) {
                        // The caller's handler runs before the notification, so whatever it
                        // updates is already in place when observers are told.
                        handler(member, result, error);
                        // Success is posted with the member's storage account and the result, a
                        // failure with the bare name. A signed-out error posts neither; it reaches
                        // the handler alone.
                        if (error.isNull())
                            platform::NotificationCenter::defaultCenter().postNotification(
                                kCloudItemDidDeleteNotification, member->storageAccount(), result);
                        else if (!isSignedOut(error))
                            platform::NotificationCenter::defaultCenter().postNotification(
                                kCloudItemFailDeleteNotification);
                    });
}

void OVMember::deleteCloudFolderWithInfo(const QVariantMap &info, Handler handler)
{
    MemberCall::run(shared_from_this(), MissionCalls::deleteCloudFolder(), info,
                    [handler = std::move(handler)](const std::shared_ptr<OVMember> &member, const QVariantMap &result,
                                                   const platform::Error &error) {
                        handler(member, result, error);
                        // Only success is announced for a folder; the handler is the one place
                        // where a failure shows.
                        if (error.isNull())
                            platform::NotificationCenter::defaultCenter().postNotification(
                                kCloudFolderDidDeleteNotification, member->storageAccount(), result);
                    });
}

void OVMember::checkDownloadEnableForProjectID(const QString &projectID, Handler handler)
{
    MemberCall::run(shared_from_this(), DataCenterCalls::downloadCheck(), {{QStringLiteral("project_id"), projectID}},
                    std::move(handler));
}
