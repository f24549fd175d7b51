/*
 * Builds the details popup in code and fills it from two sources: setDetailInfo writes the texts
 * taken from the cloud record, and setVideoData attaches the project whose cloud state and
 * transfer state are shown. After that, sync notifications for the same project refresh the status
 * line and the buttons through updateStatus. A button press is only passed to the delegate; the
 * panel does not start a transfer, delete or close by itself.
 */
#include "app/cloud/views/CloudFileDetailView.h"

#include "app/cloud/views/CloudDateText.h"
#include "app/model/document/VideoDataManager.h"
#include "app/shell/widgets/PixelFont.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ServiceDates.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

QLabel *makeLabel(QWidget *parent, const QString &name, int pixels, bool bold = false)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = shell::pixelFont(pixels);
    font.setBold(bold);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// An invalid time gives an empty label; without the check the pattern would be filled with the
// meaningless fields of an invalid date.
QString dateText(const QDateTime &when)
{
    if (!when.isValid()) return {};
    return cloudviews::dateText(when, QString::fromLatin1(cloudviews::kCloudDetailDatePattern));
}

} // namespace

CloudFileDetailView::CloudFileDetailView(QWidget *parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("CloudFileDetailView"));
    setAccessibleName(tr("Project Details"));
    // Closing the popup also destroys it, so code that keeps a pointer to it must not use that
    // pointer after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    // The light look of a popover, whatever the window's.
    setStyleSheet(QStringLiteral("CloudFileDetailView { background: #f4f4f4; } QLabel { color: #202020; }"));

    m_nameLabel = makeLabel(this, QStringLiteral("nameLabel"), 14, true);
    m_fileSizeLabel = makeLabel(this, QStringLiteral("fileSizeLabel"), 11);
    m_createdLabel = makeLabel(this, QStringLiteral("createdLabel"), 11);
    m_modifiedLabel = makeLabel(this, QStringLiteral("modifiedLabel"), 11);
    m_cloudStatusLabel = makeLabel(this, QStringLiteral("cloudStatusLabel"), 11);

    // The captions carry their English text as the key of their translation.
    static const char *const captionKeys[] = {QT_TRANSLATE_NOOP("CloudFileDetailView", "Created"),
                                              QT_TRANSLATE_NOOP("CloudFileDetailView", "Modified"),
                                              QT_TRANSLATE_NOOP("CloudFileDetailView", "Status")};
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    QLabel *const values[] = {m_createdLabel, m_modifiedLabel, m_cloudStatusLabel};
    // Row i joins captionKeys[i], kCaptionTags[i] and values[i], so the three arrays must keep the
    // same order and length. Row 0, for example, is "Created" with tag 8000, object name
    // "caption8000" and m_createdLabel.
    for (int i = 0; i < 3; ++i) {
        QLabel *caption = makeLabel(this, QStringLiteral("caption%1").arg(kCaptionTags[i]), 11);
        caption->setProperty("tag", kCaptionTags[i]);
        caption->setText(QCoreApplication::translate("CloudFileDetailView", captionKeys[i]));
        grid->addWidget(caption, i, 0, Qt::AlignRight);
        grid->addWidget(values[i], i, 1);
    }

    m_downloadBtn = new QPushButton(tr("Download"), this);
    m_downloadBtn->setObjectName(QStringLiteral("downloadBtn"));
    m_downloadBtn->setAccessibleName(tr("Download"));
    connect(m_downloadBtn, &QAbstractButton::clicked, this, &CloudFileDetailView::downloadAction);
    m_deleteBtn = new QPushButton(tr("Delete"), this);
    m_deleteBtn->setObjectName(QStringLiteral("deleteBtn"));
    m_deleteBtn->setAccessibleName(tr("Delete"));
    connect(m_deleteBtn, &QAbstractButton::clicked, this, &CloudFileDetailView::delectAtion);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_deleteBtn);
    buttons->addWidget(m_downloadBtn);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->addWidget(m_nameLabel);
    column->addWidget(m_fileSizeLabel);
    column->addSpacing(6);
    column->addLayout(grid);
    column->addSpacing(8);
    column->addLayout(buttons);
    resize(300, 170);

    // The handler captures a bare this, which is why the destructor has to remove the observer.
    // The notification carries a raw pointer, compared with the held project so that transfers of
    // other projects are ignored.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, VideoDataManager::kSyncStatusNotification, [this](const platform::Notification &note) {
            if (m_videoData && note.object.value<VideoDataManager *>() == m_videoData.get()) updateStatus();
        });
}

CloudFileDetailView::~CloudFileDetailView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

QLabel *CloudFileDetailView::caption(int tag) const
{
    // The value labels carry no tag and read as 0, so they do not match the caption tags.
    for (QLabel *label : findChildren<QLabel *>())
        if (label->property("tag").toInt() == tag) return label;
    return nullptr;
}

QString CloudFileDetailView::fileSizeText(qint64 bytes)
{
    // 1610612736 bytes are 1536 MB, which is above 1024 and becomes "1.5G". Exactly 1024 MB stays
    // "1024.0M", since the comparison is strict.
    float size = static_cast<float>(static_cast<double>(bytes) / 1024.0 / 1024.0);
    QString unit = QStringLiteral("M");
    if (size > 1024.0f) {
        size /= 1024.0f;
        unit = QStringLiteral("G");
    }
    return QStringLiteral("Quiblet file -%1%2").arg(static_cast<double>(size), 0, 'f', 1).arg(unit);
}

// Keys absent from the record give empty texts, and an absent size counts as 0 bytes and shows
// "0.0M".
void CloudFileDetailView::setDetailInfo(const QVariantMap &record)
{
    m_detailInfo = record;
    m_nameLabel->setText(record.value(QStringLiteral("project_name")).toString());
    m_fileSizeLabel->setText(fileSizeText(record.value(QStringLiteral("size")).toLongLong()));
    m_createdLabel->setText(
        dateText(platform::dateFromServiceSecondsText(record.value(QStringLiteral("project_created_at")).toString())));
    // The version doubles as the modification time, in seconds since 1970 UTC. It must be a finite
    // number below 1e12 in magnitude before the cast, because converting NaN or a double outside
    // the range of qint64 is undefined; otherwise the label is left empty. A version of 86400
    // stands for 2 January 1970, 00:00 UTC, which dateText then shows in local time.
    bool isNumber = false;
    const double version = record.value(QStringLiteral("version")).toDouble(&isNumber);
    m_modifiedLabel->setText(isNumber && std::isfinite(version) && std::abs(version) < 1e12
                                 ? dateText(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(version), Qt::UTC))
                                 : QString());
}

void CloudFileDetailView::setVideoData(const std::shared_ptr<VideoDataManager> &project)
{
    m_videoData = project;
    updateStatus();
}

void CloudFileDetailView::updateStatus()
{
    // Sync status 0 means no transfer is running. Without a project idle is false, so both buttons
    // are disabled and the status text is empty.
    const bool idle = m_videoData && m_videoData->syncStatus() == 0;
    m_cloudStatusLabel->setText(m_videoData ? m_videoData->cloudStatusStringWithStatus(m_videoData->cloudStatus()) : QString());
    m_downloadBtn->setEnabled(idle);
    m_deleteBtn->setEnabled(idle);
}

void CloudFileDetailView::delectAtion()
{
    if (m_delegate) m_delegate->deleteCloudProject(this);
}

void CloudFileDetailView::downloadAction()
{
    if (m_delegate) m_delegate->downloadProject(this);
}
