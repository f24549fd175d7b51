/*
 * Turns parameter maps into GET, JSON POST or multipart POST requests, runs them on the global
 * pool and answers on the main thread. The public methods only build the request; start() adds the
 * network settings and sends it, and outcome() decides between success and failure. The settings
 * are read before the work leaves the calling thread, so calls belong on the main thread. At most
 * one of the two callbacks runs, and neither does once a given context is destroyed.
 */
#include "platform/net/SimpleHTTPClient.h"

#include "platform/foundation/Dispatch.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetworkSettings.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>

#include <memory>

namespace platform::net {

// Marks errors drawn from a reply's status or media type; transport errors pass through outcome()
// unchanged.
const QString SimpleHTTPClient::kErrorDomain = QStringLiteral("SimpleHTTPClient");

namespace {

using Pairs = QList<QPair<QString, QString>>;

// The parameters as flat key/value pairs: maps in key order (QVariantMap is
// sorted), nested maps as key[sub], lists as key[].
void appendPairs(Pairs &pairs, const QString &key, const QVariant &value)
{
    // {"a": {"b": 1}, "c": [2, 3]} gives a[b]=1, c[]=2 and c[]=3. An empty map or list adds no
    // pair at all, so its key disappears from the request.
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        // The empty key stands for the top level, where names go without brackets.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            appendPairs(pairs, key.isEmpty() ? it.key() : key + QLatin1Char('[') + it.key() + QLatin1Char(']'),
                        it.value());
    } else if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        for (const QVariant &item : value.toList()) appendPairs(pairs, key + QStringLiteral("[]"), item);
    } else {
        pairs.append({key, value.toString()});
    }
}

Pairs flatPairs(const QVariantMap &parameters)
{
    Pairs pairs;
    appendPairs(pairs, QString(), parameters);
    return pairs;
}

// The media type of a Content-Type value, without parameters.
QString mediaType(const QString &contentType) { return contentType.section(QLatin1Char(';'), 0, 0).trimmed(); }

platform::Error outcome(const HttpResponse &response, const QString &acceptableContentType)
{
    if (!response.error.isNull()) return response.error;
    // The body travels in the error so that the caller can still read what the server said.
    if (response.statusCode < 200 || response.statusCode > 299) {
        return platform::Error{SimpleHTTPClient::kErrorDomain, SimpleHTTPClient::kStatusCodeError,
                               {{QStringLiteral("statusCode"), response.statusCode},
                                {QStringLiteral("body"), response.body}}};
    }
    const QString wanted = mediaType(acceptableContentType);
    // With no wanted type, any 2xx reply is a success, whatever its Content-Type.
    if (wanted.isEmpty()) return {};
    const QString received = QString::fromLatin1(headerValue(response.headers, "Content-Type").value_or(QByteArray()));
    const QString type = mediaType(received);
    // "application/json" accepts "Application/JSON; charset=utf-8". A reply without the header
    // fails, because an absent type cannot be confirmed.
    if (!type.isEmpty() && type.compare(wanted, Qt::CaseInsensitive) == 0) return {};
    return platform::Error{SimpleHTTPClient::kErrorDomain, SimpleHTTPClient::kContentTypeError,
                           {{QStringLiteral("statusCode"), response.statusCode},
                            {QStringLiteral("body"), response.body},
                            {QStringLiteral("contentType"), received}}};
}

// Sends `request` on the global pool; everything the caller hears runs on
// the main thread while `context` lives.
void start(QObject *context, HttpRequest request, const QString &acceptableContentType,
           const SimpleHTTPClient::Progress &progress, SimpleHTTPClient::Success success,
           SimpleHTTPClient::Failure failure)
{
    const QPointer<QObject> guard(context);
    // A cleared guard looks the same as one that never had an object, so this remembers which it
    // was: without a context the callbacks run unconditionally, with one only while it exists.
    const bool hadContext = context != nullptr;
    const auto alive = [guard, hadContext] { return !hadContext || !guard.isNull(); };
    const NetworkSettings settings = NetworkSettings::current();
    request.caFile = settings.caFile;
    request.timeoutMs = settings.requestTimeoutMs;
    if (progress) {
        // One report per change; the transfer's thread alone touches `last`.
        auto last = std::make_shared<qint64>(-1);
        // `last` is shared because the function is copied and outlives start(). Its initial -1
        // lets a first report of 0 through, and repeated counts are dropped before they cost a
        // trip to the main thread.
        request.progress = [alive, progress, last](qint64 done, qint64 total) {
            if (done == *last) return;
            *last = done;
            platform::detail::runOnMainThread([alive, progress, done, total] {
                if (alive()) progress(done, total);
            });
        };
    }
    // Everything is captured by value, since start() may have returned before the pool runs this.
    platform::dispatchGlobal([alive, request = std::move(request), acceptableContentType, success = std::move(success),
                              failure = std::move(failure)] {
        const HttpResponse response = HttpClient::perform(request);
        platform::Error error = outcome(response, acceptableContentType);
        // Queued after every progress report of the transfer.
        platform::detail::runOnMainThread([alive, body = response.body, error = std::move(error), success, failure] {
            // Tested when the block runs, not when it is queued, because the context may be
            // destroyed in between.
            if (!alive()) return;
            if (error.isNull()) {
                if (success) success(body);
            } else if (failure) {
                failure(error);
            }
        });
    });
}

HttpRequest getRequest(const QString &url, const QVariantMap &parameters)
{
    HttpRequest request;
    request.url = SimpleHTTPClient::urlWithQuery(url, parameters);
    request.method = QByteArrayLiteral("GET");
    return request;
}

HttpRequest jsonPostRequest(const QString &url, const QVariantMap &parameters)
{
    HttpRequest request;
    request.url = url.toUtf8();
    request.method = QByteArrayLiteral("POST");
    setHeaderValue(request.headers, QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    // Nested maps and lists stay JSON objects and arrays here instead of being flattened to
    // key[sub] as in a query; an empty map sends "{}".
    request.body = QJsonDocument(QJsonObject::fromVariantMap(parameters)).toJson(QJsonDocument::Compact);
    return request;
}

} // namespace

QByteArray SimpleHTTPClient::urlWithQuery(const QString &url, const QVariantMap &parameters)
{
    QByteArray query;
    for (const auto &[key, value] : flatPairs(parameters)) {
        if (!query.isEmpty()) query += '&';
        // Keys and values are encoded separately, so an "&" or "=" inside them cannot split a
        // pair. The key a[b] becomes a%5Bb%5D, and a space becomes %20.
        query += key.toUtf8().toPercentEncoding() + '=' + value.toUtf8().toPercentEncoding();
    }
    QByteArray out = url.toUtf8();
    if (query.isEmpty()) return out;
    return out + (out.contains('?') ? '&' : '?') + query;
}

void SimpleHTTPClient::GET(QObject *context, const QString &url, const QVariantMap &parameters, const Progress &,
                           Success success, Failure failure)
{
    start(context, getRequest(url, parameters), QString(), {}, std::move(success), std::move(failure));
}

void SimpleHTTPClient::GETAcceptableContentType(QObject *context, const QString &url, const QVariantMap &parameters,
                                                const QString &acceptableContentType, const Progress &,
                                                Success success, Failure failure)
{
    // A 2xx reply of another media type goes to `failure`, with its body in the error.
    start(context, getRequest(url, parameters), acceptableContentType, {}, std::move(success), std::move(failure));
}

void SimpleHTTPClient::POST(QObject *context, const QString &url, const QVariantMap &parameters, Progress progress,
                            Success success, Failure failure)
{
    start(context, jsonPostRequest(url, parameters), QString(), progress, std::move(success), std::move(failure));
}

void SimpleHTTPClient::POSTConstructingBody(QObject *context, const QString &url, const QVariantMap &parameters,
                                            const ConstructingBody &body, Progress progress, Success success,
                                            Failure failure)
{
    FormDataBody form;
    form.setAlwaysMultipart(true);
    for (const auto &[key, value] : flatPairs(parameters)) form.addPostValue(key, value);
    // Runs before this method returns, after the parameters have been added. The form is a local,
    // so the callback must not keep the reference.
    if (body) body(form);
    HttpRequest request;
    request.url = url.toUtf8();
    request.method = QByteArrayLiteral("POST");
    // Taken from the same form as the body and after the last part is added, because a multipart
    // header names the boundary that separates the parts in the body.
    setHeaderValue(request.headers, QByteArrayLiteral("Content-Type"), form.contentType());
    request.body = form.encoded();
    start(context, std::move(request), QString(), progress, std::move(success), std::move(failure));
}

void SimpleHTTPClient::POSTAcceptableContentType(QObject *context, const QString &url, const QVariantMap &parameters,
                                                 const QString &acceptableContentType, const Progress &,
                                                 Success success, Failure failure)
{
    start(context, jsonPostRequest(url, parameters), acceptableContentType, {}, std::move(success),
          std::move(failure));
}

} // namespace platform::net
