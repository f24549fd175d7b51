#pragma once
// The iQiYi share adaptor, on the site's open API with the program's own
// client credentials (settings; no sign-in window): a token (the stored
// one while it has an hour left, else refreshed, else authorised anew, and
// stored in the secret store), then open an upload, send the movie in
// 1 MiB chunks read from the file, close the upload and register the
// file's name (the title; the description is not sent). Every reply must
// have the code "A00000"; the first that does not, or any failure, ends the
// share with one finished(false) and nothing more is sent. The token and
// the client secret ride in the site's queries and headers, so both hosts
// must be https (or this machine). Main thread.

#include "app/export/share/ShareAdaptor.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>

class IQiYiShare : public ShareAdaptor {
public:
    static constexpr qint64 kChunkBytes = 1024 * 1024;
    static constexpr qint64 kTokenMarginSeconds = 3600;
    static const QString kTokenKey; // "iQiYiAccessToken", in the secret store
    static const QString kSuccessCode; // "A00000"

    // Seconds since 1970 now; replaceable for tests.
    using Clock = std::function<double()>;

    IQiYiShare();
    ~IQiYiShare() override;

    void setClock(Clock clock) { m_clock = std::move(clock); }

    void upload(const QString &path, const QString &title, const QString &description, Progress progress,
                Finished finished) override;

private:
    void useStoredToken(const std::optional<QByteArray> &stored);
    void requestToken(const QByteArray &url);
    void openUpload();
    void sendChunk(qint64 offset);
    void closeUpload();
    void registerFile();
    void finish(bool success);
    // The reply's "data" when its code is "A00000"; nothing otherwise.
    static std::optional<QVariantMap> successData(const QByteArray &body, QVariantMap *whole = nullptr);

    std::unique_ptr<QObject> m_context;
    Clock m_clock;
    QString m_apiHost;
    QString m_uploadHost;
    QString m_path;
    QString m_title;
    qint64 m_size = 0;
    QVariantMap m_tokenInfo;
    QString m_fileId;
    QString m_uploadUrl;
    Progress m_progress;
    Finished m_finished;
    bool m_done = false;
};
