/*
 * Paints a numbered row header and turns the left button's press, move and release into a drag, a
 * click or both. The setters store a value and schedule a repaint, and the paint then derives a
 * single fill from selection, mute state and colours. The press stores a start point; moves go
 * straight to the delegate, which does the reordering; the release closes the drag and separately
 * tests for a click. A click is broadcast through the notification center as well as told to the
 * delegate.
 */
#include "app/timeline/view/TagIndexView.h"

#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/timeline/view/TagIndexViewDelegate.h"
#include "app/timeline/view/TimeLineTagView.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <cmath>

TagIndexView::TagIndexView(QWidget *parent) : LayerRowWidget(parent), m_indexLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("tagIndexView"));
    m_indexLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette palette = m_indexLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_indexLabel->setPalette(palette);
    // The label covers nearly the whole header, so it must let the mouse through or presses would
    // not start here.
    m_indexLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TagIndexView::resizeEvent(QResizeEvent *)
{
    // The number keeps 8 points free at the right. A header 5 points wide gives the label a width
    // of 0, not −3.
    m_indexLabel->setGeometry(0, 0, std::max(0, width() - 8), height());
}

void TagIndexView::setIndex(int index)
{
    m_index = index;
    m_indexLabel->setText(QString::number(index));
}

void TagIndexView::setColors(const QList<QColor> &colors)
{
    m_colors = colors;
    update();
}

void TagIndexView::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void TagIndexView::setTagInfo(const std::shared_ptr<OVSource> &source)
{
    // Without this, a source shown earlier would still repaint the header when its mute state
    // changes.
    disconnect(m_muteConnection);
    m_source = source;
    // The same three conditions guard the mute test in paintEvent, where only an audio source with
    // a parameter can look muted.
    if (source && source->sourceType() == OVSource::TypeAudio && source->parameter())
        m_muteConnection =
            connect(source->parameter(), &OVSourceParameter::isMuteChanged, this, qOverload<>(&QWidget::update));
    update();
}

void TagIndexView::setAlphaValue(double alpha)
{
    m_alpha = alpha;
    update();
}

void TagIndexView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Applies to this painter alone; the number is a child widget and keeps its full opacity.
    painter.setOpacity(m_alpha);
    const bool muted = m_source && m_source->sourceType() == OVSource::TypeAudio && m_source->parameter()
                       && m_source->parameter()->isMute();
    // The order is the priority: selection hides mute, and mute hides the kind's gradient. With a
    // colour list of any size but two and neither state set, nothing is filled.
    if (m_selected) {
        painter.fillRect(rect(), TimeLineTagView::kHighlightColor);
    } else if (muted) {
        painter.fillRect(rect(), TimeLineTagView::kMutedColor);
    } else if (m_colors.size() == 2) {
        // Over the full bounds, bottom colour at the bottom.
        QLinearGradient gradient(0, height(), 0, 0);
        gradient.setColorAt(0, m_colors.at(0));
        gradient.setColorAt(1, m_colors.at(1));
        painter.fillRect(rect(), gradient);
    }
}

void TagIndexView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_moving = false;
    // Global coordinates keep the travel right even if the header itself is moved during the drag.
    m_startPoint = event->globalPosition();
}

void TagIndexView::mouseMoveEvent(QMouseEvent *event)
{
    // A move event carries no button of its own, so the held buttons are tested.
    if (!(event->buttons() & Qt::LeftButton) || !m_delegate || !parentWidget()) return;
    const QPointF point = parentWidget()->mapFromGlobal(event->globalPosition());
    if (!m_moving) {
        // The first move starts the drag whatever its distance, so a tiny jitter also reports a
        // start and, at the release, an end.
        m_moving = true;
        m_delegate->tagIndexWillMove(this, point);
    } else {
        m_delegate->tagIndexMoving(this, point);
    }
}

void TagIndexView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) return;
    const QPointF travel = event->globalPosition() - m_startPoint;
    const float distance = float(std::hypot(travel.x(), travel.y()));
    if (m_moving && m_delegate) m_delegate->tagIndexMoveEnd(this);
    m_moving = false;
    // The test looks at the end point alone: a travel of (3, 4) is 5 points and a click, even
    // after a drag; (9, 12) is exactly 15 and is not.
    if (distance < float(kClickTravel)) {
        // Bars listen to this name too and drop their selected and highlighted flags, since the
        // object is a header and not one of them. It is posted for a deselecting click as well.
        platform::NotificationCenter::defaultCenter().postNotification(TimeLineTagView::kSelectedViewNotification,
                                                                       QVariant::fromValue<QObject *>(this));
        setSelected(!m_selected);
        // Called after the toggle, so isSelected() already gives the new state.
        if (m_delegate) m_delegate->tagIndexSelected(this);
    }
}
