#include "platform/net/HttpClient.h"

#include "platform/net/UrlRules.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace platform::net {

const QString HttpClient::kErrorDomain = QStringLiteral("HttpClient");

namespace {

Q_LOGGING_CATEGORY(lcHttp, "quiblet.net", QtInfoMsg)

constexpr int kMaxRedirects = 5;

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Receiver {
    HttpResponse &response;
    bool tooLarge = false;
};

size_t receiveBody(char *data, size_t size, size_t count, void *user)
{
    auto *receiver = static_cast<Receiver *>(user);
    const size_t bytes = size * count;
    if (receiver->response.body.size() + static_cast<qint64>(bytes) > HttpClient::kMaxReplyBytes) {
        receiver->tooLarge = true;
        return 0;
    }
    receiver->response.body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

size_t receiveHeader(char *data, size_t size, size_t count, void *user)
{
    auto *receiver = static_cast<Receiver *>(user);
    const size_t bytes = size * count;
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(bytes)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new status line (after an interim 1xx reply) starts a new block.
        receiver->response.headers.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        receiver->response.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return bytes;
}

// The header lines as they go out: the caller's, then blanks that keep curl
// from adding its own defaults.
HeaderList headerLines(const HttpRequest &request, bool sendsBody)
{
    curl_slist *list = nullptr;
    const auto add = [&list](const QByteArray &line) { list = curl_slist_append(list, line.constData()); };
    for (const auto &[name, value] : request.headers) {
        // "Name;" is curl's way of sending a header with an empty value.
        add(value.isEmpty() ? name + ';' : name + ": " + value);
    }
    if (!headerValue(request.headers, "Accept")) add("Accept:");
    if (!headerValue(request.headers, "Expect")) add("Expect:");
    if (sendsBody && !headerValue(request.headers, "Content-Type")) add("Content-Type:");
    return HeaderList(list, &curl_slist_free_all);
}

void setMethod(CURL *handle, const HttpRequest &request, bool sendsBody)
{
    if (sendsBody) {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.isEmpty() ? "" : request.body.constData());
        if (request.method != "POST") curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.constData());
    } else if (request.method == "GET") {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }
}

int errorCode(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return HttpClient::kTimedOut;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return HttpClient::kInvalidRequest;
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FAILED_INIT:
    case CURLE_BAD_FUNCTION_ARGUMENT:
        return HttpClient::kInternalError;
    default:
        return HttpClient::kConnectionFailure;
    }
}

platform::Error transportError(int code, QString message, int curlCode, const QByteArray &url)
{
    // curl's messages name hosts and ports, never the query; make sure.
    const qsizetype query = url.indexOf('?');
    if (query >= 0 && query + 1 < url.size()) message.replace(QString::fromUtf8(url.mid(query + 1)), QStringLiteral("..."));
    return platform::Error{HttpClient::kErrorDomain, code,
                           {{QStringLiteral("message"), message}, {QStringLiteral("curlCode"), curlCode}}};
}

HttpResponse performOnce(const HttpRequest &request, int timeoutMs)
{
    HttpResponse response;
    response.url = request.url;
    EasyHandle easy(curl_easy_init(), &curl_easy_cleanup);
    if (!easy) {
        response.error = transportError(HttpClient::kInternalError, QStringLiteral("no transfer handle"), CURLE_FAILED_INIT, {});
        return response;
    }
    CURL *handle = easy.get();
    const QByteArray wireUrl = UrlRules::wireForm(request.url);
    const QByteArray caFile = request.caFile.toLocal8Bit();
    const bool sendsBody = !request.body.isEmpty() || request.method == "POST";
    const HeaderList headers = headerLines(request, sendsBody);
    Receiver receiver{response};
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(handle, CURLOPT_URL, wireUrl.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &receiveBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &receiver);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &receiveHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &receiver);
    if (!caFile.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    }
    setMethod(handle, request, sendsBody);

    const CURLcode code = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = static_cast<int>(status);
    if (receiver.tooLarge) {
        response.error = transportError(HttpClient::kReplyTooLarge, QStringLiteral("reply too large"), code, request.url);
    } else if (code != CURLE_OK) {
        const QString message = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
        response.error = transportError(errorCode(code), message, code, request.url);
    }
    return response;
}

// The request that follows a redirect reply, as browsers and curl do it:
// 303, and 301/302 after a POST, become a GET without body.
HttpRequest redirected(const HttpRequest &request, int status, const QByteArray &target)
{
    HttpRequest next = request;
    next.url = target;
    const bool toGet = (status == 303 && request.method != "HEAD")
        || ((status == 301 || status == 302) && request.method == "POST");
    if (toGet) {
        next.method = QByteArrayLiteral("GET");
        next.body.clear();
        next.headers.removeIf([](const auto &entry) {
            return entry.first.compare("Content-Type", Qt::CaseInsensitive) == 0
                || entry.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
        });
    }
    return next;
}

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

} // namespace

HttpResponse HttpClient::perform(const HttpRequest &request)
{
    initialiseCurlOnce();
    QElapsedTimer clock;
    clock.start();
    HttpRequest current = request;
    for (int hop = 0;; ++hop) {
        const int remainingMs = request.timeoutMs - static_cast<int>(clock.elapsed());
        if (remainingMs <= 0) {
            HttpResponse response;
            response.url = current.url;
            response.error = transportError(kTimedOut, QStringLiteral("timed out while redirecting"), CURLE_OPERATION_TIMEDOUT, {});
            return response;
        }
        HttpResponse response = performOnce(current, remainingMs);
        if (!response.error.isNull()) {
            qCWarning(lcHttp).noquote() << current.method << UrlRules::logForm(current.url) << "failed:" << response.error.message();
            return response;
        }
        qCDebug(lcHttp).noquote() << current.method << UrlRules::logForm(current.url) << response.statusCode;
        const std::optional<QByteArray> location = headerValue(response.headers, "Location");
        if (!isRedirect(response.statusCode) || !location || hop == kMaxRedirects) return response;
        const QByteArray target = UrlRules::resolved(current.url, *location);
        if (!UrlRules::mayRedirect(current.url, target)) return response;
        current = redirected(current, response.statusCode, target);
    }
}

} // namespace platform::net
