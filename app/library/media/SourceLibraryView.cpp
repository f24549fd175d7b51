#include "app/library/media/SourceLibraryView.h"

SourceLibraryView::SourceLibraryView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sourceLibraryView"));
    setAccessibleName(tr("My Media"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(44, 44, 44));
    setPalette(palette);
}

void SourceLibraryView::reloadData()
{
    m_calls << QStringLiteral("reloadData");
}
