/*
 * Keeps one button per page, with restyle setting the colours and resizeEvent the positions.
 * Changing the page count rebuilds all the dots and then runs both. A click updates the current
 * page before the click action runs, so the action already sees the new page.
 */
#include "app/shell/widgets/PageIndicatorView.h"

#include <QtWidgets/QPushButton>

PageIndicatorView::PageIndicatorView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageContrl"));
    setAccessibleName(tr("Pages"));
}

void PageIndicatorView::setNumberOfPages(int count)
{
    // The old dots are deleted at once, so pointers got from dot() do not outlive this call.
    for (QAbstractButton *dot : m_dots) delete dot;
    m_dots.clear();
    for (int i = 0; i < count; ++i) {
        auto *dot = new QPushButton(this);
        dot->setObjectName(QStringLiteral("pageDot%1").arg(i));
        // The accessible name counts from 1, while the object name and the reported index count
        // from 0.
        dot->setAccessibleName(tr("Page %1").arg(i + 1));
        dot->setFocusPolicy(Qt::NoFocus);
        dot->setFixedSize(kDotSide, kDotSide);
        connect(dot, &QAbstractButton::clicked, this, [this, i] {
            setCurrentPage(i);
            if (m_clickAction) m_clickAction(i);
        });
        dot->show();
        m_dots.push_back(dot);
    }
    // With page 4 current, a new count of 3 makes page 2 current; a count of 0 gives 0.
    m_currentPage = std::clamp(m_currentPage, 0, std::max(0, count - 1));
    restyle();
    // Places the new dots without a real resize; the handler does not use its argument, so null
    // will do.
    resizeEvent(nullptr);
}

void PageIndicatorView::setCurrentPage(int page)
{
    // An index out of range is ignored and the current page stays.
    if (page < 0 || page >= numberOfPages()) return;
    m_currentPage = page;
    restyle();
}

void PageIndicatorView::setPageIndicatorColor(const QColor &colour)
{
    m_colour = colour;
    restyle();
}

void PageIndicatorView::setCurrentPageIndicatorColor(const QColor &colour)
{
    m_currentColour = colour;
    restyle();
}

QAbstractButton *PageIndicatorView::dot(int page) const
{
    return page >= 0 && page < numberOfPages() ? m_dots[size_t(page)] : nullptr;
}

QSize PageIndicatorView::sizeHint() const
{
    const int count = numberOfPages();
    // Three pages need 3 * 8 + 2 * 10 = 44 px across and 16 px in height.
    return QSize(count * kDotSide + std::max(0, count - 1) * kDotSpacing, kDotSide + 8);
}

void PageIndicatorView::resizeEvent(QResizeEvent *)
{
    const QSize used = sizeHint();
    // Centres the row: at a width of 100, three dots start at (100 - 44) / 2 = 28 and stand at 28,
    // 46 and 64.
    int x = (width() - used.width()) / 2;
    const int y = (height() - kDotSide) / 2;
    for (QAbstractButton *dot : m_dots) {
        dot->move(x, y);
        x += kDotSide + kDotSpacing;
    }
}

void PageIndicatorView::restyle()
{
    for (int i = 0; i < numberOfPages(); ++i) {
        const QColor colour = i == m_currentPage ? m_currentColour : m_colour;
        // A radius of half the side makes the square button round. name() gives "#RRGGBB", so a
        // colour's alpha has no effect.
        m_dots[size_t(i)]->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: %1px; background: %2; }")
                                             .arg(kDotSide / 2)
                                             .arg(colour.name()));
    }
}
