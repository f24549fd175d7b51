#pragma once
// The object list of one cloud item: "/app_files/object_list" asked page
// after page ("next_token_value" of the page before), the "list" entries
// joined in page order. Outside the freshness gate and the reachability
// test; missing values are left out; only a "status" of 200 counts.
//
// The paging ends with the keys when a reply brings no token or an empty
// one, and fails (earlier pages dropped) on any failed page, a member
// signed out meanwhile, a token that repeats one seen before, or a
// thousandth page. Main thread.

#include "app/member/OVMember.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <memory>

class CloudObjectListing : public std::enable_shared_from_this<CloudObjectListing> {
public:
    static constexpr int kMaxPages = 1000;
    // The error of a listing whose service never lets it end.
    static platform::Error endlessPagingError(int code);
    static constexpr int kRepeatedToken = 1;
    static constexpr int kTooManyPages = 2;

    static void start(const std::shared_ptr<OVMember> &member, const QString &projectID, const QString &bucketName,
                      OVMember::Handler completion);

    CloudObjectListing(std::shared_ptr<OVMember> member, QString projectID, QString bucketName,
                       OVMember::Handler completion);

private:
    void requestPage(const QString &token);
    void answer(const MemberReply &reply);
    void fail(const platform::Error &error);

    std::shared_ptr<OVMember> m_member;
    QString m_projectID;
    QString m_bucketName;
    OVMember::Handler m_completion;
    QString m_accessToken;
    QVariantList m_keys;
    QSet<QString> m_seenTokens;
    int m_pages = 0;
};
