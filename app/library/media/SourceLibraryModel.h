#pragma once
// The rows of My Media as one list model: header rows and media rows, what
// each shows (name, length or "miss", picture or the sound icons) filled in
// as the probes answer. Media rows drag as a source drag record of a copy
// of the row's source, which the view hands over; nothing drops in. Main
// thread.

#include "app/library/media/LibraryProbes.h"
#include "app/library/media/LibraryRows.h"

#include <QtCore/QAbstractListModel>

#include <functional>
#include <memory>
#include <vector>

class OVSource;

class SourceLibraryModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        HeaderRole = Qt::UserRole + 1, // bool
        SecondTitleRole,               // a header's "Duration"
        TimeTextRole,                  // the length, "" for a picture, "miss" for a file not there
        PictureRole,                   // QImage
        MissingRole,                   // bool
    };
    static constexpr int kPictureSide = 80;

    explicit SourceLibraryModel(QObject *parent = nullptr);

    void setRows(std::vector<library::LibraryRow> rows);
    const std::vector<library::LibraryRow> &rows() const { return m_rows; }
    const library::LibraryRow &rowAt(int row) const { return m_rows.at(size_t(row)); }
    // Shows the rows of the file again (Refresh, a rename).
    void refreshFile(const QString &path);
    LibraryProbes &probes() { return m_probes; }

    // The source a media row drags a copy of.
    void setDragSource(std::function<std::shared_ptr<OVSource>(int row)> provider) { m_dragSource = std::move(provider); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::IgnoreAction; }

private:
    void probed(const QString &path);
    QString timeText(const library::LibraryRow &row) const;

    std::vector<library::LibraryRow> m_rows;
    LibraryProbes m_probes;
    std::function<std::shared_ptr<OVSource>(int row)> m_dragSource;
};
