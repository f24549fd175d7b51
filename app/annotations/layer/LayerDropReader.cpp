#include "app/annotations/layer/LayerDropReader.h"

#include "app/model/sources/DropContents.h"

namespace annotations {

bool LayerDropReader::isOffered(const QMimeData &mimeData)
{
    return DropContents::isOffered(mimeData);
}

QStringList LayerDropReader::filesOf(const QMimeData &mimeData)
{
    // The media library's sources go onto the timeline, not the layer.
    const DropContents contents = DropContents::read(mimeData);
    return contents.hasSourceRecord ? QStringList() : contents.files;
}

} // namespace annotations
