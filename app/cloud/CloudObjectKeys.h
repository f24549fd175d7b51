#pragma once
// The object keys of cloud projects and the bucket they live in. A project
// file's key is "<user folder>/<project id>/<md5>_<record path>" (each version
// of a file is its own object), the file list's "<user folder>/<project
// id>/CloudSyncData.xml". The parts come from the member service and from
// downloaded lists, so every key is checked: each part between the slashes a
// plain name, the MD5 32 hexadecimal digits; a key that fails is never formed
// (a null string), and no file is written for it. Any thread but bucketName
// (main thread: user defaults).

#include <QtCore/QString>

class CloudObjectKeys {
public:
    CloudObjectKeys() = delete;

    static const QString cloudFileListName;   // "CloudSyncData.xml"

    // "<user folder>/<project id>/<md5>_<record path>"; the cover key is this
    // key with the cover's MD5 and file name.
    static QString projectFileKey(const QString &userFolderName, const QString &projectId, const QString &md5,
                                  const QString &recordPath);
    // "<user folder>/<project id>/<name>" (the file list, single objects by name).
    static QString fileKey(const QString &userFolderName, const QString &projectId, const QString &name);
    static QString cloudFileListKey(const QString &userFolderName, const QString &projectId);

    // The configured bucket, the member configuration's: the user default
    // "MemberBucketName", else "quibletvideo".
    static QString bucketName();

    // Not empty, not "." or "..", no "/", "\" or NUL.
    static bool isPlainName(const QString &name);
    // Exactly 32 hexadecimal digits.
    static bool isMD5Text(const QString &text);
    // Parts between the slashes all plain names (no empty part, no leading
    // or trailing slash).
    static bool isSafeKey(const QString &key);
};
