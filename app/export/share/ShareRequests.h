#pragma once
// How the share clients talk to their sites: each request runs on a worker
// of the global pool (repeated after a stall when asked), and its reply
// comes back on the main thread, dropped once the context object is gone.
// Secrets (tokens, client credentials) go only to https addresses or this
// machine, and the log never shows them. Any thread; callbacks on the main
// thread.

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>

namespace share {

using Reply = std::function<void(const platform::net::HttpResponse &response)>;

// Runs `request`, up to 1 + `retriesOnTimeOut` times while it times out.
void send(QObject *context, platform::net::HttpRequest request, int retriesOnTimeOut, Reply reply);

// Builds the request on the worker first (reading files); a build that
// gives nothing answers with a file error.
using Build = std::function<std::optional<platform::net::HttpRequest>()>;
void sendBuilt(QObject *context, Build build, int retriesOnTimeOut, Reply reply);

// A request with the network settings' authorities and time-out.
platform::net::HttpRequest makeRequest(const QByteArray &method, const QByteArray &url);
// A request carrying movie bytes: limited by 40 s without a byte moving,
// not by its whole length.
platform::net::HttpRequest makeUploadRequest(const QByteArray &method, const QByteArray &url);
// "application/x-www-form-urlencoded" body of the pairs, in order.
QByteArray formBody(const QList<QPair<QString, QString>> &fields);
// Whether the reply's status is 2xx and no transport error ended it.
bool succeeded(const platform::net::HttpResponse &response);

// Appends one header line.
void addHeader(platform::net::HttpRequest &request, const QByteArray &name, const QByteArray &value);

// Whether secrets may be sent to `url` (https, or http to this machine).
bool maySendSecrets(const QByteArray &url);

// The URL as logged: the values of access_token, refresh_token,
// client_secret and code in its query replaced by "***".
QByteArray maskedForLog(const QByteArray &url);

// The JSON object of a reply body with every null member (at any depth)
// left out; empty when the body is no JSON object.
QVariantMap jsonWithoutNulls(const QByteArray &body);

// "url?key=value&..." with the values percent-encoded, keys in the given
// order.
QByteArray withQuery(const QString &url, const QList<QPair<QString, QString>> &query);

// A JSON record in the secret store: `done` gets its object (empty when
// absent, unreadable or not an object), on the main thread.
void readRecord(const QString &key, QObject *context, std::function<void(const QVariantMap &record)> done);
void writeRecord(const QString &key, const QVariantMap &record);
// Moves a record left in the user defaults by an older version into the
// secret store (once: the defaults entry is removed).
void moveRecordOutOfDefaults(const QString &key);

} // namespace share
