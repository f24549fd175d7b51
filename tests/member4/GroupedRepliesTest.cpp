// How the grouped calls judge replies (no test for the converter and the fax
// item, "status" for the rest, the HTTP status as the share-link error) and
// what they hold: the converter list and the share links for 20 s, the
// share links shortened by deletions, and the note list that never reads or
// writes the cloud item list.

#include "tests/member4/GroupedCallsFixture.h"

#include "app/member/OVServer.h"

namespace {

// The HTTP status and the body are set apart so that the origin of an error's code shows: HTTP 200
// with {"status":500} gives 200 where the HTTP status is the code and 500 where the JSON status
// is.
struct RuleCase {
    const char *name;
    QString method;
    QString path;
    std::function<void(OVMember &, OVMember::Handler)> call;
    int httpStatus;
    QString body;
    int code;             // -1: success
    QVariantMap userInfo; // of the error
    bool resultOnFailure; // the parsed reply reaches the completion with the error
};

} // namespace

class GroupedReplies : public GroupedCallsFixture {};

TEST_F(GroupedReplies, EachGroupJudgesItsRepliesByItsOwnRule)
{
    const QVariantMap status500{{"status", 500}};
    const QVariantMap status404{{"status", 404}};
    // A reply without "status" fails with code 0 even when HTTP says 200 and the body has "code":
    // 200, while a body status of 201 passes under HTTP 500. The two credentials rows get the same
    // request and reply and differ only in whether the reply reaches the completion along with the
    // error.
    const std::vector<RuleCase> cases{
        {"converter list: a failure in the reply is a result", "GET", cv("/api/v1/lists"),
         [](OVMember &m, OVMember::Handler h) { m.fetchConvertListWithComplention(h); }, 200, R"({"status":500})", -1,
         {}, false},
        {"converter: no JSON is an empty result", "POST", cv("/api/v1/create_mission"),
         [](OVMember &m, OVMember::Handler h) { m.commitConvertFileUploadRequestWithInfo({}, h); }, 503, "busy", -1,
         {}, false},
        {"fax item: any status is a result", "GET", dc("/data_sources/info"),
         [](OVMember &m, OVMember::Handler h) { m.fetchFaxInfoWithID("f", h); }, 200, R"({"status":500})", -1, {},
         false},
        {"share link list: HTTP status as the code, the reply under info", "GET", dc("/share_links/list_by_app"),
         [](OVMember &m, OVMember::Handler h) { m.fetchShareLinksWithHander(h); }, 200, R"({"status":500})", 200,
         {{"info", status500}}, false},
        {"share link deletion: HTTP status as the code, the reply as details", "DELETE", dc("/app_files/share_link"),
         [](OVMember &m, OVMember::Handler h) { m.removeShareLinkWithURLToken("u", h); }, 410, R"({"status":404})",
         410, status404, false},
        {"share link: 201 counts", "GET", dc("/app_files/download"),
         [](OVMember &m, OVMember::Handler h) { m.fetchSharelinkWithInfo({}, h); }, 500, R"({"status":201})", -1, {},
         false},
        {"note list: the JSON status as the code", "GET", dc("/v2/app_files/list"),
         [](OVMember &m, OVMember::Handler h) { m.fetchNoteItemsWithInfo({}, h); }, 200, R"({"status":404})", 404,
         status404, false},
        {"note list: no status is 0", "GET", dc("/v2/app_files/list"),
         [](OVMember &m, OVMember::Handler h) { m.fetchNoteItemsWithInfo({}, h); }, 200, R"({"code":200})", 0,
         {{"code", 200}}, false},
        {"public hot tags: the JSON status as the code", "GET", dc("/v2/tag_list/hot"),
         [](OVMember &, OVMember::Handler h) {
             OVServer::fetchHotTagListWithComplention(
                 [h](const QVariantMap &r, const platform::Error &e) { h(nullptr, r, e); });
         },
         200, R"({"status":404})", 404, status404, false},
        {"credentials: the reply travels with the error", "GET", dc("/data_source_access_credentials"),
         [](OVMember &m, OVMember::Handler h) { m.fetchPDFTokenInfoWithType("fax", h); }, 200, R"({"status":500})",
         500, status500, true},
        {"kept credentials: no result on failure", "GET", dc("/data_source_access_credentials"),
         [](OVMember &m, OVMember::Handler h) { m.fetchFaxTokenInfoWithHander(h); }, 200, R"({"status":500})", 500,
         status500, false},
    };
    for (const RuleCase &c : cases) {
        SCOPED_TRACE(c.name);
        m_service.clear();
        // The body is given as raw text, because one row answers with "busy", which is not JSON,
        // and the HTTP status changes from row to row.
        m_service.respond({{"method", c.method}, {"path", c.path}, {"status", c.httpStatus}, {"body", c.body}});
        const MemberOutcome outcome = run([&](OVMember::Handler h) { c.call(*m_member, h); });
        // One request also proves that the judged reply came from the service and not from
        // something held since an earlier row.
        ASSERT_EQ(requestsTo(c.path).size(), 1);
        // A success is checked only for the absence of an error; `userInfo` and `resultOnFailure`
        // describe failures.
        if (c.code < 0) {
            EXPECT_TRUE(outcome.error.isNull()) << outcome.error.code;
            continue;
        }
        EXPECT_EQ(outcome.error.code, c.code);
        // The domain is the reply text just as it was sent, while `userInfo` holds it parsed, for
        // the share link list one level down under "info".
        EXPECT_EQ(outcome.error.domain, c.body);
        EXPECT_EQ(outcome.error.userInfo, c.userInfo);
        // One comparison covers both kinds of row: with `resultOnFailure` set the result must hold
        // something, otherwise it must be empty.
        EXPECT_EQ(outcome.result.isEmpty(), !c.resultOnFailure);
    }
    // The converter list reply is held whatever it says.
    const QVariantMap heldList{{"status", 500}};
    // Compared after the whole table, so the later rows, the converter's create mission among
    // them, must have left the first row's list in place.
    EXPECT_EQ(m_member->convertItems(), heldList);
}

TEST_F(GroupedReplies, ConverterListAndShareLinksAreHeldFor20Seconds)
{
    struct HeldCase {
        const char *name;
        QString path;
        std::function<void(OVMember &, OVMember::Handler)> call;
        std::function<bool(OVMember &)> invalidate;
        QJsonObject reply;
        QVariantMap held; // what a held answer gives
    };
    const QJsonObject links{{"status", 200},
                            {"data", QJsonObject{{"link_infos", QJsonArray{QJsonObject{{"url_token", "u1"}}}}}}};
    // The held form need not equal the fresh one. The converter list comes back as it was, but a
    // held answer for the share links is {"data": [links]}, where the fresh reply has {"data":
    // {"link_infos": [links]}}.
    const std::vector<HeldCase> cases{
        {"converter list", cv("/api/v1/lists"), [](OVMember &m, OVMember::Handler h) { m.fetchConvertListWithComplention(h); },
         [](OVMember &m) { return m.invalidConvertListCache(); }, QJsonObject{{"items", QJsonArray{1, 2}}},
         QVariantMap{{"items", QVariantList{1, 2}}}},
        {"share links", dc("/share_links/list_by_app"), [](OVMember &m, OVMember::Handler h) { m.fetchShareLinksWithHander(h); },
         [](OVMember &m) { return m.invalidShareLinksCache(); }, links,
         QVariantMap{{"data", QVariantList{QVariantMap{{"url_token", "u1"}}}}}},
    };
    for (const HeldCase &c : cases) {
        SCOPED_TRACE(c.name);
        m_service.clear();
        replyJson("GET", c.path, c.reply);
        const MemberOutcome fresh = run([&](OVMember::Handler h) { c.call(*m_member, h); });
        EXPECT_EQ(fresh.result, c.reply.toVariantMap()) << "a fresh answer is the whole reply";
        // The test moves its own clock, so nothing waits. At 19 seconds the answer is still held
        // and the count stays at one; at 19 + 1 = 20 the next fetch must go out, so an answer
        // exactly 20 seconds old is already too old.
        m_now += 19;
        EXPECT_EQ(run([&](OVMember::Handler h) { c.call(*m_member, h); }).result, c.held);
        EXPECT_EQ(requestsTo(c.path).size(), 1);
        m_now += 1;
        run([&](OVMember::Handler h) { c.call(*m_member, h); });
        EXPECT_EQ(requestsTo(c.path).size(), 2);
        // The clock has not moved since the second request, so that answer is still fresh and only
        // the invalidation can cause the third.
        EXPECT_TRUE(c.invalidate(*m_member));
        run([&](OVMember::Handler h) { c.call(*m_member, h); });
        EXPECT_EQ(requestsTo(c.path).size(), 3);
    }
}

TEST_F(GroupedReplies, DeletionsShortenTheHeldShareLinks)
{
    const QVariantMap a{{"url_token", "t1"}, {"url", "a"}};
    const QVariantMap b{{"url_token", "t1"}, {"url", "b"}};
    const QVariantMap c{{"url_token", "t2"}, {"url", "c"}};
    replyJson("DELETE", dc("/app_files/share_link"), {{"status", 200}});
    struct Step {
        const char *name;
        std::function<void()> act;
        QVariantList left;
    };
    // The steps build on each other and must run in this order: {a, b, c} stays whole, {c} is left
    // once "t1" has taken both of its records away, and then nothing is left.
    const std::vector<Step> steps{
        {"a token no record holds succeeds and changes nothing",
         [&] { EXPECT_TRUE(run([&](OVMember::Handler h) { m_member->removeShareLinkWithURLToken("zz", h); }).error.isNull()); },
         {a, b, c}},
        {"a token two records share removes both",
         [&] { run([&](OVMember::Handler h) { m_member->removeShareLink(a, h); }); }, {c}},
        {"the cache alone, by record", [&] { m_member->removeCacheShareLink(c); }, {}},
    };
    m_member->setShareLinks({a, b, c});
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        // An empty list and no list at all are different outcomes. value_or turns the second into
        // {"none"}, which no step expects, so the last step must leave a held list that is empty.
        EXPECT_EQ(m_member->shareLinks().value_or(QVariantList{"none"}), step.left);
    }
    // A failed deletion leaves the links as they are.
    m_member->setShareLinks({a});
    m_service.clear();
    replyJson("DELETE", dc("/app_files/share_link"), {{"status", 500}});
    EXPECT_FALSE(run([&](OVMember::Handler h) { m_member->removeShareLinkWithURLToken("t1", h); }).error.isNull());
    // The token "t1" does match the held record, so it is the failed reply alone that keeps it.
    EXPECT_EQ(m_member->shareLinks(), QVariantList{a});
}

TEST_F(GroupedReplies, TheNoteListNeitherReadsNorWritesTheCloudItems)
{
    replyJson("GET", dc("/app_files/list"), {{"status", 200}, {"data", QJsonArray{QJsonObject{{"project_id", "p1"}}}}});
    replyJson("GET", dc("/v2/app_files/list"),
              {{"status", 200}, {"data", QJsonObject{{"list", QJsonArray{QJsonObject{{"project_id", "n1"}}}}}}});
    replyJson("GET", dc("/app_files/folder"), {{"status", 200}, {"data", QJsonArray{"f"}}});
    run([&](OVMember::Handler h) { m_member->fetchCloudItemsWithComplention(h); });
    // Taken before the note list and folder calls and compared after them, so a write by either
    // would show.
    const QVariantList cloud = m_member->cloudItems();
    // Two passes, because an answer held after the first would show only on the second, as a
    // missing request.
    for (int i = 0; i < 2; ++i) {
        const MemberOutcome notes = run([&](OVMember::Handler h) {
            m_member->fetchNoteItemsWithInfo({{"field", "current_user_all_file"}}, h);
        });
        EXPECT_EQ(notes.result.value("list").toList().size(), 1);
        EXPECT_EQ(notes.result.value("list").toList().value(0).toMap().value("project_id"), "n1");
    }
    EXPECT_EQ(requestsTo(dc("/v2/app_files/list")).size(), 2) << "never answered from the cloud items";
    const MemberOutcome folder = run([&](OVMember::Handler h) { m_member->fetchPDFCloudItemsWithFolder("x", h); });
    EXPECT_EQ(folder.result.value("data").toList(), QVariantList{"f"});
    EXPECT_EQ(m_member->cloudItems(), cloud);
}

TEST_F(GroupedReplies, SignedOutMembersSendNothing)
{
    m_member->logout();
    // Cleared after the logout, so that a request sent by the logout itself would not count
    // against the calls below.
    m_service.clear();
    const std::vector<std::function<void(OVMember::Handler)>> calls{
        [&](OVMember::Handler h) { m_member->fetchUserTagListWithComplention(h); },
        [&](OVMember::Handler h) { m_member->fetchNoteItemsWithInfo({}, h); },
        [&](OVMember::Handler h) { m_member->fetchConvertListWithComplention(h); },
        [&](OVMember::Handler h) { m_member->fetchShareLinksWithHander(h); },
        [&](OVMember::Handler h) { m_member->fetchFaxTokenInfoWithHander(h); },
    };
    for (const auto &call : calls) EXPECT_EQ(run(call).error.code, 8193);
    // Filled beforehand, so that an empty map can only come from what the call returned. The
    // ASSERT keeps the map from being judged when the work on the worker did not succeed.
    QVariantMap fax{{"x", 1}};
    ASSERT_TRUE(onWorker([&] { fax = m_member->fetchFaxTokenInfo(); }));
    EXPECT_TRUE(fax.isEmpty());
    EXPECT_TRUE(m_service.requests().isEmpty());
}
