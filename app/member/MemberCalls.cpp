/*
 * Builds the member-call rows as data; nothing here sends a request. Each row is a function-local
 * static filled by a lambda on first use and then handed out by const reference, so all callers
 * share one unchanging instance. The profile and quota rows carry a freshness key with its
 * lifetime, kept and keep functions, while the others start from accountCall and adjust single
 * fields. The member is changed only inside the keep functions, which receive a judged reply and
 * return the result for the completion.
 */
#include "app/member/MemberCalls.h"

#include "app/member/OVMember.h"

// Rows copy these keys when they are first built, so no row may be asked for while another file's
// statics are still being set up: it could copy a key that is still empty, and an empty key means
// nothing is kept.
const QString MemberCalls::kMemberInfoKey = QStringLiteral("MemberInfo(%1)");
const QString MemberCalls::kCloudInfoKey = QStringLiteral("CloudInfo(%1)");

namespace {

using Host = MemberCallRow::Host;
using Rule = MemberReply::Rule;
using Steps = MemberCallRow::Steps;
using Variant = MemberCallRow::Variant;

// An empty map stands for "no record yet" and must not pass for a kept result.
std::optional<QVariantMap> presentOrNothing(const QVariantMap &record)
{
    if (record.isEmpty()) return std::nullopt;
    return record;
}

// The five account calls hand a failed reply on with the error and never
// run the reachability test.
MemberCallRow accountCall(const char *method, const char *path, Variant variant, Rule rule)
{
    // Fields not set here stay at the row's defaults: member host, token before network, access
    // token sent, no freshness key.
    MemberCallRow row;
    row.method = QLatin1String(method);
    row.path = QLatin1String(path);
    row.variant = variant;
    row.rule = rule;
    row.reachability = false;
    row.replyOnFailure = true;
    return row;
}

} // namespace

const MemberCallRow &MemberCalls::memberInfo()
{
    static const MemberCallRow row = [] {
        MemberCallRow r;
        // Differs from the default order, which gets the token first.
        r.steps = Steps::NetworkThenToken;
        r.method = QStringLiteral("GET");
        r.path = QStringLiteral("/api/v1/member_info");
        r.freshnessKey = kMemberInfoKey;
        r.lifetime = [](const OVMember &member) { return member.memberInfoValidInterval(); };
        r.kept = [](const OVMember &member) { return presentOrNothing(member.memberInfo()); };
        r.keep = [](OVMember &member, const MemberReply &reply) -> std::optional<QVariantMap> {
            const QVariant info = reply.reply().value(QStringLiteral("info"));
            // A missing "info", or one that is a list or text, ends the call here, before the
            // member is touched, so the old profile survives a malformed reply.
            if (info.typeId() != QMetaType::QVariantMap) return std::nullopt;
            member.setMemberInfo(info.toMap());
            member.save();
            // Read back from the member, so a fresh result and a kept one come through the same
            // accessor.
            return member.memberInfo();
        };
        return r;
    }();
    return row;
}

const MemberCallRow &MemberCalls::cloudInfo()
{
    static const MemberCallRow row = [] {
        MemberCallRow r;
        r.host = Host::DataCenter;
        r.rule = Rule::MemberCode;
        r.method = QStringLiteral("GET");
        r.path = QStringLiteral("/user_info");
        r.sendAppID = true;
        r.replyOnFailure = true;
        r.freshnessKey = kCloudInfoKey;
        r.lifetime = [](const OVMember &member) { return member.cloudInfoValidInterval(); };
        r.kept = [](const OVMember &member) { return presentOrNothing(member.cloudInfo()); };
        r.keep = [](OVMember &member, const MemberReply &reply) -> std::optional<QVariantMap> {
            const QVariant data = reply.reply().value(QStringLiteral("data"));
            // Same guard as for the profile: without a "data" object the stored quota record stays
            // as it was.
            if (data.typeId() != QMetaType::QVariantMap) return std::nullopt;
            member.setCloudInfo(data.toMap());
            member.save();
            return member.cloudInfo();
        };
        return r;
    }();
    return row;
}

const MemberCallRow &MemberCalls::verifyEmail()
{
    static const MemberCallRow row = [] {
        MemberCallRow r = accountCall("POST", "/api/v2/verification/send_confirmation_instructions", Variant::Form,
                                      Rule::MemberCode);
        r.sendClient = true;
        // With no freshness key set, keep serves only for its effect on the member. It returns a
        // value whatever the reply holds, so this call cannot fail for a missing record.
        r.keep = [](OVMember &member, const MemberReply &reply) -> std::optional<QVariantMap> {
            member.invalidOfflineMemberInfo();
            return reply.reply();
        };
        return r;
    }();
    return row;
}

const MemberCallRow &MemberCalls::updateInfo()
{
    static const MemberCallRow row = [] {
        MemberCallRow r = accountCall("POST", "/api/v2/verification/member_info", Variant::Append, Rule::MemberCode);
        // The window reads the reply's "message_code" on a failure too.
        r.replyOnFailure = true;
        r.keep = [](OVMember &member, const MemberReply &reply) -> std::optional<QVariantMap> {
            const QVariant userinfo = reply.reply().value(QStringLiteral("userinfo"));
            if (userinfo.typeId() != QMetaType::QVariantMap) return std::nullopt;
            QVariantMap profile = member.memberInfo();
            // Only these two keys follow the reply, and a key the reply lacks is removed from the
            // profile. With a stored account "a", email "x" and name "Ann", a "userinfo" holding
            // just email "y" leaves account "a" and email "y", with no name.
            for (const char *key : {"email", "name"}) {
                const QString name = QLatin1String(key);
                if (userinfo.toMap().contains(name)) profile.insert(name, userinfo.toMap().value(name));
                else profile.remove(name);
            }
            member.setMemberInfo(profile);
            member.invalidOfflineMemberInfo();
            member.save();
            // The whole reply goes back instead of the profile, so the caller can still read keys
            // outside "userinfo".
            return reply.reply();
        };
        return r;
    }();
    return row;
}

const MemberCallRow &MemberCalls::headUploadLink()
{
    static const MemberCallRow row = [] {
        MemberCallRow r = accountCall("GET", "/api/v2/user_icon/upload_path", Variant::Append, Rule::Exactly200);
        r.sendClient = true;
        return r;
    }();
    return row;
}

const MemberCallRow &MemberCalls::defaultIcons()
{
    static const MemberCallRow row = [] {
        MemberCallRow r = accountCall("GET", "/api/v2/user_icon/default_icon_info", Variant::Append, Rule::Exactly200);
        // Leaves out only the "access_token" parameter; the steps value stays at its default, so
        // this is not a NetworkOnly row.
        r.sendToken = false;
        return r;
    }();
    return row;
}

const MemberCallRow &MemberCalls::setDefaultIcon()
{
    static const MemberCallRow row = [] {
        MemberCallRow r = accountCall("PUT", "/api/v2/user_icon/set_default_icon", Variant::Form, Rule::Exactly200);
        r.sendClient = true;
        return r;
    }();
    return row;
}
