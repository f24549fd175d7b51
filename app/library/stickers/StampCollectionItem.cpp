/*
 * Shows one pack at a time and can be handed another at any moment, so a generation counter ties
 * each background icon decode to the pack that asked for it. Setting a pack resets text, opacity
 * and icon at once, and the picture follows when its decode returns to the main thread. A
 * transparent button laid over the labels takes the clicks; it draws the outline and, after a
 * delay, the item announces its current pack through the notification centre.
 */
#include "app/library/stickers/StampCollectionItem.h"

#include "app/library/stickers/StampColors.h"
#include "app/library/stickers/StampManager.h"
#include "app/library/stickers/StampModel.h"
#include "app/library/stickers/StampTitle.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QImageReader>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

const QString StampCollectionItem::kSelectedStampCategory = QStringLiteral("SelectedStampCategory");

namespace {

// Scales while decoding, which spares holding a large picture in full: with a side of 128, a 100 x
// 50 picture is read as 128 x 64. If the size cannot be told beforehand, the picture is read
// unscaled.
QImage readIcon(const QString &path, int side)
{
    QImageReader reader(path);
    // Goes by the data and not the suffix, so a misnamed icon file still decodes.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.isValid()) reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    return reader.read();
}

QString buttonStyle(const QColor &border)
{
    // The border is always 1 pixel wide and only its colour changes. HexArgb keeps the alpha,
    // giving "#00000000" for transparent; the plain name would drop it and draw black.
    return QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; border-radius: 6px; }")
        .arg(border.name(QColor::HexArgb));
}

} // namespace

StampCollectionItem::StampCollectionItem(StampManager &manager, QWidget *parent)
    : QWidget(parent), m_manager(manager)
{
    setFixedSize(kWidth, kHeight);
    m_stampIMView = new QLabel(this);
    m_stampIMView->setObjectName(QStringLiteral("stampIMView"));
    m_stampIMView->setGeometry((kWidth - kIconSize) / 2, 10, kIconSize, kIconSize);
    m_stampIMView->setAlignment(Qt::AlignCenter);
    // The opacity code casts the label's graphics effect to this type without a check, so the
    // effect must stay of this class.
    m_stampIMView->setGraphicsEffect(new QGraphicsOpacityEffect(m_stampIMView));
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLabel->setGeometry(2, 80, kWidth - 4, 24);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    QFont font = m_nameLabel->font();
    font.setPixelSize(11);
    m_nameLabel->setFont(font);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("button"));
    // Covers the whole item, and being created last it lies above both labels, so a click anywhere
    // reaches it.
    m_button->setGeometry(rect());
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QPushButton::clicked, this, &StampCollectionItem::showStampDetails);
    setHighlighted(false);
}

void StampCollectionItem::setRepresentedObject(const std::shared_ptr<StampModel> &pack)
{
    m_pack = pack;
    // Raised even for a null pack, so a decode still running for the previous pack cannot put its
    // icon into the emptied item.
    const quint64 generation = ++m_generation;
    setToolTip(tr("Click for more options"));
    m_nameLabel->setText(pack ? StampTitle::title(*pack) : QString());
    // A pack without a title in the user's language is named by its
    // identifier for assistive tools.
    m_button->setAccessibleName(!pack ? QString() : m_nameLabel->text().isEmpty() ? pack->iden : m_nameLabel->text());
    m_stampIMView->clear();
    m_iconPath.clear();
    m_iconLoading = false;
    if (!pack) return;
    static_cast<QGraphicsOpacityEffect *>(m_stampIMView->graphicsEffect())
        ->setOpacity(m_manager.isLocalCacheStamp(*pack) ? 1.0 : 0.5);
    m_iconPath = shell::InterfaceImage::pathNamed(QStringLiteral("ic_sticker_") + pack->iden);
    if (m_iconPath.isEmpty()) {
        const QString file = m_manager.downLoadheadImagePathWithCategoryName(pack->iden);
        if (QFileInfo(file).isFile()) m_iconPath = file;
    }
    if (m_iconPath.isEmpty()) return;
    m_iconLoading = true;
    const double ratio = devicePixelRatioF();
    // Decodes in device pixels: 64 at a ratio of 2 makes 128. The same ratio is set on the pixmap
    // later, so it still shows at 64.
    const int side = qRound(kIconSize * ratio);
    // The reading step captures copies of the path and side and not the item, because it runs away
    // from the main thread.
    platform::dispatchPictureThenMain(
        this, [path = m_iconPath, side] { return readIcon(path, side); },
        [this, generation, ratio](QImage icon) {
            // A stale result must not touch the loading flag either, as that now belongs to the
            // newer request.
            if (generation != m_generation) return;
            m_iconLoading = false;
            // A picture without size counts as none.
            if (icon.isNull() || icon.width() <= 0 || icon.height() <= 0) {
                // Clearing the path makes an undecodable file look the same to callers as having
                // no icon.
                m_iconPath.clear();
                return;
            }
            QPixmap pixmap = QPixmap::fromImage(icon);
            pixmap.setDevicePixelRatio(ratio);
            m_stampIMView->setPixmap(pixmap);
        });
}

double StampCollectionItem::iconOpacity() const
{
    return static_cast<QGraphicsOpacityEffect *>(m_stampIMView->graphicsEffect())->opacity();
}

void StampCollectionItem::setHighlighted(bool highlighted)
{
    m_button->setStyleSheet(buttonStyle(highlighted ? stamps::accentColor() : QColor(Qt::transparent)));
    m_nameLabel->setStyleSheet(
        QStringLiteral("color: %1;").arg((highlighted ? stamps::accentColor() : stamps::lightGrey()).name()));
}

void StampCollectionItem::showStampDetails()
{
    setHighlighted(true);
    // Tying the timer to this item drops the call if the item is destroyed first. The pack is read
    // when the timer fires, so a pack set within those 200 ms is the one posted.
    QTimer::singleShot(kClickDelayMs, this, [this] {
        platform::NotificationCenter::defaultCenter().postNotification(kSelectedStampCategory, QVariant::fromValue(m_pack));
        setHighlighted(false);
    });
}
