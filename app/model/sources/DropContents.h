#pragma once
// What a drop carries for the editor's drop targets (the annotation layer,
// the timeline). The private records come first and decide alone: the
// media library's source record gives its source, the sticker record its
// picture file; a damaged, foreign or other-version record, or a sticker
// picture that is not a local regular file, gives nothing, whatever else
// the drag carries. Otherwise the URL list gives its local regular files
// in order (other schemes, other hosts, folders, FIFOs and missing files
// left out). Main thread.

#include <QtCore/QStringList>

#include <memory>

class OVSource;
class QMimeData;

struct DropContents {
    // The drag carried the media library's source record (valid or not).
    bool hasSourceRecord = false;
    // Its source, when the record is valid.
    std::shared_ptr<OVSource> librarySource;
    // The files to add, in order.
    QStringList files;
    // The files came from the sticker panel's record.
    bool fromStickers = false;

    bool isEmpty() const { return !librarySource && files.isEmpty(); }

    // Whether the drag carries a type the targets read at all: file URLs,
    // the source record or the sticker record.
    static bool isOffered(const QMimeData &mimeData);
    static DropContents read(const QMimeData &mimeData);
};
