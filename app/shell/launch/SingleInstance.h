#pragma once
// One editor per user configuration. The first launch listens on a local
// socket (in $XDG_RUNTIME_DIR, else the Caches folder; never a shared
// temporary folder), named by a hash of the configuration folder and open
// to this user only; a later launch hands it "reopen" or "open\t<absolute
// path>" and exits once answered. One message per connection, its length
// first, at most 64 KiB; anything else is dropped. A socket left by a
// process that died is taken over. Main thread.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;

    struct Request {
        enum Kind { Reopen, Open } kind = Reopen;
        QString path; // Open: an absolute path
    };
    using Handler = std::function<void(const Request &)>;

    // Where the socket of this user configuration lies.
    static QString socketPath();
    // The message a launch with these arguments (program name excluded)
    // hands on: "reopen" without one, else "open\t" and the absolute path of
    // the first.
    static QByteArray messageFor(const QStringList &arguments);
    // The request a message stands for; nothing for anything else.
    static std::optional<Request> parse(const QByteArray &message);
    // Hands `message` to a running editor; true once it answered.
    static bool sendToRunning(const QByteArray &message, int timeoutMs = 2000);

    explicit SingleInstance(Handler handler, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Starts listening (taking over a stale socket); false when another
    // editor answers on it or the socket cannot be made.
    bool listen();
    bool isListening() const;

private:
    void accept();

    Handler m_handler;
    QLocalServer *m_server = nullptr;
};
