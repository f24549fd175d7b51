#pragma once
// The Vimeo share adaptor. Sign-in: a stored token ("Quiblet: Vimeo" in the
// secret store) that the API still accepts answers at once; otherwise the
// code grant in the user's browser with a loopback redirect (its state
// checked), exchanged with the client key and secret. Upload: a video made
// with a tus upload of the file's size, then the movie in chunks of
// "VimeoChunkSize" (8 MiB unless set) at the offsets the site confirms;
// after a failed chunk a HEAD asks for the offset, up to 3 times. Finishes
// with the video page's address. A new upload ends a running one of any
// VimeoShare (which finishes false once). Main thread; every callback
// once, on the main thread.

#include "app/export/share/ShareAdaptor.h"
#include "platform/net/HttpResponse.h"

#include <QtCore/QObject>

#include <atomic>
#include <memory>

class VimeoShare : public ShareAdaptor {
public:
    static const QString kKeychainItemName; // "Quiblet: Vimeo"
    static const QByteArray kAccept;        // "application/vnd.vimeo.*+json;version=3.4"
    static constexpr qint64 kDefaultChunkSize = 8 * 1024 * 1024;
    static constexpr int kResumeTries = 3;

    VimeoShare();
    ~VimeoShare() override;

    void signIn(SignedIn done) override;
    void upload(const QString &path, const QString &title, const QString &description, Progress progress,
                Finished finished) override;

    void signInWithCompleteHanlder(SignedIn done) { signIn(std::move(done)); }
    // Forgets the stored token.
    void logout();
    bool isSignin() const { return m_isSignin; }

private:
    void startBrowserSignIn();
    void exchangeCode(const QString &code, const QString &redirectURI);
    void endSignIn(bool signedIn);

    void createVideo(const QString &token);
    void sendChunk(qint64 offset);
    void askOffset();
    void afterOffset(const platform::net::HttpResponse &response, qint64 sentFrom);
    void chunkFailed();
    void abortUpload();
    void finish(bool success, const QVariantMap &info = {});

    std::unique_ptr<QObject> m_context;
    std::unique_ptr<platform::net::LoopbackRedirect> m_redirect;
    SignedIn m_signinBlock;
    bool m_isSignin = false;

    QString m_path;
    QString m_title;
    QString m_description;
    qint64 m_size = 0;
    qint64 m_chunkSize = kDefaultChunkSize;
    QString m_uri;
    QByteArray m_uploadLink;
    int m_failures = 0;
    std::shared_ptr<std::atomic<bool>> m_abort;
    Progress m_progressBlock;
    Finished m_finishedBlock;
};
