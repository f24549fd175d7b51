/*
 * Shows the introduction as pages side by side in one wide document, of which the scroll area
 * reveals one page width at a time. setSelectedIndex is where a page change happens: it stores the
 * index, enables the buttons, scrolls and reports the page. The Next and Previous buttons and
 * clicks on the page indicator lead there. layoutPages fits the pages to a new size and scrolls
 * back to the stored index.
 */
#include "app/cloud/views/CloudGuideView.h"

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/Model.h"
#include "app/shell/widgets/GuideScrollView.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/PageIndicatorView.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// Room below the pages: 8 pixels, a 28 pixel control, and 8 pixels again.
constexpr int kButtonsHeight = 44;
constexpr int kTextWidth = 420;

// Each page's picture and its texts as translation keys.
struct Page {
    const char *picture;
    const char *title;
    const char *text;
};
// QT_TRANSLATE_NOOP marks a text for the translation tools but leaves it as it is, so the table
// holds keys that the constructor translates. The context given here must match the one used
// there, or the lookup fails and the key itself is shown.
const Page kPages[CloudGuideView::kPageCount] = {
    {"cloud_guide_1", QT_TRANSLATE_NOOP("CloudGuideView", "Your projects in Orvo Cloud"),
     QT_TRANSLATE_NOOP("CloudGuideView", "Sign in to keep your projects in Orvo Cloud and reach them from every computer.")},
    {"cloud_guide_2", QT_TRANSLATE_NOOP("CloudGuideView", "Upload with one click"),
     QT_TRANSLATE_NOOP("CloudGuideView", "Upload the project you are editing; only the files that changed are sent.")},
    {"cloud_guide_3", QT_TRANSLATE_NOOP("CloudGuideView", "Carry on anywhere"),
     QT_TRANSLATE_NOOP("CloudGuideView", "Download a project on another computer and go on where you left off.")},
};

} // namespace

CloudGuideView::CloudGuideView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CloudGuideView"));
    setAccessibleName(tr("Orvo Cloud Introduction"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Model::colorWithHexString(QStringLiteral("#4A4A4A")));
    background.setColor(QPalette::WindowText, Qt::white);
    setPalette(background);

    m_scrollView = new GuideScrollView(this);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setWidgetResizable(false);
    m_documentView = new QWidget;
    m_documentView->setAutoFillBackground(false);
    m_scrollView->setWidget(m_documentView);
    m_scrollView->viewport()->setAutoFillBackground(false);
    for (const Page &page : kPages) {
        auto *view = new QWidget(m_documentView);
        auto *picture = new QLabel(view);
        picture->setPixmap(QPixmap::fromImage(shell::InterfaceImage::named(QLatin1String(page.picture))));
        picture->setAlignment(Qt::AlignCenter);
        auto *title = new QLabel(QString::fromUtf8(page.title), view);
        QFont bold = title->font();
        bold.setPixelSize(20);
        bold.setBold(true);
        title->setFont(bold);
        auto *text = new QLabel(QString::fromUtf8(page.text), view);
        text->setWordWrap(true);
        text->setFixedWidth(kTextWidth);
        auto *column = new QVBoxLayout(view);
        // This stretch and the one at the end share the spare height, which centres the picture
        // and texts vertically.
        column->addStretch();
        column->addWidget(picture, 0, Qt::AlignHCenter);
        column->addSpacing(16);
        // Page texts are translated from the keys they hold.
        for (QLabel *label : {title, text}) {
            label->setText(QCoreApplication::translate("CloudGuideView", label->text().toUtf8().constData()));
            label->setAlignment(Qt::AlignCenter);
            column->addWidget(label, 0, Qt::AlignHCenter);
        }
        // A wrapped text keeps the height its lines need at its width.
        text->setMinimumHeight(text->heightForWidth(kTextWidth));
        column->addStretch();
        m_pages.push_back(view);
    }

    m_previousBtn = new QPushButton(tr("Previous"), this);
    m_previousBtn->setObjectName(QStringLiteral("previousBtn"));
    m_previousBtn->setAccessibleName(tr("Previous"));
    m_nextBtn = new QPushButton(tr("Next"), this);
    m_nextBtn->setObjectName(QStringLiteral("nextBtn"));
    m_nextBtn->setAccessibleName(tr("Next"));
    connect(m_previousBtn, &QAbstractButton::clicked, this, &CloudGuideView::previousPage);
    connect(m_nextBtn, &QAbstractButton::clicked, this, &CloudGuideView::nextpage);
    m_previousBtn->setEnabled(false);

    m_pageContrl = new PageIndicatorView(this);
    m_pageContrl->setNumberOfPages(kPageCount);
    m_pageContrl->setPageIndicatorColor(QColor(211, 211, 211));
    m_pageContrl->setCurrentPageIndicatorColor(Qt::white);
    // Capturing this is sound in lifetime, as the indicator is a child and goes with the view.
    m_pageContrl->setClickAction([this](int page) { setSelectedIndex(page); });
    // Must come after the buttons and the scroll area are made, since it uses them. It also
    // reports the first page as seen as soon as the view is built.
    setSelectedIndex(0);
}

void CloudGuideView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPages();
}

void CloudGuideView::layoutPages()
{
    // A view lower than the button row gives pages of height 0, not a negative one.
    const int pageHeight = std::max(0, height() - kButtonsHeight);
    m_scrollView->setGeometry(0, 0, width(), pageHeight);
    const int pageWidth = m_scrollView->width();
    // At 600 by 400 the pages are 356 high and start at x 0, 600 and 1200, in a document 1800
    // wide.
    for (size_t i = 0; i < m_pages.size(); ++i) m_pages[i]->setGeometry(int(i) * pageWidth, 0, pageWidth, pageHeight);
    m_documentView->resize(pageWidth * kPageCount, pageHeight);
    // Follows the document's resize, because the scroll bar limits the value to its range. It is
    // set directly and not through setSelectedIndex, so resizing does not report the page again.
    m_scrollView->horizontalScrollBar()->setValue(int(m_selectedIndex) * pageWidth);
    m_previousBtn->setGeometry(16, pageHeight + 8, 90, 28);
    m_nextBtn->setGeometry(width() - 106, pageHeight + 8, 90, 28);
    m_pageContrl->setGeometry(width() / 2 - 60, pageHeight + 8, 120, 28);
}

// Expects an index from 0 to kPageCount - 1 and does not clamp it. With three pages, index 0
// disables Previous and index 2 disables Next, which keeps button clicks within the range.
void CloudGuideView::setSelectedIndex(qint64 index)
{
    m_selectedIndex = index;
    m_previousBtn->setEnabled(index > 0);
    m_nextBtn->setEnabled(index < kPageCount - 1);
    m_scrollView->horizontalScrollBar()->setValue(int(index) * m_scrollView->width());
    static const char *const labels[] = {"Member_Session_OrvoCloudP1_gav3", "Member_Session_OrvoCloudP2_gav3",
                                         "Member_Session_OrvoCloudP3_gav3"};
    // An index other than 0 or 1 takes the third label, so the array is not read outside its
    // bounds.
    const char *label = labels[index == 0 ? 0 : (index == 1 ? 1 : 2)];
    GeneralModel::trackEventWithCategory(QStringLiteral("Member"), QStringLiteral("Session"), QLatin1String(label), 0);
}

void CloudGuideView::nextpage()
{
    setSelectedIndex(m_selectedIndex + 1);
    // The indicator did not start this change, so it has to be told the new page, after
    // m_selectedIndex has moved.
    m_pageContrl->setCurrentPage(int(m_selectedIndex));
}

void CloudGuideView::previousPage()
{
    // Relies on Previous being disabled on the first page; a direct call there would pass -1.
    setSelectedIndex(m_selectedIndex - 1);
    m_pageContrl->setCurrentPage(int(m_selectedIndex));
}
