/*
 * Obtains a Facebook token through the browser and uses it for Graph requests. A token request is
 * answered from the held token or opens the sign-in page; the code that comes back goes to
 * exchangeCode, which stores the token with its permissions and expiry. Each of these paths
 * finishes in end, which closes the redirect and tells the delegate. graphRequest sends the held
 * token and reports to the delegate directly, apart from that path.
 */
#include "app/member/LoopbackFacebookSignIn.h"

#include "app/member/FacebookWebSignInDelegate.h"
#include "app/member/MemberClock.h"
#include "app/member/RequestServer.h"
#include "app/member/URLEncoding.h"

#include "platform/foundation/Dispatch.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>

LoopbackFacebookSignIn::LoopbackFacebookSignIn(QString appID, QString authorizeURL, QString graphURL, Opener opener,
                                               int waitMs, QObject *parent)
    : QObject(parent), m_appID(std::move(appID)), m_authorizeURL(std::move(authorizeURL)),
      m_graphURL(std::move(graphURL)), m_redirect(std::move(opener), waitMs)
{
}

LoopbackFacebookSignIn::~LoopbackFacebookSignIn() = default;

void LoopbackFacebookSignIn::dropToken()
{
    // The three fields describe one token and change together. An empty token is already enough to
    // make the next request skip the held answer.
    m_token.clear();
    m_tokenPermissions.clear();
    m_tokenExpiry = 0;
}

void LoopbackFacebookSignIn::requestAccessToken(const QStringList &permissions)
{
    // The lists are compared in order, so the same permissions in another order open the sign-in
    // page again.
    if (!m_token.isEmpty() && m_tokenPermissions == permissions && MemberClock::now() < m_tokenExpiry) {
        // The answer is posted and not given here, so the delegate is not called from inside its
        // own request.
        platform::dispatchMain(this, [this] { end(Outcome::Success); });
        return;
    }
    // With an empty address the listener is not even started. Either failure is reported later,
    // like the held token's success.
    if (m_authorizeURL.isEmpty() || !m_redirect.listen()) {
        m_redirect.cancel();
        platform::dispatchMain(this, [this] { end(Outcome::Failure); });
        return;
    }
    // These values must outlast this call, because the exchange happens after the redirect. The
    // verifier has to belong to the challenge sent below, and the redirect address has to be the
    // same in both steps. The permissions become those of the held token only once the exchange
    // succeeds.
    m_permissions = permissions;
    m_verifier = m_redirect.verifier();
    m_redirectURI = m_redirect.redirectURI();
    QUrl url(m_authorizeURL);
    // Starting from the address's own query keeps parameters that the configured address already
    // carries.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("client_id"), m_appID);
    query.addQueryItem(QStringLiteral("redirect_uri"), m_redirectURI);
    query.addQueryItem(QStringLiteral("state"), m_redirect.state());
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("scope"), permissions.join(QLatin1Char(',')));
    // The browser sees only the challenge; the verifier follows in the exchange, where the host
    // can check that both belong together.
    query.addQueryItem(QStringLiteral("code_challenge"), m_redirect.challenge());
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    url.setQuery(query);
    m_redirect.open(url, [this](platform::net::LoopbackRedirect::Outcome outcome, const QString &code) {
        using Redirect = platform::net::LoopbackRedirect;
        switch (outcome) {
        case Redirect::Outcome::Code: return exchangeCode(code);
        case Redirect::Outcome::Denied:
        case Redirect::Outcome::TimedOut: return end(Outcome::Cancel);
        case Redirect::Outcome::Failed: return end(Outcome::Failure);
        }
    });
}

void LoopbackFacebookSignIn::exchangeCode(const QString &code)
{
    const QVariantMap params{{QStringLiteral("client_id"), urlEncoding(m_appID)},
                             {QStringLiteral("redirect_uri"), urlEncoding(m_redirectURI)},
                             {QStringLiteral("code"), urlEncoding(code)},
                             {QStringLiteral("code_verifier"), urlEncoding(m_verifier)}};
    RequestServer::startAppendRequestWithURL(
        m_graphURL + QStringLiteral("/oauth/access_token"), QStringLiteral("GET"), params, false,
        [this](std::shared_ptr<RSFormDataRequest> request, const platform::Error &error) {
            // With no request or a reply that is no JSON object, this is an empty object, so the
            // token is empty and the test below ends in failure. Nothing is stored before that
            // test, so a failed exchange leaves an earlier token untouched.
            const QJsonObject json =
                request ? QJsonDocument::fromJson(request->responseData()).object() : QJsonObject{};
            const QString token = json.value(QStringLiteral("access_token")).toString();
            if (!error.isNull() || !request || request->responseStatusCode() != 200 || token.isEmpty())
                return end(Outcome::Failure);
            m_token = token;
            m_tokenPermissions = m_permissions;
            // A missing or non-numeric lifetime counts as 3600. A token received at 1000 with 5000
            // to live expires at 6000, and a request at exactly 6000 no longer uses it.
            const double lifetime = json.value(QStringLiteral("expires_in")).toDouble(3600);
            m_tokenExpiry = MemberClock::now() + lifetime;
            end(Outcome::Success);
        },
        this);
}

void LoopbackFacebookSignIn::graphRequest(const QString &path)
{
    const QVariantMap params{{QStringLiteral("fields"), QStringLiteral("email")},
                             {QStringLiteral("access_token"), urlEncoding(m_token)}};
    RequestServer::startAppendRequestWithURL(
        m_graphURL + QLatin1Char('/') + path, QStringLiteral("GET"), params, false,
        [this, path](std::shared_ptr<RSFormDataRequest> request, const platform::Error &error) {
            // An error from the request itself takes precedence; otherwise a status other than 200
            // becomes an error made from the reply text and that status. The delegate gets the
            // reply text in either case, empty when there is no request.
            platform::Error failure = error;
            if (failure.isNull() && request && request->responseStatusCode() != 200)
                failure = platform::Error{request->responseString(), request->responseStatusCode(), {}};
            if (m_delegate) m_delegate->facebookRequestDidFinish(*this, path, request ? request->responseString() : QString(), failure);
        },
        this);
}

void LoopbackFacebookSignIn::end(Outcome outcome)
{
    // The redirect is closed before the delegate hears the outcome, so a new token request made
    // from inside the delegate's callback does not have its listener closed by this call.
    m_redirect.cancel();
    if (!m_delegate) return;
    switch (outcome) {
    case Outcome::Success: return m_delegate->facebookLoginDidSuccess(*this);
    case Outcome::Failure: return m_delegate->facebookLoginDidFail(*this);
    case Outcome::Cancel: return m_delegate->facebookCancel(*this);
    }
}
