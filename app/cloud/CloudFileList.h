#pragma once
// The cloud file list "CloudSyncData.xml" of a project, built and read with
// libxml2:
//   <?xml version="1.0"?>
//   <CloudSyncData><version>V</version><Files><File><FilePath>..</FilePath>
//   <MD5>..</MD5><FileSize>..</FileSize></File>...</Files></CloudSyncData>
// (the root on one line; with no encoding named, characters beyond ASCII
// are written as character references, so the text is ASCII and UTF-8
// alike). The list comes back from the network, so the
// reader takes no document type: a DOCTYPE, and with it every entity
// declaration, gives an empty list; nothing is fetched. Any thread.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

class CloudFileList {
public:
    CloudFileList() = delete;

    // One File per entry in order, with its "FilePath", "MD5" and "FileSize"
    // (a missing value leaves its element out, an empty one is written as
    // "<X></X>"). An entry holding a character XML 1.0 cannot carry (a
    // control character in a file name) is left out, so the list always
    // reads back.
    static QByteArray xmlDataWithFilesInfo(const QList<QVariantMap> &filesInfo, const QString &version);

    // The entries of the first "Files" under the root: one per "File" child,
    // each child element of it a key with its text as value. Whitespace-only
    // text between elements is dropped; "version" is not read. Empty,
    // unparsable or DOCTYPE-carrying data gives no entries.
    static QList<QVariantMap> filesInfoWithXMLData(const QByteArray &data);
};
