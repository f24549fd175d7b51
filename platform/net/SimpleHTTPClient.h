#pragma once
// One-off HTTP requests with callbacks on the main thread: two GETs and
// three POSTs over HttpClient. Each call starts its request at once on the
// global thread pool and keeps no state; several may run at once.
//
// - Every call is made on the main thread (it reads the network settings
//   there) and takes a context object: once the context is destroyed, none
//   of the call's callbacks runs. All callbacks run on the main thread, the
//   progress callbacks (where reported) before success or failure.
// - A 2xx reply is a success and hands over the body as it came (never
//   parsed). A transport failure hands over HttpClient's error; any other
//   status {kErrorDomain, kStatusCodeError, {"statusCode", "body"}}; a reply
//   whose content type is not the one asked for (compared without regard
//   to case and parameters; a reply without one is refused too)
//   {kErrorDomain, kContentTypeError, {"statusCode", "body", "contentType"}}.
// - GET parameters travel in the query, keys in sorted order, nested maps
//   as key[sub] and lists as key[]; POST parameters as one compact JSON
//   object ("Content-Type: application/json", numbers and booleans kept as
//   JSON types) or as the fields of a multipart form.
// - Every request is bounded by "networkRequestTimeout" (NetworkSettings)
//   and trusts "networkCAFile"; nothing is cached.

#include "platform/foundation/Error.h"
#include "platform/net/FormDataBody.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>

namespace platform::net {

class SimpleHTTPClient {
public:
    SimpleHTTPClient() = delete;

    // "SimpleHTTPClient" and its codes.
    static const QString kErrorDomain;
    static constexpr int kStatusCodeError = 1;
    static constexpr int kContentTypeError = 2;

    // (bytes done, bytes expected or 0) of the body going out, else of the reply.
    using Progress = std::function<void(qint64 done, qint64 total)>;
    using Success = std::function<void(const QByteArray &body)>;
    using Failure = std::function<void(const platform::Error &error)>;
    // Adds the parts of a multipart form after its fields.
    using ConstructingBody = std::function<void(FormDataBody &form)>;

    // GET; no progress is reported.
    static void GET(QObject *context, const QString &url, const QVariantMap &parameters, const Progress &progress,
                    Success success, Failure failure);
    // GET accepting only `acceptableContentType` (any when empty); no
    // progress is reported.
    static void GETAcceptableContentType(QObject *context, const QString &url, const QVariantMap &parameters,
                                         const QString &acceptableContentType, const Progress &progress,
                                         Success success, Failure failure);
    // POST with the parameters as a JSON body.
    static void POST(QObject *context, const QString &url, const QVariantMap &parameters, Progress progress,
                     Success success, Failure failure);
    // POST as a multipart form: the parameters become its fields, then
    // `body` adds its parts.
    static void POSTConstructingBody(QObject *context, const QString &url, const QVariantMap &parameters,
                                     const ConstructingBody &body, Progress progress, Success success,
                                     Failure failure);
    // POST with a JSON body accepting only `acceptableContentType` (any
    // when empty); no progress is reported.
    static void POSTAcceptableContentType(QObject *context, const QString &url, const QVariantMap &parameters,
                                          const QString &acceptableContentType, const Progress &progress,
                                          Success success, Failure failure);

    // The URL with the parameters appended as its query (sorted keys,
    // percent-encoded UTF-8).
    static QByteArray urlWithQuery(const QString &url, const QVariantMap &parameters);
};

} // namespace platform::net
