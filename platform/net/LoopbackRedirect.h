#pragma once
// Browser sign-in with a loopback redirect: a one-shot listener on
// 127.0.0.1 takes the browser's return from a site's authorisation page.
// The caller binds it (at the port of a configured redirect address, or one
// the system picks), builds the authorisation address with redirectURI(),
// state() and, where the site takes PKCE, challenge() (S256 of verifier()),
// and opens it. A GET on the redirect path carrying this request's state
// ends the wait: its "code", or "error=access_denied" (Denied), or another
// error (Failed). A request with another state or path gets 400 and the
// wait goes on. No return within the wait is TimedOut. The answer comes
// exactly once, on the main thread, never inside open(). Main thread.

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace platform::net {

class LoopbackRedirect : public QObject {
    Q_OBJECT
public:
    // Opens the authorisation address; false when it cannot.
    using Opener = std::function<bool(const QUrl &url)>;
    enum class Outcome { Code, Denied, Failed, TimedOut };
    using Done = std::function<void(Outcome outcome, const QString &code)>;

    static constexpr int kDefaultWaitMs = 300000;

    // A null opener opens the desktop's browser.
    explicit LoopbackRedirect(Opener opener = {}, int waitMs = kDefaultWaitMs, QObject *parent = nullptr);
    ~LoopbackRedirect() override;

    // Binds the listener with a new state and verifier. `redirectURI` empty,
    // or without a port: 127.0.0.1 at a port the system picks, path "/";
    // otherwise it must be an http address on 127.0.0.1 or localhost. False
    // when the address is refused or the port cannot be bound.
    bool listen(const QString &redirectURI = {});
    // The redirect address the site must send the browser to (valid after
    // listen()).
    QString redirectURI() const { return m_redirectURI; }
    QString state() const { return m_state; }
    QString verifier() const { return m_verifier; }
    // base64url(SHA-256(verifier)), for code_challenge_method=S256.
    QString challenge() const;

    // Opens `authorizeURL` and waits for the return; `done` once.
    void open(const QUrl &authorizeURL, Done done);
    // Stops listening without an answer.
    void cancel();

    // Random base64url text of `bytes` random bytes.
    static QString randomText(int bytes);

private:
    void readRequest(QTcpSocket *socket);
    void finish(Outcome outcome, const QString &code);

    Opener m_opener;
    int m_waitMs;
    std::unique_ptr<QTcpServer> m_listener;
    QTimer m_wait;
    QString m_redirectURI;
    QString m_path;
    QString m_state;
    QString m_verifier;
    Done m_done;
};

} // namespace platform::net
