// The clip view: its look, tags, thumbnail strip, selection, transition
// marker and context menu. Pointer and key input: MaterialViewInput.cpp.

#include "app/tracks/clip/MaterialView.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/MediaReadability.h"
#include "app/model/sources/Model.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/preview/PlayItemView.h"
#include "app/shell/widgets/FileChooser.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/ThumbnailImageView.h"
#include "app/timeline/keyframes/KeyFramesPanel.h"
#include "app/timeline/parts/StartEndTimeView.h"
#include "app/tracks/clip/MaterialViewDelegate.h"
#include "app/tracks/dialogs/SpeedWindowController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ShortcutEvent.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <cmath>

const QString MaterialView::kSelectedViewNotification = QStringLiteral("SelectedViewNotification");
const QString MaterialView::kUpdatePreviewNotification = QStringLiteral("UpdatePreview");
// Posted by replaceSource with the new clip as its object; kRemoveSourceNotification below is
// observed here and carries the clip to remove.
const QString MaterialView::kReplaceSourceNotification = QStringLiteral("ReplaceSourceNotification");
const QString MaterialView::kRemoveSourceNotification = QStringLiteral("removeSource");

namespace {

const QColor kNormalBackground(100, 100, 100);
const QColor kNormalBorder(0x1F, 0x1F, 0x1F);
const QColor kHighlightBackground(255, 195, 10);
const QColor kHighlightBorder(29, 192, 123);
const QColor kNormalLabel(Qt::white);
const QColor kHighlightLabel(0x36, 0x36, 0x36);
const QColor kSlowLabel(0x00, 0x7A, 0xFF);
const QColor kFastLabel(0xFF, 0x3B, 0x30);
constexpr double kThumbnailTop = 20;
// Taken off the view height: 20 points above the strip and 10 below, so a 60 point clip has tiles
// 30 points high.
constexpr double kThumbnailMargin = 30;
constexpr double kThumbnailsPerSecond = 8;
// Media seconds. Strip images are indexed 0.125 s apart, so a tile at 1.05 s accepts both the
// image of 1.0 s and that of 1.125 s, and the later arrival stays.
constexpr double kArrivalTolerance = 0.15;
constexpr double kTagSize = 16;

QPixmap picture(const QString &name)
{
    return QPixmap::fromImage(shell::InterfaceImage::named(name));
}

} // namespace

MaterialView::MaterialView(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    m_listView = new QWidget(this);
    m_listView->setObjectName(QStringLiteral("listView"));
    // The child parts let the mouse through, so that presses and moves reach this view itself.
    m_listView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timeLabel = new QLabel(this);
    m_timeLabel->setObjectName(QStringLiteral("timeLabel"));
    m_timeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = m_timeLabel->font();
    font.setPixelSize(11);
    m_timeLabel->setFont(font);
    m_tag1View = new QLabel(this);
    m_tag2View = new QLabel(this);
    for (QLabel *tag : {m_tag1View, m_tag2View}) {
        tag->setAttribute(Qt::WA_TransparentForMouseEvents);
        tag->setScaledContents(true);
    }
    m_labelColour = kNormalLabel;

    // The weak link is still empty here, so project() gives the store's current project. The view
    // then keeps to that project for as long as it lives, even if another one is opened.
    m_currentVideo = project();
    if (const auto video = project())
        m_currentSourceConnection = connect(video.get(), &VideoDataManager::currentSourceChanged, this, [this] {
            const auto open = project();
            const bool selected = open && m_source && open->currentSource() == m_source;
            // The flag is set directly, since setIsSelected would also record a selection event
            // whenever the project changes its current clip.
            m_isSelected = selected;
            setIsHightlight(selected);
        });

    // While a clip is carried between the tracks the clip views let the
    // pointer pass to it.
    connect(&GeneralModel::shared(), &GeneralModel::isSourceMoveTrackChanged, this, [this] { updatePointerPass(); });

    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, platform::ShortcutEvent::kNotification, [this](const platform::Notification &note) {
        if (note.object.canConvert<platform::ShortcutEvent>()) shortcut(note.object.value<platform::ShortcutEvent>());
    });
    // Every observing clip view gets the notification, so the view has to compare the clip with
    // its own before it acts.
    center.addObserver(this, kRemoveSourceNotification, [this](const platform::Notification &note) {
        if (m_source && note.object.value<SourcePtr>() == m_source && m_delegate) m_delegate->removeMaterial(this);
    });
    // Menu choices made elsewhere come as a record of clip and menu item, and take the same path
    // as this view's own menu.
    center.addObserver(this, ClipMenuItem::kForwardNotification, [this](const platform::Notification &note) {
        const QVariantMap record = note.object.toMap();
        if (!m_source || record.value(ClipMenuItem::kSourceKey).value<SourcePtr>() != m_source) return;
        const QString id = record.value(ClipMenuItem::kMenuItemKey).toMap().value(QStringLiteral("id")).toString();
        menuAction(id);
    });
    applyColours();
}

MaterialView::~MaterialView()
{
    // The observers above capture a bare `this`, so they must be gone before the view is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The clip is shared and can outlive the view; clearing the block stops it from reporting
    // images to a view that is gone.
    if (auto *video = dynamic_cast<OVVideoSource *>(m_source.get())) video->setGeneratorNewImageBlock({});
    if (m_trimMarkView) m_trimMarkView->deleteLater();
    if (m_startEndView) m_startEndView->deleteLater();
    // The speed window is a child of the main window, so it would not go away with this view.
    // deleteLater lets a handler still running in it finish first.
    if (m_speedWindowCtrl) m_speedWindowCtrl->deleteLater();
}

std::shared_ptr<VideoDataManager> MaterialView::project() const
{
    if (const auto video = m_currentVideo.lock()) return video;
    return OVQuibletManager::defaultManager().currentVideo();
}

// ---- Source and look ----

void MaterialView::setSource(const SourcePtr &source)
{
    // Setting the same clip again must not restart its thumbnail generation.
    if (source == m_source) return;
    // The old clip is detached before m_source changes. The guard in the block only notices a
    // deleted view, not a view that now shows another clip, so late images of the old clip would
    // land in the new strip.
    if (auto *old = dynamic_cast<OVVideoSource *>(m_source.get())) old->setGeneratorNewImageBlock({});
    for (const auto &connection : m_parameterConnections) disconnect(connection);
    m_parameterConnections.clear();
    m_source = source;
    if (m_source && m_source->parameter()) {
        OVSourceParameter *parameter = m_source->parameter();
        m_parameterConnections.push_back(connect(parameter, &OVSourceParameter::isMuteChanged, this, [this] { showTag(); }));
        m_parameterConnections.push_back(
            connect(parameter, &OVSourceParameter::filterTypeChanged, this, [this] { showTag(); }));
    }
    showTag();
    if (auto *video = dynamic_cast<OVVideoSource *>(m_source.get())) {
        showSpeedState();
        const QPointer<MaterialView> guard(this);
        // Set before generation begins, so that no image arrives without a receiver.
        video->setGeneratorNewImageBlock([guard](const QVariantMap &record) {
            if (guard) guard->thumbnailArrived(record);
        });
        video->beginGenerationThumbnailImage();
    }
    update();
}

void MaterialView::setDisable(bool disable)
{
    m_disable = disable;
    updatePointerPass();
}

void MaterialView::updatePointerPass()
{
    // Worked out afresh from both conditions, so the end of a carry does not make a disabled view
    // take the pointer again.
    setAttribute(Qt::WA_TransparentForMouseEvents, m_disable || GeneralModel::shared().isSourceMoveTrack());
}

void MaterialView::setDuration(double seconds)
{
    m_duration = seconds;
    m_timeLabel->setText(QString::asprintf("%0.1fs", seconds));
    // The label needs its new size first, because layoutParts places it by its height. The view's
    // own width is not touched here.
    m_timeLabel->adjustSize();
    layoutParts();
}

void MaterialView::removeTrack()
{
    m_tracking = false;
    // Qt still delivers moves while a button is held; this stops just the plain hover moves.
    setMouseTracking(false);
}

void MaterialView::restoreTrackArea()
{
    m_tracking = true;
    setMouseTracking(true);
}

QColor MaterialView::backgroundColor() const
{
    return m_isHightlight ? kHighlightBackground : kNormalBackground;
}

QColor MaterialView::borderColor() const
{
    return m_isHightlight ? kHighlightBorder : kNormalBorder;
}

// m_labelColour has to be set before the call. The background and border need no update here, as
// paintEvent derives them from the highlight flag.
void MaterialView::applyColours()
{
    QPalette colours = m_timeLabel->palette();
    colours.setColor(QPalette::WindowText, m_labelColour);
    m_timeLabel->setPalette(colours);
    update();
}

void MaterialView::showSpeedState()
{
    const auto *video = dynamic_cast<const OVVideoSource *>(m_source.get());
    if (!video) return;
    const double speed = video->speed();
    // Slow clips get a blue label and fast ones a red label, while a speed of exactly 1 keeps
    // white, which setIsHightlight looks for.
    m_labelColour = speed < 1 ? kSlowLabel : speed > 1 ? kFastLabel : kNormalLabel;
    applyColours();
}

void MaterialView::showTag()
{
    const bool muted = m_source && m_source->parameter() && m_source->parameter()->isMute();
    const bool look = m_source && m_source->parameter() && m_source->parameter()->filterType() != 0;
    const QString shade = m_isHightlight ? QStringLiteral("black") : QStringLiteral("white");
    const QString lookImage = look ? QStringLiteral("ic_filter_on_") + shade : QString();
    // A video shows its sound state first and its filter second; other clips have just the filter,
    // in the first tag. A muted, highlighted video gets "ic_sound_off_black", as the shade has to
    // stand out from the bright ground.
    if (m_source && m_source->sourceType() == OVSource::TypeVideo) {
        m_tag1Image = (muted ? QStringLiteral("ic_sound_off_") : QStringLiteral("ic_sound_on_")) + shade;
        m_tag2Image = lookImage;
    } else {
        m_tag1Image = lookImage;
        m_tag2Image.clear();
    }
    for (const auto &[tag, name] : {std::pair{m_tag1View, m_tag1Image}, std::pair{m_tag2View, m_tag2Image}}) {
        tag->setVisible(!name.isEmpty());
        if (!name.isEmpty()) tag->setPixmap(picture(name));
    }
    layoutParts();
}

void MaterialView::layoutParts()
{
    m_listView->setGeometry(rect());
    const int h = height();
    m_timeLabel->move(4, std::max(0, h - m_timeLabel->height() - 2));
    int x = 4;
    for (QLabel *tag : {m_tag1View, m_tag2View}) {
        // A hidden tag takes no room: a visible one starts at 4, and a second beside it at 4 + 16
        // + 2 = 22.
        if (!tag->isVisible()) continue;
        tag->setGeometry(x, 2, int(kTagSize), int(kTagSize));
        x += int(kTagSize) + 2;
    }
    if (m_markerView) {
        // The marker never gets wider than the clip. In a 100 point view with location 3 it is 30
        // wide and starts at 70, or at 0 when it is marked as first.
        const int w = std::min(m_markerLocation == 3 ? 30 : 60, width());
        m_markerView->setGeometry(m_markerIsFirst ? 0 : width() - w, 0, w, h);
    }
}

void MaterialView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half-point inset keeps the 1 point border wholly inside the widget; on the edge itself
    // half of it would be cut off.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter.fillPath(box, backgroundColor());
    painter.setPen(QPen(borderColor(), 1));
    painter.drawPath(box);
}

void MaterialView::resizeEvent(QResizeEvent *)
{
    layoutParts();
    postFrameChange();
}

void MaterialView::moveEvent(QMoveEvent *)
{
    postFrameChange();
}

// Tells the key frame panel where the clip now stands, in the parent's coordinates. Both moves and
// resizes come here, and clips that show no key frames stay silent.
void MaterialView::postFrameChange()
{
    if (!m_source || !m_source->isShowKeyFrames()) return;
    platform::NotificationCenter::defaultCenter().postNotification(
        KeyFramesPanel::kSourceFrameChangeNotification,
        QVariantMap{{KeyFramesPanel::kSourceKey, QVariant::fromValue(m_source)},
                    {KeyFramesPanel::kFrameKey, QRectF(geometry())}});
}

// ---- Selection and highlight ----

void MaterialView::setIsSelected(bool selected)
{
    // Sets the flag and records the event, nothing more: the look changes through setIsHightlight
    // and the project's current clip through setCurrentSource.
    m_isSelected = selected;
    if (selected)
        GeneralModel::trackEventWithCategory(QStringLiteral("Edit"), QStringLiteral("Success"),
                                             QStringLiteral("Edit_Success_Select_gav3"));
}

void MaterialView::setIsHightlight(bool highlight)
{
    m_isHightlight = highlight;
    // Losing the highlight also withdraws a pending transition, but only from a view that has a
    // marker. Otherwise any clip losing its highlight would wipe the transition pending on another
    // one.
    if (!highlight) {
        const bool hadMarker = m_markerView != nullptr;
        removeTranstionMarker();
        if (hadMarker) GeneralModel::shared().setWillAddTransitionInfo({});
    }
    if (m_source && dynamic_cast<OVVideoSource *>(m_source.get()))
        showSpeedState();
    else
        m_labelColour = kNormalLabel;
    // White would be hard to read on the highlight ground, so it turns dark. Slow and fast clips
    // keep their blue or red, which is why the speed colour is worked out first.
    if (highlight && m_labelColour == kNormalLabel) m_labelColour = kHighlightLabel;
    applyColours();
    showTag();
}

void MaterialView::willAddTransitionLocation(int location, bool isFirst)
{
    // One marker is made and then reused; a further call just moves it through layoutParts.
    if (!m_markerView) {
        m_markerView = new QWidget(this);
        m_markerView->setObjectName(QStringLiteral("transitionMarker"));
        m_markerView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_markerView->setAutoFillBackground(true);
        QPalette colours = m_markerView->palette();
        colours.setColor(QPalette::Window, QColor(29, 192, 123, 128));
        m_markerView->setPalette(colours);
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_markerView->show();
    }
    m_markerLocation = location;
    m_markerIsFirst = isFirst;
    layoutParts();
}

void MaterialView::removeTranstionMarker()
{
    if (!m_markerView) return;
    delete m_markerView;
    // layoutParts tests this pointer, so it must not keep the address of the deleted marker.
    m_markerView = nullptr;
    m_markerLocation = 0;
    GeneralModel::shared().setWillAddTransitionInfo({});
}

void MaterialView::addedFilter()
{
    setIsHightlight(true);
    // When the project reports the new current clip, the other clip views drop their highlight
    // through the handler set up in the constructor.
    if (const auto video = project()) video->setCurrentSource(m_source);
}

MaterialView::SourcePtr MaterialView::nextClip() const
{
    // Neighbours go by position in m_clipsInOrbit, not by time, so the list must be in timeline
    // order. A clip that is last or not in the list has no next one.
    const auto at = std::find(m_clipsInOrbit.begin(), m_clipsInOrbit.end(), m_source);
    if (at == m_clipsInOrbit.end() || at + 1 == m_clipsInOrbit.end()) return nullptr;
    return *(at + 1);
}

MaterialView::SourcePtr MaterialView::previousClip() const
{
    const auto at = std::find(m_clipsInOrbit.begin(), m_clipsInOrbit.end(), m_source);
    if (at == m_clipsInOrbit.end() || at == m_clipsInOrbit.begin()) return nullptr;
    return *(at - 1);
}

// ---- Menu ----

QList<ClipMenuItem> MaterialView::menuItems()
{
    bool head = false;
    bool tail = false;
    // Without a delegate both stay false, so the menu is built with neither end open to a
    // transition.
    if (m_delegate) m_delegate->isAllowAddTransitionFirst(head, tail, this);
    return m_source ? ClipMenuItem::entries(*m_source, head, tail) : QList<ClipMenuItem>();
}

void MaterialView::showMenu(QPoint globalPosition)
{
    if (!m_source) return;
    setIsHightlight(true);
    const QList<ClipMenuItem> items = menuItems();
    if (const auto video = project()) video->setCurrentSource(m_source);
    // popup returns at once, so the menu lives on the heap and deletes itself on closing.
    auto *menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const ClipMenuItem &item : items) {
        // The title serves as the translation key; the choice itself is told apart by id, so it
        // does not depend on the language.
        QAction *action = menu->addAction(QCoreApplication::translate("ClipMenuItem", item.title.toUtf8().constData()));
        action->setData(item.record());
        action->setEnabled(item.enabled);
        const QString id = item.id;
        // The view may be deleted while its menu is still open.
        const QPointer<MaterialView> guard(this);
        connect(action, &QAction::triggered, menu, [guard, id] {
            if (guard) guard->menuAction(id);
        });
    }
    m_menu = menu;
    menu->popup(globalPosition);
}

// Serves both the view's own menu and forwarded choices. An id that matches no branch still
// highlights the clip.
void MaterialView::menuAction(const QString &id)
{
    if (!m_source) return;
    setIsHightlight(true);
    if (id == QLatin1String("addTransitionAtStart") || id == QLatin1String("addTransitionAtEnd")) {
        const int location = id == QLatin1String("addTransitionAtStart") ? 1 : 2;
        willAddTransitionLocation(location);
        // The shared record is filled in before the delegate is told, so the delegate can already
        // read it. Location 1 stands for the start and 2 for the end.
        GeneralModel::shared().setWillAddTransitionInfo(
            {{QStringLiteral("source"), QVariant::fromValue(m_source)}, {QStringLiteral("location"), location}});
        if (m_delegate) m_delegate->willAddTransitionWithLocation(location, this);
    } else if (id == QLatin1String("filter")) {
        platform::NotificationCenter::defaultCenter().postNotification(PlayItemView::kFilterSourceNotification,
                                                                       QVariant::fromValue(m_source));
    } else if (id == QLatin1String("speed")) {
        openSpeedWindow();
    } else if (id == QLatin1String("delete")) {
        if (m_delegate) m_delegate->removeMaterial(this);
    } else if (id == QLatin1String("replace")) {
        replaceSource();
    } else if (id == QLatin1String("showKeyFrames") || id == QLatin1String("hideKeyFrames")) {
        setKeyFramesShown(id == QLatin1String("showKeyFrames"));
    }
}

void MaterialView::setKeyFramesShown(bool show)
{
    if (!m_delegate || !m_source) return;
    // The flag comes before the delegate call and also switches on the frame notifications of
    // postFrameChange.
    m_source->setIsShowKeyFrames(show);
    m_delegate->showHiddenKeyFramesWithIsShow(show, this);
}

void MaterialView::openSpeedWindow()
{
    auto video = std::dynamic_pointer_cast<OVVideoSource>(m_source);
    // Just videos have a speed, and a view opens one speed window at a time.
    if (!video || m_speedWindowCtrl) return;
    auto *dialog = new SpeedWindowController(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setSource(video);
    const QRect main = window()->geometry();
    dialog->move(main.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    // Length and speed are noted before the dialog can change them; the exit block needs both old
    // values.
    const float durationBefore = float(video->duration());
    const float speedBefore = float(video->speed());
    const QPointer<MaterialView> guard(this);
    dialog->setExitBlock([guard, video, durationBefore, speedBefore](bool changed) {
        if (!guard || !changed) return;
        // The delegate gets the change in length: a clip going from 10 s to 5 s passes -5. The
        // play duration is reset after that call, once the delegate has dealt with the change.
        if (guard->m_delegate) guard->m_delegate->changeVideoClipSpeed(video, video->duration() - double(durationBefore));
        if (const auto project = guard->project()) project->resetPlayDuration();
        guard->showSpeedState();
        // The factor is old speed over new, the way the clip's length changes: from 1 to 2 it is
        // 0.5. The check keeps a zero speed out of the division.
        if (video->speed() > 0) video->modifyKeyFramesPositionWhenSpeedChange(speedBefore / float(video->speed()));
    });
    m_speedWindowCtrl = dialog;
    dialog->show();
    dialog->raise();
}

void MaterialView::replaceSource()
{
    const QStringList files = shell::FileChooser::chooseFiles(window(), tr("Replace"),
                                                              OVSource::supportedFileTypesWithMaterials(),
                                                              shell::FileChooser::downloadsFolder());
    const auto video = project();
    if (files.isEmpty() || !video || !m_source) return;
    const QString path = files.front();
    // A file that cannot be used is turned down before the undo backup, so a failed choice leaves
    // no undo step and the old clip stays.
    if (!readsAsItsKind(path, Model::sourceTypeWithFilePath(path))) return;
    const SourcePtr replacement = OVSource::sourceWithFilePath(path);
    if (!replacement || !replacement->isTrackClip()) return;
    replacement->setOrbitIndex(m_source->orbitIndex());
    replacement->fetchExportSize();
    // Held here because the delegate may give this view another clip during the swap.
    const SourcePtr old = m_source;
    // The backup has to come before the delegate changes the track.
    OVUndoManager::defaultManager().backupReplaceSource(old, replacement);
    if (m_delegate) m_delegate->replaceOriginalSource(old, replacement);
    // The replaced clip must not stay the project's current one.
    video->setCurrentSource(nullptr);
    platform::NotificationCenter::defaultCenter().postNotification(kReplaceSourceNotification,
                                                                   QVariant::fromValue(replacement));
}

// ---- Thumbnail strip ----

std::vector<ThumbnailImageView *> MaterialView::thumbnails() const
{
    // The children of m_listView are the only record of the tiles, so deleting a tile is enough to
    // drop it. The returned copy lets resetItemWidth delete while it walks the list.
    const auto tiles = m_listView->findChildren<ThumbnailImageView *>(QString(), Qt::FindDirectChildrenOnly);
    return {tiles.begin(), tiles.end()};
}

bool MaterialView::isTileVisible(const QRectF &tileInView) const
{
    const QRectF visible = GeneralModel::shared().materailVisibleRect();
    const double y = m_delegate ? double(m_delegate->orbitPointY()) : 0;
    QRectF shifted = tileInView.translated(x(), 0);
    // The visible rectangle is compared with the row's height position from the delegate, so the
    // tile's own top is replaced. Sideways the view's x is added: a tile at 96 in a view at 500 is
    // tested at 596.
    shifted.moveTop(y);
    return shifted.intersects(visible);
}

// Brings the strip in step with zoom, scroll and trim. `scaleMark` is the seconds one tile spans
// and `startingTime` shifts the strip within the clip; tile i shows i * scaleMark + startingTime.
void MaterialView::resetItemWidth(double itemWidth, double scaleMark, double startingTime)
{
    const bool widthChanged = std::abs(m_previousItemWidth - itemWidth) > 0.1;
    if (widthChanged) {
        m_itemWidth = itemWidth;
        m_scaleMark = scaleMark;
    }
    m_startingTime = startingTime;
    const float previousStart = m_thumbnailStartTime;
    m_thumbnailStartTime = float((m_source ? m_source->trimLocation() : 0) + startingTime);
    if (!(m_itemWidth > 0) || !m_source) return;

    // The tiles in view.
    const QRectF visible = GeneralModel::shared().materailVisibleRect();
    const double left = visible.left() - x();
    const double right = visible.right() - x();
    // With tiles of 48 points and a view beginning 240 points left of the visible area, the first
    // tile is 5. `last` is included and rounded up, so one tile past the right edge is kept ready.
    const int first = std::max(0, int(std::floor(left / m_itemWidth)));
    const int last = int(std::ceil(std::min(double(width()), right) / m_itemWidth));
    if (!isTileVisible(QRectF(0, 0, width(), height()))) return;
    // Stored only once the clip is in view. A clip out of view returns above, so it still sees the
    // width as changed when it comes into view and lays its tiles out then.
    m_previousItemWidth = m_itemWidth;

    const QRectF tileFrame(0, kThumbnailTop, m_itemWidth, std::max(0.0, height() - kThumbnailMargin));
    std::vector<bool> present(size_t(std::max(0, last - first + 1)), false);
    for (ThumbnailImageView *tile : thumbnails()) {
        const int i = int(tile->index());
        // Tiles that left the range are deleted, which also keeps the index into `present` within
        // bounds.
        if (i < first || i > last) {
            delete tile;
            continue;
        }
        present[size_t(i - first)] = true;
        if (widthChanged) {
            tile->setGeometry(tileFrame.translated(i * m_itemWidth, 0).toRect());
            refreshImage(tile, i * m_scaleMark + startingTime);
        } else if (std::abs(double(previousStart - m_thumbnailStartTime)) > 0.1 || tile->image().isNull()) {
            refreshImage(tile, i * m_scaleMark + startingTime);
        }
    }
    for (int i = first; i <= last; ++i) {
        if (present[size_t(i - first)]) continue;
        auto *tile = new ThumbnailImageView(m_listView);
        tile->setGeometry(tileFrame.translated(i * m_itemWidth, 0).toRect());
        tile->setIndex(i);
        refreshImage(tile, i * m_scaleMark + startingTime);
        tile->show();
    }
}

void MaterialView::refreshImage(ThumbnailImageView *tile, double clipTime)
{
    auto *video = dynamic_cast<OVVideoSource *>(m_source.get());
    if (!video) {
        // A still image shows the same picture in every tile, whatever the time.
        if (auto *picture = dynamic_cast<OVImageSource *>(m_source.get())) tile->setImage(picture->thumbnailImage());
        return;
    }
    // Media time of the tile (reversed clips run backwards from their end).
    const double speed = video->speed() > 0 ? video->speed() : 1;
    const double timeline = video->isRewind() ? std::max(0.0, video->duration() - clipTime) : clipTime;
    // A reversed 10 s clip at speed 2 with trim 1 shows, at clip time 3, the media time 1 + 2 *
    // (10 - 3) = 15.
    const double c = video->trimLocation() + speed * timeline;
    // Past the end of the media no image will come, so the tile stops waiting.
    if (video->originalDuration() <= c) {
        tile->stopLoading();
        return;
    }
    const QVariantList &records = video->thumbnailsArray();
    const double q = records.isEmpty() ? 0 : records.front().toMap().value(QStringLiteral("time")).toDouble();
    // Records count from the time of the first one: with q 14 and c 15 the entry is 8.
    const qsizetype entry = qsizetype(std::max(0.0, std::floor((c - q) * kThumbnailsPerSecond)));
    // Not generated yet; thumbnailArrived fills the tile when the image comes.
    if (entry >= records.size()) return;
    const QVariantMap record = records.at(entry).toMap();
    if (!tile->image().isNull() && std::abs(tile->location() - c) <= 0.1) return;
    tile->setImage(record.value(QStringLiteral("image")).value<QImage>());
    tile->setLocation(record.value(QStringLiteral("time")).toDouble());
}

void MaterialView::thumbnailArrived(const QVariantMap &record)
{
    auto *video = dynamic_cast<OVVideoSource *>(m_source.get());
    const double W = GeneralModel::shared().widthOfSeconds();
    // Before the first resetItemWidth there is no tile spacing, so no tile time can be worked out.
    if (!video || !(W > 0) || !(m_scaleMark > 0)) return;
    const double time = record.value(QStringLiteral("time")).toDouble();
    const double speed = video->speed() > 0 ? video->speed() : 1;
    for (ThumbnailImageView *tile : thumbnails()) {
        if (!isTileVisible(QRectF(tile->geometry()))) continue;
        // The same mapping from tile to media time as in refreshImage; the two must change
        // together, or arriving images land in the wrong tiles.
        const double clipTime = tile->index() * m_scaleMark + m_startingTime;
        const double timeline = video->isRewind() ? std::max(0.0, video->duration() - clipTime) : clipTime;
        const double tileTime = video->trimLocation() + speed * timeline;
        if (std::abs(tileTime - time) <= kArrivalTolerance) {
            tile->setImage(record.value(QStringLiteral("image")).value<QImage>());
            tile->setLocation(time);
        }
    }
}
