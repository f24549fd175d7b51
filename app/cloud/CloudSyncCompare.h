#pragma once
// The compare step of a cloud sync: the MD5 of every local file (read on
// worker threads, never on the main thread), and what an upload sends or a
// download fetches and deletes, from the local files, their digests and the
// project's cloud file list.
//
// Lists come from the network: a download plan refuses, before anything is
// written, a list that is empty, lacks "quiblet.plist", or names a file
// that is no plain name or whose MD5 is no MD5, and every target lies
// inside the project folder (the cover in the cover folder).

#include "app/cloud/CloudRecordPath.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>

class CloudSyncCompare {
public:
    CloudSyncCompare() = delete;

    // Path -> MD5 (null for a file that cannot be read).
    using Digests = QHash<QString, QString>;

    // Computes the digests on worker threads (files in parallel) and hands
    // them to `done` on the main thread, unless `context` is gone first.
    static void computeDigests(const QStringList &paths, QObject *context, std::function<void(Digests)> done);
    // The same, blocking, on the calling thread.
    static Digests digestsOf(const QStringList &paths);

    struct UploadPlan {
        // The local files in list order whose record path has no cloud
        // entry (the first entry of a path counts) or another MD5.
        QStringList toSend;
        // The new cloud file list: one entry per local file, in list order.
        QList<QVariantMap> entries;
        // Path -> record path.
        QHash<QString, QString> recordPaths;
        // A local file without a digest: the upload cannot go on.
        QString unreadable;
    };
    static UploadPlan uploadPlan(const QStringList &localFiles, const Digests &digests, const CloudRecordPath &records,
                                 const QList<QVariantMap> &cloudEntries);

    struct DownloadInput {
        QStringList localFiles;      // empty for a project only in the cloud
        Digests digests;
        QString projectFolder;
        QString projectID;
        QString coverPath;           // where the project's cover lives
        bool onlyInCloud = false;    // every entry is fetched
    };
    struct DownloadPlan {
        // Target paths in list order, and the cloud MD5 of each.
        QStringList targets;
        QHash<QString, QString> md5OfTarget;
        QHash<QString, QString> recordPathOfTarget;
        // Local files of the project folder no entry names.
        QStringList deletions;
        // Why the list is refused (empty when it is not).
        QString refusal;
    };
    static DownloadPlan downloadPlan(const DownloadInput &input, const QList<QVariantMap> &cloudEntries);

    static const QString projectFileName; // "quiblet.plist"
};
