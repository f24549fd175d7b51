#pragma once
// The rows of My Media from a project's media library list: a header row
// per kind shown (Video, Image, Music, in that order; a kind shows under
// the filter 0 "All" or its own 1-3, with its header even when empty),
// each followed by that kind's entries in stored order. The kind comes from
// the file's extension (no file is read); files of no media kind are left
// out. An audio file is a recording when its extension is exactly "wav",
// music otherwise.

#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <vector>

namespace library {

struct LibraryRow {
    enum class Kind { Header, Media };
    Kind kind = Kind::Media;
    // Header: the kind's title ("Video", "Image", "Music") and "Duration",
    // both translation keys.
    QString title1;
    QString title2;
    // Media: the entry's index in the library list, its file, its "tagName".
    qsizetype entryIndex = -1;
    QString filePath;
    QString tagName;
    int type = 0;      // 1 video, 2 picture, 3 audio
    int audioType = 0; // audio: 0 a recording, 1 music

    bool isHeader() const { return kind == Kind::Header; }
    // The tag name, else the file name.
    QString displayName() const;
};

enum ShowType { ShowAll = 0, ShowVideo = 1, ShowImage = 2, ShowMusic = 3 };

bool isRecordingPath(const QString &path);
std::vector<LibraryRow> buildLibraryRows(const QVariantList &entries, int showType);

} // namespace library
