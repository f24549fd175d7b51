#pragma once
// What a Facebook web sign-in tells its owner. Each call comes on the main
// thread; none inside the request that caused it.

#include "platform/foundation/Error.h"

#include <QtCore/QString>

class FacebookWebSignIn;

class FacebookWebSignInDelegate {
public:
    virtual ~FacebookWebSignInDelegate() = default;
    virtual void facebookLoginDidSuccess(FacebookWebSignIn &) {}
    virtual void facebookLoginDidFail(FacebookWebSignIn &) {}
    virtual void facebookCancel(FacebookWebSignIn &) {}
    // The Graph request for `path` ended with the reply text (JSON) or an error.
    virtual void facebookRequestDidFinish(FacebookWebSignIn &, const QString &, const QString &,
                                          const platform::Error &)
    {
    }
};
