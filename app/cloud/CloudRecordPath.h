#pragma once
// The record path of a local file: its name in the cloud file list and in
// object keys, for one project (its id and folder). Paths are compared as
// text, without resolving links or letter case. Any thread.

#include <QtCore/QString>

class CloudRecordPath {
public:
    CloudRecordPath(QString projectId, QString projectFolder);

    // "<project id>_cover.png" stays as it is; a file whose folder is the
    // project folder (same text) is its bare name; any other file is the
    // name of its folder, "_" and its name (/Users/a/Movies/clip.mov ->
    // "Movies_clip.mov").
    QString recordFilePath(const QString &path) const;

private:
    QString m_projectId;
    QString m_projectFolder;
};
