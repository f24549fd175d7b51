#include "app/library/toolbox/PanelLibraryView.h"

PanelLibraryView::PanelLibraryView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("panelLibView"));
    setAccessibleName(tr("Toolbox"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(44, 44, 44));
    setPalette(palette);
}

void PanelLibraryView::setCurrentVideo(const std::shared_ptr<VideoDataManager> &)
{
    m_calls << QStringLiteral("setCurrentVideo");
}

void PanelLibraryView::closeCurrentAnnotation()
{
    m_calls << QStringLiteral("closeCurrentAnnotation");
}

void PanelLibraryView::openPanel(const std::shared_ptr<OVSource> &source)
{
    m_openedSource = source;
    m_calls << QStringLiteral("openPanel");
}
