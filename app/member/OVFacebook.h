#pragma once
// What the member service needs from Facebook: an access token and the
// user's e-mail address, from a Facebook web sign-in (LoopbackFacebookSignIn
// for the application, a scripted one in tests).
//
// Each completion is one-shot: it gets exactly one answer, on the main
// thread, and is then forgotten, so a later sign-in never reaches it again.
// "me" is asked for only while an e-mail completion waits. A new request of
// the same kind replaces a waiting completion. Main thread.

#include "app/member/FacebookWebSignIn.h"
#include "app/member/FacebookWebSignInDelegate.h"

#include "platform/foundation/Error.h"

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class OVFacebook : public QObject, public FacebookWebSignInDelegate {
    Q_OBJECT
public:
    using Block = std::function<void(OVFacebook &sender, const QString &value, const platform::Error &error)>;

    static const QString kLoginErrorDomain;   // "Facebook Login Error!", 4097
    static const QString kCancelErrorDomain;  // "Facebook Login Cancel!", 4098
    static constexpr int kLoginErrorCode = 4097;
    static constexpr int kCancelErrorCode = 4098;

    // The shared instance, made on the first call with this id (later ids
    // are ignored) over a LoopbackFacebookSignIn with the member settings.
    static OVFacebook &facebookWithID(const QString &facebookID);

    // Owns the component and becomes its delegate; the permissions come
    // from the "FacebookPermissions" setting unless given.
    explicit OVFacebook(std::unique_ptr<FacebookWebSignIn> component, QStringList permissions = {},
                        QObject *parent = nullptr);
    ~OVFacebook() override;

    // A new token: the held one is dropped first, so the sign-in page shows.
    void fetchAccessTokenWithBlock(Block block);
    // The e-mail: a held token answers without the sign-in page.
    void fetchEmailWithBlock(Block block);
    void clearToken();

    QString accessToken() const { return m_accessToken; }
    QVariantMap userInfo() const { return m_userInfo; }
    QStringList permissions() const { return m_permissions; }

    void facebookLoginDidSuccess(FacebookWebSignIn &component) override;
    void facebookLoginDidFail(FacebookWebSignIn &component) override;
    void facebookCancel(FacebookWebSignIn &component) override;
    void facebookRequestDidFinish(FacebookWebSignIn &component, const QString &path, const QString &result,
                                  const platform::Error &error) override;

private:
    void failAll(const platform::Error &error);

    std::unique_ptr<FacebookWebSignIn> m_component;
    QStringList m_permissions;
    QString m_accessToken;
    QVariantMap m_userInfo;
    Block m_accessTokenBlock;
    Block m_emailBlock;
};
