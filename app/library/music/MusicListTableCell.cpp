/*
 * Lays out one music record as a row, with the listen button on the left, the three texts in the
 * middle and the add button on the right. The row plays and adds nothing itself: a click is passed
 * on as a signal carrying the row's own pointer, and the receiver works back through the row's
 * accessors, for example to switch the listen button to its stop image. Hovering is kept in a
 * single flag that the enter and leave events set before asking for a repaint.
 */
#include "app/library/music/MusicListTableCell.h"

#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/PixelFont.h"
#include "app/shell/widgets/StatusButton.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

MusicListTableCell::MusicListTableCell(const MusicRecord &record, QWidget *parent)
    : QWidget(parent)
    , m_record(record)
{
    setObjectName(QStringLiteral("MusicListTableCell"));
    setAccessibleName(record.fileName);
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_Hover);
    m_playButton = new StatusButton(this);
    m_playButton->setObjectName(QStringLiteral("playButton"));
    m_playButton->setNormalImage(shell::InterfaceImage::named(QStringLiteral("btn_listen")));
    m_playButton->setSelectedImage(shell::InterfaceImage::named(QStringLiteral("btn_listen_stop")));
    m_playButton->setIsSelected(false);
    m_playButton->setFixedSize(28, 28);
    m_playButton->setAccessibleName(tr("Listen"));
    m_nameLabel = new QLabel(record.fileName, this);
    m_nameLabel->setFont(shell::pixelFont(13));
    m_artistLabel = new QLabel(record.artist, this);
    m_artistLabel->setFont(shell::pixelFont(11));
    m_durationLabel = new QLabel(durationText(record.duration), this);
    m_durationLabel->setObjectName(QStringLiteral("durationLabel"));
    m_durationLabel->setFont(shell::pixelFont(11));
    for (QLabel *label : {m_nameLabel, m_artistLabel, m_durationLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, label == m_nameLabel ? QColor(Qt::white) : QColor(0xB3, 0xB3, 0xB3));
        label->setPalette(palette);
    }
    m_addButton = new QPushButton(tr("Add"), this);
    m_addButton->setObjectName(QStringLiteral("addButton"));
    m_addButton->setAccessibleName(tr("Add"));
    // A click on this button leaves the keyboard focus where it was.
    m_addButton->setFocusPolicy(Qt::NoFocus);
    connect(m_playButton, &QAbstractButton::clicked, this, [this] { emit playClicked(this); });
    connect(m_addButton, &QPushButton::clicked, this, [this] { emit addClicked(this); });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->addWidget(m_playButton);
    auto *texts = new QVBoxLayout;
    texts->addWidget(m_nameLabel);
    texts->addWidget(m_artistLabel);
    texts->addWidget(m_durationLabel);
    // The stretch of 1 gives the texts all spare width, which keeps the add button at the right
    // edge.
    row->addLayout(texts, 1);
    row->addWidget(m_addButton);
}

QString MusicListTableCell::durationText(double seconds)
{
    // The fraction is cut off, not rounded: 125.9 gives 125 and "02:05". Minutes are not split
    // into hours, so 3725 gives "62:05".
    const int whole = int(seconds);
    return QString::asprintf("%02d:%02d", whole / 60, whole % 60);
}

void MusicListTableCell::paintEvent(QPaintEvent *)
{
    if (!m_hovered) return;
    QPainter painter(this);
    painter.setPen(QPen(QColor(QStringLiteral("#00FFB4")), 2));
    // A 2-point pen reaches 1 point to each side of its line. Inset by 1, the frame covers points
    // 0 to 2 at the edges and is not clipped by the widget.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void MusicListTableCell::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void MusicListTableCell::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}
