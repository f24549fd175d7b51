/*
 * Builds the rows for data-center reads and the helpers that pick results out of their replies.
 * dataCenterRow sets the common rule, step order and values, and the accessors add how a result is
 * kept and what the caller receives. In the rows with a freshness key, kept offers the held
 * result, or nullopt when there is none, and keep stores a new reply and returns the caller's part
 * of it. Both must return the same shape, since the caller is not told which one answered.
 */
#include "app/member/DataCenterCalls.h"

#include "app/member/OVMember.h"

// The rows copy these strings when they are first built, so they should be asked for only after
// static initialisation.
const QString DataCenterCalls::kCloudItemsKey = QStringLiteral("CloudItems(%1)");
const QString DataCenterCalls::kAWSTokenKey = QStringLiteral("AWSToken(%1)");
const QString DataCenterCalls::kCloudItemsPath = QStringLiteral("/app_files/list");
const QString DataCenterCalls::kObjectListPath = QStringLiteral("/app_files/object_list");
const QString DataCenterCalls::kCredentialsPath = QStringLiteral("/file_access_credentials");

namespace {

MemberCallRow dataCenterGet(const QString &path) { return DataCenterCalls::dataCenterRow(QStringLiteral("GET"), path); }

// Wraps the value because a row's result is a map while "data" may be an array. If the reply has
// no "data", the key is still there with an invalid value.
QVariantMap dataOf(const MemberReply &reply)
{
    return {{QStringLiteral("data"), reply.reply().value(QStringLiteral("data"))}};
}

} // namespace

MemberCallRow DataCenterCalls::dataCenterRow(const QString &method, const QString &path, MemberCallRow::Variant variant)
{
    MemberCallRow row;
    row.host = MemberCallRow::Host::DataCenter;
    row.rule = MemberReply::Rule::DataCenterStatus;
    row.steps = MemberCallRow::Steps::TokenThenNetwork;
    row.method = method;
    row.path = path;
    row.variant = variant;
    row.sendAppID = true;
    return row;
}

// A missing level gives an empty map, not an error; callers have to read empty as "no
// credentials".
QVariantMap DataCenterCalls::credentialsOf(const QVariantMap &reply)
{
    return reply.value(QStringLiteral("data")).toMap().value(QStringLiteral("credentials")).toMap();
}

const MemberCallRow &DataCenterCalls::cloudItems()
{
    static const MemberCallRow row = [] {
        MemberCallRow r = dataCenterGet(kCloudItemsPath);
        r.freshnessKey = kCloudItemsKey;
        r.lifetime = [](const OVMember &) { return kCloudItemsLifetime; };
        r.kept = [](const OVMember &member) -> std::optional<QVariantMap> {
            // Asks hasCloudItems instead of testing the list, so whether an empty list counts as
            // held is for the member to say.
            if (!member.hasCloudItems()) return std::nullopt;
            return QVariantMap{{QStringLiteral("data"), member.cloudItems()}};
        };
        r.keep = [](OVMember &member, const MemberReply &reply) -> std::optional<QVariantMap> {
            member.setCloudItems(reply.reply().value(QStringLiteral("data")).toList());
            // Has to follow setCloudItems, or the save would miss the new list.
            member.save();
            return dataOf(reply);
        };
        return r;
    }();
    return row;
}

// Returned by value because the path differs from call to call. With no freshness key and a keep
// that ignores the member, another list cannot replace the member's own cloud items.
MemberCallRow DataCenterCalls::otherList(const QString &path)
{
    MemberCallRow r = dataCenterGet(path);
    r.keep = [](OVMember &, const MemberReply &reply) -> std::optional<QVariantMap> { return dataOf(reply); };
    return r;
}

const MemberCallRow &DataCenterCalls::credentials()
{
    static const MemberCallRow row = [] {
        MemberCallRow r = dataCenterGet(kCredentialsPath);
        r.freshnessKey = kAWSTokenKey;
        r.lifetime = [](const OVMember &) { return kAWSTokenLifetime; };
        r.kept = [](const OVMember &member) -> std::optional<QVariantMap> {
            const QVariantMap held = member.awsTokenInfo();
            // A reply without credentials is stored as an empty map; this test keeps that map from
            // being handed out as a held result for the rest of the 3600 s.
            if (held.isEmpty()) return std::nullopt;
            return held;
        };
        r.keep = [](OVMember &member, const MemberReply &reply) -> std::optional<QVariantMap> {
            const QVariantMap credentials = credentialsOf(reply.reply());
            // No save follows, in contrast to the cloud items.
            member.setAwsTokenInfo(credentials);
            return credentials;
        };
        return r;
    }();
    return row;
}

const MemberCallRow &DataCenterCalls::downloadCheck()
{
    static const MemberCallRow row = [] {
        MemberCallRow r = dataCenterGet(QStringLiteral("/app_files/download"));
        // Narrower than the rule dataCenterRow sets: a "status" of 204 passes there but fails
        // here.
        r.rule = MemberReply::Rule::DataCenterExactly200;
        r.keep = [](OVMember &, const MemberReply &reply) -> std::optional<QVariantMap> {
            return reply.reply().value(QStringLiteral("data")).toMap();
        };
        return r;
    }();
    return row;
}
