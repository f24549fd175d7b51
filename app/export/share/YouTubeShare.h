#pragma once
// The YouTube share adaptor. Sign-in in the user's browser (code flow with
// PKCE S256 and offline access, the return on a loopback listener), the
// code exchanged at the token address, the account's e-mail read from the
// user-info address; the record (tokens, expiry, e-mail) lives in the
// secret store as "Quiblet: YouTube" and its access token is refreshed when
// less than a minute is left. A stored account is offered first: "Continue
// as <e-mail>", Yes or "Sign in with Another Account" (which removes the
// record before the browser opens).
//
// Upload: a resumable session (snippet with the title, the description
// when not empty, the tags when given; status public), then the movie in
// chunks of "YouTubeChunkSize" (a multiple of 256 KiB, 8 MiB unless set)
// with their Content-Range; a 308 reply's Range tells where the next chunk
// starts. After a failed chunk "bytes */n" asks where to resume, up to 3
// times. Finishes with the watch page's address. Main thread; every
// callback once, on the main thread.

#include "app/export/share/ShareAdaptor.h"
#include "platform/net/HttpResponse.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class YouTubeShare : public ShareAdaptor {
public:
    static const QString kKeychainItemName; // "Quiblet: YouTube"
    static constexpr qint64 kChunkUnit = 256 * 1024;
    static constexpr qint64 kDefaultChunkSize = 8 * 1024 * 1024;
    static constexpr double kRefreshMarginSeconds = 60;
    static constexpr int kResumeTries = 3;

    // Shows `message` with the buttons "Yes" and "Sign in with Another
    // Account" and answers 1000 or 1001 (the alert builder's codes).
    using Ask = std::function<void(const QString &message, const QString &yes, const QString &other,
                                   std::function<void(int response)> answer)>;
    // Seconds since 1970 now.
    using Clock = std::function<double()>;

    YouTubeShare();
    ~YouTubeShare() override;

    void setAsk(Ask ask) { m_ask = std::move(ask); }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Tags sent with the next upload.
    void setTags(const QStringList &tags) { m_tags = tags; }

    void signIn(SignedIn done) override;
    void upload(const QString &path, const QString &title, const QString &description, Progress progress,
                Finished finished) override;

    void signInWithHandler(SignedIn done) { signIn(std::move(done)); }
    // The browser sign-in, without offering the stored account.
    void runSigninThenHandler(SignedIn done);
    static QString MIMETypeForFilename(const QString &fileName, const QString &defaultMIMEType);

private:
    void startBrowserSignIn();
    void exchangeCode(const QString &code, const QString &redirectURI, const QString &verifier);
    void readEmail(QVariantMap record);
    void endSignIn(bool signedIn);

    void useRecord(QVariantMap record);
    void startSession();
    void sendChunk(qint64 offset);
    void askWhereToResume();
    void afterChunkReply(const platform::net::HttpResponse &response, qint64 offset);
    void chunkFailed();
    void finish(bool success, const QVariantMap &info = {});

    std::unique_ptr<QObject> m_context;
    std::unique_ptr<platform::net::LoopbackRedirect> m_redirect;
    Ask m_ask;
    Clock m_clock;
    QStringList m_tags;
    SignedIn m_signedIn;

    QString m_path;
    QString m_title;
    QString m_description;
    QString m_mimeType;
    qint64 m_size = 0;
    qint64 m_chunkSize = kDefaultChunkSize;
    QString m_accessToken;
    QByteArray m_session;
    int m_failures = 0;
    Progress m_progress;
    Finished m_finished;
};
