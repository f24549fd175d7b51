#pragma once
// The folders of cloud placeholder projects (projects only in the cloud,
// shown as tiles before they are downloaded): "<root>/<project id>", where
// the root is one private folder per run ("quiblet-cloud-XXXXXX", owner
// only) in the temporary folder, removed when the run ends. Nothing is made
// or deleted anywhere else, links inside are never followed, and a project
// id that is no plain name gets no folder. Main thread.

#include <QtCore/QString>

#include <memory>

class QTemporaryDir;

class CloudPlaceholders {
public:
    static CloudPlaceholders &shared();
    ~CloudPlaceholders();

    // The run's folder, made at the first call; null when it cannot be.
    QString root();
    // "<root>/<project id>", emptied (whatever was there goes) and made;
    // null, making nothing, for an id that is no plain name or without root.
    QString makeEmptyFolder(const QString &projectID);
    // Removes a placeholder folder: only a folder directly in the root,
    // which stays; a link there is removed, not followed. False when the
    // path is not such a folder.
    bool removeFolder(const QString &folderPath);
    // Whether the path names an entry directly in the root.
    bool holds(const QString &path);

    // Removes the root and starts afresh at the next call (tests).
    void reset();

private:
    CloudPlaceholders();
    std::unique_ptr<QTemporaryDir> m_root;
};
