/*
 * Turns the stored library list into the flat row list the model shows. One pass sorts entries
 * into a bucket per kind, then the buckets are joined behind their headers, so stored order holds
 * within a kind but not across kinds.
 */
#include "app/library/media/LibraryRows.h"

#include "app/model/sources/Model.h"

#include <QtCore/QFileInfo>

namespace library {

QString LibraryRow::displayName() const
{
    return tagName.isEmpty() ? QFileInfo(filePath).fileName() : tagName;
}

bool isRecordingPath(const QString &path)
{
    // The comparison is case-sensitive and looks only past the last dot: "take.1.wav" is a
    // recording, "take.WAV" is not.
    return QFileInfo(path).suffix() == QLatin1String("wav");
}

std::vector<LibraryRow> buildLibraryRows(const QVariantList &entries, int showType)
{
    std::vector<LibraryRow> byType[3];
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QVariantMap entry = entries.at(i).toMap();
        LibraryRow row;
        // Taken before entries are dropped or grouped, so it stays an index into the stored list,
        // not a row number.
        row.entryIndex = i;
        row.filePath = entry.value(QStringLiteral("filePath")).toString();
        row.tagName = entry.value(QStringLiteral("tagName")).toString();
        row.type = Model::sourceTypeWithFilePath(row.filePath);
        // Also guards the bucket index below, which must be 0 to 2.
        if (row.type < 1 || row.type > 3) continue;
        if (row.type == 3) row.audioType = isRecordingPath(row.filePath) ? 0 : 1;
        byType[row.type - 1].push_back(std::move(row));
    }
    static const char *const titles[] = {"Video", "Image", "Music"};
    std::vector<LibraryRow> rows;
    for (int kind = 0; kind < 3; ++kind) {
        if (showType != ShowAll && showType != kind + 1) continue;
        LibraryRow header;
        header.kind = LibraryRow::Kind::Header;
        header.title1 = QString::fromLatin1(titles[kind]);
        header.title2 = QStringLiteral("Duration");
        rows.push_back(std::move(header));
        for (LibraryRow &row : byType[kind]) rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace library
