/*
 * Shows how an export or a share ended and offers to continue or to open the result. setInfo()
 * keeps the whole map and derives the texts and the state of the open button from it. A press on
 * that button reads the address from the kept map again and passes it through openableUrl() before
 * the opener sees it, so a local file is looked up at the time of the click.
 */
#include "app/export/windows/ShareFinishedView.h"

#include "app/shell/widgets/PixelFont.h"

#include <QtCore/QFileInfo>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

ShareFinishedView::ShareFinishedView(QWidget *parent)
    : QWidget(parent)
    , m_urlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("ShareFinishedView"));
    setAccessibleName(tr("Result"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so. The class selector below keeps the border off the child labels and buttons.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("ShareFinishedView { background: rgb(230, 230, 230); border: 1px solid lightgray; "
                                 "border-radius: 5px; }"));
    m_iconView = new QLabel(this);
    m_iconView->setObjectName(QStringLiteral("iconView"));
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setFont(shell::pixelFont(16));
    m_descriLabel = new QLabel(this);
    m_descriLabel->setObjectName(QStringLiteral("descriLabel"));
    m_descriLabel->setWordWrap(true);
    m_defaultBtn = new QPushButton(tr("Go Over Again"), this);
    m_defaultBtn->setObjectName(QStringLiteral("defaultBtn"));
    m_otherBtn = new QPushButton(tr("Open Video"), this);
    m_otherBtn->setObjectName(QStringLiteral("otherBtn"));
    // Stays disabled until setInfo() brings a map with a "url" key.
    m_otherBtn->setEnabled(false);
    connect(m_defaultBtn, &QPushButton::clicked, this, &ShareFinishedView::pressedDefaultButton);
    connect(m_otherBtn, &QPushButton::clicked, this, &ShareFinishedView::pressedOtherButton);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->addWidget(m_iconView, 0, Qt::AlignHCenter);
    column->addWidget(m_titleLabel, 0, Qt::AlignHCenter);
    column->addWidget(m_descriLabel, 0, Qt::AlignHCenter);
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: darkgray;"));
    line->setAttribute(Qt::WA_StyledBackground);
    column->addWidget(line);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_defaultBtn);
    buttons->addWidget(m_otherBtn);
    column->addLayout(buttons);
    resize(360, 200);
}

void ShareFinishedView::setInfo(const QVariantMap &info)
{
    m_info = info;
    // A missing key reads as false, so an empty map shows the failure texts.
    const bool success = info.value(QStringLiteral("isSuccess")).toBool();
    const QString platform = info.value(QStringLiteral("platform")).toString();
    if (!success) {
        m_titleLabel->setText(tr("Failed"));
        m_descriLabel->setText(tr("Shared failed"));
    } else {
        m_titleLabel->setText(tr("Video Exported!"));
        m_descriLabel->setText(platform == QLatin1String("Local") ? tr("A video copy is saved on your computer.")
                                                                   : tr("Shared successfully to %1").arg(platform));
    }
    // The key's presence alone enables the button; whether the address may be opened is decided on
    // the click.
    m_otherBtn->setEnabled(info.contains(QStringLiteral("url")));
}

QUrl ShareFinishedView::openableUrl(const QVariant &value)
{
    // Takes a QUrl or its text. A bare path such as "/tmp/a.mp4" has no scheme, is therefore no
    // local file URL, and ends as the empty result.
    const QUrl url = value.typeId() == QMetaType::QUrl ? value.toUrl() : QUrl(value.toString());
    // isFile() is false for a folder as well as for a missing file.
    if (url.isLocalFile()) return QFileInfo(url.toLocalFile()).isFile() ? url : QUrl();
    if (url.scheme() == QLatin1String("https") && !url.host().isEmpty()) return url;
    return {};
}

void ShareFinishedView::pressedDefaultButton()
{
    if (m_continueHandler) m_continueHandler();
}

void ShareFinishedView::pressedOtherButton()
{
    const QUrl url = openableUrl(m_info.value(QStringLiteral("url")));
    // A refused address or an empty opener makes the click do nothing.
    if (!url.isEmpty() && m_urlOpener) m_urlOpener(url);
}
