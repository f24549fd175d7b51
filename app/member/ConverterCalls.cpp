/*
 * Describes the converter's requests as table rows; nothing is sent from here. converterCall fills
 * in what the rows share, jobCall adds the identifying values for job requests, and each accessor
 * then changes what differs for its call. A row is built on the first call of its accessor and
 * handed out by const reference from then on. Only the list row carries a freshness key and the
 * functions that read and store a kept result.
 */
#include "app/member/ConverterCalls.h"

#include "app/member/OVMember.h"

const QString ConverterCalls::kConvertListKey = QStringLiteral("ConvertList(%1)");

namespace {

// Leaves sendToken at the row's own default; a call that must go out without a token has to switch
// it off itself, as supportTypes does.
MemberCallRow converterCall(const char *method, const char *path, MemberCallRow::Variant variant)
{
    MemberCallRow row;
    row.host = MemberCallRow::Host::Converter;
    row.rule = MemberReply::Rule::AnyReply;
    row.steps = MemberCallRow::Steps::NetworkThenToken;
    row.method = QLatin1String(method);
    row.path = QLatin1String(path);
    row.variant = variant;
    row.leaveOutMissing = true;
    return row;
}

MemberCallRow jobCall(const char *method, const char *path, MemberCallRow::Variant variant)
{
    MemberCallRow row = converterCall(method, path, variant);
    row.sendAppID = true;
    row.sendBundleID = true;
    row.sendDeviceToken = true;
    return row;
}

} // namespace

const MemberCallRow &ConverterCalls::supportTypes()
{
    static const MemberCallRow row = [] {
        MemberCallRow r = converterCall("GET", "/api/v1/convert_types", MemberCallRow::Variant::Append);
        // Belongs with sendToken below: no token is sent, so there is no token step to wait for.
        r.steps = MemberCallRow::Steps::NetworkOnly;
        r.sendToken = false;
        return r;
    }();
    return row;
}

const MemberCallRow &ConverterCalls::createMission()
{
    static const MemberCallRow row = [] {
        MemberCallRow r = jobCall("POST", "/api/v1/create_mission", MemberCallRow::Variant::Json);
        // Replaces the network-first order that jobCall took over from converterCall.
        r.steps = MemberCallRow::Steps::TokenThenNetwork;
        r.replyOnFailure = true;
        return r;
    }();
    return row;
}

const MemberCallRow &ConverterCalls::convert()
{
    static const MemberCallRow row = jobCall("GET", "/api/v1/convert", MemberCallRow::Variant::Form);
    return row;
}

const MemberCallRow &ConverterCalls::status()
{
    static const MemberCallRow row = converterCall("GET", "/api/v1/status", MemberCallRow::Variant::Append);
    return row;
}

const MemberCallRow &ConverterCalls::list()
{
    static const MemberCallRow row = [] {
        MemberCallRow r = converterCall("GET", "/api/v1/lists", MemberCallRow::Variant::Append);
        r.sendBundleID = true;
        r.freshnessKey = kConvertListKey;
        r.lifetime = [](const OVMember &) { return kConvertListLifetime; };
        // Hands on what the member holds without testing it for emptiness here, unlike the kept
        // functions of the data-center rows.
        r.kept = [](const OVMember &member) { return member.convertItems(); };
        // Stores and returns the same whole map, so a caller gets the same shape from a new reply
        // as from the kept one.
        r.keep = [](OVMember &member, const MemberReply &reply) -> std::optional<QVariantMap> {
            member.setConvertItems(reply.reply());
            return reply.reply();
        };
        return r;
    }();
    return row;
}

const MemberCallRow &ConverterCalls::remove()
{
    // Has no keep function, so this row does not itself touch the member's kept convert list.
    static const MemberCallRow row = converterCall("GET", "/api/v1/remove", MemberCallRow::Variant::Append);
    return row;
}
