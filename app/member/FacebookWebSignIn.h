#pragma once
// The Facebook web sign-in OVFacebook drives: a token for a list of
// permissions (answered at once from a held, unexpired token for the same
// permissions, else by showing the sign-in page), the current token, and
// Graph requests. Each token request ends with exactly one of success,
// failure or cancel at the delegate. Main thread.

#include <QtCore/QString>
#include <QtCore/QStringList>

class FacebookWebSignInDelegate;

class FacebookWebSignIn {
public:
    virtual ~FacebookWebSignIn() = default;
    virtual void setDelegate(FacebookWebSignInDelegate *delegate) = 0;
    // Forgets the held token, so the next request shows the sign-in page.
    virtual void dropToken() = 0;
    virtual void requestAccessToken(const QStringList &permissions) = 0;
    virtual QString accessToken() const = 0;
    virtual void graphRequest(const QString &path) = 0;
};
