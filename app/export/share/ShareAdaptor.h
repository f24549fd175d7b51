#pragma once
// The shape every share adaptor has: one adaptor per upload, an optional
// sign-in, and one upload of a finished movie that reports its progress
// (0 to 1) and finishes exactly once, with the video's address as "link"
// where the site gives one. Callbacks run on the main thread; the adaptor
// stays alive (held by its own work) until it has finished. An adaptor
// whose site is not configured finishes at once with false.

#include "platform/net/LoopbackRedirect.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class ShareAdaptor : public std::enable_shared_from_this<ShareAdaptor> {
public:
    using SignedIn = std::function<void(bool signedIn)>;
    using Progress = std::function<void(float fraction)>;
    using Finished = std::function<void(bool success, const QVariantMap &info)>;

    // The key of the video's address in the finished information.
    static const QString kLinkKey; // "link"

    virtual ~ShareAdaptor() = default;

    // Sites without a sign-in of their own answer true at once.
    virtual void signIn(SignedIn done);
    virtual void upload(const QString &path, const QString &title, const QString &description, Progress progress,
                        Finished finished) = 0;

    // How a browser sign-in opens its page and how long it waits for the
    // return (the desktop's browser and 5 minutes unless set).
    void setOpener(platform::net::LoopbackRedirect::Opener opener) { m_opener = std::move(opener); }
    void setSignInWaitMs(int waitMs) { m_signInWaitMs = waitMs; }

protected:
    // A new loopback listener for one browser sign-in.
    std::unique_ptr<platform::net::LoopbackRedirect> makeRedirect() const;
    platform::net::LoopbackRedirect::Opener opener() const { return m_opener; }
    int signInWaitMs() const { return m_signInWaitMs; }

private:
    platform::net::LoopbackRedirect::Opener m_opener;
    int m_signInWaitMs = platform::net::LoopbackRedirect::kDefaultWaitMs;
};
