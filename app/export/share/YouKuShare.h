#pragma once
// The Youku share adaptor. Every upload signs in afresh in the user's
// browser (code flow with a random state and the exact loopback redirect,
// the code read by name); the token record "YouKuToken" (the site's token
// reply with "expires_in" made a moment, seconds since 1970) lives in the
// secret store, moved there once from the user defaults, and an expired one
// is removed before the page opens. Upload: create (with the file's size
// and MD5), the movie in raw slices of "YoukuSliceSize" (2 MiB unless set)
// each with its MD5, at the offsets the upload server confirms, then
// commit; progress in whole percent; finishes with the video page's
// address. Main thread; every callback once, on the main thread.

#include "app/export/share/ShareAdaptor.h"
#include "platform/net/HttpResponse.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>

class YouKuShare : public ShareAdaptor {
public:
    static const QString kTokenKey; // "YouKuToken"
    static constexpr qint64 kDefaultSliceSize = 2 * 1024 * 1024;

    // Seconds since 1970 now.
    using Clock = std::function<double()>;

    YouKuShare();
    ~YouKuShare() override;

    void setClock(Clock clock) { m_clock = std::move(clock); }

    void upload(const QString &path, const QString &title, const QString &description, Progress progress,
                Finished finished) override;
    // Removes the token record.
    void logout();

private:
    void startBrowserSignIn();
    void exchangeCode(const QString &code, const QString &redirectURI);
    void createUpload();
    void sendSlice(qint64 offset);
    void commitUpload();
    void finish(bool success, const QVariantMap &info = {});

    std::unique_ptr<QObject> m_context;
    std::unique_ptr<platform::net::LoopbackRedirect> m_redirect;
    Clock m_clock;

    QString m_path;
    QString m_title;
    QString m_description;
    qint64 m_size = 0;
    qint64 m_sliceSize = kDefaultSliceSize;
    QString m_accessToken;
    QString m_uploadToken;
    QByteArray m_sliceURL;
    Progress m_progressBlock;
    Finished m_finishedBlock;
};
