#pragma once
// A signed-in member against the scripted service, which also stands in for
// the data center ("/dc") and the file converter ("/cv"); the shared member
// server (the public listings) points at the same places. Helpers read what
// the service received.

#include "tests/member2/MemberFixture.h"

#include <QtCore/QJsonValue>

class GroupedCallsFixture : public MemberFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a call until its completion came.
    MemberOutcome run(const std::function<void(OVMember::Handler)> &call);
    // Runs `work` on a std::thread while the main loop turns; true when it ended.
    static bool onWorker(const std::function<void()> &work);
    // A reply rule with a JSON body; `times` 0: unlimited.
    void replyJson(const QString &method, const QString &path, const QJsonObject &body, int status = 200, int times = 0);
    // The configuration without an application id (or with the fixture's).
    void setAppID(const QString &appID);

    static QString dc(const QString &path) { return QStringLiteral("/dc") + path; }
    static QString cv(const QString &path) { return QStringLiteral("/cv") + path; }

    // The parse_qs values of a key in a record's "query_params" or "form";
    // undefined when absent.
    static QJsonValue values(const QJsonObject &record, const QString &where, const QString &key);

    std::shared_ptr<OVMember> m_member;
};
