#include "app/timeline/inspector/PropertiesView.h"

PropertiesView::PropertiesView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("propertiesView"));
    setAccessibleName(tr("Property"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(44, 44, 44));
    setPalette(palette);
}

void PropertiesView::setCurrentVideo(const std::shared_ptr<VideoDataManager> &)
{
    m_calls << QStringLiteral("setCurrentVideo");
}
