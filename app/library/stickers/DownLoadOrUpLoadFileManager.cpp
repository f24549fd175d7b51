/*
 * Runs a blocking download on the global pool and carries its outcome back to the main thread as
 * either a finished file or an error. The temporary file deletes itself unless the whole transfer
 * succeeded, and from then on the success callback's receiver answers for it. The manager shares
 * just an abort flag with the running request, so cancelling is a flag store that does not wait
 * for the transfer to end.
 */
#include "app/library/stickers/DownLoadOrUpLoadFileManager.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetworkSettings.h"
#include "platform/net/SimpleHTTPClient.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryFile>

#include <algorithm>

namespace {

const QString kPackFolderName = QStringLiteral("loaclStamp");
// Bounds the whole transfer only as a backstop; the stall limit ends a
// download that stops moving.
constexpr int kTransferLimitMs = 24 * 60 * 60 * 1000;

// Exactly one side is meaningful: a path with a null error, or an error with an empty path.
struct Downloaded {
    QString path;
    platform::Error error;
};

// Blocks its thread until the transfer ends, so it belongs on the pool. On each failing branch the
// local file object removes its file when it goes out of scope.
Downloaded download(const platform::net::HttpRequest &request, const QString &folder, const QString &fileName)
{
    Downloaded result;
    // For "basic.zip" the name is ".basic.zip-" plus six characters picked by QTemporaryFile, so
    // parallel downloads of one pack do not collide.
    QTemporaryFile file(folder + QStringLiteral("/.") + fileName + QStringLiteral("-XXXXXX"));
    if (!file.open()) {
        result.error = platform::Error::make(platform::Error::Kind::WriteFailed, QStringLiteral("cannot write the download"));
        return result;
    }
    // The incoming request is const, so a copy carries the pointer to this call's local file.
    platform::net::HttpRequest toFile = request;
    toFile.replyDevice = &file;
    const platform::net::HttpResponse response = platform::net::HttpClient::perform(toFile);
    if (!response.error.isNull()) {
        result.error = response.error;
    } else if (response.statusCode < 200 || response.statusCode > 299) {
        // As the request helper reports a status outside 2xx.
        result.error = platform::Error{platform::net::SimpleHTTPClient::kErrorDomain,
                                      platform::net::SimpleHTTPClient::kStatusCodeError,
                                      {{QStringLiteral("statusCode"), response.statusCode},
                                       {QStringLiteral("body"), response.body}}};
    } else if (!file.flush()) {
        result.error = platform::Error::make(platform::Error::Kind::WriteFailed, QStringLiteral("cannot write the download"));
    } else {
        // Reached only after a good status and a flush; without it the destructor would delete the
        // file whose path is being returned.
        file.setAutoRemove(false);
        result.path = file.fileName();
    }
    return result;
}

} // namespace

DownLoadOrUpLoadFileManager *DownLoadOrUpLoadFileManager::getInstance()
{
    platform::assertMainThread("DownLoadOrUpLoadFileManager::getInstance");
    // Created on the first call and never deleted, so the pointer stays valid until the process
    // ends.
    static auto *instance = new DownLoadOrUpLoadFileManager();
    return instance;
}

DownLoadOrUpLoadFileManager::DownLoadOrUpLoadFileManager(QObject *parent) : QObject(parent) {}

QString DownLoadOrUpLoadFileManager::setPathOfDocumentsByFileCreated()
{
    const QString folder = platform::StandardFolders::documentsDirectory() + QLatin1Char('/') + kPackFolderName;
    // The result is not checked here; if the folder could not be made, opening the temporary file
    // fails and the download reports WriteFailed.
    QDir().mkpath(folder);
    return folder;
}

bool DownLoadOrUpLoadFileManager::isSavedFileToLocalWithCreated(const QString &name)
{
    // Builds the path itself instead of calling the creating method, so that asking does not make
    // the folder.
    const QString folder = platform::StandardFolders::documentsDirectory() + QLatin1Char('/') + kPackFolderName;
    return QFileInfo::exists(folder + QLatin1Char('/') + name);
}

void DownLoadOrUpLoadFileManager::downloadFileWithOption(QObject *context, const QString &url, const QString &fileName,
                                                         qint64 maxBytes, Success success, Failure failure)
{
    const QString folder = setPathOfDocumentsByFileCreated();
    const platform::net::NetworkSettings settings = platform::net::NetworkSettings::current();
    platform::net::HttpRequest request;
    request.url = url.toUtf8();
    request.caFile = settings.caFile;
    request.timeoutMs = kTransferLimitMs;
    request.connectTimeoutMs = settings.requestTimeoutMs;
    request.stallTimeoutMs = settings.requestTimeoutMs;
    // A zero or negative cap becomes 1 byte, so the request always carries a positive limit.
    request.maxReplyBytes = std::max<qint64>(maxBytes, 1);
    // Each download gets its own flag, owned jointly by the request and the held task, so
    // replacing the held task does not invalidate the one an older transfer still uses.
    request.abortFlag = std::make_shared<std::atomic<bool>>(false);
    m_task = request.abortFlag;
    // Becomes null when the context is destroyed. It is tested on the main thread, right before a
    // callback would run.
    const QPointer<QObject> guard(context);
    platform::dispatchGlobal([guard, request, folder, fileName, success = std::move(success),
                              failure = std::move(failure)] {
        const Downloaded result = download(request, folder, fileName);
        platform::detail::runOnMainThread([guard, result, folder, success, failure] {
            if (!guard) {
                if (!result.path.isEmpty()) QFile::remove(result.path);
                return;
            }
            if (result.error.isNull()) success(result.path, folder);
            else failure(result.error);
        });
    });
}

void DownLoadOrUpLoadFileManager::cancleDownLoadFileWithServiceCreated()
{
    // Null until the first download. The flag stays held after its transfer ends, so a late cancel
    // has nothing left to stop.
    if (m_task) m_task->store(true);
}
