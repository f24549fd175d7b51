#pragma once
// Keeps the paths of a project file that came from cloud storage inside the
// project's folder on this computer.
//
// A downloaded "quiblet.plist" names files by the paths of whichever
// computer uploaded it, or by anything a forged list put there. Left as they
// are, the next upload or package export would send the local file such a
// path names (a key file under the home folder, say). Every file path of
// the project ("filePath" of each source and library entry, "audioFilePath"
// of a video) is therefore brought inside:
// - a path inside the project folder stays;
// - a path whose record name (the name the upload filed it under) is among
//   the downloaded files points at that file in the folder;
// - any other media path points at the file of its last name in the folder
//   (as a package import does), or is dropped when that is no plain name;
//   any other sound path is dropped, so the clip extracts its sound again.
// Any thread.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>

class DownloadedProjectPaths {
public:
    // The record name of a path as the upload named it.
    using RecordFunction = std::function<QString(const QString &path)>;

    DownloadedProjectPaths(QString projectFolder, QStringList downloadedNames, RecordFunction recordOf);

    // The project dictionary with every file path brought inside.
    QVariantMap keptInside(QVariantMap project) const;
    // Rewrites the project file of the folder the same way (atomically, only
    // when a path changed). False when it cannot be read or written.
    bool rewriteProjectFile() const;

    // Whether `path` names a file below `folder` (text comparison after
    // removing "." and ".." parts).
    static bool isInside(const QString &path, const QString &folder);

private:
    QString mediaPath(const QString &path) const;
    QString soundPath(const QString &path) const;
    QString downloadedCopy(const QString &path) const;
    QVariantMap keptRecord(QVariantMap record, bool isVideo) const;

    QString m_folder;
    QStringList m_downloadedNames;
    RecordFunction m_recordOf;
};
