/*
 * Paints the time ruler, shows the blade's mark on it and turns a press into a time for the
 * delegate. Painting uses the tick distance m_space and the seconds per tick m_scaleValue, while
 * the mark and the press convert through the editor model's points per second. These values must
 * describe the same zoom, or ticks, mark and clicks disagree. The mark is driven by a
 * notification, observed from construction to destruction.
 */
#include "app/timeline/view/RulerView.h"

#include "app/model/editor/GeneralModel.h"
#include "app/shell/widgets/PixelFont.h"
#include "app/timeline/scale/BladeMarkRecord.h"
#include "app/timeline/scale/RulerScale.h"
#include "app/timeline/view/RulerViewDelegate.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>

namespace {

// Label boxes, in the ruler's y-down coordinates: 15 high, their bottom
// 8 px above the ruler's bottom.
constexpr int kLabelWidth = 45;
constexpr int kLabelHeight = 15;
constexpr int kLabelBottomInset = 8;
constexpr int kTickHeight = 6;
constexpr int kTickWidth = 2;

} // namespace

RulerView::RulerView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rulerView"));
    setAccessibleName(tr("Ruler"));
    m_observer = platform::NotificationCenter::defaultCenter().addObserver(
        this, timeline::kShowBladeMark, [this](const platform::Notification &notice) { showBladeMark(notice.object); });
}

RulerView::~RulerView()
{
    // The observer's callback captures this, so it has to be removed before the ruler is gone.
    platform::NotificationCenter::defaultCenter().removeObserverToken(m_observer);
}

void RulerView::setSpace(double space)
{
    m_space = space;
    update();
}

void RulerView::showBladeMark(const QVariant &value)
{
    const timeline::BladeMarkRecord record = timeline::BladeMarkRecord::fromVariant(value);
    if (!record.isShow) {
        // Deleting a null pointer does nothing, so repeated hide notices are harmless.
        delete m_bladeMark;
        m_bladeMark = nullptr;
        return;
    }
    const double scale = GeneralModel::shared().widthOfSeconds();
    // Written as a negation so that NaN is turned away along with zero and negative scales, before
    // the division below.
    if (!(scale > 0)) return;
    // The mark is created on the first show and reused until a hide; later notices only change its
    // x.
    if (!m_bladeMark) {
        m_bladeMark = new QWidget(this);
        m_bladeMark->setObjectName(QStringLiteral("bladeMarkView"));
        m_bladeMark->setAutoFillBackground(true);
        QPalette palette = m_bladeMark->palette();
        palette.setColor(QPalette::Window, kBladeMarkColor);
        m_bladeMark->setPalette(palette);
        m_bladeMark->setGeometry(0, height() - 20, 2, 20);
        m_bladeMark->show();
    }
    // At the cut time rounded to tenths.
    const double time = double(GeneralModel::precisionTime(float(record.offset / scale)));
    // The offset goes from points to seconds and back: 100 points at 48 per second is 2.083 s,
    // rounded to 2.1 s, so the mark lands at 100.8, drawn at 101.
    m_bladeMark->move(int(std::lround(time * scale)), m_bladeMark->y());
}

void RulerView::paintEvent(QPaintEvent *event)
{
    const QRect dirty = event->rect();
    // A space of zero or less would keep x from growing, and the loop below would never reach its
    // break.
    if (m_space <= 0 || dirty.right() < 0) return;
    QPainter painter(this);
    painter.setPen(Qt::white);
    const QFont digits = shell::pixelFont(9);
    const QFont unit = shell::pixelFont(8);
    const QFontMetricsF digitMetrics(digits);
    const int labelTop = height() - kLabelBottomInset - kLabelHeight;
    // Starts at tick 0 even when the dirty area begins further right, because a label extends to
    // the right of its tick and can reach into that area.
    for (qint64 index = 0;; ++index) {
        const double x = double(index) * m_space;
        // Ticks are 2 wide and centred on x, so one at right + 1 still covers the last dirty
        // column.
        if (x > dirty.right() + 1) break;
        const QString label = timeline::rulerTickLabel(m_scaleValue, index);
        // A label starts 5 px left of its tick but never left of 3: the tick at 100 has its label
        // at 95, and tick 0 has it at 3 instead of -5.
        if (!label.isEmpty()) {
            // The unit letter a pixel smaller than the digits, on one baseline.
            const QRectF box(std::max(3.0, x - 5), labelTop, kLabelWidth, kLabelHeight);
            const double baseline = box.top() + digitMetrics.ascent();
            // Only the last character takes the small font: "1m30s" is drawn as "1m30" and "s", so
            // the inner m keeps the digits' size.
            const QString head = label.left(label.size() - 1);
            painter.setFont(digits);
            painter.drawText(QPointF(box.left(), baseline), head);
            painter.setFont(unit);
            painter.drawText(QPointF(box.left() + digitMetrics.horizontalAdvance(head), baseline), label.right(1));
        }
        if (x >= dirty.left() - kTickWidth)
            painter.fillRect(QRectF(x - kTickWidth / 2.0, height() - kTickHeight, kTickWidth, kTickHeight), Qt::white);
    }
}

void RulerView::mousePressEvent(QMouseEvent *event)
{
    const double scale = GeneralModel::shared().widthOfSeconds();
    if (!m_delegate || !(scale > 0)) return;
    // A press at x 240 with 48 points per second gives 5 s, narrowed to a 32-bit value first. No
    // upper limit is applied here, so a press beyond the project's end passes on a later time.
    m_delegate->moveToTime(double(float(event->position().x() / scale)));
}
