#include "app/tracks/clip/MaterialView.h"

#include "app/model/sources/OVSource.h"

#include <QtGui/QPainter>

MaterialView::MaterialView(QWidget *parent) : QWidget(parent) {}

void MaterialView::setSource(const std::shared_ptr<OVSource> &source)
{
    m_source = source;
    update();
}

void MaterialView::setDisable(bool disable)
{
    m_disable = disable;
    setAttribute(Qt::WA_TransparentForMouseEvents, disable);
}

void MaterialView::resetItemWidth(double itemWidth, double scaleMark, double startingTime)
{
    m_itemWidth = itemWidth;
    m_scaleMark = scaleMark;
    m_startingTime = startingTime;
    update();
}

void MaterialView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(100, 100, 100));
    painter.setPen(QColor(0x1F, 0x1F, 0x1F));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
