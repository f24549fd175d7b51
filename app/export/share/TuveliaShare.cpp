/*
 * Shares a movie to the community site in two steps: it uploads the file, then sends the title and
 * description as an update of the record the upload returned. The constructor gives the member's
 * token to a client of its own and fetches the preload document. An upload reads the token afresh,
 * as the member may have changed since.
 */
#include "app/export/share/TuveliaShare.h"

#include "app/member/OVMember.h"
#include "app/member/OVServer.h"
#include "app/member/TokenInfo.h"

TuveliaShare::TuveliaShare(OVServer *server)
    : m_server(server ? *server : OVServer::server())
    , m_client(std::make_unique<TuveliaClient>())
{
    if (const auto member = m_server.member()) m_client->setAccessToken(TokenInfo::accessToken(member->tokenInfo()));
    if (!TuveliaClient::host().isEmpty()) {
        TuveliaClient *client = m_client.get();
        // A raw this is enough: the client belongs to this adaptor and drops its replies once
        // destroyed. A failed fetch leaves m_tuveliaInfo as it was.
        client->loadTuveliaInfo([this](const QVariant &response, const platform::Error &error) {
            if (error.isNull()) m_tuveliaInfo = response.toMap();
        });
    }
}

TuveliaShare::~TuveliaShare() = default;

QVariantMap TuveliaShare::videoRecord(const QVariantMap &uploaded, const QString &title, const QString &description)
{
    // Starts from the site's own fields, so those not touched below go back as they came. The tags
    // stay in place and are repeated under "tag_list".
    QVariantMap record = uploaded;
    record.insert(QStringLiteral("tuvtech_id"), 6);
    record.insert(QStringLiteral("title"), title);
    record.insert(QStringLiteral("description"), description);
    record.remove(QStringLiteral("member_id"));
    record.remove(QStringLiteral("vimeo_video_id"));
    if (uploaded.contains(QStringLiteral("tags")))
        record.insert(QStringLiteral("tag_list"), uploaded.value(QStringLiteral("tags")));
    return record;
}

QString TuveliaShare::linkFor(const QString &host, const QString &url)
{
    // Only a path keeps the page on the site's own host ("@other.host/x"
    // or "//other.host/x" would move it).
    if (host.isEmpty() || !url.startsWith(QLatin1Char('/')) || url.startsWith(QLatin1String("//"))
        || url.contains(QLatin1Char('\\')))
        return {};
    return host + url;
}

void TuveliaShare::upload(const QString &path, const QString &title, const QString &description, Progress progress,
                          Finished finished)
{
    // Needs an adaptor owned by a shared_ptr, as makeReal creates it. The callbacks hold it, which
    // keeps the adaptor and its client alive until the reply.
    const std::shared_ptr<ShareAdaptor> self = shared_from_this();
    if (TuveliaClient::host().isEmpty()) {
        QMetaObject::invokeMethod(m_client.get(), [self, finished] { if (finished) finished(false, {}); },
                                  Qt::QueuedConnection);
        return;
    }
    // The token of the member signed in now.
    const auto member = m_server.member();
    m_client->setAccessToken(member ? TokenInfo::accessToken(member->tokenInfo()) : QString());
    m_client->uploadVideo(
        path, [progress](float fraction) { if (progress) progress(fraction); },
        [this, self, title, description, finished](const QVariant &response, const platform::Error &error) {
            if (!error.isNull()) {
                if (finished) finished(false, {});
                return;
            }
            const QVariantMap uploaded = response.toMap();
            const QString link = linkFor(TuveliaClient::host(), uploaded.value(QStringLiteral("url")).toString());
            m_client->updateVideoInfo(videoRecord(uploaded, title, description),
                                      [self, finished, link](const QVariant &, const platform::Error &) {
                                          // The movie is already on the site, so the update's
                                          // result is not looked at: finished gets true, with a
                                          // link if linkFor gave one.
                                          QVariantMap info;
                                          if (!link.isEmpty()) info.insert(kLinkKey, link);
                                          if (finished) finished(true, info);
                                      });
        });
}
