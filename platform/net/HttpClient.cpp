/*
 * Runs an HTTP request to its end on the calling thread and follows redirects itself instead of
 * leaving them to curl. perform loops over performOnce, which makes a fresh easy handle for each
 * hop, points the callbacks at structs in its own stack frame and turns the outcome into an
 * HttpResponse. A callback can only tell curl to stop, so it leaves the reason in a flag
 * (tooLarge, writeFailed, readFailed, stalled). performOnce reads those flags after
 * curl_easy_perform and before it looks at curl's own result code.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/UrlRules.h"

#include <cstring>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace platform::net {

const QString HttpClient::kErrorDomain = QStringLiteral("HttpClient");

namespace {

// The default level is info, so failures are logged as warnings while the debug line for each
// finished exchange stays silent until the category is enabled.
Q_LOGGING_CATEGORY(lcHttp, "quiblet.net", QtInfoMsg)

constexpr int kMaxRedirects = 5;

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// curl_global_init has to finish before the first easy handle is made; call_once makes concurrent
// first callers wait for the one that runs it.
void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the progress callback watches: the abort flag, the caller's
// progress, and the time of the last byte that moved either way, which ends
// a transfer that stalls for longer than the request allows. (curl's own
// low-speed check averages over seconds, so a reply that stops mid-body
// would run on for several seconds past the limit.)
struct TransferWatch {
    const HttpRequest &request;
    QElapsedTimer sinceLastByte;
    curl_off_t down = 0;
    curl_off_t up = 0;
    // Tells a stall from an abort, since both stop curl through the same callback result.
    bool stalled = false;
};

// Where the header and body callbacks put the reply. It holds references and a borrowed handle, so
// it must not outlive the performOnce call that made it.
struct Receiver {
    HttpResponse &response;
    const HttpRequest &request;
    CURL *handle = nullptr;
    // Counts the bytes for both destinations; response.body.size() would stay at zero while
    // replyDevice takes the body.
    qint64 received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
};

// The body file of an upload, read from its offset for its length.
struct BodySource {
    QFile file;
    // File bytes still to send; the prefix and suffix keep their own counters.
    qint64 remaining = 0;
    QByteArray prefix;
    QByteArray suffix;
    qint64 prefixSent = 0;
    qint64 suffixSent = 0;
    bool readFailed = false;
};

// Asks curl for the status because response.statusCode is filled in only after the transfer, while
// the body arrives during it.
bool isSuccess(CURL *handle)
{
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return status >= 200 && status < 300;
}

// Stores one chunk in the device or the response. Any return other than the chunk's size makes
// curl end the transfer with a write error, so a flag naming the cause is set before each return
// of 0.
size_t receiveBody(char *data, size_t size, size_t count, void *user)
{
    auto *receiver = static_cast<Receiver *>(user);
    const size_t bytes = size * count;
    const qint64 limit = receiver->request.maxReplyBytes;
    receiver->received += static_cast<qint64>(bytes);
    // The chunk is counted before it is stored, so one that crosses the limit is dropped whole:
    // with a limit of 100 and 90 bytes received, a 20-byte chunk makes 110 and none of it is kept.
    if (limit > 0 && receiver->received > limit) {
        receiver->tooLarge = true;
        return 0;
    }
    // Redirect and error replies skip the device, so the body of a 302 that is then followed never
    // mixes with the file being written.
    if (receiver->request.replyDevice && isSuccess(receiver->handle)) {
        if (receiver->request.replyDevice->write(data, static_cast<qint64>(bytes)) != static_cast<qint64>(bytes)) {
            receiver->writeFailed = true;
            return 0;
        }
        return bytes;
    }
    // This ceiling on memory holds even when maxReplyBytes is larger.
    if (receiver->response.body.size() + static_cast<qint64>(bytes) > HttpClient::kMaxReplyBytes) {
        receiver->tooLarge = true;
        return 0;
    }
    receiver->response.body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

// curl passes one complete header line per call, including the status line and the closing blank
// line; the blank one has no colon and is ignored.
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

// Each call serves a single section and may fill less than the room offered; curl calls again
// until the announced length is sent. With room for 600, a 10-byte prefix, 1000 file bytes and a
// 4-byte suffix go out as 10, 600, 400 and 4, given full reads.
size_t sendBody(char *data, size_t size, size_t count, void *user)
{
    auto *source = static_cast<BodySource *>(user);
    const qint64 room = static_cast<qint64>(size * count);
    // The prefix, then the file's bytes, then the suffix.
    if (source->prefixSent < source->prefix.size()) {
        const qint64 n = std::min(room, source->prefix.size() - source->prefixSent);
        std::memcpy(data, source->prefix.constData() + source->prefixSent, static_cast<size_t>(n));
        source->prefixSent += n;
        return static_cast<size_t>(n);
    }
    if (source->remaining > 0) {
        const qint64 wanted = std::min(room, source->remaining);
        const qint64 read = source->file.read(data, wanted);
        // The length sent to the server already counts these bytes, so an early end of file must
        // fail the transfer and not pass for the end of the body.
        if (read <= 0) {
            // The file shrank or vanished under the transfer.
            source->readFailed = true;
            return CURL_READFUNC_ABORT;
        }
        source->remaining -= read;
        return static_cast<size_t>(read);
    }
    if (source->suffixSent < source->suffix.size()) {
        const qint64 n = std::min(room, source->suffix.size() - source->suffixSent);
        std::memcpy(data, source->suffix.constData() + source->suffixSent, static_cast<size_t>(n));
        source->suffixSent += n;
        return static_cast<size_t>(n);
    }
    return 0;
}

// A non-zero return makes curl end the transfer as aborted by callback. The abort flag is tested
// first, so it wins over a stall noticed in the same call.
int reportProgress(void *user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow)
{
    auto *watch = static_cast<TransferWatch *>(user);
    const HttpRequest &request = watch->request;
    if (request.abortFlag && request.abortFlag->load()) return 1;
    // The counters start at zero and the clock starts before the transfer, so connecting and
    // waiting for the reply count as silence too: with a limit of 5000 ms, a GET whose first byte
    // needs 8 seconds ends as stalled.
    if (downNow != watch->down || upNow != watch->up) {
        watch->down = downNow;
        watch->up = upNow;
        watch->sinceLastByte.restart();
    } else if (request.stallTimeoutMs > 0 && watch->sinceLastByte.elapsed() >= request.stallTimeoutMs) {
        watch->stalled = true;
        return 1;
    }
    if (request.progress) {
        if (!request.bodyFile.isEmpty() || !request.body.isEmpty()) request.progress(upNow, upTotal);
        else request.progress(downNow, downTotal);
    }
    return 0;
}

// Opens the body file at its offset; false when it cannot be read.
bool openBodySource(const HttpRequest &request, BodySource &source)
{
    source.file.setFileName(request.bodyFile);
    if (!source.file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = source.file.size();
    // An offset equal to the file size is accepted and leaves no file bytes to send.
    if (request.bodyFileOffset < 0 || request.bodyFileOffset > size || !source.file.seek(request.bodyFileOffset)) return false;
    const qint64 available = size - request.bodyFileOffset;
    // For a 100-byte file and offset 40, 60 bytes are available: a length of -1 sends those 60,
    // while a length of 70 makes the final comparison fail before anything is sent.
    source.remaining = request.bodyFileLength < 0 ? available : request.bodyFileLength;
    source.prefix = request.bodyFilePrefix;
    source.suffix = request.bodyFileSuffix;
    return source.remaining <= available;
}

// The header lines as they go out: the caller's, then blanks that keep curl
// from adding its own defaults.
HeaderList headerLines(const HttpRequest &request, bool sendsBody)
{
    curl_slist *list = nullptr;
    // curl_slist_append copies the text, so temporary lines may be passed, and returns the list
    // head that the next call needs.
    const auto add = [&list](const QByteArray &line) { list = curl_slist_append(list, line.constData()); };
    for (const auto &[name, value] : request.headers) {
        // "Name;" is curl's way of sending a header with an empty value.
        add(value.isEmpty() ? name + ';' : name + ": " + value);
    }
    // A name and colon with nothing after it makes curl leave that header out. headerValue finds a
    // header the caller listed with an empty value, so no blank is added for it.
    if (!headerValue(request.headers, "Accept")) add("Accept:");
    if (!headerValue(request.headers, "Expect")) add("Expect:");
    if (sendsBody && !headerValue(request.headers, "Content-Type")) add("Content-Type:");
    return HeaderList(list, &curl_slist_free_all);
}

// Chooses the curl option that gives the right body handling, then replaces just the verb where
// that option implies another. A body decides before the method does, so a GET with bytes in body
// takes the POSTFIELDS branch and still goes out as "GET".
void setMethod(CURL *handle, const HttpRequest &request, bool sendsBody, BodySource *source)
{
    if (source) {
        curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(handle, CURLOPT_READFUNCTION, &sendBody);
        curl_easy_setopt(handle, CURLOPT_READDATA, source);
        // The sum of all three sections becomes the Content-Length; sendBody has to deliver
        // exactly that many bytes.
        curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE,
                         static_cast<curl_off_t>(source->prefix.size() + source->remaining + source->suffix.size()));
        if (request.method != "PUT") curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.constData());
    } else if (sendsBody) {
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // curl keeps this pointer without copying, so the request must stay unchanged until the
        // transfer ends. A null pointer would make curl fetch the body from the read callback,
        // hence the "" for an empty POST.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.isEmpty() ? "" : request.body.constData());
        if (request.method != "POST") curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.constData());
    } else if (request.method == "GET") {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        // NOBODY also stops curl from waiting for a body; a custom verb "HEAD" alone would leave
        // it expecting the announced Content-Length.
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }
}

// Whatever is not listed, such as a refused connection or a failed TLS handshake, counts as a
// connection failure. Stops caused by the size, file and stall checks are sorted out in
// performOnce and do not reach this mapping.
int errorCode(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return HttpClient::kTimedOut;
    case CURLE_ABORTED_BY_CALLBACK:
        return HttpClient::kAborted;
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

// Makes one exchange without following redirects. The locals handed to curl by pointer (headers,
// receiver, source, watch, errorText) have to live until curl_easy_perform returns.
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
    const bool sendsFile = !request.bodyFile.isEmpty();
    // A POST counts as sending a body even when it is empty, so it goes out with a Content-Length
    // of 0.
    const bool sendsBody = sendsFile || !request.body.isEmpty() || request.method == "POST";
    const HeaderList headers = headerLines(request, sendsBody);
    Receiver receiver{response, request, handle};
    BodySource source;
    if (sendsFile && !openBodySource(request, source)) {
        response.error = transportError(HttpClient::kFileError, QStringLiteral("body file unreadable"), CURLE_READ_ERROR, {});
        return response;
    }
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(handle, CURLOPT_URL, wireUrl.constData());
    // Another scheme fails with CURLE_UNSUPPORTED_PROTOCOL, which errorCode turns into
    // kInvalidRequest.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its time-outs, which would not work with several worker
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // A 3xx reply has to come back to perform, where UrlRules::mayRedirect judges the target.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
    // The connection never gets more than what is left of the whole: with connectTimeoutMs at
    // 10000 and 4000 ms remaining, it gets 4000.
    const int connectMs = request.connectTimeoutMs > 0 ? std::min(request.connectTimeoutMs, timeoutMs) : timeoutMs;
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectMs));
    TransferWatch watch{request, {}};
    watch.sinceLastByte.start();
    if (request.abortFlag || request.progress || request.stallTimeoutMs > 0) {
        // curl calls back at least once a second while nothing moves, so a
        // stall ends within a second of the limit.
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &reportProgress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &watch);
    }
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &receiveBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &receiver);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &receiveHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &receiver);
    if (!caFile.isEmpty()) {
        curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.constData());
        // Without this, curl's built-in certificate directory could still supply authorities
        // besides those in caFile.
        curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    }
    setMethod(handle, request, sendsBody, sendsFile ? &source : nullptr);

    const CURLcode code = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = static_cast<int>(status);
    // The flags come before curl's code, which is too coarse here: a refused write would map to
    // kConnectionFailure, and a failed read or a stall to kAborted.
    if (receiver.writeFailed || source.readFailed) {
        const QString what = receiver.writeFailed ? QStringLiteral("reply write failed") : QStringLiteral("body file read failed");
        response.error = transportError(HttpClient::kFileError, what, code, request.url);
    } else if (watch.stalled) {
        response.error = transportError(HttpClient::kTimedOut, QStringLiteral("no data for %1 ms").arg(request.stallTimeoutMs),
                                        CURLE_OPERATION_TIMEDOUT, request.url);
    } else if (receiver.tooLarge) {
        response.error = transportError(HttpClient::kReplyTooLarge, QStringLiteral("reply too large"), code, request.url);
    } else if (code != CURLE_OK) {
        // curl may leave the buffer empty on failure; the generic text for the code then stands
        // in.
        const QString message = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
        response.error = transportError(errorCode(code), message, code, request.url);
    }
    return response;
}

// The request that follows a redirect reply, as browsers and curl do it:
// 303, and 301/302 after a POST, become a GET without body.
HttpRequest redirected(const HttpRequest &request, int status, const QByteArray &target)
{
    // The copy carries over headers, limits, abort flag and progress callback, so they apply on
    // the next hop as well.
    HttpRequest next = request;
    next.url = target;
    // A POST answered with 302 becomes a GET, while a PUT answered with 302, or anything answered
    // with 307 or 308, keeps its method and body.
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
        // All hops share one budget: of 60000 ms, a first hop that took 2500 leaves 57500 for the
        // next. Zero must not reach performOnce, since curl takes a time-out of 0 as no limit.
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
        // hop counts from 0, so up to six requests go out: the first and five redirects. A sixth
        // redirect reply is returned as it came.
        if (!isRedirect(response.statusCode) || !location || hop == kMaxRedirects) return response;
        const QByteArray target = UrlRules::resolved(current.url, *location);
        if (!UrlRules::mayRedirect(current.url, target)) return response;
        current = redirected(current, response.statusCode, target);
    }
}

} // namespace platform::net
