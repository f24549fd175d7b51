#pragma once
// One HTTP request as a value: built on any thread, handed to
// HttpClient::perform on a worker. Headers go out exactly as listed (the
// client adds none of its own), the method exactly as spelled.

#include "platform/net/HttpHeaders.h"

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>

namespace platform::net {

struct HttpRequest {
    // The URL text as the caller wrote it; bytes a URL cannot hold (spaces,
    // non-ASCII, quotes, ...) are percent-encoded on the way out, everything
    // else (query separators included) goes out unchanged.
    QByteArray url;
    QByteArray method = QByteArrayLiteral("GET");
    HttpHeaders headers;
    // Sent (with its Content-Length) whenever it is not empty or the method
    // is "POST".
    QByteArray body;
    // The whole transfer (connect, send, receive, redirects) ends with a
    // time-out error after this long; always bounded.
    int timeoutMs = 60000;
    // A PEM file of the certificate authorities to trust instead of the
    // system's; empty: the system's. Certificate and host-name checks are
    // always on.
    QString caFile;

    // Transfers of files (object storage):
    // - `bodyFile`: the body is read from this file instead of `body`
    //   (from `bodyFileOffset`, `bodyFileLength` bytes; -1: to its end), sent
    //   with its Content-Length; a file that cannot be read fails the
    //   transfer with HttpClient::kFileError;
    QString bodyFile;
    qint64 bodyFileOffset = 0;
    qint64 bodyFileLength = -1;
    //   with `bodyFilePrefix` sent before the file's bytes and
    //   `bodyFileSuffix` after them (a multipart form around a file, read
    //   from disk as it goes out);
    QByteArray bodyFilePrefix;
    QByteArray bodyFileSuffix;
    // - `replyDevice`: the body of a 2xx reply is written here instead of
    //   into the response (other replies keep theirs in the response); a
    //   failed write ends the transfer with HttpClient::kFileError;
    QIODevice *replyDevice = nullptr;
    // - `abortFlag`: set from any thread to end the transfer with
    //   HttpClient::kAborted;
    std::shared_ptr<std::atomic<bool>> abortFlag;
    // - `progress`: (bytes done, bytes expected or 0) of the body going out
    //   when there is one (a body file or bytes), else of the reply, on the
    //   transfer's thread;
    std::function<void(qint64, qint64)> progress;
    // - `connectTimeoutMs`: the connection alone (0: bounded by timeoutMs);
    // - `stallTimeoutMs`: a transfer that moves no byte for this long ends
    //   with HttpClient::kTimedOut (0: no stall limit).
    int connectTimeoutMs = 0;
    int stallTimeoutMs = 0;
    // - `maxReplyBytes`: a reply body, into the response or `replyDevice`,
    //   that grows past this many bytes ends the transfer with
    //   HttpClient::kReplyTooLarge (0: the response stops at
    //   HttpClient::kMaxReplyBytes and a `replyDevice` takes any size).
    qint64 maxReplyBytes = 0;
};

} // namespace platform::net
