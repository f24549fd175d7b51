/*
 * Runs the export settings window: it builds the widgets, fills them from a project and turns the
 * user's choices into the start of an export. setVideoData has to come first, since the resolution
 * list is computed from the project. The three menus share one set of callbacks, which use the
 * menu's identifier to find both the titles and the field to update. The fields' texts are
 * themselves the current choices. Save As leads through fileChosen and takePath to exportAction,
 * the same entry the Export button uses.
 */
#include "app/export/windows/ExportSetWindowController.h"

#include "app/export/windows/ExportChoices.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/MenuCellConfig.h"
#include "app/shell/widgets/PixelFont.h"
#include "app/shell/widgets/ToolMenuView.h"
#include "app/shell/widgets/WarnAlert.h"
#include "platform/foundation/FolderAccess.h"
#include "platform/foundation/GeometryText.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace exportwindows;

namespace {

constexpr int kWindowWidth = 600;
constexpr int kWindowHeight = 460;
const QString kChosen = QStringLiteral("#00FFB4");
const QString kNotChosen = QStringLiteral("#EEEEEE");

QString destinationStyle(const QString &colour)
{
    // arg() fills both %1 markers, so text and border share the colour.
    return QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 5px; padding: 4px; "
                          "background: transparent; }")
        .arg(colour);
}

} // namespace

// The window has no parent widget, so m_window alone owns it; the QObject parent owns just this
// controller.
ExportSetWindowController::ExportSetWindowController(QObject *parent)
    : QObject(parent)
    , m_window(std::make_unique<QWidget>(nullptr, Qt::Window))
{
    buildWindow();
    // The renderer's progress reaches the progress window.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QString::fromLatin1(VideoExport::kExportProgress), [this](const platform::Notification &note) {
            // Progress posted while no progress window is up is dropped.
            if (m_renderingWC) m_renderingWC->setProgress(note.object.toDouble());
        });
}

ExportSetWindowController::~ExportSetWindowController()
{
    // The observer's lambda captures this, so it goes first; clearing the handler next keeps the
    // deletions below from reporting a completion.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_completeHandler = nullptr;
    // The time dialog is a child of m_window. Deleting it here detaches it from that parent, so it
    // isn't deleted again when m_window is destroyed after this body.
    delete m_timeSpan.data();
    delete m_renderingWC.data();
    delete m_videoExport.data();
    removeResult();
}

void ExportSetWindowController::buildWindow()
{
    QWidget *window = m_window.get();
    window->setObjectName(QStringLiteral("ExportSetWindow"));
    window->setWindowTitle(tr("Export"));
    window->setAccessibleName(tr("Export"));
    window->resize(kWindowWidth, kWindowHeight);
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor(46, 46, 46));
    palette.setColor(QPalette::WindowText, QColor(0xB3, 0xB3, 0xB3));
    window->setPalette(palette);

    // Read-only, because the texts serve as the stored choices: they change through the menus and
    // the time dialog, not by typing.
    const auto valueField = [window](const QString &name, const QString &label) {
        auto *field = new QLineEdit(window);
        field->setObjectName(name);
        field->setAccessibleName(label);
        field->setReadOnly(true);
        field->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; border-radius: 5px; padding: 2px 6px; }"));
        return field;
    };
    m_formatTF = valueField(QStringLiteral("formatTF"), tr("Format"));
    m_resolutionTF = valueField(QStringLiteral("resolutionTF"), tr("Resolution"));
    m_frameRateTF = valueField(QStringLiteral("frameRateTF"), tr("Frame Rate"));
    m_durationTF = valueField(QStringLiteral("durationTF"), tr("Duration"));

    // Assistive tools read what each button does.
    const auto chooser = [window](const QString &name, const QString &text, const QString &spoken) {
        auto *button = new QPushButton(text, window);
        button->setObjectName(name);
        button->setAccessibleName(spoken);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    QPushButton *formatButton = chooser(QStringLiteral("formatButton"), QStringLiteral("▾"), tr("Choose Format"));
    QPushButton *resolutionButton =
        chooser(QStringLiteral("resolutionButton"), QStringLiteral("▾"), tr("Choose Resolution"));
    QPushButton *frameRateButton =
        chooser(QStringLiteral("frameRateButton"), QStringLiteral("▾"), tr("Choose Frame Rate"));
    QPushButton *durationEditButton =
        chooser(QStringLiteral("durationEditButton"), tr("Edit"), tr("Edit Duration"));
    durationEditButton->setStyleSheet(destinationStyle(kNotChosen));
    QPushButton *nameButton = chooser(QStringLiteral("nameMoreButton"), tr("Save As…"), tr("Save As…"));
    connect(formatButton, &QPushButton::clicked, this, &ExportSetWindowController::formatSeletedAction);
    connect(resolutionButton, &QPushButton::clicked, this, &ExportSetWindowController::resolutionSeletedAction);
    connect(frameRateButton, &QPushButton::clicked, this, &ExportSetWindowController::frameRateSeletedAction);
    connect(durationEditButton, &QPushButton::clicked, this, &ExportSetWindowController::durationEditAction);
    connect(nameButton, &QPushButton::clicked, this, &ExportSetWindowController::nameMoreAction);

    auto *grid = new QGridLayout;
    const QStringList labels{tr("Format"), tr("Resolution"), tr("Frame Rate"), tr("Duration")};
    const QList<QLineEdit *> fields{m_formatTF, m_resolutionTF, m_frameRateTF, m_durationTF};
    const QList<QPushButton *> buttons{formatButton, resolutionButton, frameRateButton, durationEditButton};
    // The three lists are parallel: row n takes label, field and button n, so a new setting needs
    // an entry at the same place in each and a higher bound here.
    for (int row = 0; row < 4; ++row) {
        grid->addWidget(new QLabel(labels[row], window), row, 0);
        grid->addWidget(fields[row], row, 1);
        grid->addWidget(buttons[row], row, 2);
    }

    auto *sites = new QHBoxLayout;
    for (const Destination &destination : destinations()) {
        // Translated at run time from the table's text, so translation tools can't collect the
        // string from this call; without an entry tr returns the source text.
        auto *button = new QPushButton(tr(destination.selectedTitle.toUtf8().constData()), window);
        button->setObjectName(QStringLiteral("destination%1").arg(destination.type));
        button->setAccessibleName(tr(destination.selectedTitle.toUtf8().constData()));
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(28, 28));
        const int type = destination.type;
        connect(button, &QPushButton::clicked, this, [this, type] { chooseDestination(type); });
        // Appended in table order, which makes a button's position equal its destination type;
        // destinationButton and chooseDestination look buttons up that way.
        m_destinationButtons << button;
        sites->addWidget(button);
    }
    m_platformView = new QLabel(window);
    m_platformView->setObjectName(QStringLiteral("platformView"));
    m_platformView->setFixedSize(40, 40);
    m_shareDesLabel = new QLabel(window);
    m_shareDesLabel->setObjectName(QStringLiteral("shareDesLabel"));

    auto *exportButton = new QPushButton(tr("Export"), window);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    exportButton->setStyleSheet(QStringLiteral("QPushButton { background: rgb(34, 255, 166); color: rgb(40,40,40); border-radius: 5px; padding: 6px 24px; }"));
    auto *cancelButton = new QPushButton(tr("Cancel"), window);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setStyleSheet(QStringLiteral("QPushButton { background: #EEEEEE; color: rgb(40,40,40); border-radius: 5px; padding: 6px 24px; }"));
    for (QPushButton *button : {exportButton, cancelButton}) button->setFocusPolicy(Qt::NoFocus);
    connect(exportButton, &QPushButton::clicked, this, &ExportSetWindowController::exportAction);
    connect(cancelButton, &QPushButton::clicked, this, &ExportSetWindowController::cancelAction);

    auto *column = new QVBoxLayout(window);
    column->setContentsMargins(24, 20, 24, 20);
    auto *title = new QLabel(tr("Export"), window);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setFont(shell::pixelFont(16));
    column->addWidget(title);
    column->addWidget(nameButton, 0, Qt::AlignLeft);
    column->addLayout(grid);
    auto *line = new QWidget(window);
    line->setObjectName(QStringLiteral("lineView"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #EEEEEE;"));
    column->addWidget(line);
    column->addLayout(sites);
    auto *platform = new QHBoxLayout;
    platform->addWidget(m_platformView);
    platform->addWidget(m_shareDesLabel, 1);
    column->addLayout(platform);
    column->addStretch(1);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(cancelButton);
    actions->addWidget(exportButton);
    column->addLayout(actions);
}

void ExportSetWindowController::setVideoData(const std::shared_ptr<VideoDataManager> &project)
{
    // Set before projectTitleWithIdentifier is called below, which reads m_project. A null project
    // gives an empty name, no resolutions and a length of 0.
    m_project = project;
    m_projectVersion = project ? project->modifiedVersion() : QString();
    m_projectName = project ? project->projectName() : QString();
    m_formatTF->setText(formatTitles().value(0));
    m_frameRateTF->setText(frameRateTitles().value(1));
    const QStringList resolutions = projectTitleWithIdentifier(kResolutionIdentifier);
    // The last title is the full-size one: a 1920 × 1080 project of type 0 starts at 1080p, not
    // 480p.
    m_resolutionTF->setText(resolutions.isEmpty() ? QString() : resolutions.last());
    const double length = project ? project->playDuration() : 0;
    m_durationTF->setText(GeneralModel::timeStringWithSeconds(length));
    // The span starts as the whole project, until the time dialog reports another.
    m_startTotalTime = 0;
    m_endTotalTotalTime = length;
    chooseDestination(0);
}

// Gives the titles for one menu and, for the resolution menu, also rebuilds m_exportSizeArray.
// Both are filled in the same loop, so title n and size text n describe the same entry.
QStringList ExportSetWindowController::projectTitleWithIdentifier(const QString &identifier) const
{
    if (identifier == kFormatIdentifier) return formatTitles();
    if (identifier == kFrameRateIdentifier) return frameRateTitles();
    if (identifier != kResolutionIdentifier || !m_project) return {};
    // The cast lets a const method refill the array, which is valid as long as the controller
    // itself isn't declared const.
    auto *self = const_cast<ExportSetWindowController *>(this);
    // The menu callbacks call this for the row count, for each cell and on selection; without the
    // clear the sizes would pile up and lose step with the titles.
    self->m_exportSizeArray.clear();
    QStringList titles;
    for (const Resolution &entry : resolutionsFor(m_project->videoSize(), int(m_project->videoCreatSizeType()))) {
        titles << entry.title;
        self->m_exportSizeArray << platform::stringFromSize(entry.size);
    }
    return titles;
}

QLineEdit *ExportSetWindowController::fieldFor(const QString &identifier) const
{
    if (identifier == kFormatIdentifier) return m_formatTF;
    if (identifier == kFrameRateIdentifier) return m_frameRateTF;
    if (identifier == kResolutionIdentifier) return m_resolutionTF;
    return nullptr;
}

void ExportSetWindowController::seletedMenu(QLineEdit *field, const QString &identifier)
{
    // The identifier travels with the menu and leads its callbacks back to the right titles and
    // field.
    ToolMenuView *menu = ToolMenuView::createMenuWithWidth(kMenuWidth, identifier);
    menu->setDatasource(this);
    menu->setDelegate(this);
    menu->setIsOnlyATime(true);
    // The x is half the field's width plus 6: a field 200 wide gives 106.
    menu->showFromPoint(QPoint(field->width() / 2 + 6, 0), 3, field);
}

void ExportSetWindowController::formatSeletedAction() { seletedMenu(m_formatTF, kFormatIdentifier); }
void ExportSetWindowController::resolutionSeletedAction() { seletedMenu(m_resolutionTF, kResolutionIdentifier); }
void ExportSetWindowController::frameRateSeletedAction() { seletedMenu(m_frameRateTF, kFrameRateIdentifier); }

qint64 ExportSetWindowController::numberOfLinesInMenuView(ToolMenuView *menu)
{
    return projectTitleWithIdentifier(menu->identifier()).size();
}

MenuCellConfig ExportSetWindowController::configureOfCellIndex(qint64 index, ToolMenuView *menu)
{
    const QStringList titles = projectTitleWithIdentifier(menu->identifier());
    MenuCellConfig config;
    config.title = titles.value(index);
    config.leftImage = shell::InterfaceImage::named(QStringLiteral("ic_check_dark"));
    config.leftHighlightImage = config.leftImage;
    config.isShowOnlyElectLeft = true;
    config.backgroundColor = QColor(243, 243, 243);
    config.backgroundHighlightColor = QColor(21, 126, 251);
    config.titleColor = Qt::black;
    config.titleHighlightColor = Qt::white;
    const QLineEdit *field = fieldFor(menu->identifier());
    // The check mark follows the field's text, not a stored index: after setVideoData the frame
    // rate field reads "24", so row 1 is marked. Resolution titles contain the pixel size, so they
    // match only while the project still yields the same text.
    config.isHighlight = config.isSelected = field && field->text() == config.title;
    return config;
}

void ExportSetWindowController::selectIndex(qint64 index, bool isSelected, ToolMenuView *menu)
{
    // Deselections are ignored, so losing a selection doesn't empty the field.
    if (!isSelected) return;
    if (QLineEdit *field = fieldFor(menu->identifier()))
        field->setText(projectTitleWithIdentifier(menu->identifier()).value(index));
}

// Deletion waits for the event loop, because the menu is still running its own code when it calls
// this.
void ExportSetWindowController::menuViewWillRemove(ToolMenuView *menu)
{
    // Each menu is made per opening.
    menu->deleteLater();
}

QPushButton *ExportSetWindowController::destinationButton(int type) const
{
    return m_destinationButtons.value(type);
}

void ExportSetWindowController::chooseDestination(int type)
{
    const auto &list = destinations();
    // The type indexes the table below, so anything outside 0-6 is refused and the earlier choice
    // stands.
    if (type < 0 || type >= int(list.size())) return;
    m_exportType = type;
    // Restyles the whole row, not just the clicked button, so the one chosen before loses its
    // highlight.
    for (const Destination &destination : list) {
        QPushButton *button = m_destinationButtons.value(destination.type);
        if (!button) continue;
        const bool chosen = destination.type == type;
        button->setIcon(QIcon(QPixmap::fromImage(
            shell::InterfaceImage::named(chosen ? destination.chosenPicture : destination.otherPicture))));
        button->setStyleSheet(destinationStyle(chosen ? kChosen : kNotChosen));
    }
    // This computer leaves the site's picture and description as they were.
    const Destination &chosen = list[size_t(type)];
    if (type == 0) return;
    m_platformView->setPixmap(QPixmap::fromImage(shell::InterfaceImage::named(chosen.chosenPicture)));
    m_shareDesLabel->setText(tr(chosen.description.toUtf8().constData()));
}

void ExportSetWindowController::durationEditAction()
{
    if (m_timeSpan) return;
    auto *dialog = new TimeSpanWindowController(m_window.get());
    m_timeSpan = dialog;
    // Handing over the present span lets a reopened dialog continue from the last edit; without a
    // project the maximum is 0.
    dialog->setStartTime(float(m_startTotalTime));
    dialog->setEndTime(float(m_endTotalTotalTime));
    dialog->setMaxTime(float(m_project ? m_project->playDuration() : 0));
    dialog->setDelegate(this);
    const QRect frame = m_window->frameGeometry();
    // Centres the dialog over the window: a frame at x 100 and 600 wide with a dialog 300 wide
    // gives 100 + 300 - 150 = 250.
    dialog->move(frame.x() + frame.width() / 2 - dialog->width() / 2, frame.y() + frame.height() / 2 - dialog->height() / 2);
    dialog->show();
    dialog->raise();
}

void ExportSetWindowController::timeSpanWindowControllerDidComplete(TimeSpanWindowController *controller,
                                                                    bool completed, const QVariantMap &span)
{
    // A cancelled dialog or an empty span leaves the duration text and both times untouched.
    if (completed && !span.isEmpty()) {
        m_durationTF->setText(span.value(QStringLiteral("duration")).toString());
        // The times arrive as text; a missing or unreadable one converts to 0.
        m_startTotalTime = double(span.value(QStringLiteral("beginTime")).toString().toFloat());
        m_endTotalTotalTime = double(span.value(QStringLiteral("endTime")).toString().toFloat());
    }
    controller->close();
    // The controller is the caller, so it is freed later. Clearing m_timeSpan now lets the Edit
    // button open a new dialog before that happens.
    controller->deleteLater();
    m_timeSpan = nullptr;
}

// Asks for a name without blocking: open() returns at once and fileSelected brings the path to
// fileChosen. Cancelling emits no such signal, so no export starts.
void ExportSetWindowController::nameMoreAction()
{
    auto *panel = new QFileDialog(m_window.get(), tr("Export"));
    panel->setObjectName(QStringLiteral("exportSavePanel"));
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Prefills the project's name or, after an earlier round, the name chosen then.
    panel->selectFile(m_projectName);
    connect(panel, &QFileDialog::fileSelected, this, &ExportSetWindowController::fileChosen);
    panel->open();
}

void ExportSetWindowController::fileChosen(const QString &path)
{
    // Kept even if the path is turned down below, so a reopened panel offers the same name.
    m_projectName = QFileInfo(path).fileName();
    // Both extensions are tried whatever format is selected: "/films/trip" counts as taken when
    // trip.mp4 or trip.mov is in that folder.
    const bool taken = QFileInfo::exists(path + QStringLiteral(".mp4")) || QFileInfo::exists(path + QStringLiteral(".mov"));
    if (!taken) {
        takePath(path);
        return;
    }
    // The alert answers through a callback, by which time the controller may be gone; the guarded
    // pointer is null then.
    QPointer<ExportSetWindowController> self(this);
    WarnAlert::alertWithMessageText(tr("File name already exists. Do you want to replace the existing file?"), tr("Yes"),
                                    tr("Cancel"), QString(), QString(), m_window.get(), [self, path](int response) {
                                        if (!self) return;
                                        // Any answer but the first button's reopens the panel, so
                                        // refusing to replace a file means picking another name.
                                        if (response == WarnAlert::kFirstButtonReturn)
                                            self->takePath(path);
                                        else
                                            self->nameMoreAction();
                                    });
}

void ExportSetWindowController::takePath(const QString &path)
{
    // A sandboxed desktop keeps the folder's permission for later runs; the
    // export goes on either way (the user chose the folder just now).
    platform::FolderAccess::shared().requestAccess(QFileInfo(path).absolutePath(), this, [] {});
    m_saveFilePath = path;
    exportAction();
}

void ExportSetWindowController::exportAction()
{
    // A set m_exportAction replaces the built-in flow; the two don't both run.
    if (m_exportAction) {
        m_exportAction();
        return;
    }
    runExportFlow();
}

void ExportSetWindowController::cancelAction()
{
    m_window->close();
}

void ExportSetWindowController::flowDidComplete()
{
    if (m_completed) return;
    // Set before the handler runs, so a further call, even one made from inside the handler,
    // returns early and completion is reported once.
    m_completed = true;
    // The handler may drop this controller: it is only ever released later.
    if (m_completeHandler) m_completeHandler(true);
}
