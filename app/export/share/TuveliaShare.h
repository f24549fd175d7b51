#pragma once
// The community site's share adaptor: uploads the movie with the token of
// the member signed in at upload time, then writes the video's record
// (the upload's reply with the site's id 6, title and description, tags as
// "tag_list", without "member_id" and "vimeo_video_id"), and finishes with
// the video page's address: the site's host followed by the reply's "url",
// which must be a path ("/..."), else no link is given. A failed record
// update still finishes with success. Main thread.

#include "app/export/share/ShareAdaptor.h"
#include "app/export/share/TuveliaClient.h"

#include <memory>

class OVServer;

class TuveliaShare : public ShareAdaptor {
public:
    // The member server is the program's unless given.
    explicit TuveliaShare(OVServer *server = nullptr);
    ~TuveliaShare() override;

    TuveliaClient &client() { return *m_client; }
    QVariantMap tuveliaInfo() const { return m_tuveliaInfo; }

    void upload(const QString &path, const QString &title, const QString &description, Progress progress,
                Finished finished) override;

    // The video's record written after the upload.
    static QVariantMap videoRecord(const QVariantMap &uploaded, const QString &title, const QString &description);
    // The page's address for the reply's "url"; empty unless a path.
    static QString linkFor(const QString &host, const QString &url);

private:
    OVServer &m_server;
    std::unique_ptr<TuveliaClient> m_client;
    QVariantMap m_tuveliaInfo;
};
