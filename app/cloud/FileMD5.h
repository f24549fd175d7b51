#pragma once
// The MD5 digest (RFC 1321) of a file, as the cloud file list and the object
// keys carry it. Reads the file in large blocks; any thread.

#include <QtCore/QString>

class FileMD5 {
public:
    FileMD5() = delete;

    // 32 lower-case hexadecimal digits (a link is read through); a null
    // string when the path is no regular file (a folder, a pipe, a device),
    // is missing or unreadable, or a read fails.
    static QString fileMD5String(const QString &path);
};
