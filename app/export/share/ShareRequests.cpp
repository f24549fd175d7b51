/*
 * Runs HTTP requests away from the main thread and holds the helpers that build them, judge
 * replies and store records. A request goes through send or sendBuilt to a pool worker, which
 * performs it and posts the response to the application object's thread. The context object is
 * tested there, when the posted call runs. Records are JSON objects kept as compact text in the
 * secret store.
 */
#include "app/export/share/ShareRequests.h"

#include "platform/foundation/SecretStore.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetworkSettings.h"
#include "platform/net/UrlRules.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QThreadPool>
#include <QtCore/QUrl>

#include <limits>

namespace share {

namespace {

Q_LOGGING_CATEGORY(shareLog, "quiblet.share")

QVariant withoutNulls(const QVariant &value)
{
    // Rebuilds maps and lists recursively, so {"a":null,"b":[1,null,2]} becomes {"b":[1,2]}: list
    // items after a null move up.
    if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap cleaned;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (!it.value().isNull()) cleaned.insert(it.key(), withoutNulls(it.value()));
        return cleaned;
    }
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList cleaned;
        for (const QVariant &item : value.toList())
            if (!item.isNull()) cleaned.append(withoutNulls(item));
        return cleaned;
    }
    return value;
}

} // namespace

void send(QObject *context, platform::net::HttpRequest request, int retriesOnTimeOut, Reply reply)
{
    // Wrapped in a build that returns a copy of the request, so both entry points share one path
    // and this one cannot end in the file error.
    sendBuilt(context, [request = std::move(request)] { return std::optional(request); }, retriesOnTimeOut,
              std::move(reply));
}

void sendBuilt(QObject *context, Build build, int retriesOnTimeOut, Reply reply)
{
    using platform::net::HttpClient;
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([guard, build = std::move(build), retriesOnTimeOut, reply = std::move(reply)] {
        platform::net::HttpResponse response;
        const std::optional<platform::net::HttpRequest> request = build();
        if (!request) {
            response.error = platform::Error{HttpClient::kErrorDomain, HttpClient::kFileError,
                                             {{QStringLiteral("message"), QStringLiteral("The file cannot be read.")}}};
        } else {
            qCDebug(shareLog) << request->method << maskedForLog(request->url);
            // The first try counts too, so 3 retries make at most 4 attempts. Success or an error
            // other than a time-out ends the loop, and the last response is delivered.
            for (int attempt = 0; attempt <= retriesOnTimeOut; ++attempt) {
                response = HttpClient::perform(*request);
                if (response.error.domain != HttpClient::kErrorDomain || response.error.code != HttpClient::kTimedOut)
                    break;
            }
        }
        // Queued to the main thread, since the caller is a worker. Testing the guard there keeps a
        // main-thread context from being deleted between the test and the reply.
        QMetaObject::invokeMethod(qApp, [guard, reply, response] {
            if (guard && reply) reply(response);
        });
    });
}

platform::net::HttpRequest makeRequest(const QByteArray &method, const QByteArray &url)
{
    platform::net::HttpRequest made;
    made.method = method;
    made.url = url;
    made.caFile = platform::net::NetworkSettings::current().caFile;
    made.timeoutMs = platform::net::NetworkSettings::current().requestTimeoutMs;
    return made;
}

platform::net::HttpRequest makeUploadRequest(const QByteArray &method, const QByteArray &url)
{
    platform::net::HttpRequest made = makeRequest(method, url);
    made.stallTimeoutMs = 40000;
    // About 24.8 days with a 32-bit int, so the stall limit is the working bound; this replaces
    // the time-out makeRequest took from the settings.
    made.timeoutMs = std::numeric_limits<int>::max();
    return made;
}

// Names and values are encoded apart, so a "&" inside one cannot split a field: ("a","x y") and
// ("b","1&2") give a=x%20y&b=1%262.
QByteArray formBody(const QList<QPair<QString, QString>> &fields)
{
    QByteArray body;
    for (const auto &field : fields) {
        if (!body.isEmpty()) body += '&';
        body += QUrl::toPercentEncoding(field.first) + '=' + QUrl::toPercentEncoding(field.second);
    }
    return body;
}

bool succeeded(const platform::net::HttpResponse &response)
{
    return response.error.isNull() && response.statusCode >= 200 && response.statusCode < 300;
}

void readRecord(const QString &key, QObject *context, std::function<void(const QVariantMap &record)> done)
{
    QPointer<QObject> guard(context);
    platform::SecretStore::shared().read(key, [guard, done = std::move(done)](const platform::SecretReply &reply) {
        if (!guard) return;
        // A failed read becomes empty bytes, which parse to an empty object, so done cannot tell
        // it from a missing record.
        const QByteArray data = reply.ok() && reply.data ? *reply.data : QByteArray();
        done(QJsonDocument::fromJson(data).object().toVariantMap());
    });
}

void writeRecord(const QString &key, const QVariantMap &record)
{
    platform::SecretStore::shared().write(key,
                                          QJsonDocument(QJsonObject::fromVariantMap(record)).toJson(QJsonDocument::Compact));
}

void moveRecordOutOfDefaults(const QString &key)
{
    auto &defaults = platform::UserDefaults::standard();
    const QVariant legacy = defaults.objectForKey(key);
    if (!legacy.isValid()) return;
    // A map is serialised as writeRecord does it; another value is taken as JSON text and moved
    // unparsed.
    const QByteArray json = legacy.typeId() == QMetaType::QVariantMap
        ? QJsonDocument(QJsonObject::fromVariantMap(legacy.toMap())).toJson(QJsonDocument::Compact)
        : legacy.toString().toUtf8();
    defaults.removeObjectForKey(key);
    platform::SecretStore::shared().write(key, json);
}

void addHeader(platform::net::HttpRequest &request, const QByteArray &name, const QByteArray &value)
{
    request.headers.append(qMakePair(name, value));
}

// An address without a scheme, such as "example.org", is refused, as is a scheme other than https
// and http.
bool maySendSecrets(const QByteArray &url)
{
    const QUrl parsed(QString::fromUtf8(url));
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") && !platform::net::UrlRules::isPlainRemote(url);
}

QByteArray maskedForLog(const QByteArray &url)
{
    // The name must directly follow "?" or "&", so "barcode=" is left alone, and the value ends at
    // "&" or "#": "?code=abc&x=1" becomes "?code=***&x=1".
    static const QRegularExpression secret(
        QStringLiteral("([?&](?:access_token|refresh_token|client_secret|code)=)[^&#]*"));
    QString text = QString::fromUtf8(url);
    text.replace(secret, QStringLiteral("\\1***"));
    return text.toUtf8();
}

QVariantMap jsonWithoutNulls(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) return {};
    return withoutNulls(document.object().toVariantMap()).toMap();
}

// The first pair is joined with "?", so url must not carry a query already. With no pairs it comes
// back unchanged.
QByteArray withQuery(const QString &url, const QList<QPair<QString, QString>> &query)
{
    QByteArray text = url.toUtf8();
    char separator = '?';
    for (const auto &[key, value] : query) {
        text += separator + QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        separator = '&';
    }
    return text;
}

} // namespace share
