// The member window's e-mail verification: the check after a sign-in, the
// registration and new-address overlays, the invalid-address bar, the
// re-check, the resend, the address change and the support mail.

#include "app/member/window/OrvoMemberWindowController.h"

#include "app/member/MemberInfo.h"
#include "app/member/OVMember.h"
#include "app/member/OVServer.h"
#include "app/member/window/MemberWindowSettings.h"
#include "app/member/window/OVMailHelper.h"
#include "app/shell/widgets/CustomAlertView.h"
#include "app/shell/widgets/WarnAlert.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QSysInfo>
#include <QtCore/QVersionNumber>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

// Posted by verificationMyAccount() once the fetched record shows a confirmed address that hasn't
// bounced and no other address waiting.
const QString OrvoMemberWindowController::kEmailVerificationSuccessNotification =
    QStringLiteral("EmailVerificationSuccess");

namespace {

QString localized(const char *key)
{
    return QCoreApplication::translate("Localizable", key);
}

const QString kUnconfirmedEmail = QStringLiteral("unconfirmed_email");
const QString kUnconfirmedInfo = QStringLiteral("unconfirmed_email_info");
const QString kEmailRequired = QStringLiteral("Email is required. Please enter a valid email address");

} // namespace

// The anchored pattern must match the whole text, so a blank before or after the address fails.
// The host needs at least one dot, and its last label must be 2 to 4 letters, such as "com" or
// "info".
bool OrvoMemberWindowController::stringIsValidEmail(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Z0-9a-z\\._%+-]+@([A-Za-z0-9-]+\\.)+[A-Za-z]{2,4}")));
    return pattern.match(text).hasMatch();
}

QDateTime OrvoMemberWindowController::UTCDate(const QString &text)
{
    return MemberInfo::dateFromServiceText(text);
}

// Fetches the member's record and picks one of three outcomes: the invalid-address bar for a
// bounced address, nothing for a confirmed one, and the registration overlay for one still
// waiting. A failed fetch shows nothing.
void OrvoMemberWindowController::emailVerified()
{
    // Counts each call, including those that stop below because nobody is signed in.
    ++m_emailChecks;
    // Cleared before the request, so a failed fetch or a record without "freeze_at" can't leave
    // the date of an earlier check in the bar.
    m_invalidEmailExpireDate.clear();
    const std::shared_ptr<OVMember> member = m_server->member();
    if (!member) return;
    // The reply may arrive after the window controller is gone; the guarded pointer is then null
    // and the handler stops.
    QPointer<OrvoMemberWindowController> self(this);
    member->fetchMemberInfoWithHander([self](const std::shared_ptr<OVMember> &answered, const QVariantMap &,
                                             const platform::Error &error) {
        if (!self || !error.isNull() || !answered) return;
        setMemberInfoChecked(true);
        const QVariantMap info = answered->memberInfo();
        if (info.contains(QStringLiteral("freeze_at"))) {
            const QDateTime freeze = UTCDate(info.value(QStringLiteral("freeze_at")).toString());
            const QDateTime now = UTCDate(info.value(QStringLiteral("current_time")).toString());
            // The deadline is compared with the service's own "current_time" from the same record,
            // so a wrong clock on this computer doesn't matter. Only a deadline still ahead is
            // kept, as a local date; otherwise the bar falls back to its text without a date.
            if (freeze.isValid() && now.isValid() && freeze > now)
                self->m_invalidEmailExpireDate = freeze.toLocalTime().toString(QStringLiteral("yyyy/MM/dd"));
        }
        // Tested before the confirmed state, because an address that was confirmed once and
        // bounces now must still lead to the warning.
        if (MemberInfo::bounced(info)) {
            const QVariant newer = info.value(kUnconfirmedInfo);
            // A newer address that hasn't bounced itself is still waiting for its confirmation, so
            // the code goes on to the overlay for it. With no such record, or with a bounced one,
            // the bar asks for another address.
            if (newer.typeId() != QMetaType::QVariantMap || MemberInfo::bounced(newer.toMap())) {
                self->showEmailVerifiedPromptWithVerifiedType(1);
                return;
            }
        } else if (MemberInfo::confirmed(info)) {
            return;
        }
        // The address waiting for confirmation is named first; the registered one is used only
        // when none is waiting.
        const QString unconfirmed = info.value(kUnconfirmedEmail).toString();
        self->completeRegistration(unconfirmed.isEmpty() ? MemberInfo::email(info) : unconfirmed);
    });
}

// Shows the one verification overlay with new texts. It needs a signed-in member and a list to
// cover, and does nothing without either.
void OrvoMemberWindowController::showOverlay(const QString &title, const QString &line1, const QString &line2)
{
    if (!m_server->member() || !m_cloudFileListView) return;
    // Created and connected once, then reused: connecting again on each call would make one click
    // run its slot several times.
    if (!m_emailVerifiedView) {
        m_emailVerifiedView = new EmailVerifiedView(m_cloudFileListView);
        connect(m_emailVerifiedView->verifiedBtn(), &QPushButton::clicked, this,
                &OrvoMemberWindowController::verificationMyAccount);
        connect(m_emailVerifiedView->resetEmailBtn(), &QPushButton::clicked, this,
                &OrvoMemberWindowController::resendNewLink);
        connect(m_emailVerifiedView->gotItBtn(), &QPushButton::clicked, this,
                &OrvoMemberWindowController::exitEmailVerified);
    }
    m_emailVerifiedView->setTexts(title, line1, line2);
    // The overlay is a child of the list, so the list's own rect() covers it exactly; it is set at
    // each showing because the list may have changed size since the last one.
    m_emailVerifiedView->setGeometry(m_cloudFileListView->rect());
    m_emailVerifiedView->show();
    // The prompt bar has the same parent, so the overlay must be raised to lie above it.
    m_emailVerifiedView->raise();
}

void OrvoMemberWindowController::completeRegistration(const QString &address)
{
    // The address goes in after translation, so a translated sentence may put "%@" wherever its
    // grammar needs it.
    showOverlay(localized("One More Step to Complete Your Registration"),
                localized("A verification email has been sent to %@.").replace(QStringLiteral("%@"), address),
                localized("Please check the verification link to complete your registration."));
}

void OrvoMemberWindowController::verifiedEmail(const QString &address)
{
    showOverlay(localized("Verify Your Email Address"),
                localized("We have sent a verification link to %@.").replace(QStringLiteral("%@"), address),
                localized("Please click the link in the email to complete verification process."));
}

void OrvoMemberWindowController::closeEmailVerified()
{
    delete m_emailVerifiedView;
}

// Trades the overlay for the type 0 bar, whose click opens the overlay again, so the reminder
// stays within reach.
void OrvoMemberWindowController::exitEmailVerified()
{
    closeEmailVerified();
    showEmailVerifiedPromptWithVerifiedType(0);
}

void OrvoMemberWindowController::placePrompt()
{
    if (!m_promptView) return;
    QWidget *list = m_promptView->parentWidget();
    // Centres the bar across the list and keeps it kBottomMargin above the lower edge. Without a
    // parent, `bottom` is height plus margin, so y comes to 0 and x to minus half the width.
    const int x = list ? (list->width() - VerifiedPromptView::kSize.width()) / 2 : -VerifiedPromptView::kSize.width() / 2;
    const int bottom = list ? list->height() : VerifiedPromptView::kSize.height() + VerifiedPromptView::kBottomMargin;
    m_promptView->move(x, bottom - VerifiedPromptView::kBottomMargin - VerifiedPromptView::kSize.height());
}

void OrvoMemberWindowController::showEmailVerifiedPromptWithVerifiedType(int kind)
{
    if (!m_cloudFileListView) return;
    // One bar serves both kinds; a later call only changes its text, arrow and stored kind.
    if (!m_promptView) {
        m_promptView = new VerifiedPromptView(m_cloudFileListView);
        m_promptView->setClickBlock([this] { onClickEmailVerifiedPrompt(); });
    }
    placePrompt();
    m_promptView->show();
    m_promptView->raise();
    // onClickEmailVerifiedPrompt() reads this kind to decide what a click does, so it must change
    // together with the text.
    m_currentVerificationType = kind;
    // Hidden first because the bar is reused: an arrow left from a dated warning would otherwise
    // stay beside a text that has none.
    m_promptView->arrowRightView()->hide();
    if (kind == 1 && !m_invalidEmailExpireDate.isEmpty()) {
        m_promptView->arrowRightView()->show();
        m_promptView->setText(localized("Invalid email address. Your Orvo Cloud account will be deactivated on %@.")
                                  .replace(QStringLiteral("%@"), m_invalidEmailExpireDate),
                              Qt::black, m_invalidEmailExpireDate);
    } else if (kind == 1) {
        m_promptView->setText(localized("Invalid email address.Your Orvo Cloud account will be deactivated soon."),
                              Qt::red);
    } else if (kind == 0) {
        m_promptView->setText(localized("Please check your mailbox to complete the verification process."), Qt::black);
    }
}

// Answers a click on the bar by its kind. Kind 0 reopens the registration overlay; any other kind
// asks for a new address, naming the deadline when one is known.
void OrvoMemberWindowController::onClickEmailVerifiedPrompt()
{
    const std::shared_ptr<OVMember> member = m_server->member();
    if (m_currentVerificationType == 0) {
        const QVariantMap info = member ? member->memberInfo() : QVariantMap();
        const QString unconfirmed = info.value(kUnconfirmedEmail).toString();
        // Without a member the address is empty, but showOverlay() then returns early and nothing
        // appears.
        completeRegistration(unconfirmed.isEmpty() ? MemberInfo::email(info) : unconfirmed);
    } else if (!m_invalidEmailExpireDate.isEmpty()) {
        addressAlert(localized("This is an invalid email address. Your Orvo Cloud account will be deactivated on %@. "
                               "Please change and verify your email address.")
                         .replace(QStringLiteral("%@"), m_invalidEmailExpireDate),
                     {localized("Confirm"), localized("Remind me later")}, QSize(270, 24));
    } else {
        // The three buttons matter: addressAlert() takes the second of three as the request to
        // write to support.
        addressAlert(localized("Please provide us with a valid email address in order to continue using our service."),
                     {localized("Confirm"), localized("Contact us"), localized("Cancel")}, QSize(270, 24));
    }
}

void OrvoMemberWindowController::changeEmailAlert()
{
    addressAlert(localized("If you no longer have access to the email you registered, please replace it with a new one."),
                 {localized("Confirm"), localized("Cancel")}, QSize(260, 30));
}

// Asks for a new address in an alert with a text field and passes it to verifiedNewEmail(). The
// first button must be the confirming one, and a list of three must have the support button
// second.
void OrvoMemberWindowController::addressAlert(const QString &message, const QStringList &buttons, QSize field)
{
    auto *address = new QLineEdit;
    address->setObjectName(QStringLiteral("newEmailField"));
    address->setAccessibleName(localized("Enter your new email address"));
    address->setFixedSize(field);
    // The response handler doesn't own the field, so it holds a guarded pointer; if the field is
    // gone, the text counts as empty and is refused as an invalid address.
    QPointer<QLineEdit> text(address);
    QPointer<OrvoMemberWindowController> self(this);
    // With two buttons the second only dismisses the alert ("Cancel" or "Remind me later"), so its
    // response must not open the support mail.
    const bool contact = buttons.size() == 3;
    WarnAlert::alertWithMessageText(
        message, buttons.value(0), buttons.value(1), buttons.size() > 2 ? buttons.value(2) : QString(),
        localized("Enter your new email address"), m_window,
        [address](const WarnAlert::ShowBlock &show, WarnAlert *alert) {
            alert->setIcon(QMessageBox::Information);
            alert->setAccessoryView(address);
            // Called last, so that the icon and the field are in place before the alert appears.
            show();
        },
        [self, text, contact](int response) {
            if (!self) return;
            // On confirmation the "verification link sent" overlay waits for the service to accept
            // the address; a refused one ends in a toast instead.
            if (response == WarnAlert::kFirstButtonReturn)
                self->verifiedNewEmail(text ? text->text() : QString(),
                                       [self](const QString &newAddress) {
                                           if (self) self->verifiedEmail(newAddress);
                                       });
            else if (contact && response == WarnAlert::kFirstButtonReturn + 1)
                self->contactUs();
        });
}

void OrvoMemberWindowController::verifiedNewEmail(const QString &address,
                                                  const std::function<void(const QString &)> &finished)
{
    // Checked here first, so a malformed address costs no request.
    if (!stringIsValidEmail(address)) {
        // translate() takes a C string, so the shared constant is converted to UTF-8; the
        // temporary bytes live until the whole call is over.
        toast(localized(kEmailRequired.toUtf8().constData()));
        return;
    }
    const std::shared_ptr<OVMember> member = m_server->member();
    if (!member) return;
    // The current nickname travels with the new address in the same update.
    const QVariantMap changes{{QStringLiteral("name"), MemberInfo::nickName(member->memberInfo())},
                              {QStringLiteral("email"), address}};
    QPointer<OrvoMemberWindowController> self(this);
    member->updateInfo(changes, [self, address, finished](const std::shared_ptr<OVMember> &, const QVariantMap &reply,
                                                          const platform::Error &) {
        if (!self) return;
        // The outcome is read from the reply's own code, not from the error. A reply without
        // "message_code" reads as 0, matches no branch and does nothing here.
        const int code = reply.value(QStringLiteral("message_code")).toInt();
        if (code == 4028) self->toast(localized("The email is already taken."));
        else if (code == 4025) self->toast(localized(kEmailRequired.toUtf8().constData()));
        else if (code == 2000 && finished) finished(address);
    });
}

// Asks the service again after the user says the link was followed, and takes the overlay and the
// bar down only if the new record agrees.
void OrvoMemberWindowController::verificationMyAccount()
{
    const std::shared_ptr<OVMember> member = m_server->member();
    if (!member) return;
    member->invalidOfflineMemberInfo();
    QPointer<OrvoMemberWindowController> self(this);
    member->fetchMemberInfoWithHander([self](const std::shared_ptr<OVMember> &answered, const QVariantMap &,
                                             const platform::Error &error) {
        if (!self || !error.isNull() || !answered) return;
        const QVariantMap info = answered->memberInfo();
        // All three conditions are needed: a member whose registered address is confirmed but who
        // has a new one waiting under "unconfirmed_email" still gets the alert.
        if (!MemberInfo::confirmed(info) || MemberInfo::bounced(info) || !info.value(kUnconfirmedEmail).toString().isEmpty()) {
            WarnAlert::alertWithMessageText(
                localized("You haven\u2019t confirmed your registration yet. Please check your mailbox or the spams for "
                          "the verification link."),
                localized("OK"), QString(), QString(), QString(), self->m_window, [](int) {});
            // The overlay stays open, so the user can follow the link and press the button again.
            return;
        }
        self->toast(localized("Thank you. You have completed the verification process."));
        self->closeEmailVerified();
        platform::NotificationCenter::defaultCenter().postNotification(kEmailVerificationSuccessNotification);
        // Nothing is left to remind of, so the bar goes as well; a later check that needs it
        // creates a new one.
        delete self->m_promptView;
        // The account panel, if there is one, reloads its details to match the record just
        // fetched.
        if (self->m_accountView) self->m_accountView->accountInfo();
    });
}

void OrvoMemberWindowController::resendNewLink()
{
    const std::shared_ptr<OVMember> member = m_server->member();
    if (!member) return;
    QPointer<OrvoMemberWindowController> self(this);
    member->verifyEmailWithHander([self](const std::shared_ptr<OVMember> &, const QVariantMap &,
                                         const platform::Error &error) {
        // Only a reply without an error is reported, and the overlay stays up either way.
        if (self && error.isNull()) self->toast(localized("Email sent sucessfullly "));
    });
}

// Opens a mail to the support address with the program's version and the system's in the subject
// and the member's address in the body.
void OrvoMemberWindowController::contactUs()
{
    // Parts missing from the system's version read as 0, so "14.5" gives "System version:14.5.0".
    const QVersionNumber system = QVersionNumber::fromString(QSysInfo::productVersion());
    const QString systemText = QStringLiteral("System version:%1.%2.%3")
                                   .arg(system.majorVersion()).arg(system.minorVersion()).arg(system.microVersion());
    // The two placeholders take the version, then the system.
    QString filled = localized(" - %@;Cloud Server Report;%@");
    for (const QString &value : {QCoreApplication::applicationVersion(), systemText}) {
        // Each round fills only the first placeholder still left, which is why the order of the
        // values counts. With version 2.1 the text becomes " - 2.1;Cloud Server Report;System
        // version:14.5.0". A translation with fewer placeholders drops the remaining values.
        const qsizetype at = filled.indexOf(QStringLiteral("%@"));
        if (at >= 0) filled.replace(at, 2, value);
    }
    const std::shared_ptr<OVMember> member = m_server->member();
    // With nobody signed in the mail still opens, with the address left empty.
    const QString email = member ? MemberInfo::email(member->memberInfo()) : QString();
    OVMailHelper::sendEmailWithMail(memberwindow::supportEmailAddress(), QStringLiteral("Quiblet") + filled,
                                    localized("My Orvo Cloud account:%@").replace(QStringLiteral("%@"), email), {});
}

// Picks the widget a toast appears over: the project list if it exists, else whatever the right
// box holds, else the box itself.
QWidget *OrvoMemberWindowController::toastTarget() const
{
    if (m_cloudFileListView) return m_cloudFileListView;
    return contentOf(m_rightBox) ? contentOf(m_rightBox) : m_rightBox;
}

void OrvoMemberWindowController::toast(const QString &message)
{
    CustomAlertView::alertViewWithMessage(message, toastTarget());
}
