#pragma once
// What a drop on the annotation layer may add: the local files it carries.
// The private drag records come first and decide alone: a sticker record
// gives its picture, the media library's source record gives nothing
// (its sources go onto the timeline, not the layer), and a damaged,
// foreign or other-version record refuses the drop without looking at
// anything else the drag carries. Otherwise the URL list gives its local
// regular files in order; other schemes, folders, FIFOs and missing files
// are left out. Main thread.

#include <QtCore/QStringList>

class QMimeData;

namespace annotations {

class LayerDropReader {
public:
    LayerDropReader() = delete;

    // Whether the drag carries anything the layer reads at all.
    static bool isOffered(const QMimeData &mimeData);
    // The files the drop may add, in order; empty when it adds nothing.
    static QStringList filesOf(const QMimeData &mimeData);
};

} // namespace annotations
