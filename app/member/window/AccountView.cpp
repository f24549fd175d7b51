/*
 * Builds the account panel and keeps its avatar, address and storage display in step with the
 * server's member. refreshUI shows the stored avatar and then starts a profile fetch if the last
 * refresh is old enough; accountInfo fills in the address and quota. Replies arrive later, so each
 * callback holds the panel through a QPointer and stops if it is gone. Things the panel leaves to
 * its host go out through send, while logout does its own clean-up before it reports.
 */
#include "app/member/window/AccountView.h"

#include "app/member/MemberClock.h"
#include "app/member/OVMember.h"
#include "app/member/OVServer.h"
#include "app/member/window/MemberAvatar.h"
#include "app/member/window/MemberWindowSettings.h"
#include "app/member/window/OVMailHelper.h"
#include "app/member/window/StorageText.h"
#include "app/shell/widgets/PixelFont.h"
#include "app/shell/widgets/ProgressBarView.h"
#include "platform/foundation/UserDefaults.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

// Holds the time of the last avatar refresh that succeeded. It is written at the end of
// updateMemberInfoIfNeed and removed in logout, together with the picture it describes.
const QString AccountView::kRefreshProfileTimeKey = QStringLiteral("kRefreshProfileTime");

namespace {

constexpr int kAvatarSide = 96;

QImage circular(const QImage &picture)
{
    QImage round(kAvatarSide, kAvatarSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so the corners outside the circle must be cleared
    // first. The clip then has to be set before drawing, because it affects only what is painted
    // afterwards.
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, kAvatarSide, kAvatarSide));
    painter.setClipPath(circle);
    painter.drawImage(QRect(0, 0, kAvatarSide, kAvatarSide),
                      picture.scaled(kAvatarSide, kAvatarSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    return round;
}

// The tag ends up in both the object name and a property: 1601 gives "moreBtn1601".
QPushButton *linkButton(QWidget *parent, qint64 tag, const QString &title)
{
    auto *button = new QPushButton(title, parent);
    button->setObjectName(QStringLiteral("moreBtn%1").arg(tag));
    button->setProperty("tag", tag);
    button->setFlat(true);
    button->setFont(shell::pixelFont(14));
    button->setStyleSheet(QStringLiteral("QPushButton { color: rgb(0, 122, 255); border: none; }"));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The server is kept as a reference, so one passed in must outlive the panel.
AccountView::AccountView(QWidget *parent, OVServer *server)
    : ColorView(parent)
    , m_server(server ? *server : OVServer::server())
{
    setObjectName(QStringLiteral("AccountView"));
    setAccessibleName(tr("Account"));
    m_headImageView = new QLabel(this);
    m_headImageView->setObjectName(QStringLiteral("headImageView"));
    m_headImageView->setFixedSize(kAvatarSide, kAvatarSide);
    m_accountLabel = new QLabel(this);
    m_accountLabel->setObjectName(QStringLiteral("accountLabel"));
    m_accountLabel->setAlignment(Qt::AlignCenter);
    m_progressBar = new ProgressBarView(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setFixedSize(120, 120);
    m_storageLabel = new QLabel(this);
    m_storageLabel->setObjectName(QStringLiteral("storageLabel"));
    m_storageLabel->setAlignment(Qt::AlignCenter);
    m_storageLabel->setTextFormat(Qt::RichText);
    m_logoutBtn = new QPushButton(tr("Logout"), this);
    m_logoutBtn->setObjectName(QStringLiteral("logoutBtn"));
    m_logoutBtn->setFlat(true);
    m_logoutBtn->setFont(shell::pixelFont(16));
    m_logoutBtn->setStyleSheet(QStringLiteral("QPushButton { color: rgb(255, 0, 0); border: none; }"));
    connect(m_logoutBtn, &QPushButton::clicked, this, &AccountView::logout);

    m_moreBtnsView = new QWidget(this);
    m_moreBtnsView->setObjectName(QStringLiteral("moreBtnsView"));
    auto *more = new QVBoxLayout(m_moreBtnsView);
    QPushButton *report = linkButton(m_moreBtnsView, 1601, tr("Submit a Report"));
    QPushButton *help = linkButton(m_moreBtnsView, 1602, tr("Change Email Address"));
    QPushButton *files = linkButton(m_moreBtnsView, 1603, tr("Manage Files Online"));
    connect(report, &QPushButton::clicked, this, &AccountView::sumbitReport);
    connect(help, &QPushButton::clicked, this, &AccountView::accountHelp);
    connect(files, &QPushButton::clicked, this, &AccountView::manageFilesOnline);
    m_termsLabel = new QLabel(tr("Terms of service & Privacy Policy"), m_moreBtnsView);
    m_termsLabel->setObjectName(QStringLiteral("termsLabel"));
    m_termsLabel->setAlignment(Qt::AlignCenter);
    // Lets a press on the text pass to the widgets behind it, so that it reaches mousePressEvent
    // below, which decides between the two links.
    m_termsLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget *widget : std::initializer_list<QWidget *>{report, help, files, m_termsLabel}) more->addWidget(widget);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(m_headImageView, 0, Qt::AlignHCenter);
    column->addWidget(m_accountLabel);
    column->addWidget(m_progressBar, 0, Qt::AlignHCenter);
    column->addWidget(m_storageLabel);
    column->addWidget(m_logoutBtn, 0, Qt::AlignHCenter);
    column->addWidget(m_moreBtnsView);
    column->addStretch(1);
    resize(320, 560);
}

void AccountView::send(unsigned kind, const QVariant &value)
{
    // Without a block the event is dropped, so the host has to set one before it can hear of a
    // logout or a link.
    if (m_eventBlock) m_eventBlock(kind, value);
}

void AccountView::refreshUI()
{
    setColor(Qt::white);
    // The stored picture goes up first, so the panel has an avatar while the profile is being
    // fetched and also when no refresh is due.
    const QImage stored = memberwindow::storedAvatar();
    if (!stored.isNull()) showAvatar(stored);
    updateMemberInfoIfNeed();
}

void AccountView::showAvatar(const QImage &picture)
{
    m_headImageView->setPixmap(QPixmap::fromImage(circular(picture)));
}

void AccountView::accountInfo()
{
    showAccountDetail();
    const auto member = m_server.member();
    if (!member) return;
    QPointer<AccountView> self(this);
    // The arguments are ignored, errors included: showAccountDetail reads the server's member
    // again and draws whatever quota that member holds by then.
    member->fetchCloudInfoWithComplention([self](const std::shared_ptr<OVMember> &, const QVariantMap &, const platform::Error &) {
        if (self) self->showAccountDetail();
    });
}

void AccountView::showAccountDetail()
{
    const auto member = m_server.member();
    if (!member) return;
    // An empty address leaves the label's earlier text in place.
    if (!member->email().isEmpty()) m_accountLabel->setText(member->email());
    const QVariantMap quota = member->cloudInfo();
    // A missing quota entry reads as 0. The byte counts pass through single precision, which keeps
    // 24 significant bits, so 16777217 becomes 16777216 before it is formatted.
    showStorageStatusWithUsed(double(float(quota.value(QStringLiteral("used_storage")).toLongLong())),
                              double(float(quota.value(QStringLiteral("full_storage")).toLongLong())));
}

// Colours the two numbers of the storage text by cutting it apart again. This relies on the text
// starting with `value`. If the text were "1.5 GB of 10 GB" with the numbers "1.5" and "10", the
// rest would be " GB of 10 GB", the second number would be found at 7, and " GB of " and " GB"
// would stay plain.
void AccountView::showStorageStatusWithUsed(double used, double full)
{
    QString value;
    QString fullNumber;
    const QString text = memberwindow::storageText(used, full, &value, &fullNumber);
    const QString rest = text.mid(value.size());
    // Searching for the number together with its unit avoids a match on the same digits elsewhere.
    // If nothing matches, the rest is shown uncoloured.
    const qsizetype at = rest.indexOf(fullNumber + QStringLiteral(" GB"));
    const auto blue = [](const QString &part) {
        // The label renders rich text, so every piece is escaped before it is joined with the
        // markup.
        return QStringLiteral("<span style=\"font-size:16px; color:rgb(0,122,255)\">%1</span>").arg(part.toHtmlEscaped());
    };
    QString html = blue(value);
    if (at >= 0)
        html += rest.left(at).toHtmlEscaped() + blue(fullNumber) + rest.mid(at + fullNumber.size()).toHtmlEscaped();
    else
        html += rest.toHtmlEscaped();
    m_storageLabel->setText(html);
    // Gives assistive tools the plain text instead of the one with span tags.
    m_storageLabel->setAccessibleName(text);
    m_progressBar->setPercent(memberwindow::storageRatio(used, full) * 100.0f, false);
}

void AccountView::updateMemberInfoIfNeed()
{
    auto &defaults = platform::UserDefaults::standard();
    const QVariant stamped = defaults.objectForKey(kRefreshProfileTimeKey);
    // With a stamp of 1000, a call at 1059 returns here and one at 1060 goes on. Without a stamp
    // the refresh is due at once.
    if (stamped.isValid() && MemberClock::now() - stamped.toDouble() < kProfileRefreshSeconds) return;
    const auto member = m_server.member();
    if (!member) return;
    member->invalidOfflineMemberInfo();
    QPointer<AccountView> self(this);
    member->fetchMemberInfoWithHander([self](const std::shared_ptr<OVMember> &asker, const QVariantMap &,
                                             const platform::Error &error) {
        if (!self || !error.isNull() || !asker) return;
        // Each missing level turns into an empty map, so an incomplete profile ends as an empty
        // address and is caught by the check below.
        const QString url = asker->profileData()
                                .value(QStringLiteral("icon_info")).toMap()
                                .value(QStringLiteral("icon_url")).toMap()
                                .value(QStringLiteral("280")).toString();
        if (url.isEmpty()) return;
        // The panel is also the download's context, so the download drops its callback once the
        // panel is destroyed.
        memberwindow::downloadAvatar(url, self->m_server, asker, self, [self](const QImage &picture) {
            if (!self || picture.isNull()) return;
            self->showAvatar(picture);
            self->send(NewAvatar, picture);
            // Stamped only after a picture was stored and shown. A failed fetch or download leaves
            // the old stamp, so the next call tries again.
            platform::UserDefaults::standard().setObject(kRefreshProfileTimeKey, MemberClock::now());
        });
    });
}

void AccountView::logout()
{
    // The clean-up and the event follow even when no member is signed in. The stamp has to go with
    // the file: otherwise a sign-in within 60 seconds would find no stored picture and also skip
    // the refresh.
    if (const auto member = m_server.member()) member->logout();
    memberwindow::removeStoredAvatar();
    // The stamp belongs to the file just removed.
    platform::UserDefaults::standard().removeObjectForKey(kRefreshProfileTimeKey);
    send(SignedOut);
}

void AccountView::accountHelp()
{
    send(ChangeEmail);
}

void AccountView::manageFilesOnline()
{
    const QString site = memberwindow::cloudWebSite();
    if (!site.isEmpty()) send(OpenAddress, site);
}

void AccountView::sumbitReport()
{
    OVMailHelper::newCloudServiceReport();
}

void AccountView::mousePressEvent(QMouseEvent *event)
{
    // The label's geometry is relative to its parent, so the press is first mapped from the panel
    // into that parent.
    const QPoint inMore = m_moreBtnsView->mapFrom(this, event->position().toPoint());
    if (!m_termsLabel->geometry().contains(inMore)) return ColorView::mousePressEvent(event);
    const QString site = memberwindow::cloudWebSite();
    if (site.isEmpty()) return;
    // The halves are those of the whole panel, not of the label: at a width of 320, x = 159 opens
    // the terms and x = 160 the privacy policy.
    const bool left = event->position().x() < width() / 2.0;
    send(OpenAddress, site + (left ? QStringLiteral("/articles/terms_of_service") : QStringLiteral("/articles/privacy_policy")));
}
