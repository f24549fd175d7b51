/*
 * Ties one track's state to its widgets and to the open project. Size, scroll and clip calls are
 * largely handed to the clip row, while the track commands go through the project, the undo
 * manager or the delegate. Selection runs from mousePressEvent through the menu to menuClose; they
 * share m_isSelected, m_highlighted and m_openedByClick, and the last must be settled before the
 * menu opens. Notices arrive from a shared center, so each handler first filters by sender or
 * track.
 */
#include "app/tracks/stack/OrbitView.h"

#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/OrbitProperty.h"
#include "app/model/document/OrbitVariation.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/MediaReadability.h"
#include "app/model/sources/Model.h"
#include "app/model/sources/OVSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/CustomAlertView.h"
#include "app/shell/widgets/FileChooser.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/MyScrollView.h"
#include "app/timeline/keyframes/KeyFrameToolbar.h"
#include "app/timeline/scale/TimelineZoom.h"
#include "app/tracks/clip/MaterialView.h"
#include "app/tracks/row/MaterialListView.h"
#include "app/tracks/stack/OrbitViewDelegate.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include <cmath>

namespace {

// The header column of the timeline, which the head fills.
constexpr int kHeaderColumnWidth = 110;
constexpr int kButtonSize = 20;
constexpr double kRowMargin = 4;
const QString kViewOn = QStringLiteral("btn_view_on");
const QString kViewOff = QStringLiteral("btn_view_off");
const QString kAddTrackImage = QStringLiteral("btn_add_track");

QIcon iconNamed(const QString &name)
{
    return QIcon(QPixmap::fromImage(shell::InterfaceImage::named(name)));
}

std::shared_ptr<VideoDataManager> openProject()
{
    // Looked up anew for each use rather than kept, so a row follows a change of project; callers
    // test the result for null.
    return OVQuibletManager::defaultManager().currentVideo();
}

} // namespace

int OrbitView::headWidth()
{
    return kHeaderColumnWidth + int(timeline::kTimeOrigin);
}

OrbitView::OrbitView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("orbitView"));
    // A click can focus the row but Tab skips it. Focus matters because keyReleaseEvent deletes
    // the track only while the row has it.
    setFocusPolicy(Qt::ClickFocus);

    m_leftBox = new QWidget(this);
    m_leftBox->setObjectName(QStringLiteral("leftBox"));
    m_leftBox->setToolTip(tr("Three Tracks is the maximum.You can also add pictures and clips."));
    m_indexLabel = new QLabel(m_leftBox);
    m_indexLabel->setObjectName(QStringLiteral("indexLabel"));
    m_indexLabel->setStyleSheet(QStringLiteral("color: white;"));
    m_indexLabel->setAlignment(Qt::AlignCenter);
    // Clicks on the label reach the row.
    m_indexLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_visibleBtn = new QToolButton(m_leftBox);
    m_visibleBtn->setObjectName(QStringLiteral("visibleBtn"));
    m_visibleBtn->setAutoRaise(true);
    m_addBtn = new QToolButton(m_leftBox);
    m_addBtn->setObjectName(QStringLiteral("addBtn"));
    m_addBtn->setAutoRaise(true);
    m_addBtn->setIcon(iconNamed(kAddTrackImage));
    m_addBtn->setToolTip(tr("Add Track"));
    m_addBtn->setAccessibleName(tr("Add Track"));
    m_visibleBtn->setAccessibleName(tr("Track Visibility"));
    m_toolBarBgView = new QWidget(m_leftBox);
    m_toolBarBgView->setObjectName(QStringLiteral("toolBarBgView"));
    m_toolbar = new KeyFrameToolbar(m_toolBarBgView);
    m_toolbar->setIsVideoClip(true);
    if (QWidget *rotate = m_toolbar->rotateView()) {
        // The effect belongs to the rotate view once set. It only dims the view and does not
        // disable it.
        auto *half = new QGraphicsOpacityEffect(rotate);
        half->setOpacity(0.5);
        rotate->setGraphicsEffect(half);
    }

    m_materialListView = new MaterialListView(this);
    m_materialListView->setDelegate(this);

    connect(m_visibleBtn, &QToolButton::clicked, this, [this] { visibleAction(); });
    connect(m_addBtn, &QToolButton::clicked, this, [this] { addAction(); });

    auto &center = platform::NotificationCenter::defaultCenter();
    // Scroll notices from other views come here too; only the one sent for this row's own scroll
    // view is followed.
    center.addObserver(this, MyScrollView::kDidLiveScroll, [this](const platform::Notification &note) {
        if (note.object.value<QObject *>() == m_materialListView->scrollView()) liveScrolled();
    });
    center.addObserver(this, OVUndoManager::kNotification,
                       [this](const platform::Notification &note) { undoNotice(note.object.toMap()); });
    // The row's own clip row is left out, because menuClose posts this very notice to clear the
    // other rows and must not clear its own selection.
    center.addObserver(this, MaterialView::kSelectedViewNotification, [this](const platform::Notification &note) {
        if (note.object.value<QObject *>() != m_materialListView) deselect();
    });
    // These two write to the label, the button and the clip row, so they must come after those are
    // built. The fresh OrbitProperty stands in until the owner sets the real track.
    setIndex(0);
    setProperty(std::make_shared<OrbitProperty>());
}

OrbitView::~OrbitView()
{
    // The observers capture this, so they have to go before the row does.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_menu) {
        // The menu has no parent and must be closed here. Its delegate is cleared first, since
        // hiding would otherwise call menuClose on a row that is being destroyed. A menu that
        // already deleted itself leaves m_menu null.
        m_menu->setMenuDelegate(nullptr);
        m_menu->close();
    }
}

void OrbitView::setDraggedDelegate(MaterialListDraggedDelegate *delegate)
{
    m_materialListView->setDraggedDelegate(delegate);
}

// Also serves as a refresh: visibleAction and undoNotice pass the same track again after its flag
// has changed, to update icon, tooltip and clip row. A null track is shown as visible.
void OrbitView::setProperty(const std::shared_ptr<OrbitProperty> &track)
{
    m_property = track;
    const bool hidden = m_property && m_property->isInvisible();
    m_visibleImageName = hidden ? kViewOff : kViewOn;
    m_visibleBtn->setIcon(iconNamed(m_visibleImageName));
    m_visibleBtn->setToolTip(hidden ? tr("Show") : tr("Hide"));
    m_materialListView->setIsDisable(hidden);
}

void OrbitView::setIndex(int64_t index)
{
    m_index = index;
    // The index counts from zero, so index 0 reads "V1".
    m_indexLabel->setText(QString::asprintf("V%lld", static_cast<long long>(index + 1)));
    m_materialListView->setOrbitIndex(index);
}

void OrbitView::setItemSize(QSizeF size)
{
    // Goes to the clip row only; resetItemSize is the call that also changes m_itemSize and the
    // height of this row.
    m_materialListView->setItemSize(size);
}

void OrbitView::setPhotoWidth(double width)
{
    m_materialListView->setPhotoWidth(width);
}

void OrbitView::setOrbitSources(const std::vector<SourcePtr> &sources)
{
    m_materialListView->setMaterials(sources);
}

void OrbitView::setContentOffset(double width)
{
    m_materialListView->setDocumentWidth(width);
}

// ---- Sizes and scrolling ----

void OrbitView::resizeEvent(QResizeEvent *)
{
    layoutHead();
}

// Places everything from m_itemSize and the clip row's current keyframe height, so both must be up
// to date before the call. With a keyframe height of 40 and clips 60 high, the label starts at y
// 40 and the 20-pixel buttons at 40 + (60 - 20) / 2 = 60.
void OrbitView::layoutHead()
{
    const int head = headWidth();
    const int clipHeight = int(std::lround(m_itemSize.height()));
    m_leftBox->setGeometry(0, 0, kHeaderColumnWidth, height());
    const int kf = int(std::lround(m_materialListView->keyFrameHeight()));
    // The label and buttons beside the clips; the toolbar beside the
    // keyframe rows above them.
    const int top = kf;
    m_indexLabel->setGeometry(4, top, 30, clipHeight);
    m_visibleBtn->setGeometry(38, top + (clipHeight - kButtonSize) / 2, kButtonSize, kButtonSize);
    m_addBtn->setGeometry(62, top + (clipHeight - kButtonSize) / 2, kButtonSize, kButtonSize);
    m_toolBarBgView->setGeometry(0, 0, kHeaderColumnWidth, kf);
    m_toolbar->setGeometry(m_toolBarBgView->rect());
    // Held at zero so that a row narrower than its head does not give the clip row a negative
    // width.
    m_materialListView->setGeometry(head, 0, std::max(0, width() - head), height());
}

void OrbitView::scrollToPoint(QPointF point)
{
    m_materialListView->scrollToPoint(point);
    // During timeline scaling the position still moves, but the clip row's scrolling() step is
    // left out.
    if (!GeneralModel::shared().isTimelineScaling()) m_materialListView->scrolling();
}

void OrbitView::scrollToContentOffsetX(float x)
{
    // Keeps the current vertical offset, so only x changes.
    scrollToPoint(QPointF(double(x), m_materialListView->visibleRect().y()));
}

void OrbitView::resetItemSize(QSizeF size, double photoWidth)
{
    // Stored first because layoutHead reads it.
    m_itemSize = size;
    // With no keyframe rows and clips 60 high this gives 0 + 60 + 4 = 64.
    const double h = double(m_materialListView->keyFrameHeight()) + size.height() + kRowMargin;
    resize(width(), int(std::lround(h)));
    // Called directly as well, because resize() sends no resize event when the size stays the
    // same, even though the clip height inside it may have changed.
    layoutHead();
    m_materialListView->resetItemSize(size, photoWidth);
}

void OrbitView::resetTransition()
{
    m_materialListView->resetTransition();
}

// Answers a scroll of this row's own scroll view: first stops it at the end of the project, then
// tells the delegate the offset, naming this row as the source.
void OrbitView::liveScrolled()
{
    const auto project = openProject();
    const double x0 = m_delegate ? double(m_delegate->currentIndicatorPosition()) : 0;
    const float end = project ? float(project->playDuration() * GeneralModel::shared().widthOfSeconds()) : 0.0f;
    QRectF visible = m_materialListView->visibleRect();
    // The position under the indicator may not pass the end. With the indicator at 100, an end of
    // 1000 and an offset of 950, 1050 is too far, so the offset becomes 900.
    if (x0 + visible.x() > double(end)) m_materialListView->scrollToPoint(QPointF(double(end) - x0, visible.y()));
    m_materialListView->scrolling();
    // Read again because the line above may have moved the view; the delegate must get the
    // corrected offset.
    visible = m_materialListView->visibleRect();
    if (m_delegate) m_delegate->scrollToPoint(QPointF(visible.x(), 0), this);
}

// ---- Clips ----

void OrbitView::insertMaterialSource(const SourcePtr &source, QPointF windowPoint)
{
    if (!source) return;
    // The source takes this row's track index before the clip row receives it. A null source is
    // ignored.
    source->setOrbitIndex(m_index);
    m_materialListView->insertMaterialSource(source, windowPoint);
}

void OrbitView::willDraggedMaterialView(MaterialView *view)
{
    m_materialListView->willDraggedMaterialView(view);
}

void OrbitView::draggingWithSource(const SourcePtr &source, QRectF windowRect)
{
    m_materialListView->draggingWithSource(source, windowRect);
}

bool OrbitView::isReceiveEndDraggedWithSource(const SourcePtr &source, QRectF windowRect)
{
    return m_materialListView->isReceiveEndDraggedWithSource(source, windowRect);
}

// ---- Showing and hiding ----

void OrbitView::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    m_materialListView->setStyleSheet(highlighted
                                          ? QStringLiteral("#materialListView { border: 2px solid #00FFB4; background: #00FFB4; }")
                                          : QString());
    // The palette is set in both states, so the dark background returns when the highlight ends,
    // while the style sheet is simply emptied.
    QPalette colours = m_materialListView->palette();
    colours.setColor(QPalette::Window, highlighted ? QColor(0x00, 0xFF, 0xB4) : QColor(0x1F, 0x1F, 0x1F));
    m_materialListView->setPalette(colours);
}

void OrbitView::visibleAction()
{
    const auto project = openProject();
    if (!m_property) return;
    // The backup takes the old value, so it must come before the flip. The variation posted
    // afterwards reports the new one.
    OVUndoManager::defaultManager().backupOrbit(m_property, m_property->isInvisible());
    m_property->setIsInvisible(!m_property->isInvisible());
    OrbitVariation::post(m_property->isInvisible() ? OrbitVariation::kInvisible : OrbitVariation::kVisible, m_index);
    setProperty(m_property);
    // Comes after the flip, so the duration is reset with the track's new visibility in place.
    if (project) project->resetPlayDuration();
}

// Each row hears every undo notice and acts only on an "orbitInvisible" one that carries its own
// track object. The flag is read and not changed here; the row only repeats the announcement and
// refresh that visibleAction makes.
void OrbitView::undoNotice(const QVariantMap &notice)
{
    if (notice.value(OVUndoManager::kActionKey).toString() != QLatin1String("orbitInvisible")) return;
    const auto track = notice.value(OVUndoManager::kDataKey).value<std::shared_ptr<OrbitProperty>>();
    if (!track || track != m_property) return;
    OrbitVariation::post(track->isInvisible() ? OrbitVariation::kInvisible : OrbitVariation::kVisible, m_index);
    setProperty(track);
    if (const auto project = openProject()) project->resetPlayDuration();
}

// ---- Track commands ----

void OrbitView::addAction()
{
    if (const auto project = openProject()) project->setNeedSave(true);
    if (m_delegate) m_delegate->addOrbit(this);
}

// Shared by the track menu and the Delete key. Unknown tags run no command.
void OrbitView::menuAction(int tag)
{
    if (const auto project = openProject()) project->setNeedSave(true);
    switch (tag) {
    case OrbitMenu::ImportVideo:
        importVideo();
        break;
    case OrbitMenu::NewTrack:
        if (m_delegate) m_delegate->addOrbit(this);
        break;
    case OrbitMenu::Delete: {
        // Copied beforehand so that the announcement does not rely on the row once the delegate
        // has deleted the track. For the same reason, code that calls this for Delete should not
        // use the row afterwards.
        const int64_t index = m_index;
        if (m_delegate) m_delegate->deleteOrbit(this);
        OrbitVariation::post(OrbitVariation::kDelete, index);
        break;
    }
    default:
        break;
    }
}

// Appends the chosen files to the end of this track one by one. A cancelled chooser gives no
// files, so the loop does nothing.
void OrbitView::importVideo()
{
    const QStringList files = shell::FileChooser::chooseFiles(window(), tr("Import Video"),
                                                              OVSource::supportedFileTypesWithMaterials(),
                                                              shell::FileChooser::downloadsFolder());
    for (const QString &path : files) {
        // Asked for again for each file; the import stops as soon as no project is open.
        const auto project = openProject();
        if (!project) return;
        const qint32 type = Model::sourceTypeWithFilePath(path);
        // A file that fails the readability check never reaches the source factory. It ends up as
        // null and shares the alert below with sources that are not track clips, and the loop goes
        // on with the next file.
        const SourcePtr source = readsAsItsKind(path, type)
                                     ? OVSource::sourceWithFilePath(path, project->projectContext())
                                     : nullptr;
        if (!source || !source->isTrackClip()) {
            CustomAlertView::alertViewWithMessage(tr("%1 cannot be imported.").arg(QFileInfo(path).fileName()),
                                                  window());
            continue;
        }
        source->setOrbitIndex(m_index);
        // The position is counted afresh for each file to keep the chosen order: on a track with
        // two clips the first file goes in at 2 and the next at 3.
        project->orbitInsertVideoMaterial(source, qsizetype(project->materialsWithOrbitIndex(m_index).size()));
        VideoDataManager::postSourcesVariation(VideoDataManager::kVariationAdd, {QVariant::fromValue(source)});
    }
}

void OrbitView::materialListViewNeedHeight(double height)
{
    // Read before resize() changes it, as the delegate gets the difference: from 64 to a needed
    // 104 it is told 40, and a shrinking row gives a negative offset.
    const double before = this->height();
    resize(width(), int(std::lround(height)));
    layoutHead();
    if (m_delegate) m_delegate->orbitViewAdjustHeightWithOffset(height - before, this);
}

// ---- Selecting and the track menu ----

void OrbitView::openMenu(QPoint globalPosition)
{
    // Made without a parent because it deletes itself on closing, which also resets the m_menu
    // pointer. showAt returns at once, so state that menuClose reads must be set before this
    // method is called.
    auto *menu = new OrbitMenu;
    menu->setMenuDelegate(this);
    m_menu = menu;
    menu->showAt(globalPosition);
}

void OrbitView::selectedMenuItem(int tag)
{
    menuAction(tag);
}

// After a left click the selection outlives the menu; after a right click, or if the row was
// deselected meanwhile, selection and highlight both end here.
void OrbitView::menuClose()
{
    if (m_openedByClick && m_isSelected) {
        // The selection stays until another view is selected, so Delete
        // reaches the track.
        m_openedByClick = false;
        setFocus(Qt::MouseFocusReason);
        // Tells the other rows to drop their selection, so that one track at most answers Delete.
        platform::NotificationCenter::defaultCenter().postNotification(
            MaterialView::kSelectedViewNotification, QVariant::fromValue<QObject *>(m_materialListView));
        return;
    }
    m_isSelected = false;
    setHighlighted(false);
}

void OrbitView::deselect()
{
    // Nearly every row gets here when something else is selected, so one with nothing to clear
    // skips the restyling. A highlight without selection, as left by a right click, is cleared
    // too.
    if (!m_isSelected && !m_highlighted) return;
    m_isSelected = false;
    setHighlighted(false);
}

void OrbitView::mousePressEvent(QMouseEvent *event)
{
    // The label sits inside the head box, so the point has to be mapped from the row before it is
    // compared with the label's own rectangle.
    const QPoint inLabel = m_indexLabel->mapFrom(this, event->position().toPoint());
    if (!m_indexLabel->rect().contains(inLabel)) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    const auto project = openProject();
    if (event->button() == Qt::RightButton) {
        if (project) project->setCurrentSource(nullptr);
        // Makes menuClose take its clearing path, so the highlight lasts only as long as this
        // menu.
        m_openedByClick = false;
        setHighlighted(true);
        openMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // A click toggles: a highlighted row is deselected, any other is selected and gets the menu.
    m_isSelected = !m_highlighted;
    if (project) project->setCurrentSource(nullptr);
    setHighlighted(m_isSelected);
    if (m_isSelected) {
        m_openedByClick = true;
        openMenu(event->globalPosition().toPoint());
    } else {
        // Gives up the focus along with the selection, so key presses no longer come to this row.
        clearFocus();
    }
}

void OrbitView::keyReleaseEvent(QKeyEvent *event)
{
    const bool deleteKey = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    // Repeats are passed over so that holding the key cannot delete more than once, and text
    // editing keeps its own use of these keys. What is not handled goes to the base class.
    if (!deleteKey || event->isAutoRepeat() || !m_isSelected || !hasFocus() || GeneralModel::shared().isEditText()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    menuAction(OrbitMenu::Delete);
}
