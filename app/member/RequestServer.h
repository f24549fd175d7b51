#pragma once
// The request helper of the member, data-center and notice clients: turns a
// URL, a method and parameters into one request, runs it on the helper's own
// worker pool and hands it back on the main thread. It knows nothing of
// tokens, JSON replies or success codes.
//
// Every operation is called on the main thread and returns at once. Then:
// - with needCheckNetwork and the network unreachable: completion(nothing,
//   {"Error", 28673}), and no request is made;
// - a request that would send a credential field (a parameter, query or
//   body field whose name holds "password", "secret" or "token", or an
//   "Authorization" header) to an http:// URL of another machine is refused: completion(request,
//   {kRefusedDomain, kRefusedInsecureCredential}), nothing sent;
// - otherwise the request runs; completion(request, its transport error),
//   where any HTTP status (4xx, 5xx too) is a finished request without
//   error.
// The completion runs on the main thread after the worker has let go of the
// request (workers never wait for it); it is dropped when `context` was
// given and is gone by then. A missing method means "POST".
//
// Time-outs and the trusted authorities are the network settings
// (platform::net::NetworkSettings) at the time of the call.

#include "app/member/RSFormDataRequest.h"

#include "platform/foundation/Error.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class QThreadPool;

class RequestServer {
public:
    RequestServer() = delete;

    using Completion = std::function<void(std::shared_ptr<RSFormDataRequest> request, const platform::Error &error)>;
    using PrepareBlock = std::function<void(RSFormDataRequest &request)>;

    static const QString kUnreachableDomain;             // "Error"
    static constexpr int kUnreachableCode = 28673;
    static const QString kRefusedDomain;
    static constexpr int kRefusedInsecureCredential = 1;

    // The params as a query appended to the URL (see linkStringWithParams),
    // after "?" or, when the URL holds one already, "&" (also when the
    // params are empty); no body; the reply read as UTF-8 unless it names its
    // character set; the query time-out.
    static void startAppendRequestWithURL(const QString &url, const QString &method, const QVariantMap &params,
                                          bool needCheckNetwork, Completion completion, QObject *context = nullptr);
    static void startAppendRequestWithURL(const QString &url, const QString &method, const QVariantMap &params,
                                          PrepareBlock processRequest, bool needCheckNetwork, Completion completion,
                                          QObject *context = nullptr);

    // The bytes as the body, with their Content-Length; without a prepare
    // block also "Content-Type: application/x-www-form-urlencoded" (with one,
    // the block sets what the body needs). The reply is read in the
    // character set it names, else as ISO Latin 1.
    static void startPostDataRequestWithURL(const QString &url, const QString &method, const QByteArray &data,
                                            bool needCheckNetwork, Completion completion, QObject *context = nullptr);
    static void startPostDataRequestWithURL(const QString &url, const QString &method, const QByteArray &data,
                                            PrepareBlock processRequest, bool needCheckNetwork, Completion completion,
                                            QObject *context = nullptr);
    // The params as a JSON body (mutableDataWithDic), sent as above.
    static void startPostDataRequestWithURL(const QString &url, const QString &method, const QVariantMap &params,
                                            bool needCheckNetwork, Completion completion, QObject *context = nullptr);
    static void startPostDataRequestWithURL(const QString &url, const QString &method, const QVariantMap &params,
                                            PrepareBlock processRequest, bool needCheckNetwork, Completion completion,
                                            QObject *context = nullptr);

    // The params as form values (a url-encoded form, or multipart/form-data
    // once the prepare block adds file parts).
    static void startFormartDataRequestWithURL(const QString &url, const QString &method, const QVariantMap &params,
                                               bool needCheckNetwork, Completion completion,
                                               QObject *context = nullptr);
    static void startFormartDataRequestWithURL(const QString &url, const QString &method, const QVariantMap &params,
                                               PrepareBlock processRequest, bool needCheckNetwork,
                                               Completion completion, QObject *context = nullptr);

    // The reachability test (main thread).
    static bool checkNetworkAvailable();

    // key=value pairs in the map's key order joined by "&", written without
    // any escaping (callers encode free text with urlEncoding first); empty
    // for no params.
    static QString linkStringWithParams(const QVariantMap &params);

    // Compact JSON of a value whose scalars are all written as strings
    // (numbers too); lists and maps keep their shape. postStringWithDic is
    // the same for a map.
    static QString postStringWithObject(const QVariant &object);
    static QString postStringWithDic(const QVariantMap &params);
    // postStringWithDic as UTF-8 bytes.
    static QByteArray mutableDataWithDic(const QVariantMap &params);

    // The text form of a parameter value: strings as they are, numbers in
    // decimal, booleans as "1" and "0".
    static QString textForm(const QVariant &value);

    // The helper's own workers (several requests run at once).
    static QThreadPool &pool();
};
