/*
 * Reveals a file by asking the session bus's file manager first and opening the containing folder
 * when that request cannot be made or fails. The returned route tells the caller which of the two
 * happened, or that neither did.
 */
#include "platform/ui/FileManagerReveal.h"

#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtGui/QDesktopServices>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");

bool askFileManager(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    // Only a running file manager or one the bus can start answers.
    const auto registered = bus.interface()->isServiceRegistered(kService);
    // Activatable names cover a file manager that is installed but not running yet; the method
    // call then starts it.
    const auto activatable = bus.interface()->activatableServiceNames();
    if (!(registered.isValid() && registered.value())
        && !(activatable.isValid() && activatable.value().contains(kService)))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       kService, QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // Blocks the calling thread for up to 5 seconds; an error or timeout is not a ReplyMessage, so
    // the caller falls back to the folder.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

RevealRoute revealInFileManager(const QString &path)
{
    if (path.isEmpty()) return RevealRoute::Nothing;
    // The file manager is another process with its own working directory, so a relative path would
    // mean nothing there.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (askFileManager(absolute)) return RevealRoute::FileManager;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(absolute).absolutePath())) ? RevealRoute::OpenedFolder
                                                                                              : RevealRoute::Nothing;
}

} // namespace platform
