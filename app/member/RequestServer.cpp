/*
 * Turns each public start call into a Job, a self-contained copy of its arguments, and hands it to
 * start() on the main thread. start() tests reachability if asked, takes a snapshot of the network
 * settings and queues the job on the pool. There run() builds the request, lets the prepare block
 * change it, applies the credential rule and sends it, blocking its worker until the exchange
 * ends. deliver() carries every outcome, failures included, back to the main thread. The text and
 * JSON helpers at the end shape parameters for the URL, the form and the body.
 */
#include "app/member/RequestServer.h"

#include "platform/foundation/Dispatch.h"
#include "platform/net/NetworkSettings.h"
#include "platform/net/Reachability.h"
#include "platform/net/UrlRules.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include <algorithm>

const QString RequestServer::kUnreachableDomain = QStringLiteral("Error");
const QString RequestServer::kRefusedDomain = QStringLiteral("RequestServer");

namespace {

// At most six requests run at once; further jobs wait in the pool's queue.
constexpr int kWorkers = 6;
const QString kFormContentType = QStringLiteral("application/x-www-form-urlencoded");

// Where the payload travels: in the URL's query, as raw body bytes, or as form values.
enum class Variant { Append, Data, Form };

// Held by value, so a worker needs nothing of the caller's arguments once the call has returned.
// The start functions fill it by position, so adding or moving a member means changing each of
// those initialisers too.
struct Job {
    Variant variant = Variant::Append;
    QString url;
    QString method;
    QVariantMap params;
    QByteArray data;
    RequestServer::PrepareBlock prepare;
    RequestServer::Completion completion;
    QPointer<QObject> context;
    // Tells "no context given" from "context destroyed", since the pointer is null in both cases;
    // only the second drops the completion.
    bool hasContext = false;
    // Empty until start() fills it on the main thread, so a settings change does not reach a job
    // that is already queued.
    platform::net::NetworkSettings settings;
};

// Matches a part of the name in either case, so "access_token" and "newPassword" both count.
bool isCredentialName(const QString &name)
{
    static const char *const kWords[] = {"password", "secret", "token"};
    for (const char *word : kWords) {
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
    }
    return false;
}

// The field names a request carries: its parameters, the URL's query and a
// body that reads as a form or a JSON object (raw bodies of the data
// variant).
QStringList fieldNames(const Job &job, const RSFormDataRequest &request)
{
    QStringList names = job.params.keys();
    // Parameters of the append variant turn up here a second time; duplicates do no harm, as the
    // names are only tested.
    for (const auto &[key, value] : QUrlQuery(QUrl(request.url()).query()).queryItems()) names << key;
    // A body made from a map already has its top-level names in params, so only raw bytes need
    // parsing.
    if (job.variant == Variant::Data && job.params.isEmpty()) {
        const QJsonDocument json = QJsonDocument::fromJson(job.data);
        if (json.isObject()) names << json.object().keys();
        // The bytes are tried as a form even when they were JSON. JSON text without "=" or "&"
        // then counts as one long name, so a word inside a value matches as well.
        for (const auto &[key, value] : QUrlQuery(QString::fromUtf8(job.data)).queryItems()) names << key;
    }
    return names;
}

// Whether the finished request would carry a credential: a field named like
// one, or an Authorization header (the prepare block may add it).
bool carriesCredential(const Job &job, const RSFormDataRequest &request)
{
    const QStringList names = fieldNames(job, request);
    if (std::any_of(names.cbegin(), names.cend(), isCredentialName)) return true;
    return platform::net::headerValue(request.requestHeaders(), "Authorization").has_value();
}

// Posts the completion to the main thread; whether its context still lives
// is asked there, never on the worker.
void deliver(const Job &job, std::shared_ptr<RSFormDataRequest> request, const platform::Error &error)
{
    if (!job.completion) return;
    // The block captures copies because the job may be gone by the time the main thread runs it.
    platform::dispatchMain(nullptr, [completion = job.completion, context = job.context, hasContext = job.hasContext,
                                     request = std::move(request), error] {
        if (hasContext && !context) return;
        completion(request, error);
    });
}

// Makes the request with its payload and time-out; the method and the CA file are left to run(),
// as they are the same for each variant.
std::shared_ptr<RSFormDataRequest> build(const Job &job)
{
    switch (job.variant) {
    case Variant::Append: {
        const QString query = RequestServer::linkStringWithParams(job.params);
        // For "list" with {"a": 5, "b": true} the URL becomes "list?a=5&b=1"; for "list?x=2" it
        // becomes "list?x=2&a=5&b=1".
        const QChar separator = job.url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
        auto request = std::make_shared<RSFormDataRequest>(job.url + separator + query);
        request->setDefaultResponseEncoding(QStringConverter::Utf8);
        request->setTimeoutMs(job.settings.queryRequestTimeoutMs);
        return request;
    }
    case Variant::Data: {
        auto request = std::make_shared<RSFormDataRequest>(job.url);
        request->setPostBody(job.data);
        if (!job.prepare) request->addRequestHeader("Content-Type", kFormContentType.toLatin1());
        request->setTimeoutMs(job.settings.requestTimeoutMs);
        return request;
    }
    case Variant::Form: {
        auto request = std::make_shared<RSFormDataRequest>(job.url);
        // Needed for empty params: no value would be added, the request would have no body and a
        // "GET" would stay a "GET".
        request->setIsForm();
        for (auto it = job.params.cbegin(); it != job.params.cend(); ++it)
            request->addPostValue(it.key(), RequestServer::textForm(it.value()));
        request->setTimeoutMs(job.settings.requestTimeoutMs);
        return request;
    }
    }
    // Reached only by a value without a case above. run() uses the result untested, so a new
    // variant needs its own case.
    return nullptr;
}

void run(const Job &job)
{
    const std::shared_ptr<RSFormDataRequest> request = build(job);
    request->setCAFile(job.settings.caFile);
    if (!job.method.isEmpty()) request->setRequestMethod(job.method);
    // Runs on the worker, so the block must not touch objects bound to the main thread. It comes
    // after the body, method and CA file are set and can therefore replace them, and before the
    // credential test, so that headers it adds are seen.
    if (job.prepare) job.prepare(*request);
    if (platform::net::UrlRules::isPlainRemote(request->url().toUtf8()) && carriesCredential(job, *request)) {
        deliver(job, request,
                platform::Error{RequestServer::kRefusedDomain, RequestServer::kRefusedInsecureCredential,
                                {{QStringLiteral("message"), QStringLiteral("credentials are never sent over plain http")}}});
        return;
    }
    request->startSynchronous();
    deliver(job, request, request->error());
}

// The common path of all the start functions.
void start(Job job, bool needCheckNetwork, QObject *context)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    job.context = context;
    job.hasContext = context != nullptr;
    if (needCheckNetwork && !RequestServer::checkNetworkAvailable()) {
        // The request is null here, so a completion must look at the error before it uses the
        // request.
        deliver(job, nullptr, platform::Error{RequestServer::kUnreachableDomain, RequestServer::kUnreachableCode, {}});
        return;
    }
    job.settings = platform::net::NetworkSettings::current();
    // Jobs run side by side, so completions may arrive in another order than the calls were made.
    RequestServer::pool().start([job = std::move(job)] { run(job); });
}

// Walks lists and maps recursively and turns each leaf into a string: {"ids": [1, 2], "ok": true}
// becomes {"ids":["1","2"],"ok":"1"}. An invalid value becomes an empty string.
QJsonValue jsonValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        QJsonArray array;
        for (const QVariant &element : value.toList()) array.append(jsonValue(element));
        return array;
    }
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash) {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) object.insert(it.key(), jsonValue(it.value()));
        return object;
    }
    return RequestServer::textForm(value);
}

} // namespace

void RequestServer::startAppendRequestWithURL(const QString &url, const QString &method, const QVariantMap &params,
                                              bool needCheckNetwork, Completion completion, QObject *context)
{
    startAppendRequestWithURL(url, method, params, {}, needCheckNetwork, std::move(completion), context);
}

void RequestServer::startAppendRequestWithURL(const QString &url, const QString &method, const QVariantMap &params,
                                              PrepareBlock processRequest, bool needCheckNetwork,
                                              Completion completion, QObject *context)
{
    // The last three values are placeholders for the context, its flag and the settings, which
    // start() fills in.
    start(Job{Variant::Append, url, method, params, {}, std::move(processRequest), std::move(completion), {}, false, {}},
          needCheckNetwork, context);
}

void RequestServer::startPostDataRequestWithURL(const QString &url, const QString &method, const QByteArray &data,
                                                bool needCheckNetwork, Completion completion, QObject *context)
{
    // The empty prepare block matters here: it is what makes build() add the form content type.
    startPostDataRequestWithURL(url, method, data, {}, needCheckNetwork, std::move(completion), context);
}

void RequestServer::startPostDataRequestWithURL(const QString &url, const QString &method, const QByteArray &data,
                                                PrepareBlock processRequest, bool needCheckNetwork,
                                                Completion completion, QObject *context)
{
    // params stays empty, which tells fieldNames() to look for names in the bytes.
    start(Job{Variant::Data, url, method, {}, data, std::move(processRequest), std::move(completion), {}, false, {}},
          needCheckNetwork, context);
}

void RequestServer::startPostDataRequestWithURL(const QString &url, const QString &method, const QVariantMap &params,
                                                bool needCheckNetwork, Completion completion, QObject *context)
{
    startPostDataRequestWithURL(url, method, params, {}, needCheckNetwork, std::move(completion), context);
}

void RequestServer::startPostDataRequestWithURL(const QString &url, const QString &method, const QVariantMap &params,
                                                PrepareBlock processRequest, bool needCheckNetwork,
                                                Completion completion, QObject *context)
{
    // The body comes from the encoded bytes alone; params goes along so that fieldNames() can read
    // the names without parsing.
    start(Job{Variant::Data, url, method, params, mutableDataWithDic(params), std::move(processRequest),
              std::move(completion), {}, false, {}},
          needCheckNetwork, context);
}

void RequestServer::startFormartDataRequestWithURL(const QString &url, const QString &method,
                                                   const QVariantMap &params, bool needCheckNetwork,
                                                   Completion completion, QObject *context)
{
    startFormartDataRequestWithURL(url, method, params, {}, needCheckNetwork, std::move(completion), context);
}

void RequestServer::startFormartDataRequestWithURL(const QString &url, const QString &method,
                                                   const QVariantMap &params, PrepareBlock processRequest,
                                                   bool needCheckNetwork, Completion completion, QObject *context)
{
    start(Job{Variant::Form, url, method, params, {}, std::move(processRequest), std::move(completion), {}, false, {}},
          needCheckNetwork, context);
}

bool RequestServer::checkNetworkAvailable() { return platform::net::Reachability::isReachable(); }

QString RequestServer::linkStringWithParams(const QVariantMap &params)
{
    QString query;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // Each pair holds at least "=", so the query is empty only before the first pair.
        if (!query.isEmpty()) query += QLatin1Char('&');
        query += it.key() + QLatin1Char('=') + textForm(it.value());
    }
    return query;
}

QString RequestServer::postStringWithObject(const QVariant &object)
{
    const QJsonValue value = jsonValue(object);
    if (value.isArray()) return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isObject()) return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // A lone string: its JSON form is the one element of a one-element list.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For 5 the wrapped text is ["5"], five bytes; the three from index 1 are "5" with its quotes.
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QString RequestServer::postStringWithDic(const QVariantMap &params) { return postStringWithObject(params); }

QByteArray RequestServer::mutableDataWithDic(const QVariantMap &params)
{
    // Compact JSON holds no raw line breaks (those inside texts are escaped).
    return postStringWithDic(params).toUtf8();
}

QString RequestServer::textForm(const QVariant &value)
{
    // Handled first because QVariant would write "true" and "false".
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // A QVariantList or a map has no text form and gives an empty string; nested values need the
    // JSON helpers.
    return value.toString();
}

// Created at the first call and shared from then on. Requests block their threads, so a separate
// pool keeps them from using up Qt's global one.
QThreadPool &RequestServer::pool()
{
    struct Workers : QThreadPool {
        Workers() { setMaxThreadCount(kWorkers); }
    };
    static Workers workers;
    return workers;
}
