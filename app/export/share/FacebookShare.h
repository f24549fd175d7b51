#pragma once
// The Facebook share adaptor. Sign-in: a new token every time, through the
// member's browser sign-in (LoopbackFacebookSignIn with the "FacebookAppID"
// application and the "FacebookSharePermissions" list); success signs in,
// a failure, a cancel or no return within the wait answer false. Upload: the
// movie as "video.mov" in a Graph multipart POST to "me/videos" with the
// title, the description and the token; a 2xx JSON reply without "error"
// is a success. The token is dropped after the upload. Main thread; every
// callback once, on the main thread.

#include "app/export/share/ShareAdaptor.h"
#include "app/member/FacebookWebSignInDelegate.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <memory>

class FacebookWebSignIn;

class FacebookShare : public ShareAdaptor, public FacebookWebSignInDelegate {
public:
    FacebookShare();
    ~FacebookShare() override;

    void signIn(SignedIn done) override;
    void upload(const QString &path, const QString &title, const QString &description, Progress progress,
                Finished finished) override;

    void siginInWithCompleteHandler(SignedIn done) { signIn(std::move(done)); }

    // The permissions asked for ("FacebookSharePermissions", comma-separated).
    static QStringList permissions();

    void facebookLoginDidSuccess(FacebookWebSignIn &component) override;
    void facebookLoginDidFail(FacebookWebSignIn &component) override;
    void facebookCancel(FacebookWebSignIn &component) override;

private:
    void endSignIn(bool signedIn);
    void finish(bool success);

    std::unique_ptr<QObject> m_context;
    std::unique_ptr<FacebookWebSignIn> m_fb;
    SignedIn m_signinBlock;
    Finished m_finishedBlock;
};
