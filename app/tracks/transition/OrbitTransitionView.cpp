#include "app/tracks/transition/OrbitTransitionView.h"

#include "app/model/document/OrbitTransition.h"

#include <QtGui/QPainter>

OrbitTransitionView::OrbitTransitionView(QWidget *parent) : QWidget(parent) {}

void OrbitTransitionView::setTransition(const std::shared_ptr<OrbitTransition> &transition)
{
    m_transition = transition;
    if (m_transition) m_duration = m_transition->totalDuration();
    update();
}

void OrbitTransitionView::setDuration(double seconds)
{
    m_duration = seconds;
    update();
}

void OrbitTransitionView::setDisable(bool disable)
{
    m_disable = disable;
    setAttribute(Qt::WA_TransparentForMouseEvents, disable);
}

void OrbitTransitionView::setAlphaValue(double alpha)
{
    m_alpha = alpha;
    update();
}

void OrbitTransitionView::paintEvent(QPaintEvent *)
{
    if (m_alpha <= 0) return;
    QPainter painter(this);
    painter.setOpacity(m_alpha);
    painter.fillRect(rect(), QColor(255, 195, 10, 160));
}
