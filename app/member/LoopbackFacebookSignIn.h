#pragma once
// Facebook sign-in in the user's own browser, as desktop applications do
// it: the authorisation address (code flow with PKCE) is handed to the
// opener (the desktop's browser by default) with a redirect to a one-shot
// listener on 127.0.0.1 at a port the system picks. The redirect must carry
// the state value of this request (LoopbackRedirect); then the code is
// exchanged for the token at the Graph host. A redirect with
// "error=access_denied", or none within the wait, is a cancel; any other
// error is a failure. Main thread.

#include "app/member/FacebookWebSignIn.h"

#include "platform/net/LoopbackRedirect.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <memory>

class LoopbackFacebookSignIn : public QObject, public FacebookWebSignIn {
    Q_OBJECT
public:
    using Opener = platform::net::LoopbackRedirect::Opener;

    static constexpr int kDefaultWaitMs = platform::net::LoopbackRedirect::kDefaultWaitMs;

    // `authorizeURL`: the sign-in page; `graphURL`: the Graph host. A null
    // opener opens the desktop's browser.
    LoopbackFacebookSignIn(QString appID, QString authorizeURL, QString graphURL, Opener opener = {},
                           int waitMs = kDefaultWaitMs, QObject *parent = nullptr);
    ~LoopbackFacebookSignIn() override;

    void setDelegate(FacebookWebSignInDelegate *delegate) override { m_delegate = delegate; }
    void dropToken() override;
    void requestAccessToken(const QStringList &permissions) override;
    QString accessToken() const override { return m_token; }
    void graphRequest(const QString &path) override;

private:
    enum class Outcome { Success, Failure, Cancel };
    void exchangeCode(const QString &code);
    void end(Outcome outcome);

    QString m_appID;
    QString m_authorizeURL;
    QString m_graphURL;
    FacebookWebSignInDelegate *m_delegate = nullptr;

    QString m_token;
    QStringList m_tokenPermissions;
    double m_tokenExpiry = 0;

    platform::net::LoopbackRedirect m_redirect;
    QString m_verifier;
    QString m_redirectURI;
    QStringList m_permissions;
};
