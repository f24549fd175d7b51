#pragma once
// A row of page dots: one per page, the current one in its own colour; a
// click on a dot makes it current and reports its index. Each dot is a
// button named "Page N" for the accessibility tree. Main thread.

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QAbstractButton;

class PageIndicatorView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDotSide = 8;
    static constexpr int kDotSpacing = 10;

    explicit PageIndicatorView(QWidget *parent = nullptr);

    int numberOfPages() const { return int(m_dots.size()); }
    void setNumberOfPages(int count);
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);
    void setPageIndicatorColor(const QColor &colour);
    void setCurrentPageIndicatorColor(const QColor &colour);
    QColor pageIndicatorColor() const { return m_colour; }
    QColor currentPageIndicatorColor() const { return m_currentColour; }
    // Called with the index of a clicked dot.
    void setClickAction(std::function<void(int page)> action) { m_clickAction = std::move(action); }
    QAbstractButton *dot(int page) const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void restyle();

    std::vector<QAbstractButton *> m_dots;
    int m_currentPage = 0;
    QColor m_colour = QColor(211, 211, 211);
    QColor m_currentColour = Qt::white;
    std::function<void(int)> m_clickAction;
};
