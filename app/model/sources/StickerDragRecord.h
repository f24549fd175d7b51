#pragma once
// The sticker drag record: a sticker picture carried through an in-app drag
// from the sticker panel under the MIME type
// "com.orvomobile.quiblet-mac.stamp". Our own small versioned format, an
// XML property list {"format": the MIME type, "version", "process",
// "path": the sticker picture's absolute local file path}. Reading checks
// every part strictly (the key set, the value types, the version, that the
// record was made by this process, an absolute path) and never falls back
// to anything else the drag carries. Writing also puts the file's URL on
// the drag for receivers that know only files. Main thread.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

class QMimeData;

class StickerDragRecord {
public:
    static constexpr int kVersion = 1;

    explicit StickerDragRecord(QString path) : m_path(std::move(path)) {}

    QString path() const { return m_path; }
    bool operator==(const StickerDragRecord &other) const = default;

    static QString mimeType();

    // Empty for a path that is not absolute.
    QByteArray data() const;
    // None for anything that is not a whole, valid record of this process.
    static std::optional<StickerDragRecord> recordWithData(const QByteArray &data);

    // Puts the record and the file's URL on the drag; false (nothing
    // written) for a path that is not absolute.
    bool writeToMimeData(QMimeData &mimeData) const;
    // None when the drag carries no record or a record that is not valid.
    static std::optional<StickerDragRecord> recordFromMimeData(const QMimeData &mimeData);

private:
    QString m_path;
};
