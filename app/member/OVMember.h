#pragma once
// One account of the member service: its profile, token and cloud quota
// records, the calls that keep them current and its place in the stored
// accounts file. Members are shared (std::shared_ptr) between the member
// server and the calls that run for them; a member signed out while a call
// waits for its reply ends that call with the signed-out error.
//
// Main thread, except tokenInfo(), setTokenInfo() and fetchTokenInfo(),
// which workers may call: the token record sits under the member's own
// mutex, and one refresh of a member runs at a time, whichever thread asks
// (a second asker waits for the first and takes its token when it is valid).

#include "app/member/DataSourceCalls.h"
#include "app/member/MemberCall.h"

#include "platform/foundation/Error.h"

#include <QtCore/QPointer>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class OVServer;

class OVMember : public std::enable_shared_from_this<OVMember> {
public:
    using Handler = MemberCall::Completion;

    // A member signed in now: the token record stamped with its expiry, the
    // profile fresh for memberInfoValidInterval.
    static std::shared_ptr<OVMember> memberWithTokenInfo(OVServer *server, const QVariantMap &tokenInfo,
                                                         const QVariantMap &memberInfo);
    // A member from its entry in the stored accounts file.
    static std::shared_ptr<OVMember> memberWithSaveInfo(OVServer *server, const QVariantMap &entry);

    explicit OVMember(OVServer *server);

    OVServer *server() const;

    bool isActivity() const { return m_isActivity; }
    void setIsActivity(bool active) { m_isActivity = active; }

    QVariantMap memberInfo() const { return m_memberInfo; }
    void setMemberInfo(const QVariantMap &info) { m_memberInfo = info; }
    QVariantMap cloudInfo() const { return m_cloudInfo; }
    void setCloudInfo(const QVariantMap &info) { m_cloudInfo = info; }
    QVariantMap &extendInfo() { return m_extendInfo; }

    // Any thread.
    QVariantMap tokenInfo() const;
    // Keeps a copy, with "kExpireDateKey" added (now + whole "expires_in")
    // when absent; an empty record clears the token. Any thread.
    void setTokenInfo(const QVariantMap &tokenInfo);

    double memberInfoValidInterval() const { return m_memberInfoValidInterval; }
    void setMemberInfoValidInterval(double seconds) { m_memberInfoValidInterval = seconds; }
    double cloudInfoValidInterval() const { return m_cloudInfoValidInterval; }
    void setCloudInfoValidInterval(double seconds) { m_cloudInfoValidInterval = seconds; }

    QString account() const;
    QString email() const;
    QString nickName() const;
    QVariantMap profileData() const;
    // The key of this member in the stored accounts file and the secret
    // store: "account", else "email".
    QString storageAccount() const;

    // Writes this member's entry into "UserInfo.dat" (one save at a time)
    // and its token into the secret store.
    void save();
    // Signs out locally: every waiting call ends with the signed-out error,
    // the entry and the stored token go, the server forgets the member.
    void logout();

    // Tokens.
    void fetchTokenInfoWithHander(Handler handler);
    void refrushTokenInfoWithHander(Handler handler);
    // Synchronous, for workers; the token record (the old one when the
    // refresh failed), empty when signed out. A refreshed token is saved on
    // the main thread.
    QVariantMap fetchTokenInfo();

    // The stored token is being read at start-up: token steps wait for it
    // (bounded by the secret store's own time-out).
    void beginTokenLoad();
    void finishTokenLoad(const QVariantMap &token);

    // Calls of the member-call table (MemberCalls).
    void fetchMemberInfoWithHander(Handler handler);
    bool invalidOfflineMemberInfo();
    bool invalidMemberInfoCache() { return invalidOfflineMemberInfo(); }
    void fetchCloudInfoWithComplention(Handler handler);
    bool invalidOfflineCloudInfo();
    bool invalidCloudInfoCache() { return invalidOfflineCloudInfo(); }
    void verifyEmailWithHander(Handler handler);
    // Changes: any of "name", "email", "display_name".
    void updateInfo(const QVariantMap &changes, Handler handler);
    void fetchHeadUploadLinkWithRequestHander(Handler handler);
    void fetchDefaultIconsWithRequestHander(Handler handler);
    void setDefaultIconWithIconID(const QString &iconID, Handler handler);

    // Data-center calls (DataCenterCalls, MissionCalls; OVMemberDataCenter.cpp).
    // Array results reach the completion as {"data": array}. The deletion
    // notifications name the member by its storage account.
    static const QString kCloudItemDidDeleteNotification;   // object: the member; info: the reply
    static const QString kCloudItemFailDeleteNotification;  // no object
    static const QString kCloudFolderDidDeleteNotification; // object: the member; info: the reply
    // The cloud item list of the last "/app_files/list" fetch; in memory only.
    QVariantList cloudItems() const { return m_cloudItems; }
    bool hasCloudItems() const { return m_hasCloudItems; }
    void setCloudItems(const QVariantList &items);
    // The temporary storage credentials; in memory only. Any thread.
    QVariantMap awsTokenInfo() const;
    void setAwsTokenInfo(const QVariantMap &credentials);
    void fetchCloudItemsWithComplention(Handler handler);
    // Another path or extra query values: the reply's data is handed on and
    // the cloud items are neither read nor written.
    void fetchCloudItemsWithInfo(const QVariantMap &info, const QString &urlAppendString, Handler handler);
    bool invalidOfflineCloudItems();
    bool invalidCloudItemsCache() { return invalidOfflineCloudItems(); }
    // Every page of "/app_files/object_list" joined in order as {"data": keys}.
    void listObjectsOfCloudItem(const QString &projectID, Handler handler);
    void listObjectsOfCloudItem(const QString &projectID, const QString &bucketName, Handler handler);
    void fetchAWSTokenInfoWithComplention(Handler handler);
    // Synchronous, for workers: the held credentials while "AWSToken(<account>)"
    // is fresh, else one request; the held ones (maybe empty) when it fails.
    QVariantMap fetchAWSTokenInfo();
    bool invalidAWSTokenInfo();
    void commitUploadRequestWithProjectID(const QString &projectID, qint64 fileSize, Handler handler);
    void commitUploadRequestWithInfo(const QVariantMap &info, const QString &urlAppendString, Handler handler);
    void finishUploadRequestWithInfo(const QVariantMap &info, Handler handler);
    void finishADUploadRequestWithInfo(const QVariantMap &info, Handler handler);
    void finishUploadRequestWithInfo(const QVariantMap &info, const QString &urlAppendString, Handler handler);
    void deleteCloudItem(const QString &projectID, Handler handler);
    void deleteCloudItem(const QString &projectID, const QString &bucketName, Handler handler);
    void deleteCloudFolderWithInfo(const QVariantMap &info, Handler handler);
    void checkDownloadEnableForProjectID(const QString &projectID, Handler handler);

    // Share links (ShareLinkCalls; OVMemberShareLinks.cpp). The held list of
    // share-link records (see ShareLinkInfo) is in memory only; none until a
    // list call succeeded.
    std::optional<QVariantList> shareLinks() const { return m_shareLinks; }
    void setShareLinks(const QVariantList &links) { m_shareLinks = links; }
    // The whole reply of "/app_files/download" for the caller's values.
    void fetchSharelinkWithInfo(const QVariantMap &info, Handler handler);
    // fetchSharelinkWithInfo with {"project_id": the encoded file identifier}.
    void fetchPDFSharelinkWithFile(const QString &file, Handler handler);
    // The held links ({"data": links}) while fresh, else the whole reply.
    void fetchShareLinksWithHander(Handler handler);
    // Deletes the link at the service, then every held link of that token.
    // A null token sends none.
    void removeShareLinkWithURLToken(const QString &urlToken, Handler handler);
    void removeShareLink(const QVariantMap &record, Handler handler);
    void removeCacheShareLink(const QVariantMap &record);
    void removeCacheShareLinkWithURLToken(const QString &urlToken);
    bool invalidOfflineShareLinks();
    bool invalidShareLinksCache() { return invalidOfflineShareLinks(); }

    // The file converter (ConverterCalls; OVMemberConverter.cpp). Results
    // are the parsed replies, whatever they say. The held list reply is in
    // memory only; none until a list call succeeded.
    std::optional<QVariantMap> convertItems() const { return m_convertItems; }
    void setConvertItems(const QVariantMap &items) { m_convertItems = items; }
    void fetchSupportTypeWithInfo(const QVariantMap &info, Handler handler);
    void commitConvertFileUploadRequestWithInfo(const QVariantMap &info, Handler handler);
    void convertFileWithInfo(const QVariantMap &info, Handler handler);
    void fetchConvertedFileStatus(const QString &jobID, Handler handler);
    void fetchConvertListWithComplention(Handler handler);
    void deleteConvertFile(const QString &jobID, Handler handler);
    bool invalidOfflineConvertList();
    bool invalidConvertListCache() { return invalidOfflineConvertList(); }

    // The marketplace Pagelyn (MarketplaceCalls; OVMemberMarketplace.cpp).
    // Info of the note list: "field", "page", "search_project_name",
    // "search_tag_array" (see MarketplaceCalls::listQuery and tagPath); the
    // result is the reply's data.
    void fetchNoteItemsWithInfo(const QVariantMap &info, Handler handler);
    void commitPagelynUploadRequestWithCloudID(const QString &cloudID, const QString &pagelynID, quint64 fileSize,
                                               Handler handler);
    // Info: the close call's values with "missionId" and an optional "pages_num".
    void finishPagelynUploadRequestWithInfo(const QVariantMap &info, Handler handler);
    void fetchUserTagListWithComplention(Handler handler);
    void deleteUserTag(const QString &tag, Handler handler);
    void updateCloudItemScope(const QString &projectID, const QString &scope, Handler handler);
    void updateCloudItemTags(const QString &projectID, const QStringList &tags, Handler handler);
    void fetchDownloadInfoForPagelynItem(const QString &itemID, Handler handler);
    void fetchDownloadInfoForCloudItem(const QString &itemID, Handler handler);

    // Data sources (DataSourceCalls; OVMemberDataSources.cpp). The held
    // credentials of each source are in memory only. Any thread.
    QVariantMap sourceCredentials(const QString &storeKey) const;
    void setSourceCredentials(const QString &storeKey, const QVariantMap &credentials);
    QVariantMap faxTokenInfo() const;
    void setFaxTokenInfo(const QVariantMap &credentials);
    QVariantMap tessikTokenInfo() const;
    void setTessikTokenInfo(const QVariantMap &credentials);
    // Synchronous, for workers: the parsed reply of the credentials of a
    // source group (no status test); nothing on a transport failure.
    std::optional<QVariantMap> fetchPDFTokenInfoWithType(const QString &type);
    // The parsed reply, with the error on failure too.
    void fetchPDFTokenInfoWithType(const QString &type, Handler handler);
    // Synchronous, for workers: the held credentials while fresh, else one
    // request (see DataSourceCalls::Source); the held ones when it fails;
    // empty when signed out.
    QVariantMap fetchFaxTokenInfo();
    QVariantMap fetchTessikTokenInfo();
    void fetchFaxTokenInfoWithHander(Handler handler);
    void fetchTessikTokenInfoWithHander(Handler handler);
    // The missions of both sources: "/missions", and "/missions/<info's id>".
    void commitFaxUploadRequestWithInfo(const QVariantMap &info, Handler handler);
    void commitTessikUploadRequestWithInfo(const QVariantMap &info, Handler handler);
    void finishFaxUploadRequestWithInfo(const QVariantMap &info, Handler handler);
    void finishTessikUploadRequestWithInfo(const QVariantMap &info, Handler handler);
    // The parsed reply of "/data_sources/info" for a fax item (a null id is
    // left out), whatever its "status".
    void fetchFaxInfoWithID(const QString &itemID, Handler handler);
    // fetchCloudItemsWithInfo with {"folder": the encoded folder} at
    // "/app_files/folder" (the cloud items are neither read nor written).
    void fetchPDFCloudItemsWithFolder(const QString &folder, Handler handler);

private:
    struct RefreshResult {
        MemberReply reply;
        bool sent = false;
    };
    // The refresh exchange on the calling worker; one per member at a time.
    // With onlyWhenInvalid, a token made valid meanwhile is taken as it is.
    RefreshResult refreshOnWorker(bool onlyWhenInvalid, const QString &url, const QVariantMap &fields);
    void refresh(bool onlyWhenInvalid, Handler handler);
    void afterTokenLoad(std::function<void()> next);
    // Waits (bounded) on a worker until the start-up token read ended.
    void waitForTokenLoad(std::unique_lock<std::mutex> &lock);
    QString freshnessKey(const QString &pattern) const;
    // A GET of a data-center path with the values percent-encoded into the
    // query, on the calling worker; nothing when no host is set or the
    // request would carry credentials over plain http to another machine.
    std::optional<MemberReply> getOnWorker(const QString &path, const QList<std::pair<QString, QString>> &query,
                                           MemberReply::Rule rule);
    QVariantMap fetchKeptCredentials(const DataSourceCalls::Source &source);

    QPointer<OVServer> m_server;
    std::atomic<bool> m_isActivity{true};
    QVariantMap m_memberInfo;
    QVariantMap m_cloudInfo;
    QVariantMap m_extendInfo;
    double m_memberInfoValidInterval = 60;
    double m_cloudInfoValidInterval = 20;

    mutable std::mutex m_tokenMutex;
    std::condition_variable m_tokenChanged;
    QVariantMap m_tokenInfo;
    bool m_refreshing = false;
    bool m_tokenLoading = false;
    std::vector<std::function<void()>> m_tokenLoadWaiters;
    QVariantList m_cloudItems;
    bool m_hasCloudItems = false;
    QVariantMap m_awsTokenInfo; // under m_tokenMutex
    QVariantMap m_sourceCredentials; // under m_tokenMutex; by store key
    std::optional<QVariantList> m_shareLinks;
    std::optional<QVariantMap> m_convertItems;
};
