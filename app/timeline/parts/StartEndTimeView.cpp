/*
 * Paints a rounded white box and lays two stacked labels over it, filled with a source's start and
 * end. setSource keeps the source and reads its times once, and showStartTime writes both texts.
 * Nothing here listens to the source, so a changed time appears only after another call.
 */
#include "app/timeline/parts/StartEndTimeView.h"

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int kWidth = 130;
constexpr int kHeight = 40;
constexpr double kRadius = 8;
constexpr int kFontPixels = 12;

} // namespace

StartEndTimeView::StartEndTimeView(QWidget *parent)
    : QWidget(parent), m_startLabel(new QLabel(this)), m_endLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("startEndTimeView"));
    // The pointer's events pass through to the widgets below, so the tooltip can't interrupt the
    // drag it describes.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(kWidth, kHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 3, 8, 3);
    layout->setSpacing(0);
    for (QLabel *label : {m_startLabel, m_endLabel}) {
        QFont font = label->font();
        font.setPixelSize(kFontPixels);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: black; background: transparent"));
        layout->addWidget(label);
    }
}

void StartEndTimeView::setSource(const std::shared_ptr<OVSource> &source)
{
    m_source = source;
    // A null source is stored as well, but the labels keep their last texts.
    if (source) showStartTime(source->startTime(), source->startTime() + source->duration());
}

void StartEndTimeView::showStartTime(double start, double end)
{
    m_startLabel->setText(QStringLiteral("%1:%2").arg(tr("Start"), GeneralModel::timeStringWithSeconds(start)));
    m_endLabel->setText(QStringLiteral("%1:%2").arg(tr("End"), GeneralModel::timeStringWithSeconds(end)));
}

QString StartEndTimeView::startText() const
{
    return m_startLabel->text();
}

QString StartEndTimeView::endText() const
{
    return m_endLabel->text();
}

void StartEndTimeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The one-pixel pen is centred on the path. Without the half-pixel inset, half of the border
    // would fall outside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(path, Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawPath(path);
}
