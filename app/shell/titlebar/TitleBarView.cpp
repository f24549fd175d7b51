/*
 * Builds the title strip and ties its controls to the project store, the undo manager, the
 * exporter and a delegate. The constructor makes the buttons, label and mask first and subscribes
 * afterwards, because the notification and store handlers write to those widgets. The four panel
 * buttons share one routine that flips the pressed button, clears its partner and reports the
 * result, while the remaining buttons pass straight to their target and leave the strip as it is.
 * Project, editing and undo state stays in the shared objects; the view reads it again whenever it
 * is told of a change.
 */
#include "app/shell/titlebar/TitleBarView.h"

#include "app/export/windows/ExportWindowOpener.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/links/MemberWindowLink.h"
#include "app/shell/titlebar/TitleBarViewDelegate.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/PixelFont.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/shell/window/MaskView.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

const QString TitleBarView::kOpenPropertyPanelNotification = QStringLiteral("OpenPropertyPanel");
const QString TitleBarView::kProjectPlayStatesNotification = QStringLiteral("ProjectPlayStates");
const QString TitleBarView::kFileListIdentifier = QStringLiteral("OpenFileList");

namespace {

// Tied to the strip's height: 40 less the row's margins of 6 above and 6 below leaves exactly 28,
// so these numbers have to change together.
constexpr int kButtonSide = 28;
constexpr int kExportButtonWidth = 72;
const QColor kStripColor(58, 58, 58);

struct ToggleLook {
    const char *normal;
    const char *selected;
};
constexpr ToggleLook kFileListLook{"btn_project01", "btn_project02"};
constexpr ToggleLook kLibraryLook{"btn_mymedia01", "btn_mymedia02"};
constexpr ToggleLook kPanelLook{"btn_toolbox01", "btn_toolbox02"};
constexpr ToggleLook kPropertyLook{"btn_property01", "btn_property02"};
// The order matters, since buildContent picks these by position: 0 import, 1 cloud, 2 undo, 3
// redo, 4 export.
constexpr const char *kPlainPictures[] = {"btn_import", "btn_orvocloud", "btn_undo", "btn_redo", "btn_export"};

StatusButton *makeToggle(QWidget *parent, const ToggleLook &look, const QString &tip, const QString &name)
{
    auto *button = new StatusButton(parent);
    button->setObjectName(name);
    button->setNormalImage(shell::InterfaceImage::named(QString::fromLatin1(look.normal)));
    button->setSelectedImage(shell::InterfaceImage::named(QString::fromLatin1(look.selected)));
    button->setIsSelected(false);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFixedSize(kButtonSide, kButtonSide);
    return button;
}

QToolButton *makePlain(QWidget *parent, const char *picture, const QString &tip, const QString &name, int width)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus with whatever widget had it.
    button->setFocusPolicy(Qt::NoFocus);
    const QImage image = shell::InterfaceImage::named(QString::fromLatin1(picture));
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    // Shows the picture at its own size; otherwise the style's default icon size would decide and
    // could shrink it.
    button->setIconSize(image.size());
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFixedSize(width, kButtonSide);
    return button;
}

} // namespace

TitleBarView::TitleBarView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TitleBarView"));
    setAccessibleName(tr("Title Bar"));
    setFixedHeight(kHeight);
    buildContent();

    // The lambdas capture a bare `this`, and `this` is also the key they are registered under, so
    // the destructor can drop all three with one call.
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, kOpenPropertyPanelNotification, [this](const platform::Notification &) { openProperty(); });
    center.addObserver(this, kProjectPlayStatesNotification,
                       [this](const platform::Notification &note) { projectPlay(note.object); });
    center.addObserver(this, GeneralModel::kProcessProjectsNotification,
                       [this](const platform::Notification &) { enableEdit(); });

    // The first look at the store makes it (it loads the projects folder
    // and opens the last project).
    OVQuibletManager &store = OVQuibletManager::defaultManager();
    // The connection reports later changes only. A project opened while the store was being made
    // has already been announced, so the label is filled once by hand right after.
    connect(&store, &OVQuibletManager::currentVideoChanged, this, &TitleBarView::modifyProjectName);
    modifyProjectName();
}

TitleBarView::~TitleBarView()
{
    // A post after destruction would otherwise run a lambda on a dead object. The store's signal
    // needs no such step, because Qt drops a connection when either end is destroyed.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void TitleBarView::buildContent()
{
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    // A plain child widget paints no background of its own; with this flag Qt fills it with the
    // palette's Window colour set below.
    m_contentView->setAutoFillBackground(true);
    QPalette palette = m_contentView->palette();
    palette.setColor(QPalette::Window, kStripColor);
    m_contentView->setPalette(palette);

    QWidget *content = m_contentView;
    // The object name given here is also the key enableEdit looks for, so renaming this button
    // would let it be disabled with the others.
    m_fileListBtn = makeToggle(content, kFileListLook, tr("All Projects"), kFileListIdentifier);
    m_libraryBtn = makeToggle(content, kLibraryLook, tr("My Media"), QStringLiteral("libraryBtn"));
    m_importBtn = makePlain(content, kPlainPictures[0], tr("Import Materials"), QStringLiteral("importBtn"), kButtonSide);
    m_orvoCloudBtn =
        makePlain(content, kPlainPictures[1], tr("Files on Orvo Cloud"), QStringLiteral("orvoCloudBtn"), kButtonSide);
    m_undoBtn = makePlain(content, kPlainPictures[2], tr("Undo"), QStringLiteral("undoBtn"), kButtonSide);
    m_redoBtn = makePlain(content, kPlainPictures[3], tr("Redo"), QStringLiteral("redoBtn"), kButtonSide);
    m_panelBtn = makeToggle(content, kPanelLook, tr("Toolbox"), QStringLiteral("panelBtn"));
    m_propertyBtn = makeToggle(content, kPropertyLook, tr("Property"), QStringLiteral("propertyBtn"));
    m_exportBtn = makePlain(content, kPlainPictures[4], tr("Export"), QStringLiteral("exportBtn"), kExportButtonWidth);

    m_nameLabel = new QLabel(content);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLabel->setAccessibleName(tr("Project Name"));
    m_nameLabel->setFont(shell::pixelFont(13));
    m_nameLabel->setAlignment(Qt::AlignCenter);
    m_nameLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette labelPalette = m_nameLabel->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::white);
    m_nameLabel->setPalette(labelPalette);

    // The buttons have fixed sizes, so the name label, the one item with a stretch factor, takes
    // all the width left over and shrinks first when the window narrows.
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    row->addWidget(m_fileListBtn);
    row->addWidget(m_libraryBtn);
    row->addSpacing(8);
    row->addWidget(m_importBtn);
    row->addWidget(m_nameLabel, 1);
    row->addWidget(m_orvoCloudBtn);
    row->addWidget(m_undoBtn);
    row->addWidget(m_redoBtn);
    row->addSpacing(8);
    row->addWidget(m_panelBtn);
    row->addWidget(m_propertyBtn);
    row->addSpacing(8);
    row->addWidget(m_exportBtn);

    connect(m_fileListBtn, &QAbstractButton::clicked, this, &TitleBarView::openFileList);
    connect(m_libraryBtn, &QAbstractButton::clicked, this, &TitleBarView::sourceLibraryAction);
    connect(m_panelBtn, &QAbstractButton::clicked, this, &TitleBarView::openPanel);
    connect(m_propertyBtn, &QAbstractButton::clicked, this, &TitleBarView::openProperty);
    connect(m_importBtn, &QAbstractButton::clicked, this, &TitleBarView::importAction);
    connect(m_orvoCloudBtn, &QAbstractButton::clicked, this, &TitleBarView::orvoCloudAction);
    connect(m_undoBtn, &QAbstractButton::clicked, this, &TitleBarView::pressUndoAction);
    connect(m_redoBtn, &QAbstractButton::clicked, this, &TitleBarView::pressRedoAction);
    connect(m_exportBtn, &QAbstractButton::clicked, this, &TitleBarView::exportVideoAction);

    // The mask lies over the content and is hidden until playback starts.
    m_maskView = new MaskView(this);
    m_maskView->setObjectName(QStringLiteral("maskView"));
    m_maskView->hide();
}

void TitleBarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout of the title bar holds the content widget, so without this line it would not
    // follow the bar's width.
    m_contentView->setGeometry(rect());
}

// Gives 13 names: a normal and a selected one for each of the four toggles, then the five plain
// pictures.
QStringList TitleBarView::pictureNames()
{
    QStringList names;
    for (const ToggleLook &look : {kFileListLook, kLibraryLook, kPanelLook, kPropertyLook})
        names << QString::fromLatin1(look.normal) << QString::fromLatin1(look.selected);
    for (const char *picture : kPlainPictures) names << QString::fromLatin1(picture);
    return names;
}

// Flips `button` and clears `other`, so a pair has at most one button selected, and possibly none.
// Only the pressed button's state is reported. With the toolbox open, pressing Property sets
// Property to true and the toolbox button to false, and the delegate gets propertyIsShow(true) but
// no panelLibraryIsShow(false); the owner has to infer that the partner's panel gave way.
void TitleBarView::toggle(StatusButton *button, StatusButton *other, Pair pair,
                          void (TitleBarViewDelegate::*report)(bool, TitleBarView *))
{
    button->setIsSelected(!button->isSelected());
    other->setIsSelected(false);
    const bool shown = button->isSelected();
    // Reached only when a press leaves both right-hand buttons off; switching from one right panel
    // to the other keeps `shown` true and skips this. The type is stored before the post so that
    // observers reading it from GeneralModel find the new value, and both steps come before the
    // delegate hears of the change.
    if (!shown && pair == Pair::RightPanels) {
        GeneralModel::shared().setOpenAnnotationType(GeneralModel::kAnnotationTypeHidden);
        platform::NotificationCenter::defaultCenter().postNotification(
            GeneralModel::kOpenAnnotationTypeChangeNotification);
    }
    // The call through the member pointer is still virtual, so the delegate's override runs. The
    // buttons have changed by now even when there is no delegate.
    if (m_delegate) (m_delegate->*report)(shown, this);
}

void TitleBarView::openFileList()
{
    toggle(m_fileListBtn, m_libraryBtn, Pair::LeftPanels, &TitleBarViewDelegate::fileListActionIsShow);
}

void TitleBarView::sourceLibraryAction()
{
    toggle(m_libraryBtn, m_fileListBtn, Pair::LeftPanels, &TitleBarViewDelegate::sourceLibraryIsShow);
}

void TitleBarView::openPanel()
{
    toggle(m_panelBtn, m_propertyBtn, Pair::RightPanels, &TitleBarViewDelegate::panelLibraryIsShow);
}

// Runs for a click and for the open-panel notification alike. As it flips the state, a second post
// closes the panel that the first one opened.
void TitleBarView::openProperty()
{
    toggle(m_propertyBtn, m_panelBtn, Pair::RightPanels, &TitleBarViewDelegate::propertyIsShow);
}

void TitleBarView::importAction()
{
    if (m_delegate) m_delegate->importAction(this);
}

void TitleBarView::orvoCloudAction()
{
    // Recorded before the link is looked up, so the click counts even when no member window link
    // exists and nothing opens.
    GeneralModel::trackEventWithCategory(QStringLiteral("Member"), QStringLiteral("BtnClick"),
                                         QStringLiteral("Member_BtnClick_TopmenuOrvoCloud_gav3"));
    if (shell::MemberWindowLink *member = shell::MemberWindowLink::shared()) member->showMemberWindow();
}

void TitleBarView::pressUndoAction()
{
    OVUndoManager::defaultManager().undo();
}

void TitleBarView::pressRedoAction()
{
    OVUndoManager::defaultManager().redo();
}

void TitleBarView::exportVideoAction()
{
    // The project is looked up at the moment of the click, so the export concerns whichever one is
    // current then; window() passes the top-level window holding this bar.
    ExportWindowOpener::shared().exportVideoWithData(OVQuibletManager::defaultManager().currentVideo(), window());
}

void TitleBarView::modifyProjectName()
{
    const OVQuibletManager::ProjectPtr project = OVQuibletManager::defaultManager().currentVideo();
    // With no current project the label is emptied, so it does not keep the name of the previous
    // one.
    m_nameLabel->setText(project ? project->projectName() : QString());
    // Assistive tools read the name the label shows.
    m_nameLabel->setAccessibleDescription(m_nameLabel->text());
}

void TitleBarView::projectPlay(const QVariant &playing)
{
    // A notification posted without an object arrives as an invalid variant and counts as not
    // playing, which hides the mask.
    const bool show = playing.isValid() && playing.toBool();
    m_maskView->setVisible(show);
    // Raised at each start so that no sibling added or raised in the meantime lies above it and
    // takes the mouse.
    if (show) m_maskView->raise();
}

// The notification serves only as a prompt: the answer is read from GeneralModel, so repeated
// posts do no harm.
void TitleBarView::enableEdit()
{
    const bool canEdit = GeneralModel::shared().currentProjctCanEdit();
    // Looks at direct children only, so buttons nested inside another control are left to that
    // control. Of the nine buttons in the strip, eight follow `canEdit`; a new button added to the
    // content widget joins them without further code.
    for (QAbstractButton *button : m_contentView->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        if (button->objectName() != kFileListIdentifier) button->setEnabled(canEdit);
}
