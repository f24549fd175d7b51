/*
 * Builds paths, query values and call rows for the marketplace listings. Both kinds of row start
 * from the data center's common GET row: noteList adds a freshness key and passes the reply
 * through dataOf, while publicCall leaves the row as it is, so its caller gets the whole reply.
 */
#include "app/member/MarketplaceCalls.h"

#include "app/member/DataCenterCalls.h"
#include "app/member/RequestServer.h"
#include "app/member/URLEncoding.h"

const QString MarketplaceCalls::kListPath = QStringLiteral("/v2/app_files/list");
const QString MarketplaceCalls::kMissionsPath = QStringLiteral("/v2/missions");

namespace {

const QString kField = QStringLiteral("field");
const QString kPage = QStringLiteral("page");
const QString kSearchName = QStringLiteral("search_project_name");
const QString kTags = QStringLiteral("search_tag_array");
const QString kPagesNumber = QStringLiteral("pages_num");

} // namespace

QVariantMap MarketplaceCalls::listQuery(const QVariantMap &info)
{
    return {{kField, RequestServer::textForm(info.value(kField))},
            {kPage, info.contains(kPage) ? RequestServer::textForm(info.value(kPage)) : QStringLiteral("0")},
            {kSearchName, urlEncoding(RequestServer::textForm(info.value(kSearchName)))}};
}

QString MarketplaceCalls::tagPath(const QString &path, const QVariantMap &info)
{
    QString tagged = path;
    const QVariantList tags = info.value(kTags).toList();
    for (const QVariant &tag : tags) {
        // The test looks at the path built so far: tags a and b give
        // "?search_tag_array[]=a&search_tag_array[]=b", and a path that already has a query goes
        // on with "&".
        tagged += tagged.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
        tagged += QStringLiteral("search_tag_array[]=") + urlEncoding(RequestServer::textForm(tag));
    }
    return tagged;
}

QString MarketplaceCalls::finishMissionPath(QVariantMap &info)
{
    QString path = kMissionsPath + QLatin1Char('/') + RequestServer::textForm(info.value(QStringLiteral("missionId")));
    if (!info.contains(kPagesNumber)) return path;
    // A count of 3 adds "?other_infos[pages_num]=3". Zero, a negative count or text that is no
    // number adds nothing, yet the key is still taken out of the caller's map.
    const qlonglong pages = info.take(kPagesNumber).toLongLong();
    if (pages > 0) path += QStringLiteral("?other_infos[pages_num]=") + QString::number(pages);
    return path;
}

QVariantMap MarketplaceCalls::dataOf(const QVariantMap &reply)
{
    const QVariant data = reply.value(QStringLiteral("data"));
    if (data.typeId() == QMetaType::QVariantMap) return data.toMap();
    // Results travel as maps, so a list or a plain value needs this wrapper; an absent "data"
    // gives the key with an invalid value.
    return {{QStringLiteral("data"), data}};
}

MemberCallRow MarketplaceCalls::noteList(const QString &path)
{
    MemberCallRow row = DataCenterCalls::dataCenterRow(QStringLiteral("GET"), path);
    row.freshnessKey = DataCenterCalls::kCloudItemsKey;
    row.lifetime = [](const OVMember &) { return 0.0; };
    // The keep step serves only to reshape the result here; the member is not touched.
    row.keep = [](OVMember &, const MemberReply &reply) -> std::optional<QVariantMap> { return dataOf(reply.reply()); };
    return row;
}

MemberCallRow MarketplaceCalls::publicCall(const QString &path)
{
    return DataCenterCalls::dataCenterRow(QStringLiteral("GET"), path);
}
