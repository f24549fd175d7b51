#include "app/member/WebRequest.h"

#include "app/member/MemberSettings.h"
#include "app/member/RequestServer.h"

#include "platform/foundation/NullFilter.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetworkSettings.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QThreadPool>

void WebRequest::postUrl(const QString &url, const QVariantMap &data, const QString &, Finished finished)
{
    platform::net::HttpRequest request;
    request.url = url.toUtf8();
    request.method = QByteArrayLiteral("POST");
    platform::net::setHeaderValue(request.headers, QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    request.body = QJsonDocument(QJsonObject::fromVariantMap(data)).toJson(QJsonDocument::Compact);
    request.caFile = platform::net::NetworkSettings::current().caFile;
    RequestServer::pool().start([request, finished = std::move(finished)] {
        const platform::net::HttpResponse response = platform::net::HttpClient::perform(request);
        const QJsonDocument json = QJsonDocument::fromJson(response.body);
        if (!response.error.isNull() || !json.isObject()) return finished(false, {}, {});
        const QVariantMap reply = platform::NullFilter::filterNullObject(json.toVariant()).toMap();
        finished(reply.value(QStringLiteral("code")).toInt() == 200, reply.value(QStringLiteral("message")).toString(),
                 reply);
    });
}

void WebRequest::postSignUp(const QVariantMap &data, Finished finished)
{
    const QString url = MemberSettings::urlOn(MemberSettings::current().signUpHost, QStringLiteral("/api/v1/sign_up"));
    if (url.isEmpty()) return finished(false, {}, {});
    postUrl(url, data, QStringLiteral("POST"), std::move(finished));
}
