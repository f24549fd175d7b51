/*
 * Runs the recording panel: it picks a microphone, starts and stops the recorder, and turns a
 * finished file into an audio layer of the project. recordAction() is both start and stop; between
 * the two a timer drives showRecordDetail(), and the recorder's later callback enters
 * finishRecording(), which moves the file, adds the source and puts playback back. m_timer exists
 * only with the recording look, and finishRecording() relies on that to tell a user's stop from
 * one the recorder made itself. Device choices pass through chooseDevice(), from construction or
 * from the menu.
 */
#include "app/library/record/RecordView.h"

#include "app/library/record/OVAudioRecorder.h"
#include "app/library/record/RecordingFileMove.h"
#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVAudioSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/shell/widgets/ToolMenuView.h"
#include "app/shell/widgets/VolumnCalibView.h"
#include "app/shell/widgets/VolumnView.h"
#include "app/shell/widgets/WarnAlert.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cmath>

const QString RecordView::kPlayOrStopVideoNotification = QStringLiteral("playOrStopVideo");

namespace {

// The panel's fixed layout: one column of 260 px.
constexpr int kPanelWidth = 300;
constexpr int kPanelHeight = 320;
constexpr int kColumnX = 20;
constexpr int kColumnWidth = 260;
constexpr int kFieldHeight = 28;
constexpr int kCornerRadius = 4;
constexpr int kTitlePixels = 12;

const QColor kRecordRed(0xE8, 0x3B, 0x3B);
const QColor kLightGrey(0xD8, 0xD8, 0xD8);
const QColor kPanelGrey(0x3A, 0x3A, 0x3A);

constexpr auto kTagProperty = "tag";
constexpr auto kMenuClosed = "btn_textfiled_menu_b01";
constexpr auto kMenuOpen = "btn_textfiled_menu_b02";

QLabel *taggedText(QWidget *parent, int tag, const char *text, int pixels, const QRect &frame)
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    // Marks the label for the constructor's translation pass; the text set here is the lookup key
    // until then.
    label->setProperty(kTagProperty, tag);
    QFont font = label->font();
    font.setPixelSize(pixels);
    label->setFont(font);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #B4B4B4;"));
    label->setGeometry(frame);
    return label;
}

QString sourceLabelStyle(const QColor &background)
{
    return QStringLiteral("QLabel { background: %1; color: #202020; border-radius: %2px; padding-left: 8px; }")
        .arg(background.name())
        .arg(kCornerRadius);
}

} // namespace

RecordView::RecordView(QWidget *parent, OVQuibletManager *store, OVAudioRecorder *recorder)
    : QWidget(parent)
    , m_store(store ? *store : OVQuibletManager::defaultManager())
    , m_recorder(recorder ? *recorder : OVAudioRecorder::recorder())
{
    setObjectName(QStringLiteral("RecordView"));
    buildViews();
    // The texts of the layout are the keys of their translations.
    for (QLabel *label : findChildren<QLabel *>()) {
        // Labels without a tag read as 0 and fall outside 3000 to 3002, so the time and the device
        // name are left alone.
        const int tag = label->property(kTagProperty).toInt();
        if (tag >= kFirstTextTag && tag <= kLastTextTag) label->setText(tr(label->text().toUtf8().constData()));
    }
    connect(&m_recorder, &OVAudioRecorder::sessionInterrupted, this, [this] {
        m_leftVolumnView->setValue(0);
        m_rightVolumnView->setValue(0);
    });
    setUpFirstDevice();
}

RecordView::~RecordView()
{
    // The menu holds this panel as its delegate; that is cleared first, so menuViewWillRemove()
    // cannot reach a panel that is going away. A menu already deleted has nulled the QPointer.
    if (m_menu) {
        m_menu->setDelegate(nullptr);
        delete m_menu.data();
    }
    // The microphone stays open only while a panel shows it.
    m_recorder.closeSession();
}

void RecordView::buildViews()
{
    setFixedSize(kPanelWidth, kPanelHeight);
    setAutoFillBackground(true);
    QPalette panel = palette();
    panel.setColor(QPalette::Window, kPanelGrey);
    setPalette(panel);
    taggedText(this, 3000, "Microphone", 12, QRect(kColumnX, 18, kColumnWidth, 16));

    m_soundSourceLabel = new QLabel(this);
    m_soundSourceLabel->setObjectName(QStringLiteral("soundSourceLabel"));
    m_soundSourceLabel->setGeometry(kColumnX, 40, kColumnWidth, kFieldHeight);
    m_soundSourceLabel->setStyleSheet(sourceLabelStyle(Qt::white));
    QFont sourceFont = m_soundSourceLabel->font();
    sourceFont.setPixelSize(kTitlePixels);
    m_soundSourceLabel->setFont(sourceFont);

    m_sourceBtn = new StatusButton(this);
    m_sourceBtn->setObjectName(QStringLiteral("sourceBtn"));
    m_sourceBtn->setGeometry(kColumnX + kColumnWidth - kFieldHeight, 40, kFieldHeight, kFieldHeight);
    m_sourceBtn->setNormalImage(shell::InterfaceImage::named(QString::fromLatin1(kMenuClosed)));
    m_sourceBtn->setSelectedImage(shell::InterfaceImage::named(QString::fromLatin1(kMenuOpen)));
    m_sourceBtn->setIsSelected(false);
    connect(m_sourceBtn, &QAbstractButton::clicked, this, &RecordView::chooseSource);

    taggedText(this, 3001, "Input Level", 12, QRect(kColumnX, 90, kColumnWidth, 16));
    m_leftColibView = new VolumnCalibView(this);
    m_leftColibView->setGeometry(kColumnX, 112, kColumnWidth, 6);
    m_leftVolumnView = new VolumnView(this);
    m_leftVolumnView->setObjectName(QStringLiteral("leftVolumnView"));
    m_leftVolumnView->setGeometry(kColumnX, 120, kColumnWidth, 8);
    m_rightVolumnView = new VolumnView(this);
    m_rightVolumnView->setObjectName(QStringLiteral("rightVolumnView"));
    m_rightVolumnView->setGeometry(kColumnX, 132, kColumnWidth, 8);
    m_rightColibVie = new VolumnCalibView(this);
    m_rightColibVie->setGeometry(kColumnX, 142, kColumnWidth, 6);
    m_rightColibVie->setIsDown(true);

    m_timingLabel = new QLabel(QStringLiteral("00:00:00"), this);
    m_timingLabel->setObjectName(QStringLiteral("timingLabel"));
    m_timingLabel->setAlignment(Qt::AlignCenter);
    m_timingLabel->setGeometry((kPanelWidth - 120) / 2, 170, 120, 32);
    QFont timeFont = m_timingLabel->font();
    timeFont.setPixelSize(20);
    timeFont.setStyleHint(QFont::Monospace);
    m_timingLabel->setFont(timeFont);
    m_timingLabel->setStyleSheet(
        QStringLiteral("QLabel { background: #2A2A2A; color: white; border-radius: %1px; }").arg(kCornerRadius));

    m_recordBtn = new QPushButton(this);
    m_recordBtn->setObjectName(QStringLiteral("recordBtn"));
    m_recordBtn->setGeometry((kPanelWidth - 160) / 2, 218, 160, 32);
    // The keyboard focus stays where it was, so Space does not press this button.
    m_recordBtn->setFocusPolicy(Qt::NoFocus);
    QFont titleFont = m_recordBtn->font();
    titleFont.setPixelSize(kTitlePixels);
    m_recordBtn->setFont(titleFont);
    connect(m_recordBtn, &QPushButton::clicked, this, &RecordView::recordAction);

    taggedText(this, 3002, "The project plays while you record. Press Stop to add your voice as an audio layer where the recording started.",
               11, QRect(kColumnX, 262, kColumnWidth, 44));

    changeRecordButtonState(false);
    m_leftVolumnView->setValue(0);
    m_rightVolumnView->setValue(0);
}

void RecordView::setUpFirstDevice()
{
    const QList<AudioCaptureDevice> devices = m_recorder.devices();
    if (devices.isEmpty()) {
        m_recordBtn->setEnabled(false);
        return;
    }
    chooseDevice(devices.first());
}

// Shows the device and opens the session on it. The result of the opening is not read here: after
// a failure the button is still enabled, and the next press gets NotRunning from the recorder,
// which recordAction() turns into the request to choose a microphone.
void RecordView::chooseDevice(const AudioCaptureDevice &device)
{
    m_captureDevice = device;
    m_soundSourceLabel->setText(tr(device.description.toUtf8().constData()));
    m_recorder.exchangeSessionWithAudio(device);
    m_recordBtn->setEnabled(true);
}

// The last field is one digit padded to two, not hundredths: 754 tenths are 75 s with 4 left over,
// giving "01:15:04". Minutes wrap at the hour, so 36,000 tenths show "00:00:00" again.
QString RecordView::timingText(qint32 tenths)
{
    const qint32 seconds = tenths / 10;
    return QString::asprintf("%02d:%02d:%02d", (seconds % 3600) / 60, seconds % 60, tenths % 10);
}

double RecordView::barLevel(float decibels)
{
    const double share = (double(decibels) + 100.0) / 100.0;
    // std::clamp would pass a NaN through. Of ordinary values, -40 dB gives 0.6, and silence at
    // -160 dB gives -0.6, clamped to 0.
    if (std::isnan(share)) return 0;
    return std::clamp(share, 0.0, 1.0);
}

void RecordView::changeRecordButtonState(bool recording)
{
    // The device must not change under a running recording; the recorder refuses a new session
    // then.
    m_sourceBtn->setEnabled(!recording);
    const QColor background = recording ? kLightGrey : kRecordRed;
    const QColor title = recording ? kRecordRed : QColor(Qt::white);
    m_recordBtn->setText(recording ? tr("Stop") : tr("Start Recording"));
    m_recordBtn->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px; }"
                                              "QPushButton:disabled { background: #6A6A6A; color: #B4B4B4; }")
                                   .arg(background.name(), title.name())
                                   .arg(kCornerRadius));
}

void RecordView::recordAction()
{
    // isRecording() holds until the callback has returned, so a second click in that gap lands
    // here again and the recorder ignores it. The idle look comes at once, which also clears
    // m_timer; the name field stays grey until finishRecording().
    if (m_recorder.isRecording()) {
        changeRecordButtonState(false);
        endRecordingLook();
        m_recorder.stopRecording();
        return;
    }
    const auto project = m_store.currentVideo();
    // The recorder can outlive the panel, and its callback comes on a later turn; a null guard
    // drops the result.
    QPointer<RecordView> guard(this);
    const platform::Error error = m_recorder.startRecordScreenWithComplention(
        [guard](const QUrl &file, const platform::Error &finishError) {
            if (guard) guard->finishRecording(file, finishError);
        });
    if (!error.isNull()) {
        // Nothing records: the panel stays idle.
        const QString message = error.domain == OVAudioRecorder::kErrorDomain && error.code == OVAudioRecorder::NotRunning
                                    ? tr("No microphone is ready. Choose a microphone and try again.")
                                    : tr("The recording could not start: %1").arg(error.message());
        WarnAlert::alertWithMessageText(message, tr("OK"), QString(), QString(), QString(), window(), nullptr);
        return;
    }
    // Read before playback starts at the end of this method, since it is where the layer and the
    // playhead will go.
    m_startRecordTime = project ? float(project->currentTime()) : 0.0f;
    changeRecordButtonState(true);
    m_soundSourceLabel->setStyleSheet(sourceLabelStyle(kLightGrey));
    m_recordSecords = 0;
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(kTickMs);
        connect(m_timer, &QTimer::timeout, this, &RecordView::showRecordDetail);
        m_timer->start();
    }
    postPlayOrStop(true);
}

// Deleting the timer and nulling the pointer ends the ticks and marks the panel idle; the levels
// need zeroing because no tick will update them again.
void RecordView::endRecordingLook()
{
    delete m_timer;
    m_timer = nullptr;
    m_timingLabel->setText(QStringLiteral("00:00:00"));
    m_leftVolumnView->setValue(0);
    m_rightVolumnView->setValue(0);
}

void RecordView::showRecordDetail()
{
    // Despite its name the member counts ticks of 0.1 s.
    const qint32 tenths = ++m_recordSecords;
    const qint32 seconds = tenths / 10;
    m_timingLabel->setText(timingText(tenths));
    m_leftVolumnView->setValue(barLevel(m_recorder.peakPowerForChannel(0)));
    m_rightVolumnView->setValue(barLevel(m_recorder.peakPowerForChannel(1)));
    const auto project = m_store.currentVideo();
    if (!project) return;
    // Playback runs on while the user keeps talking past the end.
    const float reach = float(seconds) + m_startRecordTime + 1.0f;
    // With a start at 5 s and 124 ticks, reach is 12 + 5 + 1 = 18 s; a play duration of 15 s grows
    // to 18, a longer one is left as it is. The extra second keeps the end ahead of the elapsed
    // time.
    if (reach > project->playDuration()) project->setPlayDuration(reach);
}

// Takes the recorder's result, however the recording ended. Only the last branch adds a layer, but
// all of them reach the closing lines, because playback was started with the recording and must be
// ended even when nothing was added.
void RecordView::finishRecording(const QUrl &file, const platform::Error &error)
{
    m_soundSourceLabel->setStyleSheet(sourceLabelStyle(Qt::white));
    // A recording the recorder ended itself (its device went) still shows
    // the recording look.
    if (m_timer) {
        changeRecordButtonState(false);
        endRecordingLook();
    }
    const auto project = m_store.currentVideo();
    const QString path = file.toLocalFile();
    // The error comes before the empty URL test: after a write failure the partial file remains at
    // path, and the alert names it.
    if (!error.isNull()) {
        keepRecordingAlert(path, error.message());
    } else if (file.isEmpty()) {
        // Nothing was recorded; the recorder removed the empty file.
    } else if (!project) {
        keepRecordingAlert(path, tr("No project is open."));
    } else {
        QString moved;
        // The two alerts below differ in the path they name: a failed move gives the old place, an
        // unreadable file the new one in moved.
        const platform::Error moveError = RecordingFileMove::moveInto(path, project->projectPath(), &moved);
        std::shared_ptr<OVAudioSource> source;
        if (moveError.isNull()) source = OVAudioSource::initWithFilePath(moved, project->projectContext());
        if (!moveError.isNull()) {
            keepRecordingAlert(path, moveError.message());
        } else if (!source) {
            keepRecordingAlert(moved, tr("The file cannot be read."));
        } else {
            source->setAudioType(OVAudioSource::AudioRecording);
            project->addSource(source);
            source->setStartTime(m_startRecordTime);
            GeneralModel::trackEventWithCategory(QStringLiteral("Effect"), QStringLiteral("Success"),
                                                 QStringLiteral("Effect_Success_Recording_gav3"));
            // Sent after the source is in the project and has its start time, so listeners read a
            // finished layer. The cast to the base pointer decides the type stored in the
            // QVariant, which a receiver must name to get it back.
            platform::NotificationCenter::defaultCenter().postNotification(
                VideoDataManager::kVideoSourcesVariation,
                QVariantMap{{VideoDataManager::kVariationOperationKey, VideoDataManager::kVariationAdd},
                            {VideoDataManager::kVariationSourcesKey,
                             QVariantList{QVariant::fromValue(std::static_pointer_cast<OVSource>(source))}}});
        }
    }
    postPlayOrStop(false);
    if (project) {
        // Follows the stop, so the playhead is set back after playback was told to end; the play
        // duration is reset because showRecordDetail() may have stretched it.
        project->setCurrentTime(m_startRecordTime);
        project->resetPlayDuration();
    }
}

void RecordView::keepRecordingAlert(const QString &path, const QString &reason)
{
    WarnAlert::alertWithMessageText(tr("The recording could not be added. It is kept at %1").arg(path), tr("OK"),
                                    QString(), QString(), reason, window(), nullptr);
}

void RecordView::postPlayOrStop(bool play)
{
    platform::NotificationCenter::defaultCenter().postNotification(kPlayOrStopVideoNotification, play);
}

void RecordView::chooseSource()
{
    m_sourceBtn->setIsSelected(!m_sourceBtn->isSelected());
    if (m_menu) delete m_menu.data();
    // The devices present now; a menu lists them while it is open.
    m_menuDevices = m_recorder.devices();
    m_menu = ToolMenuView::createMenuWithWidth(kMenuWidth, QStringLiteral("RecordSource"));
    // This panel answers the rows from m_menuDevices, taken just above, so indexes keep their
    // meaning even if a device comes or goes while the menu is open.
    m_menu->setDatasource(this);
    m_menu->setDelegate(this);
    m_menu->setIsOnlyATime(true);
    m_menu->showFromPoint(QPoint(-76, m_sourceBtn->height()), 1, m_sourceBtn);
}

qint64 RecordView::numberOfLinesInMenuView(ToolMenuView *)
{
    return m_menuDevices.size();
}

MenuCellConfig RecordView::configureOfCellIndex(qint64 index, ToolMenuView *)
{
    MenuCellConfig config;
    // value() gives a null device for an index out of range, where at() would not allow one.
    const AudioCaptureDevice device = m_menuDevices.value(index);
    config.title = device.description;
    config.leftImage = shell::InterfaceImage::named(QStringLiteral("ic_check_dark"));
    config.leftHighlightImage = shell::InterfaceImage::named(QStringLiteral("ic_check_light"));
    config.isShowOnlyElectLeft = true;
    config.backgroundColor = QColor(243, 243, 243);
    config.titleColor = QColor(0x20, 0x20, 0x20);
    config.isSelected = device == m_captureDevice;
    return config;
}

void RecordView::selectIndex(qint64 index, bool isSelected, ToolMenuView *)
{
    // Reports of a row losing its selection are ignored. The range test is needed because at()
    // accepts valid indexes only.
    if (!isSelected || index < 0 || index >= m_menuDevices.size()) return;
    chooseDevice(m_menuDevices.at(index));
}

// The menu may still be running the code that called this, so its deletion waits for the event
// loop.
void RecordView::menuViewWillRemove(ToolMenuView *menu)
{
    m_sourceBtn->setIsSelected(false);
    // Each opening makes its own menu.
    menu->deleteLater();
}
