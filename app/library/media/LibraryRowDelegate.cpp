/*
 * Turns one model row into pixels. The model's roles give the text and picture, the view tells
 * which row is hovered, has its menu open or is being renamed, and a cell painter for each kind of
 * row draws the result. Both overrides branch on HeaderRole, so the height reserved for a row and
 * the painter that fills it agree.
 */
#include "app/library/media/LibraryRowDelegate.h"

#include "app/library/media/LibraryCells.h"
#include "app/library/media/SourceLibraryModel.h"
#include "app/library/media/SourceLibraryView.h"

#include <QtGui/QPainter>

LibraryRowDelegate::LibraryRowDelegate(SourceLibraryView &view) : QStyledItemDelegate(&view), m_view(view) {}

void LibraryRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    if (index.data(SourceLibraryModel::HeaderRole).toBool()) {
        LibraryHeadCell::paint(*painter, option.rect, index.data(Qt::DisplayRole).toString(),
                               index.data(SourceLibraryModel::SecondTitleRole).toString());
    } else {
        LibrarySourceCell::Look look;
        look.name = index.data(Qt::DisplayRole).toString();
        look.time = index.data(SourceLibraryModel::TimeTextRole).toString();
        look.picture = index.data(SourceLibraryModel::PictureRole).value<QImage>();
        // A click beside the name clears the frame, and it stays off until the hovered row
        // changes.
        look.framed = m_view.hoveredRow() == index.row() && !m_view.frameCleared();
        look.menuOpen = m_view.menuRow() == index.row();
        look.editing = m_view.editingRow() == index.row();
        LibrarySourceCell::paint(*painter, option.rect, look);
    }
    painter->restore();
}

QSize LibraryRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool header = index.data(SourceLibraryModel::HeaderRole).toBool();
    return QSize(option.rect.width(), header ? LibraryHeadCell::kHeight : LibrarySourceCell::kHeight);
}
