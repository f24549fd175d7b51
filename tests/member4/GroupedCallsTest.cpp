// Every grouped call (converter, share links, marketplace, data sources)
// fired at the scripted service: method text, path, parameters present,
// empty or left out, headers, and which part of the reply the completion
// gets.

#include "tests/member4/GroupedCallsFixture.h"

#include "app/member/OVServer.h"
#include "app/member/TokenInfo.h"

#include "platform/net/Reachability.h"

#include <QtCore/QJsonDocument>

namespace {

// Marks in the one reply every case gets: the completion's "mark" tells
// which part of it arrived.
const QJsonObject kReply{
    {"status", 200},
    {"mark", "whole"},
    {"data", QJsonObject{{"mark", "data"},
                         {"credentials", QJsonObject{{"mark", "credentials"}}},
                         {"link_infos", QJsonArray{QJsonObject{{"url_token", "u1"}}}}}}};

using Call = std::function<void(OVMember &, OVMember::Handler)>;

// The mark of a result; "{data}" before it when the result wraps the
// reply's data as {"data": data}.
QString markOf(const QVariantMap &result)
{
    // The top-level mark has to be looked for first: the whole reply also holds a marked "data",
    // so reading the inner mark first would report "{data}data" for it instead of "whole".
    if (result.contains("mark")) return result.value("mark").toString();
    // A result without a top-level mark is read through its "data", so {"data": {"mark": "data"}}
    // becomes "{data}data". An empty result gives just "{data}", which no case expects, so a lost
    // reply shows as a mismatch.
    return QStringLiteral("{data}") + result.value("data").toMap().value("mark").toString();
}

// A public listing as a member call (the member is not used).
template <typename Start>
Call publicCall(Start start)
{
    // The listing's completion takes a reply and an error, while a member handler takes one more
    // argument in front; the inner lambda fills it with nullptr. The handler is captured by copy,
    // so it outlives the call that handed it over.
    return [start](OVMember &, OVMember::Handler handler) {
        start([handler](const QVariantMap &reply, const platform::Error &error) { handler(nullptr, reply, error); });
    };
}

// One row of a table: the call to make, the request it must produce and the part of the reply it
// must deliver. Keys that arrive but stand in neither `sent` nor `absent` are not compared, so a
// row pins only what matters to it. `target` is the strict form, since it also fixes the encoding
// and the order of the keys.
struct Case {
    const char *name;
    QString method; // as it arrived
    QString path;   // without the query
    Call call;
    QString where;        // "query_params", "form" or "json"
    QVariantMap sent;     // key -> value as it arrived (empty text: sent empty)
    QStringList absent;   // keys that must not arrive (in `where` nor in the query)
    QString mark;         // "whole", "data", "credentials" or "{data}data" (see markOf)
    bool jsonHeaders = false;
    QString target = {};  // when given: the request target exactly
};

} // namespace

class GroupedCalls : public GroupedCallsFixture {
protected:
    // Runs the rows in order against the same member, so state that a call leaves in the member
    // carries over to the next row; the service is cleared for each one. A failing ASSERT leaves
    // this function and skips the remaining rows, but the test that called it goes on with its
    // next statement.
    void check(const std::vector<Case> &cases)
    {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            m_service.clear();
            // The HTTP status never decides: the rules read the reply.
            replyJson(c.method, c.path, kReply, 500);
            const MemberOutcome outcome = run([&](OVMember::Handler h) { c.call(*m_member, h); });
            EXPECT_TRUE(outcome.error.isNull()) << outcome.error.domain.toStdString() << " " << outcome.error.code;
            EXPECT_EQ(markOf(outcome.result), c.mark);
            const QJsonArray records = requestsTo(c.path);
            // No record would mean that the call never went out or was answered from something
            // held, two that it was repeated. ASSERT is needed because the first record is read
            // right after.
            ASSERT_EQ(records.size(), 1);
            const QJsonObject record = records[0].toObject();
            EXPECT_EQ(record.value("method").toString(), c.method);
            if (!c.target.isEmpty()) {
                EXPECT_EQ(record.value("target").toString(), c.target);
            }
            for (auto it = c.sent.cbegin(); it != c.sent.cend(); ++it) {
                SCOPED_TRACE(it.key().toStdString());
                // Values in a JSON body keep their type, so a list such as "tag_array" is compared
                // as a list. Form and query values arrive as text, which is why a page given as 2
                // is expected as "2".
                if (c.where == QLatin1String("json")) {
                    EXPECT_EQ(record.value("json").toObject().value(it.key()).toVariant(), it.value());
                } else {
                    const QJsonValue arrived = values(record, c.where, it.key());
                    ASSERT_TRUE(arrived.isArray());
                    // The key's values are compared as a list of exactly one, so a parameter sent
                    // twice fails: "page" arriving as 2 and 2 gives a list of two. An empty text
                    // still counts as one value, which separates "sent empty" from "left out".
                    EXPECT_EQ(arrived.toArray().toVariantList(), QVariantList{it.value()});
                }
            }
            // The query is searched as well as the body, so a key that must stay out of a POST or
            // PUT body may not turn up in the target either. For query rows both lines look at the
            // same object.
            for (const QString &key : c.absent) {
                EXPECT_FALSE(record.value(c.where).toObject().contains(key)) << key.toStdString();
                EXPECT_FALSE(record.value("query_params").toObject().contains(key)) << key.toStdString();
            }
            // A line break followed by four spaces is how an indented JSON document starts each
            // top-level entry; a compact one has no line breaks. A row with this flag needs at
            // least one key in its body, as an empty object has no indented entry.
            if (c.jsonHeaders) {
                EXPECT_EQ(quiblet::test::recordHeader(record, "Content-Type"), "application/json; encoding=utf-8");
                EXPECT_EQ(quiblet::test::recordHeader(record, "Accept"), "application/json");
                EXPECT_TRUE(quiblet::test::recordBody(record).contains("\n    ")) << "pretty-printed";
            }
        }
    }
};

TEST_F(GroupedCalls, ConverterCallsSendTheirOwnValuesAndLeaveMissingOnesOut)
{
    const QStringList member{"access_token", "app_id", "bundle_id", "device_token"};
    // Each converter call adds its own choice of member values: status and remove add the token,
    // list adds the token and "bundle_id", create mission and convert add "app_id" as well. The
    // support-types row without info pins a bare "?" after the path, and the status row without a
    // job id expects "id" to be missing, not empty.
    check({
        {"support types: the info alone, no token", "GET", cv("/api/v1/convert_types"),
         [](OVMember &m, OVMember::Handler h) { m.fetchSupportTypeWithInfo({{"from", "pdf"}}, h); }, "query_params",
         {{"from", "pdf"}}, member, "whole"},
        {"support types without info: no query", "GET", cv("/api/v1/convert_types"),
         [](OVMember &m, OVMember::Handler h) { m.fetchSupportTypeWithInfo({}, h); }, "query_params", {}, member,
         "whole", false, cv("/api/v1/convert_types?")},
        {"create mission: JSON, token first", "POST", cv("/api/v1/create_mission"),
         [](OVMember &m, OVMember::Handler h) { m.commitConvertFileUploadRequestWithInfo({{"name", "a b"}}, h); },
         "json", {{"name", "a b"}, {"access_token", "ACCESS-1"}, {"app_id", "678"}, {"bundle_id", "com.quiblet.test"}},
         {"device_token"}, "whole", true},
        {"convert: a form asked with GET goes out as POST", "POST", cv("/api/v1/convert"),
         [](OVMember &m, OVMember::Handler h) { m.convertFileWithInfo({{"job", "7"}}, h); }, "form",
         {{"job", "7"}, {"access_token", "ACCESS-1"}, {"app_id", "678"}, {"bundle_id", "com.quiblet.test"}},
         {"device_token"}, "whole"},
        {"status", "GET", cv("/api/v1/status"),
         [](OVMember &m, OVMember::Handler h) { m.fetchConvertedFileStatus("j 1", h); }, "query_params",
         {{"id", "j 1"}, {"access_token", "ACCESS-1"}}, {"app_id", "bundle_id", "device_token"}, "whole"},
        {"status without a job id", "GET", cv("/api/v1/status"),
         [](OVMember &m, OVMember::Handler h) { m.fetchConvertedFileStatus(QString(), h); }, "query_params",
         {{"access_token", "ACCESS-1"}}, {"id"}, "whole"},
        {"list", "GET", cv("/api/v1/lists"), [](OVMember &m, OVMember::Handler h) { m.fetchConvertListWithComplention(h); },
         "query_params", {{"access_token", "ACCESS-1"}, {"bundle_id", "com.quiblet.test"}},
         {"app_id", "id", "device_token"}, "whole"},
        {"remove", "GET", cv("/api/v1/remove"), [](OVMember &m, OVMember::Handler h) { m.deleteConvertFile("j2", h); },
         "query_params", {{"id", "j2"}, {"access_token", "ACCESS-1"}}, {"app_id", "bundle_id"}, "whole"},
    });
    // Without an application id the converter leaves "app_id" out.
    setAppID(QStringLiteral(""));
    // This has to follow the table above, because the emptied id stays set for the rest of the
    // test. An empty id must count as missing: "app_id" may not be sent with an empty value, while
    // the token still goes out.
    check({{"convert without app id", "POST", cv("/api/v1/convert"),
            [](OVMember &m, OVMember::Handler h) { m.convertFileWithInfo({}, h); }, "form",
            {{"access_token", "ACCESS-1"}}, {"app_id", "device_token"}, "whole"}});
}

TEST_F(GroupedCalls, AnUnreachableNetworkStopsEachCallAtItsFirstStaleNetworkStep)
{
    // With "NetworkValid" stale and the token expiring, the first of the two
    // steps meets the stale key and runs the reachability test: a token step
    // first (data center, create mission) sends nothing, while a network step
    // first (converter) renews the key, so its refresh goes out unchecked and
    // the call itself stops.
    platform::net::Reachability::setProbe([] { return false; });
    // An empty `sent` means that the call ended before anything left; one entry means that the
    // token refresh went out and the call itself did not.
    struct Row {
        const char *name;
        Call call;
        QStringList sent; // paths in arrival order
    };
    const Row rows[] = {
        {"data center", [](OVMember &m, OVMember::Handler h) { m.fetchCloudItemsWithComplention(h); }, {}},
        {"converter", [](OVMember &m, OVMember::Handler h) { m.fetchConvertedFileStatus("j", h); }, {"/oauth/token"}},
        {"converter create mission",
         [](OVMember &m, OVMember::Handler h) { m.commitConvertFileUploadRequestWithInfo({}, h); }, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Moves the clock on past the previous row, since a network key renewed there could
        // otherwise still be fresh here and the reachability test would not run.
        m_now += 61;
        QVariantMap expiring = m_member->tokenInfo();
        // The expiry lands 60 seconds after the moved clock, close enough for the token to be due
        // for a refresh though it has not expired yet. The other token fields are kept as they
        // are.
        expiring.insert(TokenInfo::kExpireDateKey, m_now + 60);
        m_member->setTokenInfo(expiring);
        m_service.clear();
        replyJson("POST", "/oauth/token", token("ACCESS-2", "REFRESH-2"));
        const MemberOutcome outcome = run([&](OVMember::Handler h) { row.call(*m_member, h); });
        EXPECT_EQ(outcome.error.code, 28673);
        QStringList sent;
        for (const QJsonValue &record : m_service.requests()) sent << record.toObject().value("path").toString();
        EXPECT_EQ(sent, row.sent);
    }
}

TEST_F(GroupedCalls, ShareLinkCallsSendTokenAndAppID)
{
    // In the first target the space and the "&" of the file name are escaped once and the slash is
    // left alone: "dir/a b&c.pdf" becomes "dir/a%20b%26c.pdf". A second pass would turn "%20" into
    // "%2520", and the decoded "project_id" would no longer match. A record without "url_token"
    // still sends its DELETE, with that key left out.
    check({
        {"PDF share link: the file encoded once before the query", "GET", dc("/app_files/download"),
         [](OVMember &m, OVMember::Handler h) { m.fetchPDFSharelinkWithFile("dir/a b&c.pdf", h); }, "query_params",
         {{"project_id", "dir/a b&c.pdf"}, {"access_token", "ACCESS-1"}, {"app_id", "678"}}, {}, "whole", false,
         dc("/app_files/download?access_token=ACCESS-1&app_id=678&project_id=dir/a%20b%26c.pdf")},
        {"share link list", "GET", dc("/share_links/list_by_app"),
         [](OVMember &m, OVMember::Handler h) { m.fetchShareLinksWithHander(h); }, "query_params",
         {{"access_token", "ACCESS-1"}, {"app_id", "678"}}, {}, "whole"},
        {"share link deletion", "DELETE", dc("/app_files/share_link"),
         [](OVMember &m, OVMember::Handler h) { m.removeShareLinkWithURLToken("tok", h); }, "query_params",
         {{"url_token", "tok"}, {"access_token", "ACCESS-1"}, {"app_id", "678"}}, {}, "whole"},
        {"a record without a token sends none", "DELETE", dc("/app_files/share_link"),
         [](OVMember &m, OVMember::Handler h) { m.removeShareLink({{"url", "https://x"}}, h); }, "query_params",
         {{"access_token", "ACCESS-1"}}, {"url_token"}, "whole"},
    });
    // The service is cleared only at the start of a row, so the last row's request, the deletion
    // without a token, is still recorded here. It must be read before the next check() clears it.
    // Its content type has no "; encoding=utf-8", so the `jsonHeaders` flag could not cover it.
    const QJsonObject deletion = requestsTo(dc("/app_files/share_link"))[0].toObject();
    EXPECT_EQ(quiblet::test::recordHeader(deletion, "Content-Type"), "application/json");
    EXPECT_EQ(quiblet::test::recordHeader(deletion, "Accept"), "application/json");
    // Missing values of the share link are left out.
    setAppID(QStringLiteral(""));
    check({{"share link without app id", "GET", dc("/app_files/download"),
            [](OVMember &m, OVMember::Handler h) { m.fetchSharelinkWithInfo({}, h); }, "query_params",
            {{"access_token", "ACCESS-1"}}, {"app_id", "project_id"}, "whole"}});
}

TEST_F(GroupedCalls, MarketplaceCallsBuildTheirPathsAndQueries)
{
    const QVariantMap search{{"field", "all"},
                             {"page", 2},
                             {"search_project_name", "x&y z"},
                             {"search_tag_array", QStringList{"a b", "c&d", "e"}}};
    // Each tag is a repeated "search_tag_array[]" written into the path with its value escaped,
    // "c&d" as "c%26d". As the path then already holds a "?", the other parameters have to be
    // joined with "&"; a second "?" would become part of the last tag.
    const QString tagged = dc("/v2/app_files/list?search_tag_array[]=a%20b&search_tag_array[]=c%26d&search_tag_array[]=e");
    // Without info the note list sends "field" and "search_project_name" empty and "page" as 0,
    // but no tag key at all. The scope call puts its values into the query of a PUT, the tags call
    // into a JSON body. Both download-info calls must yield the same request.
    check({
        {"note list: tags in the path, the query after &", "GET", dc("/v2/app_files/list"),
         [search](OVMember &m, OVMember::Handler h) { m.fetchNoteItemsWithInfo(search, h); }, "query_params",
         {{"field", "all"}, {"page", "2"}, {"search_project_name", "x&y z"}, {"access_token", "ACCESS-1"},
          {"app_id", "678"}},
         {}, "data", false,
         tagged + "&access_token=ACCESS-1&app_id=678&field=all&page=2&search_project_name=x%26y%20z"},
        {"note list without info: empty field, page 0", "GET", dc("/v2/app_files/list"),
         [](OVMember &m, OVMember::Handler h) { m.fetchNoteItemsWithInfo({}, h); }, "query_params",
         {{"field", ""}, {"page", "0"}, {"search_project_name", ""}}, {"search_tag_array[]"}, "data", false,
         dc("/v2/app_files/list?access_token=ACCESS-1&app_id=678&field=&page=0&search_project_name=")},
        {"one tag: ? then &", "GET", dc("/v2/app_files/list"),
         [](OVMember &m, OVMember::Handler h) { m.fetchNoteItemsWithInfo({{"search_tag_array", QStringList{"t"}}}, h); },
         "query_params", {{"search_tag_array[]", "t"}}, {}, "data"},
        {"user tags", "GET", dc("/v2/tag_list/user"),
         [](OVMember &m, OVMember::Handler h) { m.fetchUserTagListWithComplention(h); }, "query_params",
         {{"access_token", "ACCESS-1"}, {"app_id", "678"}}, {}, "whole"},
        {"delete user tag", "DELETE", dc("/v2/user/tag_list"),
         [](OVMember &m, OVMember::Handler h) { m.deleteUserTag("t&1", h); }, "query_params",
         {{"delete_tag", "t&1"}, {"access_token", "ACCESS-1"}}, {}, "whole"},
        {"delete no tag: empty", "DELETE", dc("/v2/user/tag_list"),
         [](OVMember &m, OVMember::Handler h) { m.deleteUserTag(QString(), h); }, "query_params", {{"delete_tag", ""}},
         {}, "whole"},
        {"scope", "PUT", dc("/v2/app_files/scope"),
         [](OVMember &m, OVMember::Handler h) { m.updateCloudItemScope("p1", "public", h); }, "query_params",
         {{"project_id", "p1"}, {"scope", "public"}, {"access_token", "ACCESS-1"}, {"app_id", "678"}}, {}, "whole"},
        {"tags: JSON body", "PUT", dc("/v2/app_files/tags"),
         [](OVMember &m, OVMember::Handler h) { m.updateCloudItemTags("p1", {"a", "b c"}, h); }, "json",
         {{"project_id", "p1"}, {"tag_array", QVariantList{"a", "b c"}}, {"access_token", "ACCESS-1"}, {"app_id", "678"}},
         {}, "whole", true},
        {"download info of a marketplace item", "GET", dc("/v2/materials/project/download_info"),
         [](OVMember &m, OVMember::Handler h) { m.fetchDownloadInfoForPagelynItem("m 1", h); }, "query_params",
         {{"material_project_id", "m 1"}, {"access_token", "ACCESS-1"}, {"app_id", "678"}}, {}, "whole"},
        {"download info of a cloud item: the same request", "GET", dc("/v2/materials/project/download_info"),
         [](OVMember &m, OVMember::Handler h) { m.fetchDownloadInfoForCloudItem("m 1", h); }, "query_params",
         {{"material_project_id", "m 1"}, {"access_token", "ACCESS-1"}, {"app_id", "678"}}, {}, "whole"},
        {"marketplace mission: form, %llu size", "POST", dc("/v2/missions"),
         [](OVMember &m, OVMember::Handler h) {
             // The largest unsigned 64-bit value, 2^64 - 1, shows that the size is not printed as
             // a signed number, which would give -1. The null reference id is expected as an empty
             // "reference_id", not left out.
             m.commitPagelynUploadRequestWithCloudID("c1", QString(), Q_UINT64_C(18446744073709551615), h);
         },
         "form", {{"project_id", "c1"}, {"project_size", "18446744073709551615"}, {"reference_id", ""},
                  {"access_token", "ACCESS-1"}, {"app_id", "678"}},
         {}, "data"},
        {"finish with 12 pages: in the path, not the body", "PUT", dc("/v2/missions/m7"),
         [](OVMember &m, OVMember::Handler h) {
             // "missionId" is used for the path and also stays in the body, while "pages_num"
             // moves: 12 leaves the body and becomes "other_infos[pages_num]=12" in the target.
             // Only a positive count does this; the 0 and "-3" of the rows below are dropped from
             // the body and add no query.
             m.finishPagelynUploadRequestWithInfo({{"missionId", "m7"}, {"pages_num", 12}, {"title", "t"}}, h);
         },
         "json", {{"missionId", "m7"}, {"title", "t"}, {"platform", "Mac"}, {"access_token", "ACCESS-1"}},
         {"pages_num"}, "whole", true, dc("/v2/missions/m7?other_infos[pages_num]=12")},
        {"finish with 0 pages: no query", "PUT", dc("/v2/missions/m8"),
         [](OVMember &m, OVMember::Handler h) { m.finishPagelynUploadRequestWithInfo({{"missionId", "m8"}, {"pages_num", 0}}, h); },
         "json", {{"missionId", "m8"}}, {"pages_num", "other_infos[pages_num]"}, "whole", true, dc("/v2/missions/m8")},
        {"finish with -3 pages: no query", "PUT", dc("/v2/missions/m9"),
         [](OVMember &m, OVMember::Handler h) { m.finishPagelynUploadRequestWithInfo({{"missionId", "m9"}, {"pages_num", "-3"}}, h); },
         "json", {{"missionId", "m9"}}, {"pages_num"}, "whole", true, dc("/v2/missions/m9")},
    });
}

TEST_F(GroupedCalls, PublicListingsSendTheAppIDAndNoToken)
{
    m_member->logout(); // nobody needs to be signed in
    const QStringList noToken{"access_token"};
    // The item list shares its path with the member's note list but hands over the whole reply,
    // where the member call gives its data. Of these listings only the items of a type are
    // unwrapped to "data".
    check({
        {"items with tags", "GET", dc("/v2/app_files/list"),
         publicCall([](auto done) {
             OVServer::fetchPagelynItemsWithInfo({{"search_tag_array", QStringList{"a"}}, {"page", 3}}, done);
         }),
         "query_params", {{"app_id", "678"}, {"page", "3"}, {"field", ""}, {"search_tag_array[]", "a"}}, noToken,
         "whole"},
        {"types", "GET", dc("/v2/materials/official_list_info"),
         publicCall([](auto done) { OVServer::fetchPagelynTypesWithComplention(done); }), "query_params",
         {{"app_id", "678"}}, noToken, "whole"},
        {"items of a type: the reply's data", "GET", dc("/v2/materials/official_scope_list"),
         publicCall([](auto done) { OVServer::fetchPagelynItemsForType("t 1", 4, done); }), "query_params",
         {{"app_id", "678"}, {"scope", "t 1"}, {"page", "4"}}, noToken, "data"},
        {"recommended tags", "GET", dc("/v2/tag_list/recommend"),
         publicCall([](auto done) { OVServer::fetchRecommentTagListWithComplention(done); }), "query_params",
         {{"app_id", "678"}}, noToken, "whole"},
        {"hot tags", "GET", dc("/v2/tag_list/hot"),
         publicCall([](auto done) { OVServer::fetchHotTagListWithComplention(done); }), "query_params",
         {{"app_id", "678"}}, noToken, "whole"},
    });
}

TEST_F(GroupedCalls, DataSourceCallsAskForTheirSourceGroup)
{
    const QVariantMap member{{"access_token", "ACCESS-1"}, {"app_id", "678"}};
    auto with = [&member](QVariantMap values) {
        values.insert(member);
        return values;
    };
    // A missing value is treated differently per call: a null group is sent as an empty
    // "source_group", a null fax id leaves "project_id" out. The fax credentials row asks for the
    // same group as the first row and must still send its own request, so the earlier answer may
    // not serve it. The folder call wraps the reply's data again as {"data": data}.
    check({
        {"credentials of a group: the whole reply", "GET", dc("/data_source_access_credentials"),
         [](OVMember &m, OVMember::Handler h) { m.fetchPDFTokenInfoWithType("fax", h); }, "query_params",
         with({{"source_group", "fax"}}), {}, "whole"},
        {"credentials without a group: empty", "GET", dc("/data_source_access_credentials"),
         [](OVMember &m, OVMember::Handler h) { m.fetchPDFTokenInfoWithType(QString(), h); }, "query_params",
         with({{"source_group", ""}}), {}, "whole"},
        {"fax credentials", "GET", dc("/data_source_access_credentials"),
         [](OVMember &m, OVMember::Handler h) { m.fetchFaxTokenInfoWithHander(h); }, "query_params",
         with({{"source_group", "fax"}}), {}, "credentials"},
        {"Tessik credentials", "GET", dc("/data_source_access_credentials"),
         [](OVMember &m, OVMember::Handler h) { m.fetchTessikTokenInfoWithHander(h); }, "query_params",
         with({{"source_group", "tessik"}}), {}, "credentials"},
        {"fax item", "GET", dc("/data_sources/info"),
         [](OVMember &m, OVMember::Handler h) { m.fetchFaxInfoWithID("f 1", h); }, "query_params",
         with({{"source_group", "fax"}, {"project_id", "f 1"}}), {}, "whole"},
        {"fax item without id", "GET", dc("/data_sources/info"),
         [](OVMember &m, OVMember::Handler h) { m.fetchFaxInfoWithID(QString(), h); }, "query_params",
         with({{"source_group", "fax"}}), {"project_id"}, "whole"},
        {"fax mission", "POST", dc("/missions"),
         [](OVMember &m, OVMember::Handler h) { m.commitFaxUploadRequestWithInfo({{"project_id", "f"}}, h); }, "form",
         with({{"project_id", "f"}}), {}, "data"},
        {"Tessik mission", "POST", dc("/missions"),
         [](OVMember &m, OVMember::Handler h) { m.commitTessikUploadRequestWithInfo({{"project_id", "t"}}, h); },
         "form", with({{"project_id", "t"}}), {}, "data"},
        {"fax mission closed", "PUT", dc("/missions/5"),
         [](OVMember &m, OVMember::Handler h) { m.finishFaxUploadRequestWithInfo({{"id", "5"}}, h); }, "json",
         with({{"id", "5"}, {"platform", "Mac"}}), {}, "whole", true},
        {"Tessik mission closed", "PUT", dc("/missions/6"),
         [](OVMember &m, OVMember::Handler h) { m.finishTessikUploadRequestWithInfo({{"id", "6"}}, h); }, "json",
         with({{"id", "6"}}), {}, "whole", true},
        {"PDF folder: encoded once", "GET", dc("/app_files/folder"),
         [](OVMember &m, OVMember::Handler h) { m.fetchPDFCloudItemsWithFolder("a b", h); }, "query_params",
         with({{"folder", "a b"}}), {}, "{data}data"},
    });
}
