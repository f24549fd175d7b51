/*
 * Describes four upload and deletion calls; nothing is sent here. Each builder starts from one
 * shared data-center row and sets what differs, above all how parameters are prepared and what is
 * kept of a reply. The mission rows are made anew for the caller's path, while the deletion rows
 * are built once and shared. Closing a mission and deleting an item also mark the member's cloud
 * item list stale.
 */
#include "app/member/MissionCalls.h"

#include "app/member/OVMember.h"
#include "app/member/URLEncoding.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>

const QString MissionCalls::kMissionsPath = QStringLiteral("/missions");

namespace {

const QString kFileName = QStringLiteral("file_name");

MemberCallRow dataCenterCall(const char *method, const QString &path, MemberCallRow::Variant variant)
{
    MemberCallRow row;
    row.host = MemberCallRow::Host::DataCenter;
    row.rule = MemberReply::Rule::DataCenterStatus;
    row.steps = MemberCallRow::Steps::TokenThenNetwork;
    row.method = QLatin1String(method);
    row.path = path;
    row.variant = variant;
    row.sendAppID = true;
    return row;
}

void encodeFileName(QVariantMap &params)
{
    if (params.contains(kFileName)) params.insert(kFileName, urlEncoding(params.value(kFileName).toString()));
}

// The whole reply, after the cloud item list was marked stale.
std::optional<QVariantMap> expireCloudItems(OVMember &member, const MemberReply &reply)
{
    member.invalidOfflineCloudItems();
    return reply.reply();
}

int leadingNumber(const QString &part)
{
    // Only digits at the start count: "2b3" gives 2, "beta" gives 0, and a run too long for int
    // also gives 0, since toInt() then fails with 0.
    static const QRegularExpression digits(QStringLiteral("^\\d+"));
    const QRegularExpressionMatch match = digits.match(part);
    return match.hasMatch() ? match.captured().toInt() : 0;
}

} // namespace

QString MissionCalls::versionNumber(const QString &version)
{
    // Missing parts count as 0 and parts after the third are ignored. A part above 9 carries into
    // the next place: 1.12.3 gives (10 + 12) x 10 + 3 = 223.
    const QStringList parts = version.split(QLatin1Char('.'));
    auto part = [&parts](qsizetype i) { return i < parts.size() ? leadingNumber(parts.at(i)) : 0; };
    return QString::number(((10 * part(0) + part(1)) * 10) + part(2));
}

MemberCallRow MissionCalls::openMission(const QString &path)
{
    MemberCallRow r = dataCenterCall("POST", path.isEmpty() ? kMissionsPath : path, MemberCallRow::Variant::Form);
    r.prepareParams = encodeFileName;
    r.keep = [](OVMember &, const MemberReply &reply) -> std::optional<QVariantMap> {
        // A "data" that is no object gives an empty map, still handed on as a result.
        return reply.reply().value(QStringLiteral("data")).toMap();
    };
    return r;
}

MemberCallRow MissionCalls::closeMission(const QString &path)
{
    MemberCallRow r = dataCenterCall("PUT", path.isEmpty() ? kMissionsPath : path, MemberCallRow::Variant::Json);
    r.sendPlatform = true;
    r.prepareParams = [](QVariantMap &params) {
        encodeFileName(params);
        params.insert(QStringLiteral("current_app_version"), versionNumber(QCoreApplication::applicationVersion()));
    };
    r.keep = expireCloudItems;
    return r;
}

const MemberCallRow &MissionCalls::deleteCloudItem()
{
    static const MemberCallRow row = [] {
        MemberCallRow r = dataCenterCall("Delete", QStringLiteral("/app_files"), MemberCallRow::Variant::Json);
        r.leaveOutMissing = true;
        r.keep = expireCloudItems;
        return r;
    }();
    return row;
}

const MemberCallRow &MissionCalls::deleteCloudFolder()
{
    static const MemberCallRow row = [] {
        // No keep step is set, so this row by itself leaves the cloud item list's freshness alone.
        MemberCallRow r =
            dataCenterCall("Delete", QStringLiteral("/app_files/delete_ad_version"), MemberCallRow::Variant::Json);
        r.leaveOutMissing = true;
        return r;
    }();
    return row;
}
