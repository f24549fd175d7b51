/*
 * Lays out one button per title and keeps one highlighted. Geometry is worked out in setTitles
 * from the view's current size, so the view should have its size before that call.
 */
#include "app/shell/widgets/SegmentControlView.h"

#include "app/shell/widgets/SegmentButton.h"

SegmentControlView::SegmentControlView(QWidget *parent) : QWidget(parent) {}

void SegmentControlView::setTitles(const QStringList &titles)
{
    for (SegmentButton *segment : m_segments) delete segment;
    m_segments.clear();
    m_titles = titles;
    const qsizetype count = titles.size();
    if (count == 0) return;
    const float segmentWidth = float(width()) / float(count);
    for (qsizetype i = 0; i < count; ++i) {
        auto *segment = new SegmentButton(this);
        // Rounding the edges, not the widths, leaves no gaps: three segments in 100 pixels meet at
        // 33 and 67 and are 33, 34 and 33 wide.
        const int left = qRound(float(i) * segmentWidth);
        const int right = qRound(float(i + 1) * segmentWidth);
        segment->setGeometry(left, 0, right - left, height());
        segment->setText(titles.at(i));
        segment->setTag(kFirstTag + int(i));
        // A single title counts as the first and gets type 0.
        segment->setType(i == 0 ? 0 : (i == count - 1 ? 2 : 1));
        segment->setIsHighlight(i == 0);
        connect(segment, &QAbstractButton::clicked, this, [this, segment] { selectAction(segment); });
        segment->show();
        m_segments.push_back(segment);
    }
}

void SegmentControlView::selectAction(SegmentButton *segment)
{
    for (SegmentButton *each : m_segments) each->setIsHighlight(each == segment);
    // The tag gives the index back: 2102 reports 2. The highlights are already updated when the
    // action runs.
    if (m_selectAction) m_selectAction(segment->tag() - kFirstTag);
}
