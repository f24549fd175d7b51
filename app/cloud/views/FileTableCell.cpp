/*
 * Shows one project as a row. setVideoData fills the row at each binding; after that, signals of
 * the bound project update its duration and background, and sync notices refresh the transfer
 * state. The cloud state and the transfer progress share one band, made by the first
 * refreshCloudStatus that finds the cloud list known, and at most one of them is visible. The
 * picture is painted, not a child widget: loadPicture asks for it and refreshPicture takes it
 * over. The name field acts as a label until setNameFieldEditing opens it for a rename.
 */
#include "app/cloud/views/FileTableCell.h"

#include "app/cloud/OrvoCloudProjectSync.h"
#include "app/cloud/views/CloudDateText.h"
#include "app/cloud/views/CloudViewParts.h"
#include "app/cloud/views/ProjectRowPictures.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/PixelFont.h"
#include "app/shell/widgets/StatusButton.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtGui/QEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

const QString FileTableCell::kDeleteProjectNotification = QStringLiteral("deleteProject");

namespace {

const QColor kHighlightName(0, 255, 180);
const QColor kHoverFrame(34, 255, 166);
const QColor kMenuOpenBackground(74, 74, 74);
const QColor kSecondaryText(170, 170, 170);
constexpr int kMargin = 12;
// 12 + 96 + 10 = 118, so the text starts 10 points right of the picture.
constexpr int kTextLeft = kMargin + FileTableCell::kPictureWidth + 10;
constexpr int kButtonSide = 24;

// Sets both text roles, since a label draws with WindowText and a line edit with Text.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

} // namespace

FileTableCell::FileTableCell(OVQuibletManager &store, OVServer &server, ProjectRowPictures &pictures, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_server(server)
    , m_pictures(pictures)
{
    setObjectName(QStringLiteral("FileListCell"));
    setAttribute(Qt::WA_Hover);
    buildViews();
    // Notices for other projects arrive here too, so the sender is matched by pointer. The null
    // test comes first because an object of another type converts to null, which would match an
    // unbound row.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, VideoDataManager::kSyncStatusNotification, [this](const platform::Notification &note) {
            if (m_project && note.object.value<VideoDataManager *>() == m_project.get()) refreshCloudStatus();
        });
}

FileTableCell::~FileTableCell()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void FileTableCell::buildViews()
{
    m_fileNameLabel = new InputField(this);
    m_fileNameLabel->setObjectName(QStringLiteral("fileNameLabel"));
    m_fileNameLabel->setAccessibleName(tr("Project Name"));
    m_fileNameLabel->setFrame(false);
    m_fileNameLabel->setFieldDelegate(this);
    setNameFieldEditing(false);

    m_dateLabel = cloudviews::makeLabel(this, QStringLiteral("dateLabel"), 11, kSecondaryText);
    m_durationLabel = cloudviews::makeLabel(this, QStringLiteral("durationLabel"), 11, kSecondaryText);

    m_editBtn = new StatusButton(this);
    m_editBtn->setObjectName(QStringLiteral("editBtn"));
    m_editBtn->setNormalImage(shell::InterfaceImage::named(QStringLiteral("btn_more_rec01")));
    m_editBtn->setSelectedImage(shell::InterfaceImage::named(QStringLiteral("btn_more_rec02")));
    m_editBtn->setIsSelected(false);
    m_editBtn->setToolTip(tr("More"));
    m_editBtn->setAccessibleName(tr("More"));
    connect(m_editBtn, &QAbstractButton::clicked, this, &FileTableCell::editProject);

}

void FileTableCell::ensureStateBand()
{
    // Made only once the cloud list is known: until then rows have no band.
    if (m_cloudStatusView) return;
    m_cloudStatusView = new QWidget(this);
    m_cloudStatusView->setObjectName(QStringLiteral("cloudStatusView"));
    m_cloudStatusIcon = new QLabel(m_cloudStatusView);
    m_cloudStatusIcon->setObjectName(QStringLiteral("cloudStatusIcon"));
    m_cloudStatusIcon->setGeometry(0, 2, 16, 16);
    m_cloudStatusIcon->setScaledContents(true);
    m_cloudStatusLabel = cloudviews::makeLabel(m_cloudStatusView, QStringLiteral("cloudStatusLabel"), 11, kSecondaryText);
    // Both views start hidden; refreshCloudStatus, which calls this, then shows the one that fits.
    m_cloudStatusView->hide();

    m_syncStatusView = new QWidget(this);
    m_syncStatusView->setObjectName(QStringLiteral("syncStatusView"));
    m_syncStatusLabel = cloudviews::makeLabel(m_syncStatusView, QStringLiteral("syncStatusLabel"), 11, kSecondaryText);
    m_cancelBtn = cloudviews::makeCancelButton(m_syncStatusView, QStringLiteral(
        "QPushButton { color: lightgray; border: 1px solid lightgray; border-radius: 5px; background: transparent; }"));
    connect(m_cancelBtn, &QAbstractButton::clicked, this, &FileTableCell::cancelSync);
    m_syncStatusView->hide();
    // The row may have had its last resize before the band existed, so the band is placed here
    // once.
    layoutStateBand();
}

void FileTableCell::layoutStateBand()
{
    if (!m_cloudStatusView) return;
    // In a row 300 wide the band spans 12 to 288, so it is 276 wide. The progress text then gets
    // 212 and Cancel starts at 218, which leaves a gap of 6.
    const QRect band(kMargin, 80, std::max(0, width() - 2 * kMargin), kStateBandHeight);
    m_cloudStatusView->setGeometry(band);
    m_cloudStatusLabel->setGeometry(22, 0, band.width() - 22, kStateBandHeight);
    m_syncStatusView->setGeometry(band);
    m_syncStatusLabel->setGeometry(0, 0, band.width() - 64, kStateBandHeight);
    m_cancelBtn->setGeometry(band.width() - 58, 1, 58, kStateBandHeight - 2);
}

void FileTableCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    // At a width of 300 this is 300 - 118 - 24 - 24 = 134: the text ends at 252 and the button
    // starts at 264, one margin further on.
    const int textWidth = std::max(0, w - kTextLeft - kButtonSide - 2 * kMargin);
    m_fileNameLabel->setGeometry(kTextLeft, 8, textWidth, 22);
    m_dateLabel->setGeometry(kTextLeft, 32, textWidth, 16);
    m_durationLabel->setGeometry(kTextLeft, 50, textWidth, 16);
    m_editBtn->setGeometry(w - kMargin - kButtonSide, 8, kButtonSide, kButtonSide);
    layoutStateBand();
}

QRect FileTableCell::pictureRect() const
{
    return QRect(kMargin, 10, kPictureWidth, kPictureHeight);
}

void FileTableCell::setVideoData(const std::shared_ptr<VideoDataManager> &project)
{
    // A rename under way belongs to the project the row showed.
    if (m_renaming) endRename(false);
    // Without this a reused row would still react to the project it showed before. On the first
    // binding the connections are empty and nothing happens.
    disconnect(m_durationConnection);
    disconnect(m_colourConnection);
    m_project = project;
    // Dropped so that the last project's picture cannot appear under the new name, and so that
    // loadPicture will ask for a new one.
    m_picture = QImage();
    if (!project) {
        update();
        return;
    }
    m_durationConnection = connect(project.get(), &VideoDataManager::playDurationChanged, this,
                                   &FileTableCell::showDuration);
    m_colourConnection =
        connect(project.get(), &VideoDataManager::backgroundColorChanged, this, [this] { update(); });
    setIsHighlight(project == m_store.currentVideo());
    m_fileNameLabel->setText(project->projectName());
    m_dateLabel->setText(cloudviews::dateText(project->modifyDate(), QString::fromLatin1(cloudviews::kProjectListDatePattern)));
    showDuration();
    refreshPicture();
    refreshCloudStatus();
    update();
}

void FileTableCell::showDuration()
{
    if (m_project) m_durationLabel->setText(GeneralModel::timeStringWithSeconds(m_project->playDuration()));
}

void FileTableCell::setIsHighlight(bool highlight)
{
    m_isHighlight = highlight;
    showName();
}

void FileTableCell::showName()
{
    QFont font = shell::pixelFont(13);
    font.setBold(m_isHighlight);
    m_fileNameLabel->setFont(font);
    // During a rename the field has its own colours, black on white, so only the font changes;
    // endRename calls this again once the flag is down.
    if (!m_renaming) setTextColour(m_fileNameLabel, m_isHighlight ? kHighlightName : QColor(Qt::white));
}

void FileTableCell::loadPicture()
{
    // Runs after every layout of the list, so a row that already has its picture does not ask
    // again.
    if (m_project && m_picture.isNull()) m_pictures.request(m_project);
}

void FileTableCell::refreshPicture()
{
    const QImage picture = m_project ? m_pictures.picture(m_project.get()) : QImage();
    // Compares the identity of the images, not their pixels. Two null images have the same key, so
    // a row that stays without a picture is not repainted.
    if (picture.cacheKey() == m_picture.cacheKey()) return;
    m_picture = picture;
    update(pictureRect());
}

void FileTableCell::refreshCloudStatus()
{
    if (!m_project) return;
    if (!GeneralModel::shared().isGetSyncCloudStatus()) {
        // A band made earlier is hidden again, as the row height without the cloud list has no
        // room for it. A row that never had one has nothing to hide.
        if (m_cloudStatusView) {
            m_syncStatusView->hide();
            m_cloudStatusView->hide();
        }
        return;
    }
    ensureStateBand();
    const int sync = m_project->syncStatus();
    // Zero means no transfer: the cloud state shows and the more button works. Any other value
    // swaps in the progress and Cancel and turns the more button off, so no menu can be opened
    // from it meanwhile.
    m_cloudStatusView->setVisible(sync == 0);
    m_syncStatusView->setVisible(sync != 0);
    m_editBtn->setEnabled(sync == 0);
    int cloud = m_project->cloudStatus();
    // Status 0 borrows both the icon and the text of status 1.
    if (cloud == 0) cloud = 1;
    m_cloudStatusIcon->setPixmap(QPixmap::fromImage(shell::InterfaceImage::named(m_project->clousStatusIconWithStatus(cloud))));
    m_cloudStatusLabel->setText(m_project->cloudStatusStringWithStatus(cloud));
    if (sync != 0) {
        // 1 is an upload; any other value that gets here counts as a download.
        const QString verb = sync == 1 ? tr("Uploading...") : tr("Download...");
        // The fraction is cut, not rounded: a progress of 0.256 shows as "Uploading...25%".
        m_syncStatusLabel->setText(QStringLiteral("%1%2%").arg(verb).arg(int(m_project->progress() * 100)));
    }
}

void FileTableCell::cancelSync()
{
    if (!m_project) return;
    // The row's views are left alone here; they change when a sync notice next reaches
    // refreshCloudStatus.
    if (const auto job = m_project->syncModel()) job->cancelSync();
}

void FileTableCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Painted from back to front: the menu ground, the picture box, then the hover frame over
    // both.
    if (m_menu) painter.fillRect(rect(), kMenuOpenBackground);
    if (m_project) {
        const QRect box = pictureRect();
        painter.fillRect(box, m_project->backgroundColor());
        if (!m_picture.isNull()) {
            // The picture is fitted whole: 1920 x 1080 becomes 96 x 54 in the 96 x 60 box, and the
            // project's background colour shows in the 3 points above and below it.
            QSize shown = m_picture.size().scaled(box.size(), Qt::KeepAspectRatio);
            QRect target(QPoint(), shown);
            target.moveCenter(box.center());
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, m_picture);
        }
    }
    // The more button stays selected while its menu is open, and the frame gives way to the menu
    // ground for that time.
    if (m_isEnter && !m_editBtn->isSelected()) {
        painter.setPen(QPen(kHoverFrame, 2));
        painter.setBrush(Qt::NoBrush);
        // A 2-point pen is centred on its line, so the inset of 1 keeps its full width inside the
        // row.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void FileTableCell::mousePressEvent(QMouseEvent *event)
{
    // A press during a rename must not open the project, so it goes to the base class like any
    // other button's.
    if (event->button() != Qt::LeftButton || m_renaming) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (m_delegate) m_delegate->cellClicked(this);
}

void FileTableCell::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_isEnter = true;
    update();
}

void FileTableCell::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_isEnter = false;
    update();
}

void FileTableCell::setNameFieldEditing(bool editing)
{
    m_fileNameLabel->setReadOnly(!editing);
    m_fileNameLabel->setFocusPolicy(editing ? Qt::StrongFocus : Qt::NoFocus);
    // While the field only shows the name, presses pass through it to the row, so clicking the
    // name opens the project too. During a rename the field takes them itself.
    m_fileNameLabel->setAttribute(Qt::WA_TransparentForMouseEvents, !editing);
    QPalette palette = m_fileNameLabel->palette();
    palette.setColor(QPalette::Base, editing ? QColor(Qt::white) : QColor(Qt::transparent));
    // Outside a rename this must give the same colours as showName.
    palette.setColor(QPalette::Text, editing ? QColor(Qt::black) : (m_isHighlight ? kHighlightName : QColor(Qt::white)));
    m_fileNameLabel->setPalette(palette);
    m_fileNameLabel->setAutoFillBackground(editing);
}
