/*
 * Measures a message, builds a bubble centred over the host and takes it through a chain of
 * fade-in, hold and fade-out that ends in its deletion. Each link is started by the callback of
 * the one before. The measured lines are stored and drawn as they are, so measuring and painting
 * must use the same font.
 */
#include "app/shell/widgets/CustomAlertView.h"

#include "app/shell/widgets/PixelFont.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>

namespace {

constexpr qreal kCornerRadius = 8;
constexpr int kTextInset = 15; // the label's origin inside the bubble
const QColor kBubble(0, 0, 0, qRound(0.7 * 255));

} // namespace

CustomAlertView::CustomAlertView(const shell::ToastLayout &layout, QWidget *host)
    : QWidget(host), m_layout(layout), m_opacity(new QGraphicsOpacityEffect(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(shell::pixelFont(kFontPixels));
    m_opacity->setOpacity(1.0);
    setGraphicsEffect(m_opacity);
}

CustomAlertView *CustomAlertView::alertViewWithMessage(const QString &message, QWidget *host)
{
    if (!host) return nullptr;
    const int w = host->width();
    const int h = host->height();
    // The width limit is 80 less than the host and at most 500: a host 400 wide gives 320, one
    // 1000 wide gives 500.
    const shell::ToastLayout layout = shell::ToastLayout::measure(
        message, shell::pixelFont(kFontPixels), QSize(qMin(w - 80, 500), h - 40));
    const int tw = layout.size.width();
    const int th = layout.size.height();
    auto *toast = new CustomAlertView(layout, host);
    // The bubble is 60 wider and 30 higher than the text. A 200 by 20 text in an 800 by 600 host
    // gives a 260 by 50 bubble at (270, 275).
    toast->setGeometry((w - tw - 60) / 2, (h - th - 30) / 2, tw + 60, th + 30);
    toast->show();
    toast->raise();
    // The callbacks count from the start of a fade, not its end: the hold begins at 300 ms while
    // the fade-in runs until 500. The deletion at 2600 ms likewise comes before the fade-out would
    // end at 2800, so the reset to full opacity does not flash the toast up again.
    toast->alphaAnimation(0, 1, kStepMilliseconds / 1000.f, [toast] {
        QTimer::singleShot(kHoldMilliseconds, toast, [toast] {
            toast->alphaAnimation(1, 0, kStepMilliseconds / 1000.f, [toast] { toast->deleteLater(); });
        });
    });
    return toast;
}

void CustomAlertView::alphaAnimation(float from, float to, float delaySeconds, std::function<void()> finished)
{
    auto *animation = new QPropertyAnimation(m_opacity, "opacity", this);
    animation->setStartValue(qreal(from));
    animation->setEndValue(qreal(to));
    animation->setDuration(kFadeMilliseconds);
    // Like a layer animation, the toast shows its own opacity (1) again
    // once the animation is over.
    connect(animation, &QAbstractAnimation::finished, this, [this] { m_opacity->setOpacity(1.0); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // The delay is independent of the fade's duration, and a negative one counts as zero.
    if (finished) QTimer::singleShot(qMax(0, qRound(delaySeconds * 1000)), this, std::move(finished));
}

qreal CustomAlertView::currentOpacity() const
{
    return m_opacity->opacity();
}

void CustomAlertView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBubble);
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.setPen(Qt::white);
    painter.setFont(font());
    const qreal lineHeight = QFontMetricsF(font()).height();
    qreal y = kTextInset;
    for (const QString &line : m_layout.lines) {
        painter.drawText(QRectF(kTextInset, y, width() - 2 * kTextInset, lineHeight), Qt::AlignHCenter | Qt::AlignTop,
                         line);
        y += lineHeight;
    }
}
