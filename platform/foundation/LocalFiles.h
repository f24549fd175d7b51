#pragma once
// Which paths and URLs name local files a drop may read: an existing
// regular file of this machine (not a folder, FIFO, device or socket), and
// of a URL list only the file URLs without a host. Main thread.

#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

namespace platform {

// An existing regular file (not a folder, FIFO, device or socket).
bool isLocalRegularFile(const QString &path);
// The local regular files of `urls`, in order; other schemes, file URLs of
// another host, folders, FIFOs and missing files are left out.
QStringList localRegularFiles(const QList<QUrl> &urls);

} // namespace platform
