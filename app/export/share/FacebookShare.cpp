/*
 * Signs in through a web sign-in component and posts the movie with the token that component then
 * holds, so an upload without a prior sign-in is refused. Both operations park the caller's
 * callback in a member and return; the delegate calls or the HTTP reply later take it out and run
 * it. Each parked callback also owns the adaptor, a cycle that ends when the callback is taken
 * out. Replies and queued calls are bound to `m_context`, which dies with the adaptor.
 */
#include "app/export/share/FacebookShare.h"

#include "app/export/share/FileFormBody.h"
#include "app/export/share/ShareRequests.h"
#include "app/export/share/ShareSettings.h"
#include "app/member/LoopbackFacebookSignIn.h"
#include "app/member/MemberSettings.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

using platform::net::HttpRequest;
using platform::net::HttpResponse;

// Only the Graph address must pass the secrets check, since the access token is posted there; the
// other two need only be filled in.
bool configured(const MemberSettings &settings)
{
    return !settings.facebookID.isEmpty() && !settings.facebookAuthorizeURL.isEmpty() &&
        share::maySendSecrets(settings.facebookGraphURL.toUtf8());
}

} // namespace

FacebookShare::FacebookShare() : m_context(std::make_unique<QObject>()) {}

FacebookShare::~FacebookShare()
{
    if (m_fb) m_fb->setDelegate(nullptr);
}

QStringList FacebookShare::permissions()
{
    // An empty setting falls back to the default list. Empty entries are skipped and spaces
    // trimmed: "a, b,,c" gives "a", "b" and "c".
    QString list = share::setting(share::kFacebookSharePermissionsKey);
    if (list.isEmpty()) list = share::kFacebookDefaultSharePermissions;
    QStringList names;
    for (const QString &name : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) names << name.trimmed();
    return names;
}

void FacebookShare::signIn(SignedIn done)
{
    const std::shared_ptr<ShareAdaptor> self = shared_from_this();
    m_signinBlock = [self, done = std::move(done)](bool signedIn) {
        if (done) done(signedIn);
    };
    const MemberSettings settings = MemberSettings::current();
    if (!configured(settings)) {
        // Queued, so the callback does not run inside the `signIn` call itself.
        QMetaObject::invokeMethod(m_context.get(), [this] { endSignIn(false); }, Qt::QueuedConnection);
        return;
    }
    // The old component is detached before it is replaced, so nothing it reports while going away
    // can end the new sign-in.
    if (m_fb) m_fb->setDelegate(nullptr);
    m_fb = std::make_unique<LoopbackFacebookSignIn>(settings.facebookID, settings.facebookAuthorizeURL,
                                                    settings.facebookGraphURL, opener(), signInWaitMs());
    m_fb->setDelegate(this);
    // Never a held token: every share asks again.
    m_fb->dropToken();
    m_fb->requestAccessToken(permissions());
}

void FacebookShare::facebookLoginDidSuccess(FacebookWebSignIn &) { endSignIn(true); }

void FacebookShare::facebookLoginDidFail(FacebookWebSignIn &) { endSignIn(false); }

void FacebookShare::facebookCancel(FacebookWebSignIn &) { endSignIn(false); }

void FacebookShare::endSignIn(bool signedIn)
{
    // Taken out and cleared before the call, so a second outcome finds no callback and does
    // nothing.
    const SignedIn done = std::move(m_signinBlock);
    m_signinBlock = nullptr;
    if (done) done(signedIn);
}

void FacebookShare::upload(const QString &path, const QString &title, const QString &description, Progress,
                           Finished finished)
{
    const std::shared_ptr<ShareAdaptor> self = shared_from_this();
    m_finishedBlock = [self, finished = std::move(finished)](bool success, const QVariantMap &info) {
        if (finished) finished(success, info);
    };
    const QString token = m_fb ? m_fb->accessToken() : QString();
    const QString graph = MemberSettings::current().facebookGraphURL;
    QFile file(path);
    // The file is opened here only to learn whether it can be read; it closes on return, and the
    // body is read later from the path.
    const bool readable = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
    if (token.isEmpty() || !readable || !share::maySendSecrets(graph.toUtf8())) {
        QMetaObject::invokeMethod(m_context.get(), [this] { finish(false); }, Qt::QueuedConnection);
        return;
    }
    const share::FormValues values{{"contentType", "video/quicktime"},
                                   {"title", title.toUtf8()},
                                   {"description", description.toUtf8()},
                                   {"format", "json"},
                                   {"sdk", "ios"},
                                   {"sdk_version", "2"},
                                   {"access_token", token.toUtf8()}};
    const HttpRequest post = share::makeUploadRequest("POST", (graph + QStringLiteral("/me/videos")).toUtf8());
    share::sendBuilt(
        m_context.get(),
        [post, path, values]() -> std::optional<HttpRequest> {
            const std::optional<share::FileFormBody> form = share::fileFormBody(
                path, 0, -1, "video.mov", QStringLiteral("video.mov"), QStringLiteral("video/quicktime"), values);
            if (!form) return std::nullopt;
            HttpRequest built = post;
            share::addHeader(built, "Content-Type", form->contentType());
            built.bodyFile = path;
            built.bodyFilePrefix = form->prefix;
            built.bodyFileSuffix = form->suffix;
            return built;
        },
        0, [this](const HttpResponse &response) {
            // A body that is not JSON gives a null document, so it fails the `isObject` test even
            // with a 2xx status; {"id":"1"} passes.
            const QJsonDocument reply = QJsonDocument::fromJson(response.body);
            finish(share::succeeded(response) && reply.isObject() && !reply.object().contains(QStringLiteral("error")));
        });
}

void FacebookShare::finish(bool success)
{
    // Runs for refused uploads too, so the token is dropped before the caller hears of any
    // outcome.
    if (m_fb) m_fb->dropToken();
    const Finished finished = std::move(m_finishedBlock);
    m_finishedBlock = nullptr;
    if (finished) finished(success, {});
}
