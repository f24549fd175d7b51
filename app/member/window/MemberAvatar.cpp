/*
 * Fetches a member's avatar, checks it and keeps it as one file that the other functions read or
 * remove. downloadAvatar does the transfer and decoding on a pool thread, then returns to the main
 * thread, where the context and the member are checked again before anything is written. The
 * caller gets a picture only if all of that succeeded.
 */
#include "app/member/window/MemberAvatar.h"

#include "app/member/OVServer.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetworkSettings.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtCore/QThreadPool>
#include <QtCore/QUrl>
#include <QtGui/QImageReader>

namespace memberwindow {

QString avatarPath()
{
    return platform::StandardFolders::cachesDirectory() + QStringLiteral("/UserInfo/userHeader.png");
}

QImage storedAvatar()
{
    return QImage(avatarPath());
}

void removeStoredAvatar()
{
    QFile::remove(avatarPath());
}

namespace {

// The bytes as a picture within the limits; null otherwise.
QImage checkedPicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size is asked for before decoding, so an oversized picture is refused without allocating
    // its pixels. A side of 4096 passes and 4097 does not; a format that reports no size is
    // refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaximumAvatarSide || size.height() > kMaximumAvatarSide) return {};
    return reader.read();
}

bool writeAvatar(const QByteArray &bytes)
{
    const QString path = avatarPath();
    // QSaveFile does not create folders. It writes to a temporary file and replaces the avatar
    // only in commit, so a failed write leaves the earlier picture intact.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

void downloadAvatar(const QString &url, OVServer &server, const std::shared_ptr<OVMember> &member, QObject *context,
                    std::function<void(const QImage &)> done)
{
    // Other schemes are refused before any request, and `done` then runs before this function
    // returns.
    const QString scheme = QUrl(url).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        if (done) done(QImage());
        return;
    }
    platform::net::HttpRequest request;
    request.url = url.toUtf8();
    request.caFile = platform::net::NetworkSettings::current().caFile;
    request.timeoutMs = platform::net::NetworkSettings::current().queryRequestTimeoutMs;
    request.maxReplyBytes = kMaximumAvatarBytes;
    QPointer<QObject> guard(context);
    // The weak pointer keeps a running download from prolonging the member's life. The server is
    // held as a plain pointer and must outlive the download.
    const std::weak_ptr<OVMember> asker = member;
    OVServer *signedIn = &server;
    QThreadPool::globalInstance()->start([request, guard, asker, signedIn, done] {
        const platform::net::HttpResponse response = platform::net::HttpClient::perform(request);
        const bool ok = response.error.isNull() && response.statusCode >= 200 && response.statusCode < 300;
        const QByteArray bytes = ok ? response.body : QByteArray();
        const QImage picture = bytes.isEmpty() ? QImage() : checkedPicture(bytes);
        // The guard, the sign-in state and the file are touched only after this hop to the main
        // thread. A null context counts as gone, so `done` is then not called.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [guard, asker, signedIn, done, bytes, picture] {
            if (!guard) return;
            // Only the member who asked, and only while signed in, gets it.
            const auto who = asker.lock();
            // Compares the objects, not the accounts: a member object created by a later sign-in
            // does not match.
            const bool stillSignedIn = who && signedIn->member() == who;
            // The write stands last so that it is reached only with a decoded picture and the same
            // member still signed in.
            if (picture.isNull() || !stillSignedIn || !writeAvatar(bytes)) {
                if (done) done(QImage());
                return;
            }
            if (done) done(picture);
        });
    });
}

} // namespace memberwindow
