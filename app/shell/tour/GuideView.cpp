/*
 * Runs one tour step at a time: it stores the handler and the area, sizes the dimming layer,
 * places the callout and then waits for a left press. Showing another step reuses the same two
 * child views and replaces the handler.
 */
#include "app/shell/tour/GuideView.h"

#include "app/shell/tour/GuidePopView.h"
#include "app/shell/tour/HollowOutView.h"

#include <QtGui/QMouseEvent>

GuideView::GuideView(QWidget *parent)
    : MaskView(parent)
{
    setObjectName(QStringLiteral("GuideView"));
    setAccessibleName(tr("Feature Tour"));
    m_hollowOutView = new HollowOutView(this);
    m_guidePopView = new GuidePopView(this);
}

void GuideView::guideViewWithType(int step, const QRect &frame, const QRect &subViewRect, Handle handle)
{
    m_guideViewHandle = std::move(handle);
    m_guideType = step;
    m_subViewRect = subViewRect;
    setGeometry(frame);
    m_hollowOutView->setGeometry(rect());
    m_hollowOutView->hollowOutViewSubViewRect(subViewRect);
    // The area goes first, because setting the step is what places the callout.
    m_guidePopView->setSubViewRect(subViewRect);
    m_guidePopView->setGuideType(step);
    raise();
    show();
}

void GuideView::resizeEvent(QResizeEvent *event)
{
    MaskView::resizeEvent(event);
    m_hollowOutView->setGeometry(rect());
}

void GuideView::mousePressEvent(QMouseEvent *event)
{
    // Accepted before any test, so ignored presses do not travel on to the host either.
    event->accept();
    if (event->button() != Qt::LeftButton || !m_guideViewHandle || m_guideType != m_guidePopView->guideType())
        return;
    // The handler may show the next step (replacing itself) or delete this
    // view: call a copy and touch nothing afterwards.
    const Handle handle = m_guideViewHandle;
    handle(event, m_guideType);
}

