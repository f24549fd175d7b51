#pragma once
// The Source drag record: a source carried through an in-app drag under the
// MIME type "com.orvomobile.quiblet-mac.source". Our own small versioned
// format: an XML property list {"format", "version", "process", "class",
// "source": the archived form}. Reading checks every part strictly and
// accepts only records made by this process; it never decodes an object
// graph. Main thread.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

class OVSource;
class QMimeData;

class SourceDragRecord {
public:
    SourceDragRecord() = delete;

    static QString mimeType();
    static constexpr int kVersion = 1;

    static QByteArray dataWithSource(const OVSource &source);
    // Null for anything that is not a whole, valid record of this process.
    static std::shared_ptr<OVSource> sourceWithData(const QByteArray &data);

    static void writeToMimeData(QMimeData &mimeData, const OVSource &source);
    static std::shared_ptr<OVSource> sourceFromMimeData(const QMimeData &mimeData);
};
