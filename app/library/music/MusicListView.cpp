/*
 * Scans for music, shows the result as rows and previews or adds the file of a clicked row. A scan
 * starts from a delayed first call or the prompt's button, runs in the library object and comes
 * back through showRecords, which replaces the old rows. The preview's voice, its row and the
 * polling timer change together: play sets them and stopPreview clears them, so other code ends a
 * preview only through stopPreview. A shared notification keeps separate lists from previewing at
 * the same time.
 */
#include "app/library/music/MusicListView.h"

#include "app/library/music/MusicListTableCell.h"
#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVAudioSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/widgets/BusySpinner.h"
#include "app/shell/widgets/CustomAlertView.h"
#include "app/shell/widgets/PixelFont.h"
#include "app/shell/widgets/StatusButton.h"
#include "app/sound/SoundEngine.h"
#include "app/sound/SoundVoice.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

const QString MusicListView::kOtherPlayNotification = QStringLiteral("otherPlayNotification");

namespace {

constexpr int kVoiceWatchMs = 100;

} // namespace

MusicListView::MusicListView(QWidget *parent, OVQuibletManager *store, SoundEngine *engine)
    : QWidget(parent)
    , m_store(store ? *store : OVQuibletManager::defaultManager())
    , m_engine(engine ? *engine : SoundEngine::shared())
{
    setObjectName(QStringLiteral("MusicListView"));
    setAccessibleName(tr("Music"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // This stretch stays the last item of the layout and pushes the rows to the top; showRecords
    // inserts in front of it.
    m_rowsLayout->addStretch(1);
    // The scroll area takes ownership of m_rows, which was made without a parent.
    scroll->setWidget(m_rows);
    column->addWidget(scroll, 1);

    m_spinner = new BusySpinner(this);
    m_spinner->setProgressColor(Qt::white);
    m_spinner->setFixedSize(32, 32);
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("countLabel"));
    m_countLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addWidget(m_countLabel);
    m_spinner->hide();
    m_countLabel->hide();

    m_promptView = new QWidget(this);
    m_promptView->setObjectName(QStringLiteral("promptView"));
    auto *prompt = new QVBoxLayout(m_promptView);
    auto *title = new QLabel(tr("Audio File Not Found"), m_promptView);
    title->setFont(shell::pixelFont(15));
    auto *tips = new QLabel(tr("Tips: Add music from computer to your music folder, and use these audios in Quiblet."),
                            m_promptView);
    tips->setWordWrap(true);
    for (QLabel *label : {title, tips}) {
        label->setAlignment(Qt::AlignCenter);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
    }
    auto *gotIt = new QPushButton(tr("Got it"), m_promptView);
    gotIt->setObjectName(QStringLiteral("gotItButton"));
    gotIt->setStyleSheet(QStringLiteral("QPushButton { background: rgb(0, 255, 160); border-radius: 18px; padding: 8px 30px; }"));
    connect(gotIt, &QPushButton::clicked, this, &MusicListView::reloadData);
    prompt->addWidget(title);
    prompt->addWidget(tips);
    prompt->addWidget(gotIt, 0, Qt::AlignHCenter);
    column->addWidget(m_promptView);
    m_promptView->hide();

    // Runs only during a preview: play starts it and stopPreview stops it.
    m_voiceWatch = new QTimer(this);
    m_voiceWatch->setInterval(kVoiceWatchMs);
    connect(m_voiceWatch, &QTimer::timeout, this, &MusicListView::checkVoice);
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kOtherPlayNotification, [this](const platform::Notification &note) {
            // Another preview, or the project starting to play (no object).
            if (!m_voice) return;
            // The list also hears its own posting from play, where the object equals m_voice and
            // the preview goes on. Another voice, or no voice at all, stops it.
            const auto other = note.object.value<std::shared_ptr<SoundVoice>>();
            if (!other || other != m_voice) stopPreview();
        });
    // With this view as context, the call is dropped if the view is destroyed before the delay is
    // over.
    QTimer::singleShot(kScanDelayMs, this, &MusicListView::reloadData);
}

MusicListView::~MusicListView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The rows are child widgets and still exist here, so stopPreview can reach the playing row's
    // button. Without this call the engine would be left with the voice.
    stopPreview();
}

void MusicListView::reloadData()
{
    m_scanning = true;
    m_promptView->hide();
    m_spinner->show();
    m_spinner->startAnimation();
    m_countLabel->setText(QStringLiteral("0"));
    m_countLabel->show();
    // Capturing the bare view pointer works because m_library is a member: it dies with the view,
    // and a load whose library is gone calls neither function.
    m_library.load([this](int read) { m_countLabel->setText(QString::number(read)); },
                   [this](const std::vector<MusicRecord> &records) { showRecords(records); });
}

void MusicListView::showRecords(const std::vector<MusicRecord> &records)
{
    m_scanning = false;
    m_spinner->stopAnimation();
    m_spinner->hide();
    m_countLabel->hide();
    // Has to come before the rows are dropped, as it resets the button of m_playingCell, which
    // points to one of them.
    stopPreview();
    for (MusicListTableCell *cell : m_cells) cell->deleteLater();
    m_cells.clear();
    for (const MusicRecord &record : records) {
        auto *cell = new MusicListTableCell(record, m_rows);
        connect(cell, &MusicListTableCell::playClicked, this, &MusicListView::play);
        connect(cell, &MusicListTableCell::addClicked, this, &MusicListView::add);
        // The index is that of the stretch, so rows keep the order of the records. Old rows
        // waiting for deleteLater may still be counted: with three of them and the stretch,
        // count() is 4 and the first new row goes in at 3, after the old ones.
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, cell);
        m_cells.push_back(cell);
    }
    m_promptView->setVisible(records.empty());
    ++m_scansShown;
}

void MusicListView::play(MusicListTableCell *cell)
{
    // Read before stopPreview, which clears m_playingCell. A click on the row already playing
    // therefore only stops it; a click on another row moves the preview there.
    const bool wasPlaying = cell == m_playingCell;
    stopPreview();
    if (wasPlaying) return;
    m_voice = std::make_shared<SoundVoice>(cell->record().path, 0.0, 1.0, 1.0f);
    m_playingCell = cell;
    cell->playButton()->setIsSelected(true);
    m_engine.addVoice(m_voice);
    m_voiceWatch->start();
    // Every other preview stops its own.
    platform::NotificationCenter::defaultCenter().postNotification(kOtherPlayNotification, QVariant::fromValue(m_voice));
}

// Does no harm when nothing is playing, so callers need not check first.
void MusicListView::stopPreview()
{
    if (m_voice) m_engine.removeVoice(m_voice);
    m_voice.reset();
    m_voiceWatch->stop();
    if (m_playingCell) m_playingCell->playButton()->setIsSelected(false);
    m_playingCell = nullptr;
}

void MusicListView::checkVoice()
{
    // Only this list's own voice ends its row's preview (an unreadable
    // file ends at its first mix).
    if (m_voice && m_voice->isFinished()) stopPreview();
}

void MusicListView::removeFromSuperview()
{
    stopPreview();
    hide();
    // The list has no owner after this, so the caller must keep or delete it.
    setParent(nullptr);
}

void MusicListView::add(MusicListTableCell *cell)
{
    QPushButton *button = cell->addButton();
    button->setEnabled(false);
    // The button is the timer's context: if a new scan deletes the row within the second, the call
    // is dropped instead of reaching a dead button. The rest applies even when nothing could be
    // added.
    QTimer::singleShot(kAddRestMs, button, [button] { button->setEnabled(true); });
    const auto project = m_store.currentVideo();
    if (!project) return;
    auto source = OVAudioSource::initWithFilePath(cell->record().path, project->projectContext());
    // A file that yields no source ends here, with no notification and no success message.
    if (!source) return;
    source->setAudioType(1);
    project->addSource(source);
    // Cast to the base type first, because a QVariant hands a shared pointer back only as the
    // exact type stored, and SourceLibraryView posts OVSource pointers as well.
    VideoDataManager::postSourcesVariation(VideoDataManager::kVariationAdd,
                                           {QVariant::fromValue(std::static_pointer_cast<OVSource>(source))});
    GeneralModel::trackEventWithCategory(QStringLiteral("Effect"), QStringLiteral("Success"),
                                         QStringLiteral("Effect_Success_Music_gav3"));
    CustomAlertView::alertViewWithMessage(tr("Added successfully!"), this);
}
