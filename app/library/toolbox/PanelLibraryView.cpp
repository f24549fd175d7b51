/*
 * Builds the toolbox panel and decides which tool it shows. A tab press comes in through
 * annotationEvent, a selection change in the followed project through currentSourceDidChange and
 * openPanel. Either way the old tool is closed by showCurrentAnnotationType before the new one is
 * placed, in the scrolling document by placeInDocument or in the fixed area by addFixedPanel.
 * Apart from the brush panel and the recorder, the open tool is recorded nowhere but in the child
 * lists of those two hosts, so closing and looking up walk the children by type. Nothing here uses
 * Qt layouts: layOutAreas and the placing methods set each frame by hand.
 */
#include "app/library/toolbox/PanelLibraryView.h"

#include "app/annotations/panel/BrushPanelView.h"
#include "app/annotations/textitem/TextParameterView.h"
#include "app/library/media/SourceLibraryView.h"
#include "app/library/music/MusicListView.h"
#include "app/library/record/RecordView.h"
#include "app/library/stickers/StampDetailView.h"
#include "app/library/stickers/StampView.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/Model.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/PanelBGView.h"
#include "app/shell/widgets/StatusButton.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace {

// `stem` goes into the button's object name and its picture names, `tooltip` is the source text
// that tr() looks up at run time, and `type` is the tool type annotationEvent publishes.
struct TabInfo {
    int tag;
    const char *stem;
    const char *tooltip;
    const char *type;
};

// The row order is the order of the tabs from left to right. `type` need not match the stem: the
// brush tab publishes "Sketch" and the sticker tab "Stamp". openPanel has the same type names as
// literals, so a change here must be made there too.
constexpr TabInfo kTabs[] = {
    {PanelLibraryView::TextTab, "text", QT_TRANSLATE_NOOP("PanelLibraryView", "Caption"), "Text"},
    {PanelLibraryView::MusicTab, "music", QT_TRANSLATE_NOOP("PanelLibraryView", "Music"), "Music"},
    {PanelLibraryView::StickerTab, "sticker", QT_TRANSLATE_NOOP("PanelLibraryView", "Sticker"), "Stamp"},
    {PanelLibraryView::BrushTab, "brush", QT_TRANSLATE_NOOP("PanelLibraryView", "Brush"), "Sketch"},
    {PanelLibraryView::RecordTab, "recording", QT_TRANSLATE_NOOP("PanelLibraryView", "Recording"), "Record"},
};
constexpr int kTabWidth = 48;
constexpr int kMarkHeight = 2;

// Null for a tag outside the table, which annotationEvent takes as a sender to ignore.
const TabInfo *tabInfo(qint64 tag)
{
    for (const TabInfo &tab : kTabs)
        if (tab.tag == tag) return &tab;
    return nullptr;
}

// A sketch, or a sticker or picture over the video; -1 for any other
// source (a picture on a track included).
int annotationImageType(const std::shared_ptr<OVSource> &source)
{
    // The cast of a null source gives null, so callers may pass an empty selection and get -1.
    const auto image = std::dynamic_pointer_cast<OVImageSource>(source);
    if (!image || image->sourceType() != OVSource::TypePicture) return -1;
    const qint32 kind = image->imageType();
    return kind == OVImageSource::ImageOverlay || kind == OVImageSource::ImageSketch ? kind : -1;
}

std::shared_ptr<OVTextSource> textOf(const std::shared_ptr<OVSource> &source)
{
    // The null test has to come first, since the type is asked of the source itself.
    if (!source || source->sourceType() != OVSource::TypeText) return nullptr;
    return std::dynamic_pointer_cast<OVTextSource>(source);
}

// Takes a closed sub-panel off the panel at once; it is deleted on a later
// turn, since it may be the sender of the event being handled.
void dropView(QWidget *view)
{
    view->hide();
    // Without a parent the view is gone from its host's child list at once, so textPanel(),
    // musicListView() and stampView() stop finding it before the deferred deletion runs.
    view->setParent(nullptr);
    view->deleteLater();
}

// Looks at direct children and returns the first match, or null. The dynamic_cast works for a T
// without a Q_OBJECT macro, which qobject_cast would need.
template <typename T> T *childOfType(const QWidget *host)
{
    for (QObject *child : host->children())
        if (auto *view = qobject_cast<QWidget *>(child); view && dynamic_cast<T *>(view)) return dynamic_cast<T *>(view);
    return nullptr;
}

} // namespace

PanelLibraryView::PanelLibraryView(QWidget *parent)
    : PanelLibraryView(parent, Services{})
{
}

PanelLibraryView::PanelLibraryView(QWidget *parent, Services services)
    : QWidget(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("panelLibView"));
    setAccessibleName(tr("Toolbox"));
    buildViews();
}

PanelLibraryView::~PanelLibraryView()
{
    // The members, the project pointer among them, are destroyed before QObject's destructor cuts
    // the remaining connections. Cutting this one first keeps the handler from running on a
    // half-destroyed panel.
    disconnect(m_sourceConnection);
}

void PanelLibraryView::buildViews()
{
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    m_bgView = new PanelBGView(m_contentView);
    m_bgView->setTitle(tr("Toolbox"));

    m_annotationBtn = new QPushButton(tr("Toolbox"), m_contentView);
    m_annotationBtn->setObjectName(QStringLiteral("annotationBtn"));
    m_libraryBtn = new QPushButton(tr("Library"), m_contentView);
    m_libraryBtn->setObjectName(QStringLiteral("libraryBtn"));
    for (QPushButton *button : {m_annotationBtn, m_libraryBtn}) {
        button->setFlat(true);
        // A checkable button flips itself on a click, so pressing the one already chosen would
        // uncheck it. Both click handlers end in setIsLibrary, which sets the two states again.
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(QStringLiteral("QPushButton { color: #9A9A9A; background: #2C2C2C; border: none; }"
                                             "QPushButton:checked { color: #FFFFFF; background: #363636; }"));
    }
    m_annotationBtn->setChecked(true);
    connect(m_annotationBtn, &QPushButton::clicked, this, [this] { annationAction(); });
    connect(m_libraryBtn, &QPushButton::clicked, this, [this] { libraryAction(); });

    // The scrolling area lies under the tab row. The fixed area covers it
    // while it holds the music list or the sticker panel and is hidden
    // otherwise, so a sticker panel opened for a selected sticker shows even
    // where the scrolling area keeps its visibility.
    m_scrollView = new QScrollArea(m_contentView);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setFrameShape(QFrame::NoFrame);
    // The document's size is set by placeInDocument and resizeEvent; a resizable widget would have
    // it overwritten by the scroll area.
    m_scrollView->setWidgetResizable(false);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setWidget(new QWidget);
    m_scrollView->widget()->setObjectName(QStringLiteral("documentView"));
    m_annoationView = new QWidget(m_contentView);
    m_annoationView->setObjectName(QStringLiteral("annoationView"));
    m_annoationView->hide();
    // The music list and the sticker panel draw light on the panel's dark
    // ground, also inside their own scrolling lists.
    QPalette ground = m_annoationView->palette();
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Dark})
        ground.setColor(role, Model::colorWithHexString(QStringLiteral("#1F1F1F")));
    m_annoationView->setPalette(ground);

    // Made after the fixed area, so it is stacked above it. Both start at the same height, and the
    // tab row stays visible and pressable over the strip that fixedAreaFrame leaves free.
    m_annotationBtnBGView = new QWidget(m_contentView);
    m_annotationBtnBGView->setObjectName(QStringLiteral("annotationBtnBGView"));
    m_annotationBtnBGView->setAutoFillBackground(true);
    QPalette row = m_annotationBtnBGView->palette();
    row.setColor(QPalette::Window, Model::colorWithHexString(QStringLiteral("#363636")));
    m_annotationBtnBGView->setPalette(row);
    for (const TabInfo &info : kTabs) {
        auto *tab = new StatusButton(m_annotationBtnBGView);
        tab->setTag(info.tag);
        tab->setObjectName(QStringLiteral("tab_%1").arg(QLatin1String(info.stem)));
        // Gives for instance "btn_tab_text01" for the normal picture and "btn_tab_text02" for the
        // chosen one.
        const QString picture = QStringLiteral("btn_tab_") + QLatin1String(info.stem);
        tab->setNormalImage(shell::InterfaceImage::named(picture + QStringLiteral("01")));
        tab->setSelectedImage(shell::InterfaceImage::named(picture + QStringLiteral("02")));
        tab->setToolTip(tr(info.tooltip));
        tab->setAccessibleName(tr(info.tooltip));
        tab->setIsSelected(false);
        connect(tab, &StatusButton::clicked, this, [this, tab] { annotationEvent(tab); });
    }
    m_markLineView = new QWidget(m_annotationBtnBGView);
    m_markLineView->setObjectName(QStringLiteral("markLineView"));
    m_markLineView->setAutoFillBackground(true);
    QPalette mark = m_markLineView->palette();
    mark.setColor(QPalette::Window, QColor(0, 255, 180));
    m_markLineView->setPalette(mark);
    // The line sits at y = 43 - 2 = 41, under the tabs; later moves change x alone.
    m_markLineView->setGeometry(0, kTabRowHeight - kMarkHeight, kTabWidth, kMarkHeight);
    m_markLineView->hide();
    // Must follow the loop above, because layOutAreas uses the result of tabButton for each row of
    // the table without a null test.
    layOutAreas();
}

void PanelLibraryView::layOutAreas()
{
    m_contentView->setGeometry(rect());
    const int width = this->width();
    const int height = this->height();
    m_bgView->setGeometry(m_contentView->rect());
    m_annotationBtn->setGeometry(0, 0, width / 2, kButtonRowHeight);
    // The right button takes the odd pixel: a width of 301 gives 150 and 151.
    m_libraryBtn->setGeometry(width / 2, 0, width - width / 2, kButtonRowHeight);
    // Set before the loop below, since fixedAreaFrame reads this view's new size.
    m_annoationView->setGeometry(0, kButtonRowHeight, width, std::max(0, height - kButtonRowHeight));
    for (QObject *child : m_annoationView->children())
        if (auto *panel = qobject_cast<QWidget *>(child)) panel->setGeometry(fixedAreaFrame());
    m_annotationBtnBGView->setGeometry(0, kButtonRowHeight, width, kTabRowHeight);
    const int count = int(std::size(kTabs));
    // Spreads the tabs with equal gaps, the outer edges included. At a width of 300 the five tabs
    // take 240, so the gap is 60 / 6 = 10 and they start at 10, 68, 126, 184 and 242. Below 240
    // the gap is 0 and the tabs run past the right edge. The count is an int so that this
    // difference can be negative before max() cuts it off.
    const int gap = std::max(0, (width - count * kTabWidth) / (count + 1));
    int x = gap;
    for (const TabInfo &info : kTabs) {
        StatusButton *tab = tabButton(info.tag);
        tab->setGeometry(x, 0, kTabWidth, kTabRowHeight - kMarkHeight);
        // Keeps the mark under the chosen tab when the gaps change.
        if (tab->isSelected()) m_markLineView->move(x, m_markLineView->y());
        x += kTabWidth + gap;
    }
    const int top = kButtonRowHeight + kTabRowHeight;
    m_scrollView->setGeometry(0, top, width, std::max(0, height - top));
    if (m_libraryView) m_libraryView->setGeometry(libraryFrame());
}

QRect PanelLibraryView::libraryFrame() const
{
    return QRect(0, kButtonRowHeight, width(), std::max(0, height() - kButtonRowHeight));
}

QWidget *PanelLibraryView::documentView() const
{
    return m_scrollView->widget();
}

void PanelLibraryView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Comes before the test below, which needs the scrolling area's new height.
    layOutAreas();
    QWidget *document = documentView();
    // Grows the document to fill a view taller than the tool asked for. With the text panel's 700,
    // a visible height of 900 makes the document 900 tall, while at 600 it is left as it is and
    // can be scrolled.
    if (m_scrollView->height() > m_offsetHeight)
        document->setGeometry(document->x(), document->y(), document->width(), m_scrollView->height());
}

void PanelLibraryView::setCurrentVideo(const std::shared_ptr<VideoDataManager> &project)
{
    if (project == m_currentVideo) return;
    disconnect(m_sourceConnection);
    m_currentVideo = project;
    // A null project just ends the following. A source already selected in the new project opens
    // nothing; the panel reacts from the next change on.
    if (project)
        m_sourceConnection = connect(project.get(), &VideoDataManager::currentSourceChanged, this,
                                     [this] { currentSourceDidChange(); });
}

void PanelLibraryView::currentSourceDidChange()
{
    // A change that arrives while the panel is hidden is dropped and not made up for when it is
    // shown.
    if (!isVisible() || !m_currentVideo) return;
    const auto source = m_currentVideo->currentSource();
    // openPanel leaves the library and posts a type change for whatever source it gets, so a
    // cleared selection or an unrelated source is held back here and the open tool stays.
    if (textOf(source) || annotationImageType(source) >= 0) openPanel(source);
}

QAbstractButton *PanelLibraryView::recordButton() const
{
    // The recorder's own button wins over one given to setRecordButton. That one is held by a
    // QPointer and reads null once deleted.
    if (m_recordView) return m_recordView->recordBtn();
    return m_recordButton;
}

StatusButton *PanelLibraryView::tabButton(int tag) const
{
    // The mark line is a child of the same row; the cast to StatusButton skips it.
    for (QObject *child : m_annotationBtnBGView->children())
        if (auto *button = qobject_cast<StatusButton *>(child); button && button->tag() == tag) return button;
    return nullptr;
}

void PanelLibraryView::setToolType(const QString &type)
{
    GeneralModel::shared().setOpenAnnotationType(type);
}

void PanelLibraryView::postToolTypeChange()
{
    platform::NotificationCenter::defaultCenter().postNotification(GeneralModel::kOpenAnnotationTypeChangeNotification);
}

void PanelLibraryView::annotationEvent(StatusButton *sender)
{
    const TabInfo *info = sender ? tabInfo(sender->tag()) : nullptr;
    if (!info) return;
    // Also closes the open tool, so it has to run before the new one is made below.
    showCurrentAnnotationType(sender);
    setToolType(QLatin1String(info->type));
    postToolTypeChange();
    switch (info->tag) {
    case TextTab: {
        // The project is asked of the store, not taken from m_currentVideo, so the tab works even
        // when setCurrentVideo was not called.
        OVQuibletManager &store = m_services.store ? *m_services.store : OVQuibletManager::defaultManager();
        const auto project = store.currentVideo();
        // With a text selected, the panel edits that text and no new one is made.
        if (const auto current = textOf(project ? project->currentSource() : nullptr)) {
            openTextParameterViewWithData(current);
            break;
        }
        // A new text, not in the project until the text panel adds it.
        if (project) project->setCurrentSource(nullptr);
        auto text = OVTextSource::init();
        // The new text gets a copy, so it does not hold the very parameter object the editor state
        // keeps.
        if (const auto parameter = GeneralModel::shared().sourceParameter()) text->setParameter(parameter->copy());
        openTextParameterViewWithData(text);
        break;
    }
    case MusicTab:
        // The music list and the sticker panel live in the fixed area; placeInDocument shows the
        // scrolling area again for the other tools.
        m_scrollView->hide();
        addFixedPanel(new MusicListView(nullptr, m_services.store, m_services.engine));
        break;
    case StickerTab:
        m_scrollView->hide();
        addFixedPanel(new StampView(nullptr, m_services.stamps, m_services.store));
        break;
    case BrushTab:
        openBrushPanel();
        break;
    case RecordTab:
        openRecorder();
        break;
    }
}

QRect PanelLibraryView::fixedAreaFrame() const
{
    // In a panel 600 high the fixed area is 573 high, so a tool gets y = 43 and a height of 530.
    return QRect(0, kTabRowHeight, m_annoationView->width(), std::max(0, m_annoationView->height() - kTabRowHeight));
}

// The fixed area becomes the owner of `panel`. An earlier panel is not removed here, so callers
// close it first through showCurrentAnnotationType. A widget is hidden by setParent, hence the
// show() after it.
void PanelLibraryView::addFixedPanel(QWidget *panel)
{
    panel->setParent(m_annoationView);
    panel->setGeometry(fixedAreaFrame());
    panel->show();
    m_annoationView->show();
}

void PanelLibraryView::placeInDocument(QWidget *panel, float height)
{
    m_scrollView->show();
    // Kept for resizeEvent, which compares later view heights with it.
    m_offsetHeight = height;
    QWidget *document = documentView();
    // In a view 500 high the text panel makes the document 700 tall, with 200 to scroll, while the
    // brush panel's 400 leaves it at 500.
    document->setGeometry(document->x(), 0, m_scrollView->width(), std::max(m_scrollView->height(), int(height)));
    // The recorder is already a child from its second opening on and is just shown again.
    if (panel->parentWidget() != document) panel->setParent(document);
    panel->setGeometry(0, 0, m_scrollView->width(), int(height));
    panel->show();
    m_scrollView->verticalScrollBar()->setValue(0);
}

// Does not close a text panel that is already open; both callers in this class do so beforehand.
void PanelLibraryView::openTextParameterViewWithData(const std::shared_ptr<OVTextSource> &source)
{
    auto *panel = new annotations::TextParameterView;
    panel->setSource(source);
    placeInDocument(panel, kTextHeight);
}

void PanelLibraryView::openBrushPanel()
{
    // This method can be called without closing the tools first, so it removes its own earlier
    // panel. The pointer is replaced in the next statement and does not outlive the dropped view.
    if (m_brushPanel) dropView(m_brushPanel);
    m_brushPanel = new annotations::BrushPanelView;
    placeInDocument(m_brushPanel, kBrushHeight);
}

void PanelLibraryView::openRecorder()
{
    if (!m_recordView) {
        m_recordView = new RecordView(nullptr, m_services.store, m_services.recorder);
        m_recordView->setObjectName(QStringLiteral("recordView"));
    }
    placeInDocument(m_recordView, kRecordHeight);
}

void PanelLibraryView::openPanel(const std::shared_ptr<OVSource> &source)
{
    setIsLibrary(false);
    const int imageType = annotationImageType(source);
    if (const auto text = textOf(source)) {
        showCurrentAnnotationType(tabButton(TextTab));
        openTextParameterViewWithData(text);
        setToolType(QStringLiteral("Text"));
    } else if (imageType == OVImageSource::ImageSketch) {
        // With the brush tool already published, its panel stays as it is, and going from sketch
        // to sketch does not rebuild it. After a press on Library the type is "Library", so a
        // sketch then opens the panel anew. Texts and stickers get a new panel for each selection.
        if (GeneralModel::shared().openAnnotationType() != QLatin1String("Sketch")) {
            showCurrentAnnotationType(tabButton(BrushTab));
            openBrushPanel();
            setToolType(QStringLiteral("Sketch"));
        }
    } else if (imageType == OVImageSource::ImageOverlay) {
        // The scrolling area keeps its visibility; the fixed area covers it.
        showCurrentAnnotationType(tabButton(StickerTab));
        addFixedPanel(new StampView(nullptr, m_services.stamps, m_services.store));
        setToolType(QStringLiteral("Stamp"));
    }
    postToolTypeChange();
}

void PanelLibraryView::setIsLibrary(bool value)
{
    if (m_libraryView) {
        m_libraryView->setVisible(value);
        // The library is a sibling of the whole content view and must lie above it. Its frame
        // starts 27 pixels down, so the Toolbox and Library buttons can still be pressed.
        if (value) m_libraryView->raise();
    }
    m_annotationBtn->setChecked(!value);
    m_libraryBtn->setChecked(value);
    m_isLibrary = value;
    emit isLibraryChanged(value);
}

void PanelLibraryView::libraryAction()
{
    setToolType(QStringLiteral("Library"));
    postToolTypeChange();
    if (!m_libraryView) {
        m_libraryView = new SourceLibraryView(this, m_services.store);
        m_libraryView->setObjectName(QStringLiteral("libraryView"));
        // layOutAreas skips the library while it does not exist, so the first frame is set here.
        m_libraryView->setGeometry(libraryFrame());
    }
    setIsLibrary(true);
}

void PanelLibraryView::annationAction()
{
    // Uncovers the tools as they were left and posts no type change.
    setIsLibrary(false);
}

void PanelLibraryView::showCurrentAnnotationType(StatusButton *tab)
{
    // A null tab leaves none chosen.
    for (const TabInfo &info : kTabs) tabButton(info.tag)->setIsSelected(tabButton(info.tag) == tab);
    if (tab) {
        m_markLineView->move(tab->x(), m_markLineView->y());
        m_markLineView->show();
        m_markLineView->raise();
    }
    // Closing belongs to choosing a tab. A tool placed before this call would be removed by it
    // again.
    closeAnnotaionsView();
}

void PanelLibraryView::closeCurrentAnnotation()
{
    // Unlike a tab press, this publishes no tool type.
    for (const TabInfo &info : kTabs) tabButton(info.tag)->setIsSelected(false);
    m_markLineView->hide();
    closeAnnotaionsView();
}

void PanelLibraryView::closeAnnotaionsView()
{
    // Copies: dropping a view changes its parent's list of children.
    const QObjectList scrolling = documentView()->children();
    for (QObject *child : scrolling) {
        auto *view = qobject_cast<QWidget *>(child);
        if (!view) continue;
        if (view == m_recordView) {
            // Hidden only: a recording goes on, and the same recorder
            // comes back on the Recording tab.
            view->hide();
        } else if (qobject_cast<annotations::TextParameterView *>(view)
                   || dynamic_cast<annotations::BrushPanelView *>(view)) {
            // Cleared before the view goes; otherwise the next openBrushPanel would drop a view
            // that is already deleted.
            if (view == m_brushPanel) m_brushPanel = nullptr;
            dropView(view);
        }
    }
    const QObjectList fixed = m_annoationView->children();
    for (QObject *child : fixed) {
        if (auto *music = qobject_cast<MusicListView *>(child)) {
            music->removeFromSuperview();
            dropView(music);
        } else if (auto *stamps = qobject_cast<StampView *>(child)) {
            dropView(stamps);
        }
    }
    // Uncovers the scrolling area, which the fixed area lies over.
    m_annoationView->hide();
}

annotations::TextParameterView *PanelLibraryView::textPanel() const
{
    return childOfType<annotations::TextParameterView>(documentView());
}

MusicListView *PanelLibraryView::musicListView() const
{
    return childOfType<MusicListView>(m_annoationView);
}

StampView *PanelLibraryView::stampView() const
{
    return childOfType<StampView>(m_annoationView);
}

// QWidget's own handler ignores mouse events, which passes them on to the parent. Accepting
// without calling it ends them here; the same holds for the two handlers below.
void PanelLibraryView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void PanelLibraryView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void PanelLibraryView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}
