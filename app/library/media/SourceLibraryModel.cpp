/*
 * Joins the rows built from the library list with the answers of the probes, which arrive later
 * and are matched by file path. setRows replaces the rows and asks for each media file; when an
 * answer comes, probed() announces a change for the rows of that file, and the view reads data()
 * again. Until then data() gives empty text and a null picture, so the list can be shown at once.
 * Drags go through a provider that must be set first, or no row can be dragged.
 */
#include "app/library/media/SourceLibraryModel.h"

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/SourceDragRecord.h"
#include "app/shell/widgets/InterfaceImage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>

using library::LibraryRow;

SourceLibraryModel::SourceLibraryModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_probes(QSize(kPictureSide, kPictureSide))
{
    connect(&m_probes, &LibraryProbes::probed, this, &SourceLibraryModel::probed);
}

void SourceLibraryModel::setRows(std::vector<LibraryRow> rows)
{
    // The new rows are in place before the probes are asked, so an answer finds the rows it
    // belongs to. A file asked for earlier is not probed again, which keeps a change of filter
    // cheap.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    for (const LibraryRow &row : m_rows)
        if (!row.isHeader()) m_probes.request(row.filePath, row.type);
}

void SourceLibraryModel::refreshFile(const QString &path)
{
    // The old answer has to go first, since request() passes over a path it already knows.
    m_probes.forget(path);
    for (const LibraryRow &row : m_rows) {
        if (row.isHeader() || row.filePath != path) continue;
        m_probes.request(path, row.type);
        // Answers are kept by path, so one request serves all rows of the same file.
        break;
    }
    // Repaints at once, so the rows do not go on showing the forgotten answer while the new one is
    // on its way.
    probed(path);
}

void SourceLibraryModel::probed(const QString &path)
{
    // Goes through the whole list without stopping at a match, because a file may be listed more
    // than once.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].isHeader() || m_rows[i].filePath != path) continue;
        const QModelIndex at = index(int(i));
        emit dataChanged(at, at);
    }
}

int SourceLibraryModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString SourceLibraryModel::timeText(const LibraryRow &row) const
{
    const LibraryProbes::Probe *probe = m_probes.probe(row.filePath);
    // An unanswered probe gives empty text, so a file is not called missing before that is known.
    // Existence is tested before the type, so a picture that is gone still shows "miss".
    if (!probe || !probe->done) return {};
    if (!probe->exists) return QCoreApplication::translate("Localizable", "miss");
    if (row.type == 2) return {};
    return GeneralModel::timeStringWithSeconds(probe->duration);
}

QVariant SourceLibraryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size())) return {};
    const LibraryRow &row = m_rows[size_t(index.row())];
    // Null for a header and for a file not asked for, so the cases below test it before use.
    const LibraryProbes::Probe *probe = row.isHeader() ? nullptr : m_probes.probe(row.filePath);
    switch (role) {
    case HeaderRole:
        return row.isHeader();
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.isHeader() ? QCoreApplication::translate("Localizable", row.title1.toUtf8().constData())
                              : row.displayName();
    case SecondTitleRole:
        return row.isHeader() ? QCoreApplication::translate("Localizable", row.title2.toUtf8().constData()) : QString();
    case TimeTextRole:
        return row.isHeader() ? QString() : timeText(row);
    case MissingRole:
        return probe && probe->done && !probe->exists;
    case PictureRole:
        if (row.isHeader()) return {};
        // Sounds take their icon from the audio type alone, without waiting for the probe or
        // asking whether the file exists.
        if (row.type == 3)
            return shell::InterfaceImage::named(row.audioType == 1 ? QStringLiteral("btn_tab_music01")
                                                                  : QStringLiteral("btn_tab_recording01"));
        return probe && probe->exists ? probe->picture : QImage();
    default:
        return {};
    }
}

Qt::ItemFlags SourceLibraryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size())) return Qt::NoItemFlags;
    if (m_rows[size_t(index.row())].isHeader()) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList SourceLibraryModel::mimeTypes() const { return {SourceDragRecord::mimeType()}; }

// Returning null makes the view start no drag. That happens with no provider, for a header, and
// when the provider has no source for the row.
QMimeData *SourceLibraryModel::mimeData(const QModelIndexList &indexes) const
{
    // Only the first row dragged counts; a header does not drag.
    if (indexes.isEmpty() || !m_dragSource) return nullptr;
    const int row = indexes.first().row();
    if (row < 0 || row >= int(m_rows.size()) || m_rows[size_t(row)].isHeader()) return nullptr;
    const std::shared_ptr<OVSource> source = m_dragSource(row);
    if (!source) return nullptr;
    // Ownership passes to the caller, so it is made only after the last early return.
    auto *mime = new QMimeData;
    SourceDragRecord::writeToMimeData(*mime, *source->copy());
    return mime;
}
