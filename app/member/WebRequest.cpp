/*
 * Sends form data and reduces each outcome to one call of `finished`. postSignUp only works out
 * the address and then relies on postUrl, which parses the body, filters it and judges it by its
 * "code". A refusal by the service still hands over its message and reply.
 */
#include "app/member/WebRequest.h"

#include "app/member/MemberSettings.h"

#include "platform/foundation/NullFilter.h"
#include "platform/net/SimpleHTTPClient.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonDocument>

void WebRequest::postUrl(const QString &url, const QVariantMap &data, const QString &, Finished finished)
{
    // The application is the context: the form outlives any window.
    platform::net::SimpleHTTPClient::POST(
        QCoreApplication::instance(), url, data, {},
        [finished](const QByteArray &body) {
            // Unparsable bytes give a null document, which is no object, so the next line covers
            // them as well as arrays.
            const QJsonDocument json = QJsonDocument::fromJson(body);
            if (!json.isObject()) return finished(false, {}, {});
            const QVariantMap reply = platform::NullFilter::filterNullObject(json.toVariant()).toMap();
            // A missing or non-numeric "code" converts to 0 and therefore counts as failure.
            finished(reply.value(QStringLiteral("code")).toInt() == 200,
                     reply.value(QStringLiteral("message")).toString(), reply);
        },
        [finished](const platform::Error &) { finished(false, {}, {}); });
}

void WebRequest::postSignUp(const QVariantMap &data, Finished finished)
{
    const QString url = MemberSettings::urlOn(MemberSettings::current().signUpHost, QStringLiteral("/api/v1/sign_up"));
    // Here `finished` runs before postSignUp returns, so a caller must have its state ready before
    // calling.
    if (url.isEmpty()) return finished(false, {}, {});
    postUrl(url, data, QStringLiteral("POST"), std::move(finished));
}
