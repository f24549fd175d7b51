/*
 * Builds the rows for data-source credentials and fax item information on top of the common
 * data-center row. A Source ties a group to the key its credentials are stored under and the key
 * of their freshness, so one keptCredentials serves both groups. The direct credentials row keeps
 * nothing with the member.
 */
#include "app/member/DataSourceCalls.h"

#include "app/member/DataCenterCalls.h"
#include "app/member/OVMember.h"

const QString DataSourceCalls::kCredentialsPath = QStringLiteral("/data_source_access_credentials");

const DataSourceCalls::Source &DataSourceCalls::fax()
{
    static const Source source{QStringLiteral("fax"), QStringLiteral("FaxTokenInfo"), QStringLiteral("FaxToken(%1)"),
                               false};
    return source;
}

const DataSourceCalls::Source &DataSourceCalls::tessik()
{
    // The last value is onlyStatus200, the one setting besides the names in which the two sources
    // differ; keptCredentials does not read it.
    static const Source source{QStringLiteral("tessik"), QStringLiteral("TessikTokenInfo"),
                               QStringLiteral("TessikToken(%1)"), true};
    return source;
}

const MemberCallRow &DataSourceCalls::credentials()
{
    static const MemberCallRow row = [] {
        MemberCallRow r = DataCenterCalls::dataCenterRow(QStringLiteral("GET"), kCredentialsPath);
        r.replyOnFailure = true;
        return r;
    }();
    return row;
}

// Makes a new row on each call, since keys depend on the source. It does not set "source_group";
// that value has to come with the call.
MemberCallRow DataSourceCalls::keptCredentials(const Source &source)
{
    MemberCallRow r = DataCenterCalls::dataCenterRow(QStringLiteral("GET"), kCredentialsPath);
    r.freshnessKey = source.freshnessKey;
    r.lifetime = [](const OVMember &) { return kCredentialsLifetime; };
    // The store key is captured by value, so the row stays usable after the Source passed in is
    // gone.
    r.kept = [key = source.storeKey](const OVMember &member) -> std::optional<QVariantMap> {
        const QVariantMap held = member.sourceCredentials(key);
        // Empty means nothing held, so a reply that brought no credentials does not pass for a
        // kept result.
        if (held.isEmpty()) return std::nullopt;
        return held;
    };
    r.keep = [key = source.storeKey](OVMember &member, const MemberReply &reply) -> std::optional<QVariantMap> {
        const QVariantMap credentials = DataCenterCalls::credentialsOf(reply.reply());
        member.setSourceCredentials(key, credentials);
        return credentials;
    };
    return r;
}

const MemberCallRow &DataSourceCalls::faxInfo()
{
    static const MemberCallRow row = [] {
        MemberCallRow r = DataCenterCalls::dataCenterRow(QStringLiteral("GET"), QStringLiteral("/data_sources/info"));
        // Replaces the status rule, so a reply with a "status" of 404 still reaches the caller as
        // parsed.
        r.rule = MemberReply::Rule::AnyReply;
        return r;
    }();
    return row;
}
