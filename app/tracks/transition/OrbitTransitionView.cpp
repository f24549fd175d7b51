/*
 * Turns pointer and key events on one transition marker into calls on its delegate, and paints the
 * marker's state. A left press notes the current lengths and whether an edge was hit, moves with
 * the button down are passed on as drag steps, and the release files the old lengths for undo
 * before it tells the delegate that the gesture ended. Selection is coordinated through a posted
 * notification: a marker that hears another view's post deselects itself.
 */
#include "app/tracks/transition/OrbitTransitionView.h"

#include "app/model/document/OrbitTransition.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/ResourceCursor.h"
#include "app/tracks/transition/OrbitTransitionViewDelegate.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include <array>
#include <cmath>

const QString OrbitTransitionView::kSelectedViewNotification = QStringLiteral("SelectedViewNotification");

namespace {

constexpr int kBladeTool = 4;
constexpr int kZoomTool = 5;
constexpr double kEdge = 8;
constexpr int kHighlightBar = 5;
constexpr double kPictureWidth = 30;
constexpr double kPictureHeight = 21;

// Indexed by transition type minus one, so the order carries meaning: type 3 gives index 2,
// "blend", and the picture name "transition_blend01". A stem inserted in the middle would shift
// the pictures of the types after it.
constexpr std::array<const char *, 11> kPictureStems{
    "fadeintowhite", "fadeintoblack", "blend",     "spin",      "wipeleft", "wiperight",
    "horizontalblur", "verticalblur", "crosszoom", "spotlight", "clockwipe",
};

} // namespace

OrbitTransitionView::OrbitTransitionView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("orbitTransitionView"));
    setAccessibleName(QStringLiteral("Transition"));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    m_imageView = new QLabel(this);
    m_imageView->setObjectName(QStringLiteral("transitionPicture"));
    m_imageView->setScaledContents(true);
    m_imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timeLabel = new QLabel(this);
    m_timeLabel->setObjectName(QStringLiteral("transitionTime"));
    m_timeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timeLabel->setStyleSheet(QStringLiteral("color: white; font-size: 9px;"));
    m_timeLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    // The post carries its sender, so the marker that posted keeps its selection while the others
    // drop theirs.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kSelectedViewNotification, [this](const platform::Notification &note) {
            if (note.object.value<QObject *>() != this) setSelected(false);
        });
}

OrbitTransitionView::~OrbitTransitionView()
{
    // The observer's lambda captures this, so it must be gone before the object is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

QString OrbitTransitionView::imageNamedWithType(int type)
{
    if (type < 1 || type > int(kPictureStems.size())) return {};
    return QStringLiteral("transition_") + QLatin1String(kPictureStems[size_t(type - 1)]) + QStringLiteral("01");
}

void OrbitTransitionView::setTransition(const std::shared_ptr<OrbitTransition> &transition)
{
    m_transition = transition;
    const QString name = transition ? imageNamedWithType(transition->transitionType()) : QString();
    const QImage picture = name.isEmpty() ? QImage() : shell::InterfaceImage::named(name);
    m_imageView->setPixmap(QPixmap::fromImage(picture));
    m_imageView->setVisible(!picture.isNull());
    if (m_transition) setDuration(m_transition->totalDuration());
    update();
}

void OrbitTransitionView::setDuration(double seconds)
{
    m_duration = seconds;
    m_timeLabel->setText(QString::asprintf("%0.1fs", seconds));
}

void OrbitTransitionView::setOrbitScale(double scale)
{
    m_orbitScale = scale;
    layoutParts();
}

void OrbitTransitionView::layoutParts()
{
    // Rounded to whole pixels, halves upward: at scale 0.5 the picture is 15 x 11, since 10.5
    // becomes 11.
    const int w = int(std::lround(kPictureWidth * m_orbitScale));
    const int h = int(std::lround(kPictureHeight * m_orbitScale));
    m_imageView->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    m_timeLabel->setGeometry(0, height() - 14, width(), 12);
}

void OrbitTransitionView::resizeEvent(QResizeEvent *)
{
    layoutParts();
}

void OrbitTransitionView::setDisable(bool disable)
{
    m_disable = disable;
    setAttribute(Qt::WA_TransparentForMouseEvents, disable);
}

void OrbitTransitionView::setAlphaValue(double alpha)
{
    m_alpha = alpha;
    // The labels are child widgets that paint themselves, so the painter opacity in paintEvent()
    // does not reach them and they are hidden here. The marker itself is not hidden, as that would
    // stop its mouse events.
    m_imageView->setVisible(alpha > 0 && m_imageView->pixmap().isNull() == false);
    m_timeLabel->setVisible(alpha > 0);
    update();
}

void OrbitTransitionView::setSelected(bool selected)
{
    if (m_selected == selected) return;
    m_selected = selected;
    if (selected)
        if (const auto video = OVQuibletManager::defaultManager().currentVideo()) video->setCurrentSource(nullptr);
    update();
}

void OrbitTransitionView::setHighlight(bool highlight)
{
    m_highlight = highlight;
    update();
}

void OrbitTransitionView::paintEvent(QPaintEvent *)
{
    if (m_alpha <= 0) return;
    QPainter painter(this);
    painter.setOpacity(m_alpha);
    painter.fillRect(rect(), m_selected ? QColor(255, 195, 10, 128) : QColor(0, 0, 0, 128));
    if (m_highlight) {
        // A tail has its movable edge on the left, a head on the right; between clips m_isLeft,
        // set by the press, picks the side.
        const bool left = (m_transition && m_transition->location() == OrbitTransition::Tail) || m_isLeft;
        painter.fillRect(left ? 0 : width() - kHighlightBar, 0, kHighlightBar, height(), QColor(29, 192, 123));
    }
}

// ---- Pointer and keys ----

bool OrbitTransitionView::ignoresPointer() const
{
    return m_disable || !m_transition || GeneralModel::shared().currentCursorType() == kZoomTool;
}

bool OrbitTransitionView::isOverEdge(double x) const
{
    switch (m_transition ? m_transition->location() : 0) {
    case OrbitTransition::Head:
        return x > width() - kEdge;
    case OrbitTransition::Tail:
        return x < kEdge;
    case OrbitTransition::Between:
        return x < kEdge || x > width() - kEdge;
    default:
        return false;
    }
}

void OrbitTransitionView::postSelected()
{
    platform::NotificationCenter::defaultCenter().postNotification(kSelectedViewNotification,
                                                                   QVariant::fromValue<QObject *>(this));
}

void OrbitTransitionView::mouseMoveEvent(QMouseEvent *event)
{
    if (ignoresPointer()) return;
    if (m_pressed && (event->buttons() & Qt::LeftButton)) {
        if (const auto video = OVQuibletManager::defaultManager().currentVideo()) video->setNeedSave(true);
        m_isDrag = true;
        // Window coordinates do not shift when the marker is moved or resized under the pointer,
        // as the marker's own would.
        if (m_delegate) m_delegate->draggingWithPoint(mapTo(window(), event->position()), event, this);
        return;
    }
    if (isOverEdge(event->position().x()))
        setCursor(shell::resourceCursor(QStringLiteral("cur_qv_trim"), QPoint(18, 10)));
    else
        unsetCursor();
}

void OrbitTransitionView::leaveEvent(QEvent *)
{
    if (!m_pressed) unsetCursor();
}

void OrbitTransitionView::mousePressEvent(QMouseEvent *event)
{
    if (ignoresPointer()) return;
    event->accept();
    if (event->button() == Qt::RightButton) {
        setSelected(true);
        postSelected();
        showMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    if (GeneralModel::shared().currentCursorType() == kBladeTool) {
        if (m_delegate) m_delegate->bladeSourceWithEvent(event, this);
        return;
    }
    m_pressed = true;
    m_isDrag = false;
    // A copy of the lengths from before any drag step, which the release needs for its undo entry.
    m_pressDurations = m_transition->durations();
    const double x = event->position().x();
    bool adjust = false;
    // Between clips the pressed side must be remembered as well, since both edges can move: at
    // width 100, x = 5 is the left edge, x = 95 the right one and x = 50 neither.
    if (m_transition->location() == OrbitTransition::Between) {
        m_isLeft = x < kEdge;
        adjust = m_isLeft || x > width() - kEdge;
    } else {
        adjust = isOverEdge(x);
    }
    m_isAdjustTransition = adjust;
    setHighlight(adjust);
    if (adjust) {
        setSelected(true);
        postSelected();
    }
    // Called last, so that the row can already read isLeft() and isAdjustTransition() for this
    // press.
    if (m_delegate) m_delegate->willDraggedTranstion(m_transition, event, this);
}

void OrbitTransitionView::mouseReleaseEvent(QMouseEvent *event)
{
    if (ignoresPointer() || event->button() != Qt::LeftButton || !m_pressed) return;
    m_pressed = false;
    // The delegate may destroy this marker during draggingEndEvent(), so the guard is tested
    // before the cursor is touched.
    const QPointer<OrbitTransitionView> guard(this);
    if (!m_isDrag && GeneralModel::shared().currentCursorType() != kBladeTool) {
        // A click without movement toggles the selection. Selecting also takes the focus, which
        // keyReleaseEvent() requires for the delete keys.
        setSelected(!m_selected);
        if (m_selected) {
            postSelected();
            setFocus(Qt::MouseFocusReason);
        }
    }
    // An edge press selected the marker for the length of the gesture. The highlight is what tells
    // it from a press on the body, so it must be cleared after this test.
    if (m_highlight) setSelected(false);
    setHighlight(false);
    // The lengths written during the drag go back in one undo step.
    if (m_isDrag) OVUndoManager::defaultManager().backupOrbitTransition(m_transition, m_pressDurations);
    if (m_delegate) m_delegate->draggingEndEvent(event, this);
    if (guard) unsetCursor();
}

void OrbitTransitionView::keyReleaseEvent(QKeyEvent *event)
{
    const bool deleteKey = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    // A held key sends repeated releases, which are skipped, and while text is being edited the
    // key is left alone. What is not used here goes to the base class.
    if (!deleteKey || event->isAutoRepeat() || !m_selected || !hasFocus() || GeneralModel::shared().isEditText()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    if (m_delegate) m_delegate->removeTransition(this);
}

void OrbitTransitionView::showMenu(QPoint globalPosition)
{
    // The menu has no parent and popup() returns at once, so it frees itself on closing and may
    // outlive the marker; the lambdas therefore go through a guard.
    auto *menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = menu->addAction(QCoreApplication::translate("OrbitTransitionView", "Delete"));
    remove->setData(QStringLiteral("delete"));
    const QPointer<OrbitTransitionView> guard(this);
    connect(remove, &QAction::triggered, menu, [guard] {
        if (guard) guard->menuAction(QStringLiteral("delete"));
    });
    connect(menu, &QMenu::aboutToHide, this, [guard] {
        if (guard) guard->setSelected(false);
    });
    m_menu = menu;
    menu->popup(globalPosition);
}

void OrbitTransitionView::menuAction(const QString &id)
{
    // The selection is not checked, so the deselection when the menu hides cannot stop the
    // removal, whichever comes first.
    if (id == QLatin1String("delete") && m_delegate) m_delegate->removeTransition(this);
}
