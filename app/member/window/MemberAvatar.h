#pragma once
// The signed-in member's avatar: "UserInfo/userHeader.png" in the Caches
// folder (beside "UserInfo.dat"), the picture's bytes as downloaded, and
// its download: http or https only, at most 5 MiB, decoding as a picture
// of sides at most 4096; the bytes are fetched on a worker and written
// (atomically) on the main thread, only while the member who asked is
// still signed in. Main thread.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <memory>

class OVMember;
class OVServer;

namespace memberwindow {

inline constexpr qint64 kMaximumAvatarBytes = 5 * 1024 * 1024;
inline constexpr int kMaximumAvatarSide = 4096;

QString avatarPath();
// The stored avatar; null when there is none.
QImage storedAvatar();
void removeStoredAvatar();

// Downloads the avatar at `url` for `member`; `done` gets the picture once
// stored, or a null picture when nothing was stored. Nothing is called once
// `context` is gone.
void downloadAvatar(const QString &url, OVServer &server, const std::shared_ptr<OVMember> &member, QObject *context,
                    std::function<void(const QImage &)> done);

} // namespace memberwindow
