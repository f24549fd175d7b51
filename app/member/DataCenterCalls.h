#pragma once
// The rows of the member-call table for the data-center reads (see
// MemberCallRow): the cloud item list, the storage credentials and the
// download check. Every data-center call is judged by the reply's "status"
// alone and takes the token before "NetworkValid". Results that are arrays
// reach the completion as {"data": array}.

#include "app/member/MemberCallRow.h"

class DataCenterCalls {
public:
    DataCenterCalls() = delete;

    // Keys of kept results; "%1" is the member's account.
    static const QString kCloudItemsKey; // "CloudItems(%1)"
    static const QString kAWSTokenKey;   // "AWSToken(%1)"
    static constexpr double kCloudItemsLifetime = 20;
    static constexpr double kAWSTokenLifetime = 3600;

    static const QString kCloudItemsPath; // "/app_files/list"
    static const QString kObjectListPath; // "/app_files/object_list"
    static const QString kCredentialsPath; // "/file_access_credentials"

    // A data-center row: judged by "status", the token before
    // "NetworkValid", "app_id" sent.
    static MemberCallRow dataCenterRow(const QString &method, const QString &path,
                                       MemberCallRow::Variant variant = MemberCallRow::Variant::Append);
    // The credentials a reply carries (data -> credentials).
    static QVariantMap credentialsOf(const QVariantMap &reply);

    // GET "/app_files/list": the reply's data replaces the member's cloud
    // items (saved), fresh for 20 s.
    static const MemberCallRow &cloudItems();
    // GET at another path or with extra query values: the reply's data is
    // handed on and the cloud items are neither read nor written.
    static MemberCallRow otherList(const QString &path);
    // GET "/file_access_credentials" (exactly "access_token" and "app_id"):
    // data -> credentials kept 3600 s in memory.
    static const MemberCallRow &credentials();
    // GET "/app_files/download" with "project_id" ("status" exactly 200).
    static const MemberCallRow &downloadCheck();
};
