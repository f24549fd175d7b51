/*
 * Draws a fixed-size picker cell whose sample text plays one style while the pointer is over it. A
 * record sets the style, selection, name and delegate; sample() and placement() turn that state
 * and the cell's size into the painter's input. Entering starts the timer, whose ticks become a
 * time that advances the preview and requests a repaint; leaving puts the sample back to its
 * initial state. Painting only draws what the last step prepared, so a change of state has to pass
 * through initializeUI() or setCurrentTime() to reach the sample.
 */
#include "app/annotations/textitem/AnimatedTextItem.h"

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/Model.h"
#include "platform/foundation/TextFontLookup.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

#include <cmath>

namespace annotations {

namespace {

const QColor kIdle(179, 179, 179);
const QColor kBackdrop(42, 42, 42);
const QString kHighlight = QStringLiteral("#00FFB4");
const QString kSelectedSample = QStringLiteral("#FFBA01");
const QString kSampleText = QStringLiteral("TEXT");

constexpr int kCellWidth = 128;
constexpr int kCellHeight = 72;
constexpr double kSampleDuration = 2;
constexpr double kLoop = 3;
constexpr double kPreviewHeight = 30;

} // namespace

AnimatedTextItem::AnimatedTextItem(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kCellWidth, kCellHeight);
    m_textLabel = new QLabel(this);
    m_nameLabel = new QLabel(this);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setGeometry(4, kCellHeight - 20, 20, 18);
    m_nameLabel->setGeometry(4, kCellHeight - 20, kCellWidth - 8, 18);
    // Without this the labels would take the mouse events over them, and a click on the name would
    // not arrive at the cell itself.
    for (QLabel *label : {m_textLabel, m_nameLabel})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_timer, &QTimer::timeout, this, &AnimatedTextItem::timerAction);
    // Both calls style the labels through applyColors(), so the labels have to exist by now.
    setIsHighlight(false);
    UIinit();
}

void AnimatedTextItem::setRepresentedObject(const QVariantMap &object)
{
    // An empty record keeps the earlier values and just rebuilds the preview. In a record with
    // some entries, a missing key resets its value: null delegate, style 0, not selected, empty
    // name. The delegate is a plain pointer that the cell does not own.
    if (!object.isEmpty()) {
        m_delegate = object.value(QStringLiteral("delegate")).value<AnimatedTextItemDelegate *>();
        m_animationType = object.value(QStringLiteral("textType")).toInt();
        m_isSeleted = object.value(QStringLiteral("isSeleted")).toBool();
        m_nameLabel->setText(object.value(QStringLiteral("name")).toString());
    }
    UIinit();
}

void AnimatedTextItem::setIsHighlight(bool highlight)
{
    m_isHighlight = highlight;
    applyColors();
    update();
}

QColor AnimatedTextItem::borderColor() const
{
    return m_isHighlight ? Model::colorWithHexString(kHighlight) : kIdle;
}

// Selection colours the sample and highlight colours the border and labels, so a cell can show
// both at once.
QColor AnimatedTextItem::sampleColor() const
{
    return m_isSeleted ? Model::colorWithHexString(kSelectedSample) : kIdle;
}

void AnimatedTextItem::applyColors()
{
    const QString style = QStringLiteral("color: %1").arg(borderColor().name());
    m_textLabel->setStyleSheet(style);
    m_nameLabel->setStyleSheet(style);
}

QRect AnimatedTextItem::borderRect() const
{
    return QRect(0, 0, width(), height() - 22);
}

// The geometry follows the border view: a 128 × 72 cell has a 128 × 50 border, so the sample's
// frame starts at (6, 10) and measures 116 × 30.
TextAnimationPainter::Text AnimatedTextItem::sample() const
{
    const QRect border = borderRect();
    TextAnimationPainter::Text text;
    text.look.text = kSampleText;
    text.look.fontName =
        platform::TextFontLookup::faceNameOfFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    text.look.size = 24;
    text.look.textColor = sampleColor();
    text.style = m_animationType;
    text.duration = kSampleDuration;
    // The preview's frame in the border view, y up.
    text.baseFrame = QRectF(6, (border.height() - kPreviewHeight) / 2, border.width() - 12, kPreviewHeight);
    return text;
}

TextAnimationPainter::Placement AnimatedTextItem::placement() const
{
    const QRect border = borderRect();
    TextAnimationPainter::Placement placement;
    placement.state = 3;
    placement.height = border.height();
    // Fly in from the right starts at the preview's own width; the
    // marquees cross the border view.
    placement.laneWidth = m_animationType == 2 ? border.width() - 12.0 : border.width();
    placement.speed = TextAnimation::marqueeSpeed(3, 0, 0, 0);
    return placement;
}

void AnimatedTextItem::UIinit()
{
    applyColors();
    initializeUI();
}

void AnimatedTextItem::initializeUI()
{
    m_preview.initialize(sample(), placement());
    update();
}

void AnimatedTextItem::setCurrentTime(double time)
{
    m_preview.advance(sample(), placement(), time);
    update();
}

double AnimatedTextItem::previewFPS()
{
    const double fps = double(GeneralModel::shared().currentFPS());
    return fps > 0 ? fps : 30;
}

// The rate is read once here and used for both the interval and the time of each tick, so a change
// of the project's rate takes effect at the next start. At 30 frames per second the interval is
// 1000 / 30, rounded to 33 ms.
void AnimatedTextItem::startTimer()
{
    m_currentTime = 0;
    m_ticks = 0;
    m_fps = previewFPS();
    m_timer.stop();
    m_timer.start(int(std::lround(1000 / m_fps)));
}

void AnimatedTextItem::stopTimer()
{
    initializeUI();
    m_timer.stop();
}

void AnimatedTextItem::timerAction()
{
    // Whole ticks over the frame rate: the timer's own milliseconds would
    // drift from the frames.
    ++m_ticks;
    m_currentTime = double(m_ticks) / m_fps;
    // The comparison is strict: at 30 frames per second tick 90 gives exactly 3 s and is still
    // shown, and tick 91 starts over. The preview is reset before its time jumps back to 0.
    if (m_currentTime > kLoop) {
        m_preview.reset();
        m_ticks = 0;
        m_currentTime = 0;
    }
    setCurrentTime(m_currentTime);
}

void AnimatedTextItem::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    startTimer();
    setIsHighlight(true);
}

void AnimatedTextItem::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    stopTimer();
    setIsHighlight(false);
}

void AnimatedTextItem::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from passing on to the parent widget.
    event->accept();
    if (m_delegate)
        m_delegate->animatedTextItem(this, m_animationType);
}

void AnimatedTextItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    initializeUI();
}

void AnimatedTextItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect border = borderRect();
    painter.fillRect(border, kBackdrop);
    painter.save();
    painter.translate(border.topLeft());
    // The clip keeps moving text inside the border view; restore() lifts it before the border is
    // drawn.
    painter.setClipRect(QRect(QPoint(0, 0), border.size()));
    m_preview.draw(painter);
    painter.restore();
    painter.setPen(QPen(borderColor(), 1));
    // The half-pixel inset centres the one-pixel pen on the outermost pixels, so the line is not
    // cut off at the widget's edge.
    painter.drawRect(QRectF(border).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace annotations
