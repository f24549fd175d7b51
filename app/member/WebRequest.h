#pragma once
// Posts a dictionary as a JSON object to a form service and reads the
// reply's "code" and "message": success only when "code" is 200. Every
// failure (transport, no JSON object) gives NO with no message and no
// reply. The request runs through SimpleHTTPClient on the global pool and
// `finished` runs on the main thread (call on the main thread). Keeps no
// state.

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>

class WebRequest {
public:
    WebRequest() = delete;

    using Finished = std::function<void(bool success, const QString &message, const QVariantMap &reply)>;

    // Always a POST, whatever `method` says.
    static void postUrl(const QString &url, const QVariantMap &data, const QString &method, Finished finished);
    // postUrl to "/api/v1/sign_up" on the "SignUpServiceHost" setting; an
    // empty setting sends nothing and fails.
    static void postSignUp(const QVariantMap &data, Finished finished);
};
