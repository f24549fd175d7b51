// The marketplace calls of a member: the note list, the marketplace upload
// missions, tags, scope and download information.

#include "app/member/OVMember.h"

#include "app/member/DataCenterCalls.h"
#include "app/member/MarketplaceCalls.h"
#include "app/member/URLEncoding.h"

namespace {

// Gives back a row by value, so callers may change its method without affecting other calls. The
// path is read as Latin-1 and is meant for plain literals.
MemberCallRow memberGet(const char *path)
{
    return DataCenterCalls::dataCenterRow(QStringLiteral("GET"), QLatin1String(path));
}

} // namespace

void OVMember::fetchNoteItemsWithInfo(const QVariantMap &info, Handler handler)
{
    // info is used twice: tagPath works out the address from it, and listQuery works out the
    // parameters. A new filter may therefore belong in either of the two.
    MemberCall::run(shared_from_this(),
                    MarketplaceCalls::noteList(MarketplaceCalls::tagPath(MarketplaceCalls::kListPath, info)),
                    MarketplaceCalls::listQuery(info), std::move(handler));
}

void OVMember::commitPagelynUploadRequestWithCloudID(const QString &cloudID, const QString &pagelynID, quint64 fileSize,
                                                     Handler handler)
{
    // Null IDs are replaced by empty strings, so all three entries are present in the request. The
    // size is already unsigned here and needs no cast.
    const QVariantMap info{{QStringLiteral("project_id"), cloudID.isNull() ? QStringLiteral("") : cloudID},
                           {QStringLiteral("project_size"), QString::number(fileSize)},
                           {QStringLiteral("reference_id"), pagelynID.isNull() ? QStringLiteral("") : pagelynID}};
    // Shares the general upload call; the marketplace differs only in the missions path it passes.
    commitUploadRequestWithInfo(info, MarketplaceCalls::kMissionsPath, std::move(handler));
}

void OVMember::finishPagelynUploadRequestWithInfo(const QVariantMap &info, Handler handler)
{
    // Works on a copy so that the caller's map stays as it is. The path must be worked out before
    // the copy is sent, because finishMissionPath is handed that same copy and whatever it leaves
    // there is what goes out.
    QVariantMap values = info;
    const QString path = MarketplaceCalls::finishMissionPath(values);
    finishUploadRequestWithInfo(values, path, std::move(handler));
}

void OVMember::fetchUserTagListWithComplention(Handler handler)
{
    MemberCall::run(shared_from_this(), memberGet("/v2/tag_list/user"), {}, std::move(handler));
}

void OVMember::deleteUserTag(const QString &tag, Handler handler)
{
    MemberCallRow row = memberGet("/v2/user/tag_list");
    // The row starts as a GET and only its method is replaced; the rest of the data-center
    // settings are kept.
    row.method = QStringLiteral("DELETE");
    MemberCall::run(shared_from_this(), row, {{QStringLiteral("delete_tag"), urlEncoding(tag)}}, std::move(handler));
}

void OVMember::updateCloudItemScope(const QString &projectID, const QString &scope, Handler handler)
{
    MemberCallRow row = memberGet("/v2/app_files/scope");
    row.method = QStringLiteral("PUT");
    MemberCall::run(shared_from_this(), row,
                    {{QStringLiteral("project_id"), urlEncoding(projectID)}, {QStringLiteral("scope"), urlEncoding(scope)}},
                    std::move(handler));
}

void OVMember::updateCloudItemTags(const QString &projectID, const QStringList &tags, Handler handler)
{
    // Uses the JSON variant, so the values are given as they are, without urlEncoding, and the
    // tags stay a list. The scope call above passes encoded text instead.
    const MemberCallRow row =
        DataCenterCalls::dataCenterRow(QStringLiteral("PUT"), QStringLiteral("/v2/app_files/tags"), MemberCallRow::Variant::Json);
    MemberCall::run(shared_from_this(), row,
                    {{QStringLiteral("project_id"), projectID.isNull() ? QStringLiteral("") : projectID},
                     {QStringLiteral("tag_array"), tags}},
                    std::move(handler));
}

void OVMember::fetchDownloadInfoForPagelynItem(const QString &itemID, Handler handler)
{
    MemberCall::run(shared_from_this(), memberGet("/v2/materials/project/download_info"),
                    {{QStringLiteral("material_project_id"), urlEncoding(itemID)}}, std::move(handler));
}

void OVMember::fetchDownloadInfoForCloudItem(const QString &itemID, Handler handler)
{
    // Cloud items use the same request as Pagelyn items, so the ID travels as
    // "material_project_id" here too.
    fetchDownloadInfoForPagelynItem(itemID, std::move(handler));
}
