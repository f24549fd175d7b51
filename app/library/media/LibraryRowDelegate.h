#pragma once
// Draws My Media's rows (LibraryHeadCell, LibrarySourceCell) with the
// view's pointer, menu and rename state. Main thread.

#include <QtWidgets/QStyledItemDelegate>

class SourceLibraryView;

class LibraryRowDelegate : public QStyledItemDelegate {
public:
    explicit LibraryRowDelegate(SourceLibraryView &view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    SourceLibraryView &m_view;
};
