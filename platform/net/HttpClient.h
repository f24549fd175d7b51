#pragma once
// Blocking HTTP transfers over libcurl for worker threads (never the main
// thread: a transfer can take up to its time-out). Each call uses its own
// easy handle, so any number of workers may transfer at once.
//
// Rules every transfer follows:
// - the method and headers go out exactly as the request spells them; curl's
//   own defaults (Accept, Expect, a form Content-Type) are suppressed;
// - the whole transfer is bounded by the request's time-out;
// - certificate and host-name checks are always on (a test authority comes
//   in through the request's caFile);
// - redirects are followed only from https to https on the same host and
//   port (at most 5); any other 3xx reply is handed back as it came;
// - the log carries the method and scheme://host/path only, never the query,
//   the body or a header value.
// A reply with any HTTP status is a finished exchange (no error).

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <QtCore/QString>

namespace platform::net {

class HttpClient {
public:
    HttpClient() = delete;

    // The error domain of transport failures and its codes; the details hold
    // "message" (what failed, without the URL's query) and "curlCode".
    static const QString kErrorDomain;
    static constexpr int kConnectionFailure = 1;   // refused, dropped, no reply, TLS refused
    static constexpr int kTimedOut = 2;
    static constexpr int kInvalidRequest = 5;      // malformed URL or unsupported scheme
    static constexpr int kReplyTooLarge = 6;
    static constexpr int kInternalError = 7;
    static constexpr int kFileError = 8;           // the body file unreadable, the reply device unwritable
    static constexpr int kAborted = 9;             // the request's abort flag was set

    // A reply body larger than this ends the transfer with kReplyTooLarge.
    static constexpr qint64 kMaxReplyBytes = 64 * 1024 * 1024;

    static HttpResponse perform(const HttpRequest &request);
};

} // namespace platform::net
