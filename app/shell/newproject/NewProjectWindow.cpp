/*
 * Builds the new-project form, fills it from presets and the shared colour panel, and turns its
 * contents into a saved project. The text fields hold the size and rate: a preset only writes
 * numbers into them, and createProject reads the texts back through checkNewProject, so typed
 * values win over the preset. The colour is kept in m_colour instead, with the swatch and its text
 * showing it. A refusal raises an alert and leaves the window open. Success saves the project,
 * schedules its opening in the store and closes the window, and closeEvent then reports the
 * outcome.
 */
#include "app/shell/newproject/NewProjectWindow.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/Model.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/newproject/NewProjectInput.h"
#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/MenuCellConfig.h"
#include "app/shell/widgets/SharedColorPanel.h"
#include "app/shell/widgets/TextFieldFormatter.h"
#include "app/shell/widgets/ToolMenuView.h"
#include "app/shell/widgets/WarnAlert.h"
#include "platform/foundation/Dispatch.h"

#include <QtCore/QFileInfo>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

const QString NewProjectWindow::kSizeMenu = QStringLiteral("projectSize");

// A preset's index is stored in the project as its size type, so reordering the table changes what
// a stored number means. The count of 4 is repeated in applyPreset and the menu callbacks and must
// change with the table. The last member tells whether the preset also sets the frame rate.
const NewProjectWindow::Preset NewProjectWindow::kPresets[4] = {
    {"iPhone(portrait)", 1080, 1920, false},
    {"iPad Pro", 1600, 1200, false},
    {"HDTV 720p 24fps", 1280, 720, true},
    {"HDTV 1080p 24fps", 1920, 1080, true},
};

namespace {

// Label i in kLabels gets the tag 5000 + i, so label(5003) is Width. buildViews also places the
// labels by index, so the order of kLabels is part of the layout.
constexpr int kFirstLabelTag = 5000;
const char *const kLabels[] = {QT_TRANSLATE_NOOP("NewProjectWindow", "Project Name"),
                               QT_TRANSLATE_NOOP("NewProjectWindow", "Background Color"),
                               QT_TRANSLATE_NOOP("NewProjectWindow", "Resolution"),
                               QT_TRANSLATE_NOOP("NewProjectWindow", "Width"),
                               QT_TRANSLATE_NOOP("NewProjectWindow", "Height"),
                               QT_TRANSLATE_NOOP("NewProjectWindow", "FPS"),
                               QT_TRANSLATE_NOOP("NewProjectWindow", "Frame/second")};
const QString kFieldStyle = QStringLiteral("QLineEdit { border: 1px solid black; border-radius: 5px; padding: 2px 4px; "
                                           "background: rgb(70, 70, 70); color: white; }");

// The value limits are applied only when number is true; for plain text the last two arguments
// have no effect.
std::unique_ptr<TextFieldFormatter> formatter(qint64 minLen, qint64 maxLen, bool number, qint64 minValue = 0,
                                              qint64 maxValue = 0)
{
    auto made = std::make_unique<TextFieldFormatter>();
    made->setMinLen(minLen);
    made->setMaxLen(maxLen);
    made->setIsOnlyNumber(number);
    if (number) {
        made->setMinValue(minValue);
        made->setMaxValue(maxValue);
    }
    return made;
}

} // namespace

NewProjectWindow::NewProjectWindow(QWidget *parent, OVQuibletManager *store)
    : QWidget(parent, Qt::Window)
    , m_store(store ? *store : OVQuibletManager::defaultManager())
{
    setObjectName(QStringLiteral("NewProjectWindow"));
    setWindowTitle(tr("Create Project"));
    setAccessibleName(tr("Create Project"));
    // Closing deletes the window, so it has to be created with new, and a plain pointer to it must
    // not be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette content = palette();
    content.setColor(QPalette::Window, QColor(46, 46, 46));
    content.setColor(QPalette::WindowText, Qt::white);
    setPalette(content);
    buildViews();
    QColorDialog &panel = SharedColorPanel::shared();
    // The panel is shared and signals its changes whoever opened it; the scenario tells whether
    // the colour is meant for this window. The connection ends when the window is destroyed.
    connect(&panel, &QColorDialog::currentColorChanged, this, [this](const QColor &colour) {
        if (GeneralModel::shared().colorPickerScenario() == kColorScenario) setColour(colour);
    });
}

NewProjectWindow::~NewProjectWindow() = default;

QStringList NewProjectWindow::projectSize()
{
    QStringList titles;
    for (const Preset &preset : kPresets) titles << QLatin1String(preset.title);
    return titles;
}

void NewProjectWindow::buildViews()
{
    const auto field = [this](const QString &name, const QString &accessible) {
        auto *made = new QLineEdit(this);
        made->setObjectName(name);
        made->setAccessibleName(accessible);
        made->setStyleSheet(kFieldStyle);
        return made;
    };
    m_fileNameField = new InputField(this);
    m_fileNameField->setObjectName(QStringLiteral("fileNameField"));
    m_fileNameField->setAccessibleName(tr("Project Name"));
    m_fileNameField->setStyleSheet(kFieldStyle);
    m_fileNameField->setFormatter(formatter(1, 40, false));
    m_fileNameField->setFieldDelegate(this);
    QString name = QStringLiteral("Untitled Project");
    // When the default name is taken, the suggestion is the last component of the path the store
    // gives for that name.
    if (m_store.projectIsExistWithFileName(name)) name = QFileInfo(m_store.projectFilePathWithName(name)).fileName();
    m_fileNameField->setText(name);

    // Read-only, because it shows a preset's title; applyPreset is what fills it.
    m_projectSizeField = field(QStringLiteral("projectSizeField"), tr("Resolution"));
    m_projectSizeField->setReadOnly(true);
    m_sizeBtn = new QPushButton(QStringLiteral("▾"), this);
    m_sizeBtn->setObjectName(QStringLiteral("sizeBtn"));
    m_sizeBtn->setAccessibleName(tr("Choose Resolution"));
    m_sizeBtn->setFixedWidth(28);
    connect(m_sizeBtn, &QAbstractButton::clicked, this, &NewProjectWindow::chooseSize);
    m_widthField = field(QStringLiteral("widthField"), tr("Width"));
    m_heightField = field(QStringLiteral("heightField"), tr("Height"));
    m_frameField = new InputField(this);
    m_frameField->setObjectName(QStringLiteral("frameField"));
    m_frameField->setAccessibleName(tr("FPS"));
    m_frameField->setStyleSheet(kFieldStyle);
    // One or two digits with a value from 1 to 60, the same range checkNewProject tests again on
    // Create.
    m_frameField->setFormatter(formatter(1, 2, true, 1, 60));
    m_frameField->setFieldDelegate(this);
    m_bgColorField = field(QStringLiteral("bgColorField"), tr("Background Color"));
    m_bgColorField->setReadOnly(true);
    m_colorBtn = new QPushButton(this);
    m_colorBtn->setObjectName(QStringLiteral("colorBtn"));
    m_colorBtn->setAccessibleName(tr("Choose Background Color"));
    m_colorBtn->setFixedSize(28, 22);
    connect(m_colorBtn, &QAbstractButton::clicked, this, &NewProjectWindow::selectBgColor);
    m_createBtn = new QPushButton(tr("Create Project"), this);
    m_createBtn->setObjectName(QStringLiteral("createBtn"));
    m_createBtn->setAccessibleName(tr("Create Project"));
    m_createBtn->setStyleSheet(QStringLiteral("QPushButton { background: rgb(34, 255, 166); color: black; border-radius: 5px; "
                                              "padding: 6px 18px; }"));
    connect(m_createBtn, &QAbstractButton::clicked, this, &NewProjectWindow::createProject);

    QLabel *labels[7];
    for (int i = 0; i < 7; ++i) {
        labels[i] = new QLabel(tr(kLabels[i]), this);
        labels[i]->setProperty("tag", kFirstLabelTag + i);
    }
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->addWidget(labels[0], 0, 0);
    grid->addWidget(m_fileNameField, 0, 1, 1, 4);
    grid->addWidget(labels[1], 1, 0);
    grid->addWidget(m_colorBtn, 1, 1);
    grid->addWidget(m_bgColorField, 1, 2, 1, 3);
    grid->addWidget(labels[2], 2, 0);
    grid->addWidget(m_projectSizeField, 2, 1, 1, 3);
    grid->addWidget(m_sizeBtn, 2, 4);
    grid->addWidget(labels[3], 3, 0);
    grid->addWidget(m_widthField, 3, 1);
    grid->addWidget(labels[4], 3, 2);
    grid->addWidget(m_heightField, 3, 3, 1, 2);
    grid->addWidget(labels[5], 4, 0);
    grid->addWidget(m_frameField, 4, 1);
    grid->addWidget(labels[6], 4, 2, 1, 3);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->addLayout(grid);
    column->addSpacing(14);
    column->addWidget(m_createBtn, 0, Qt::AlignHCenter);
    resize(440, 260);

    // Both calls write into widgets made above, so they come last. Preset 3 opens the form at 1920
    // x 1080 and, because it sets the rate, also gives the FPS field its first value, 24.
    setColour(Model::colorWithHexString(QStringLiteral("#CCCCCCFF")));
    applyPreset(3);
}

QLabel *NewProjectWindow::label(int tag) const
{
    // A label without the property reads as 0 and so cannot match a tag from 5000 up. An unknown
    // tag gives null.
    for (QLabel *candidate : findChildren<QLabel *>())
        if (candidate->property("tag").toInt() == tag) return candidate;
    return nullptr;
}

void NewProjectWindow::setColour(const QColor &colour)
{
    // createProject uses this value; the swatch and the text are only its display. The swatch gets
    // Qt's alpha-first form, so an opaque CCCCCC is written as #ffcccccc.
    m_colour = colour;
    m_colorBtn->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid white; }")
                                  .arg(colour.name(QColor::HexArgb)));
    m_bgColorField->setText(Model::hexStringWithAlphaColor(colour));
}

void NewProjectWindow::applyPreset(int index)
{
    // An index outside the table changes nothing, neither the fields nor the remembered preset.
    if (index < 0 || index >= 4) return;
    const Preset &preset = kPresets[index];
    m_projectSizeField->setText(QLatin1String(preset.title));
    m_widthField->setText(QString::number(preset.width));
    m_heightField->setText(QString::number(preset.height));
    // Choosing preset 0 after preset 3 therefore gives 1080 x 1920 and leaves the 24 in place, as
    // it would any rate typed by hand.
    if (preset.setsRate) m_frameField->setText(QStringLiteral("24"));
    // Remembers the last preset chosen. Typing in the width or height field does not alter it, so
    // it tells where the size started, not what it is now.
    m_videoCreatSizeType = index;
}

void NewProjectWindow::chooseSize()
{
    if (QWidget *focused = focusWidget()) focused->clearFocus();
    ToolMenuView *menu = ToolMenuView::createMenuWithWidth(240, kSizeMenu);
    // The window supplies the rows and receives the choice, so both roles are set before the menu
    // is shown.
    menu->setDatasource(this);
    menu->setDelegate(this);
    menu->setIsOnlyATime(true);
    menu->showFromPoint(QPoint(-115, 30), 1, m_sizeBtn);
    m_sizeMenu = menu;
}

qint64 NewProjectWindow::numberOfLinesInMenuView(ToolMenuView *) { return 4; }

MenuCellConfig NewProjectWindow::configureOfCellIndex(qint64 index, ToolMenuView *)
{
    MenuCellConfig config;
    if (index >= 0 && index < 4) config.title = QLatin1String(kPresets[index].title);
    return config;
}

void NewProjectWindow::selectIndex(qint64 index, bool isSelected, ToolMenuView *)
{
    // Only a call that reports a selection applies a preset; applyPreset does the range check.
    if (isSelected) applyPreset(int(index));
}

void NewProjectWindow::textDidEndEditing(InputField *field) { field->clearFocus(); }

void NewProjectWindow::selectBgColor()
{
    if (QWidget *focused = focusWidget()) focused->clearFocus();
    QColorDialog &panel = SharedColorPanel::shared();
    // The panel is shared and keeps its options between uses, so alpha is switched off on each
    // opening.
    panel.setOption(QColorDialog::ShowAlphaChannel, false);
    panel.setCurrentColor(m_colour);
    GeneralModel::shared().setColorPickerScenario(kColorScenario);
    panel.show();
    panel.raise();
    // Right of the swatch, centred on it.
    const QPoint swatch = m_colorBtn->mapToGlobal(QPoint(m_colorBtn->width() + 10, m_colorBtn->height() / 2));
    // Done after show(), since the frame's height is not known before the panel has a window
    // frame. With the 28 x 22 swatch the target point is 38 right and 11 down from its top left
    // corner; a panel 400 high then starts 200 above that point.
    panel.move(swatch.x(), swatch.y() - panel.frameGeometry().height() / 2);
}

void NewProjectWindow::refuse(const QString &message, QWidget *focusAfter)
{
    // The answer may arrive after the field is gone; the QPointer is null by then and the focus is
    // left alone.
    const QPointer<QWidget> focus(focusAfter);
    WarnAlert::alertWithMessageText(message, tr("Ok"), QString(), QString(), QString(), this, [focus](int) {
        if (focus) focus->setFocus(Qt::OtherFocusReason);
    });
}

void NewProjectWindow::createProject()
{
    const NewProjectCheck check = checkNewProject(
        {m_fileNameField->text(), m_widthField->text(), m_heightField->text(), m_frameField->text()},
        OVQuibletManager::projectsDirectory());
    // A taken name is also a refused one, so this test must come before the general one for its
    // own message to appear.
    if (check.nameTaken) {
        refuse(tr("Project name is taken, please rename the media."), m_fileNameField);
        return;
    }
    if (!check.accepted()) {
        // Indexed by NewProjectCheck::Field, so the order must stay Name, Size, Rate. A bad height
        // puts the focus in the width field too, since both report Size.
        QWidget *const fields[] = {m_fileNameField, m_widthField, m_frameField};
        refuse(check.reason, fields[int(check.field)]);
        return;
    }
    const auto project = m_store.newProectWithName(check.name);
    if (!project) {
        refuse(tr("The project cannot be made."), m_fileNameField);
        return;
    }
    // The panel may deliver a colour in another colour model; the project is given its RGB form.
    project->setBackgroundColor(m_colour.toRgb());
    const QSizeF frame(check.width, check.height);
    project->setVideoSize(frame);
    project->setVideoCreatSizeType(m_videoCreatSizeType);
    project->setScale(scaleForPreview(m_playViewframe.size(), frame));
    project->setFrameRate(check.frameRate);
    // Written now, so the folder holds the project as made even before it opens.
    project->setNeedSave(true);
    // Comes after all the setters, so what is written includes the colour, size, scale and rate.
    project->save();
    // The window may be deleted before the delay runs out, so the lambda captures the store and
    // the project and not the window.
    OVQuibletManager *store = &m_store;
    platform::dispatchMainAfter(kOpenDelayMs, store, [store, project] { store->setCurrentVideo(project); });
    // Must be set before close(), which runs closeEvent, where the flag is read.
    m_isCreateSuccess = true;
    close();
}

void NewProjectWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // A window can receive more than one close event; only the first reports. Closing without
    // creating a project reports false.
    if (std::exchange(m_reported, true)) return;
    if (m_completeHandler) m_completeHandler(m_isCreateSuccess);
}
