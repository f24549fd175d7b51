#pragma once
// The three-page introduction to the cloud, shown while nobody is signed
// in: pages side by side in a pager the wheel does not move, previous and
// next buttons (enabled while there is a page that way) and three dots; a
// click on a dot shows its page. Every page shown sends the usage event
// "Member" / "Session" with the page's label, the first on construction.
// Main thread.

#include <QtWidgets/QWidget>

#include <vector>

class GuideScrollView;
class PageIndicatorView;
class QPushButton;

class CloudGuideView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPageCount = 3;

    explicit CloudGuideView(QWidget *parent = nullptr);

    qint64 selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(qint64 index);
    void nextpage();
    void previousPage();

    GuideScrollView *scrollView() const { return m_scrollView; }
    PageIndicatorView *pageContrl() const { return m_pageContrl; }
    QPushButton *previousBtn() const { return m_previousBtn; }
    QPushButton *nextBtn() const { return m_nextBtn; }
    // The page views, in order.
    const std::vector<QWidget *> &pages() const { return m_pages; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutPages();

    qint64 m_selectedIndex = 0;
    GuideScrollView *m_scrollView = nullptr;
    QWidget *m_documentView = nullptr;
    std::vector<QWidget *> m_pages;
    PageIndicatorView *m_pageContrl = nullptr;
    QPushButton *m_previousBtn = nullptr;
    QPushButton *m_nextBtn = nullptr;
};
