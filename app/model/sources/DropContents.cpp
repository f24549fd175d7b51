/*
 * Sorts a drop into one library source or a list of files. The checks run in a fixed order and
 * each record branch returns at once, so URLs carried beside a record are not mixed in.
 */
#include "app/model/sources/DropContents.h"

#include "app/model/sources/OVSource.h"
#include "app/model/sources/SourceDragRecord.h"
#include "app/model/sources/StickerDragRecord.h"
#include "platform/foundation/LocalFiles.h"

#include <QtCore/QMimeData>

bool DropContents::isOffered(const QMimeData &mimeData)
{
    return mimeData.hasUrls() || mimeData.hasFormat(SourceDragRecord::mimeType())
        || mimeData.hasFormat(StickerDragRecord::mimeType());
}

DropContents DropContents::read(const QMimeData &mimeData)
{
    DropContents contents;
    if (mimeData.hasFormat(SourceDragRecord::mimeType())) {
        // Set before the record is parsed, so one that yields no source still leaves this true
        // beside a null source.
        contents.hasSourceRecord = true;
        contents.librarySource = SourceDragRecord::sourceFromMimeData(mimeData);
        return contents;
    }
    if (mimeData.hasFormat(StickerDragRecord::mimeType())) {
        const std::optional<StickerDragRecord> record = StickerDragRecord::recordFromMimeData(mimeData);
        if (record && platform::isLocalRegularFile(record->path())) {
            contents.files = {record->path()};
            contents.fromStickers = true;
        }
        return contents;
    }
    contents.files = platform::localRegularFiles(mimeData.urls());
    return contents;
}
