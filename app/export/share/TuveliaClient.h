#pragma once
// The community site's REST client, on the host of the "TuveliaHost"
// setting: the preload document (kept after the first good fetch, one
// request for calls that overlap), a movie upload as a multipart form
// streamed from the file (stall limit 40 s), the video record's update
// (pretty JSON, stall limit 20 s, three retries after a stall), and the
// member calls (settings, avatar). A 2xx reply gives its JSON without
// nulls; any other status gives the parsed body and an error whose domain
// is the reply text and whose code is the status. Calls needing the token
// answer at once without it; the token goes to https or this machine only.
// Completions run on the main thread. Main thread.

#include "platform/foundation/Error.h"

#include <QtCore/QObject>
#include <QtCore/QVariant>

#include <functional>
#include <vector>

class QImage;

class TuveliaClient : public QObject {
    Q_OBJECT

public:
    using Completion = std::function<void(const QVariant &response, const platform::Error &error)>;
    using Progress = std::function<void(float fraction)>;

    static constexpr int kUploadStallMs = 40000;
    static constexpr int kCallStallMs = 20000;
    static constexpr int kRetriesOnTimeOut = 3;

    explicit TuveliaClient(QObject *parent = nullptr);
    // A client of the program's own (made on first use).
    static TuveliaClient &sharedClient();

    QString accessToken() const { return m_accessToken; }
    void setAccessToken(const QString &token) { m_accessToken = token; }

    void loadTuveliaInfo(Completion completion);
    void uploadVideo(const QString &path, Progress progress, Completion completion);
    void updateVideoInfo(const QVariantMap &video, Completion completion);
    void loadMySetting(Completion completion);
    void updateMeberInfo(const QVariantMap &member, Completion completion);
    void updateMemberAvatar(const QImage &picture, Completion completion);

    // The MIME type of the path's extension; empty when none is known.
    static QString contentTypeWithPath(const QString &path);
    // The site's host, from the setting; empty when not configured.
    static QString host();

private:
    // Answers on a later turn of the main loop, as every completion does.
    void answerLater(Completion completion, const QVariant &response, const platform::Error &error);
    void putJson(const QString &path, const QString &key, const QVariantMap &record, Completion completion);
    // Checks the host for a call that carries the token; answers and
    // returns false when it may not be sent.
    bool hostTakesToken(const Completion &completion, QString *host);

    QString m_accessToken;
    QVariantMap m_preloadInfo;
    bool m_preloadKept = false;
    bool m_preloadRunning = false;
    std::vector<Completion> m_preloadWaiting;
};
