#include "app/shell/widgets/ToolMenuView.h"

#include "app/shell/widgets/CustomButton.h"
#include "app/shell/widgets/ToolMenuCell.h"
#include "app/shell/widgets/ToolMenuViewDataSource.h"
#include "app/shell/widgets/ToolMenuViewDelegate.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace {

const QColor kMenuBackground(57, 57, 57); // #393939
constexpr qreal kCornerRadius = 5;

} // namespace

// The backdrop of one showing. Should it go with its window while the menu
// shows, it hands the menu back to the menu's own parent first.
class MenuBackdrop : public CustomButton {
public:
    MenuBackdrop(QWidget *window, ToolMenuView *menu) : CustomButton(window), m_menu(menu) {}
    ~MenuBackdrop() override
    {
        if (m_menu && m_menu->parentWidget() == this) m_menu->returnHome();
    }

private:
    QPointer<ToolMenuView> m_menu;
};

ToolMenuView::ToolMenuView(const QRect &frame, QWidget *parent)
    : QWidget(parent), m_homeParent(parent), m_scrollView(new QScrollArea(this)), m_documentView(new QWidget)
{
    setGeometry(frame);
    setMouseTracking(true);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Long menus scroll by wheel, without a bar (like overlay scrollers).
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setWidgetResizable(false);
    m_scrollView->viewport()->setAutoFillBackground(false);
    m_scrollView->viewport()->setMouseTracking(true);
    m_documentView->setMouseTracking(true);
    m_documentView->resize(frame.size());
    m_scrollView->setWidget(m_documentView);
    // The menu paints its own dark rounded background under the rows.
    m_scrollView->setAutoFillBackground(false);
    m_documentView->setAutoFillBackground(false);
    m_scrollView->setGeometry(rect());
    m_scrollView->viewport()->installEventFilter(this);
    m_documentView->installEventFilter(this);
    if (parent) hide();
}

ToolMenuView::~ToolMenuView()
{
    // The backdrop holds the menu while it shows: leave it before it goes.
    if (m_button) {
        setParent(nullptr);
        delete m_button.data();
    }
    if (m_window) m_window->removeEventFilter(this);
}

ToolMenuView *ToolMenuView::createMenuWithWidth(double width, const QString &identifier)
{
    auto *menu = new ToolMenuView(QRect(0, 0, qRound(width), 200));
    menu->setIdentifier(identifier);
    return menu;
}

void ToolMenuView::setDatasource(ToolMenuViewDataSource *datasource)
{
    m_datasource = datasource;
    configureCell();
}

void ToolMenuView::configureCell()
{
    for (ToolMenuCell *cell : m_cells) delete cell;
    m_cells.clear();
    const qint64 count = m_datasource ? qMax<qint64>(0, m_datasource->numberOfLinesInMenuView(this)) : 0;
    // Row 0 at the top, 5 px of margin above the first row and below the last.
    int y = kMargin;
    for (qint64 index = 0; index < count; ++index) {
        auto *cell = new ToolMenuCell(m_documentView);
        const MenuCellConfig config = m_datasource->configureOfCellIndex(index, this);
        const int rowHeight = config.isShowUnderline ? ToolMenuCell::kUnderlinedRowHeight : ToolMenuCell::kRowHeight;
        cell->setGeometry(0, y, width(), rowHeight);
        cell->setConfig(config);
        cell->setIndex(index);
        cell->setDelegate(this);
        cell->setMouseTracking(true);
        cell->installEventFilter(this);
        cell->show();
        m_cells.push_back(cell);
        y += rowHeight;
    }
    m_contentHeight = y + kMargin;
    m_documentView->resize(width(), m_contentHeight);
    resize(width(), qMin(m_contentHeight, kMaxHeight));
    m_scrollView->setGeometry(rect());
    m_scrollView->verticalScrollBar()->setValue(0);
}

void ToolMenuView::showFromPoint(const QPoint &point, int direction, QWidget *relativeView)
{
    if (!relativeView) return;
    QWidget *window = relativeView->window();
    // A menu shown again leaves its earlier backdrop, which must not stay
    // behind in the window to swallow the next click.
    delete m_button.data();
    if (m_window && m_window != window) m_window->removeEventFilter(this);
    m_window = window;
    window->installEventFilter(this);

    auto *backdrop = new MenuBackdrop(window, this);
    backdrop->setGeometry(window->rect());
    QObject::connect(backdrop, &QAbstractButton::clicked, this, [this, backdrop] { closeMenu(backdrop); });
    m_button = backdrop;

    const QPoint windowPoint = relativeView->mapTo(window, point);
    const int px = windowPoint.x();
    const int py = windowPoint.y();
    const int w = width();
    const int h = height();
    const int viewTop = relativeView->mapTo(window, QPoint(0, 0)).y();
    const int viewBottom = viewTop + relativeView->height();
    const int windowHeight = window->height();
    QPoint origin = pos();
    switch (direction) {
    case 0:
        // Above the point; below it when there is no room above.
        origin = QPoint(px - w / 2, py - h - 8 >= 0 ? py - h - 8 : py + 8);
        break;
    case 1:
        // Under the relative view; above it when there is no room below.
        origin = QPoint(px - w / 2, viewBottom + 5 + h <= windowHeight ? viewBottom + 5 : viewTop - h - 5);
        break;
    case 2: origin = QPoint(px, py - h / 2); break;
    case 3: origin = QPoint(px - w / 2, py + h <= windowHeight ? py : py - h); break;
    default: break;
    }
    if (direction >= 0 && direction <= 3) {
        // The whole menu stays inside the window.
        origin.setX(std::clamp(origin.x(), 0, std::max(0, window->width() - w)));
        origin.setY(std::clamp(origin.y(), 0, std::max(0, windowHeight - h)));
    }
    setParent(backdrop);
    move(origin);
    show();
    backdrop->show();
    backdrop->raise();
}

void ToolMenuView::close()
{
    if (m_button) closeMenu(m_button);
}

void ToolMenuView::closeMenu(CustomButton *sender)
{
    if (m_delegate) m_delegate->menuViewWillRemove(this);
    if (!sender || sender != m_button) return;
    returnHome();
    m_button = nullptr;
    sender->hide();
    // The backdrop may be the one emitting this click: delete it once the
    // event is over.
    sender->deleteLater();
}

void ToolMenuView::returnHome()
{
    hide();
    setParent(m_homeParent);
}

void ToolMenuView::selectCellIndex(qint64 index, bool isSelected, ToolMenuCell *cell)
{
    if (m_delegate) {
        m_delegate->selectIndex(index, isSelected, this);
        m_delegate->selectTitle(cell->config().title, isSelected, this);
    }
    if (m_isOnlyATime) {
        close();
        return;
    }
    const bool multiple = cell->config().isSupportMultiple;
    for (ToolMenuCell *other : m_cells) {
        if (other != cell) other->clearHighlight();
        if (!multiple) other->setIsSelected(other == cell);
        else if (isSelected && !other->config().isSupportMultiple) other->setIsSelected(false);
    }
}

void ToolMenuView::hoverAt(const QPoint &globalPosition)
{
    for (ToolMenuCell *cell : m_cells)
        cell->changeBackgroundColorIsHighlight(cell->rect().contains(cell->mapFromGlobal(globalPosition)));
}

bool ToolMenuView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        if (m_button) m_button->setGeometry(m_window->rect());
    } else if (event->type() == QEvent::MouseMove && watched != m_window) {
        hoverAt(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    } else if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
               && (watched == m_documentView || watched == m_scrollView->viewport())) {
        // Presses on the menu's margins stay on the menu, off the backdrop.
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ToolMenuView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMenuBackground);
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}
