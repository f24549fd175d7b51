// The member window's form flows: sign-in, Remember Me, sign-up, Facebook
// sign-in and sign-up, connecting an account, password help and the
// nickname step, each checked in its order, covering its page while its
// request runs, and ending in one of the two outcomes.

#include "app/member/window/OrvoMemberWindowController.h"

#include "app/member/MemberInfo.h"
#include "app/member/OVFacebook.h"
#include "app/member/OVMember.h"
#include "app/member/OVServer.h"
#include "app/model/editor/GeneralModel.h"
#include "app/shell/widgets/ColorView.h"
#include "app/shell/widgets/CustomWaitingView.h"
#include "app/shell/widgets/WarnAlert.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

// Both outcome methods post this on success, before they change the boxes and the toolbar.
const QString OrvoMemberWindowController::kLoginNotification = QStringLiteral("LoginOrvoMember");

namespace {

// A key without a translation comes back as it is. onClickLogin relies on this when it passes in
// text from the service, which is not sure to have an entry.
QString localized(const char *key)
{
    return QCoreApplication::translate("Localizable", key);
}

// Compared with QString::size, so it counts UTF-16 units: 7 are refused and 8 pass. The message in
// shortPasswordText spells the number out and has to change with it.
constexpr int kMinimumPassword = 8;
// Matched against the error's code in facebookSignIn, where it leads to the page for creating an
// account.
constexpr int kNotFound = 404;
// Matched against "message_code" in the reply, not against the error's code.
constexpr int kAddressTaken = 4021;

// These names serve to find a page, and also to cover it and to ask whether it is covered. They
// point to string literals, so a callback may keep the bare pointer.
const char *kLoginPage = "loginBgView";
const char *kRegisterPage = "registerBgView";
const char *kFacebookPage = "fbRegisterBgView";
const char *kPasswordPage = "findoutPwdBgView";
const char *kNicknamePage = "resetNickNameBgView";

QString invalidEmailText()
{
    return localized("The email is invalid. Please enter a valid email address.");
}
QString shortPasswordText()
{
    return localized("This password is too short. Passwords must be at least 8 characters long.");
}

void track(const char *action, const char *label)
{
    GeneralModel::trackEventWithCategory(QStringLiteral("Member"), QString::fromLatin1(action), QString::fromLatin1(label));
}

// Gives an empty string when the reply has no message; the callers test for that to choose a
// fallback text.
QString messageOf(const QVariantMap &reply)
{
    return reply.value(QStringLiteral("message")).toString();
}

} // namespace

// Ties the widgets to their actions by object name. A name that is missing or belongs to another
// widget type is skipped silently, so renaming a widget disconnects it without an error. Call it
// once per set of widgets: a second run would add second connections, and each click would run its
// action twice.
void OrvoMemberWindowController::connectForms()
{
    auto press = [this](const char *button, void (OrvoMemberWindowController::*action)()) {
        if (auto *push = qobject_cast<QPushButton *>(outlet(QString::fromLatin1(button))))
            connect(push, &QPushButton::clicked, this, action);
    };
    press("loginButton", &OrvoMemberWindowController::onClickLogin);
    press("facebookLoginButton", &OrvoMemberWindowController::onClickLoginWithFaceBook);
    press("registerButton", &OrvoMemberWindowController::onClickRegister);
    press("facebookRegisterButton", &OrvoMemberWindowController::onClickRegisterWithFaceBook);
    press("createButton", &OrvoMemberWindowController::onClickCreate);
    press("connectButton", &OrvoMemberWindowController::onClickConnect);
    press("sendEmailButton", &OrvoMemberWindowController::onClickSendEmail);
    press("confirmResetNickNameBtn", &OrvoMemberWindowController::onClickConfirmResetNickName);
    press("cancelForNicknameButton", &OrvoMemberWindowController::onClickCancelResetNickName);
    // The clicked signal comes from the user's action and not from setChecked, so presetting the
    // box in code does not rewrite the stored setting.
    if (auto *remember = qobject_cast<QCheckBox *>(outlet(QStringLiteral("rememberButton"))))
        connect(remember, &QCheckBox::clicked, this, &OrvoMemberWindowController::onClickRememberMe);
    // Return in a form's last field presses its button.
    const std::pair<const char *, void (OrvoMemberWindowController::*)()> lasts[] = {
        {"pwdForLoginTF", &OrvoMemberWindowController::onClickLogin},
        {"confirmPwdForRegTF", &OrvoMemberWindowController::onClickRegister},
        {"userNameForRegFbTF", &OrvoMemberWindowController::onClickCreate},
        {"pwdForBindFbTF", &OrvoMemberWindowController::onClickConnect},
        {"useNameForFindOutPwdTF", &OrvoMemberWindowController::onClickSendEmail},
        {"nickNameForResetTF", &OrvoMemberWindowController::onClickConfirmResetNickName}};
    // The field calls the same method as the button, so it goes through the same checks and the
    // same guard against a running request.
    for (const auto &[name, action] : lasts)
        if (auto *field = qobject_cast<QLineEdit *>(outlet(QString::fromLatin1(name))))
            connect(field, &QLineEdit::returnPressed, this, action);
}

QString OrvoMemberWindowController::fieldText(const char *name) const
{
    auto *field = qobject_cast<QLineEdit *>(outlet(QString::fromLatin1(name)));
    // A missing field reads like an empty one, and the form methods that use this stop on empty
    // input.
    return field ? field->text() : QString();
}

void OrvoMemberWindowController::setFieldText(const char *name, const QString &text)
{
    if (auto *field = qobject_cast<QLineEdit *>(outlet(QString::fromLatin1(name)))) field->setText(text);
}

// The waiting view itself is the busy mark; there is no separate flag to keep in step. Form
// methods ask here first, so a second click or Return during a request does nothing. It also means
// that each reply must uncover the page it covered, or the form would stay blocked.
bool OrvoMemberWindowController::isCovered(const char *pageName) const
{
    ColorView *form = page(QString::fromLatin1(pageName));
    if (!form) return false;
    // Only direct children count, so a waiting view deeper inside the page does not block the
    // form.
    for (QWidget *child : form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (dynamic_cast<CustomWaitingView *>(child)) return true;
    return false;
}

void OrvoMemberWindowController::cover(const char *pageName)
{
    addWaingView(page(QString::fromLatin1(pageName)));
}

// Also called for a page that was not covered: a failed input check in onClickLogin arrives here
// through memberManagerLoginSuccess.
void OrvoMemberWindowController::uncover(const char *pageName)
{
    removeWaitingView(page(QString::fromLatin1(pageName)));
}

// Shows one OK button and does nothing on the answer. Callers fill either the message or the
// informative text; onClickSendEmail also uses it to confirm success.
void OrvoMemberWindowController::failureAlert(const QString &message, const QString &informative)
{
    WarnAlert::alertWithMessageText(message, localized("OK"), QString(), QString(), informative, m_window, [](int) {});
}

// ---- Sign-in

void OrvoMemberWindowController::onClickLogin()
{
    if (isCovered(kLoginPage)) return;
    const QString email = fieldText("userNameForLoginTF");
    const QString password = fieldText("pwdForLoginTF");
    // Incomplete input is ignored without an alert. The checks after it do alert, address first:
    // "abc" with a password of four characters reports the address only.
    if (email.isEmpty() || password.isEmpty()) return;
    if (!email.contains(QLatin1Char('@'))) return memberManagerLoginSuccess(false, invalidEmailText());
    if (password.size() < kMinimumPassword) return memberManagerLoginSuccess(false, shortPasswordText());
    // Covered only once the input has passed, so a refused entry can be corrected at once.
    cover(kLoginPage);
    // The reply may come after the controller is gone; the QPointer is then null and the callback
    // stops before touching any member.
    QPointer<OrvoMemberWindowController> self(this);
    m_server->loginWithAccount(email, password, false, [self](const std::shared_ptr<OVMember> &member,
                                                              const QVariantMap &reply, const platform::Error &error) {
        if (!self) return;
        self->uncover(kLoginPage);
        if (!error.isNull() || !member) {
            // The text is taken from the reply's message, else from the first value in the error's
            // userInfo. If both are empty, an empty text goes on and memberManagerLoginSuccess
            // puts in its own wording. The check for an empty userInfo is needed because first()
            // must not be called on an empty container.
            QString text = messageOf(reply);
            if (text.isEmpty() && !error.userInfo.isEmpty()) text = error.userInfo.first().toString();
            self->memberManagerLoginSuccess(false, text.isEmpty() ? QString() : localized(text.toUtf8().constData()));
            return;
        }
        // A member without a nickname is signed in, but the success outcome is held back. The
        // nickname page takes over, and its confirm or cancel action delivers the outcome later.
        if (!MemberInfo::nickName(member->memberInfo()).isEmpty()) {
            self->memberManagerLoginSuccess(true, {});
            return;
        }
        self->setFieldText("userNameForResetNickNameTF", MemberInfo::email(member->memberInfo()));
        self->setBoxContent(self->m_leftBox, self->page(QString::fromLatin1(kNicknamePage)));
    });
    // The address is remembered as soon as a sign-in starts with the box on.
    auto &defaults = platform::UserDefaults::standard();
    // This runs right after the request is started, not in its reply, so the address is kept even
    // if the sign-in is refused. It reads the setting stored by onClickRememberMe rather than the
    // box, and a setting that was never stored counts as off.
    if (defaults.objectForKey(kStayLogInKey).toInt() != 0) {
        defaults.setObject(kUserNameKey, email);
        defaults.synchronize();
    }
}

void OrvoMemberWindowController::onClickRememberMe()
{
    auto *box = qobject_cast<QCheckBox *>(outlet(QStringLiteral("rememberButton")));
    if (!box) return;
    auto &defaults = platform::UserDefaults::standard();
    defaults.setObject(kStayLogInKey, box->isChecked() ? 1 : 0);
    // Clearing the box forgets the address at once. Ticking it stores no address yet; the next
    // sign-in attempt does that.
    if (!box->isChecked()) defaults.removeObjectForKey(kUserNameKey);
    defaults.synchronize();
}

// ---- Sign-up

void OrvoMemberWindowController::onClickRegister()
{
    if (isCovered(kRegisterPage)) return;
    // Tracked before the input checks, so clicks on an incomplete form are counted as well.
    track("BtnClick", "Member_btnClick_OrvoCloud_gav3");
    const QString name = fieldText("nickNameForRegTF");
    const QString email = fieldText("userNameForRegTF");
    const QString password = fieldText("pwdForRegTF");
    const QString confirmation = fieldText("confirmPwdForRegTF");
    // All four fields must be filled before anything is reported. After that only the first
    // failing check alerts: the address, then the length, then the confirmation.
    if (name.isEmpty() || email.isEmpty() || password.isEmpty() || confirmation.isEmpty()) return;
    if (!email.contains(QLatin1Char('@'))) return memberManagerRegisterSuccess(false, invalidEmailText());
    if (password.size() < kMinimumPassword) return memberManagerRegisterSuccess(false, shortPasswordText());
    if (password != confirmation)
        return memberManagerRegisterSuccess(false, localized("Password does not match the confirm password."));
    cover(kRegisterPage);
    const QVariantMap info{{QStringLiteral("name"), name},
                           {QStringLiteral("username"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("password_confirm"), confirmation}};
    QPointer<OrvoMemberWindowController> self(this);
    m_server->registerMemberWithInfo(info, false, [self](const std::shared_ptr<OVMember> &, const QVariantMap &reply,
                                                         const platform::Error &error) {
        if (!self) return;
        const bool success = error.isNull();
        // After a failure the fields keep their text, so the user can correct it and send again.
        if (success) {
            // Nothing typed stays behind, the confirmation included.
            for (const char *field : {"nickNameForRegTF", "userNameForRegTF", "pwdForRegTF", "confirmPwdForRegTF"})
                self->setFieldText(field, QString());
        }
        track("SignUp", success ? "Member_SignUp_OrvoCloudEmailSuccess_gav3" : "Member_SignUp_OrvoCloudEmailFail_gav3");
        // The page is not uncovered here because memberManagerRegisterSuccess starts by doing so.
        self->memberManagerRegisterSuccess(success, messageOf(reply));
    });
}

// ---- Facebook

void OrvoMemberWindowController::onClickLoginWithFaceBook()
{
    facebookSignIn(kLoginPage);
}

void OrvoMemberWindowController::onClickRegisterWithFaceBook()
{
    facebookSignIn(kRegisterPage);
}

// Shared by the sign-in and sign-up pages, which differ only in the page that is covered. The
// callback keeps `pageName` as a pointer, so it must stay valid until the reply; both callers pass
// constants of this file.
void OrvoMemberWindowController::facebookSignIn(const char *pageName)
{
    if (isCovered(pageName)) return;
    cover(pageName);
    track("BtnClick", "Member_btnClick_OrvoCloudFacebook_gav3");
    QPointer<OrvoMemberWindowController> self(this);
    m_server->loginWithFacebook([self, pageName](const std::shared_ptr<OVMember> &, const QVariantMap &reply,
                                                 const platform::Error &error) {
        if (!self) return;
        self->uncover(pageName);
        // The server's current member decides, ahead of the error: if one is signed in, the flow
        // continues as in onClickLogin, through the nickname page when the name is empty.
        if (const std::shared_ptr<OVMember> member = self->m_server->member()) {
            if (MemberInfo::nickName(member->memberInfo()).isEmpty()) {
                self->setFieldText("userNameForResetNickNameTF", MemberInfo::email(member->memberInfo()));
                self->setBoxContent(self->m_leftBox, self->page(QString::fromLatin1(kNicknamePage)));
            } else {
                self->memberManagerLoginSuccess(true, {});
            }
            return;
        }
        if (error.code == kNotFound) {
            // The Facebook identity has no account yet: create one.
            ColorView *form = self->page(QString::fromLatin1(kFacebookPage));
            if (auto *description = form->findChild<QLabel *>(QStringLiteral("userNameDesForRegTbLabel"))) {
                // Puts the label's lower edge 488 above the bottom of the page: with a page 600
                // high and a label 20 high, y is 92.
                description->move(13, form->height() - 488 - description->height());
                description->setText(localized("Create a new Orvo account with Facebook"));
            }
            // Hiding the address field does more than tidy the page: onClickCreate takes a hidden
            // field to mean that no address is to be asked for.
            for (const char *name : {"userNameBgForRegFbImageView", "userNameForRegFbTF"})
                if (QWidget *part = form->findChild<QWidget *>(QString::fromLatin1(name))) part->hide();
            self->setBoxContent(self->m_leftBox, form);
            return;
        }
        // A sign-in the user cancelled in the browser says nothing.
        if (error.domain == OVFacebook::kCancelErrorDomain || error.code == OVFacebook::kCancelErrorCode) return;
        // The reply's message comes first. For the Facebook login error the error's own message
        // follows, then its domain. Any other error without a message passes an empty text, and
        // the login outcome supplies the default.
        QString text = messageOf(reply);
        if (text.isEmpty() && error.code == OVFacebook::kLoginErrorCode) text = error.message().isEmpty() ? error.domain : error.message();
        self->memberManagerLoginSuccess(false, text);
    });
}

// Can run twice for one account. The first time the address field is hidden and an empty address
// is sent. If the service answers that the address is taken, the field is shown, and the next
// click must supply a valid one.
void OrvoMemberWindowController::onClickCreate()
{
    if (isCovered(kFacebookPage)) return;
    ColorView *form = page(QString::fromLatin1(kFacebookPage));
    auto *field = form->findChild<QLineEdit *>(QStringLiteral("userNameForRegFbTF"));
    QString email;
    // isHidden reports whether the field itself was hidden, whereas isVisible would also depend on
    // its parents being on screen.
    if (field && !field->isHidden()) {
        email = field->text();
        if (email.isEmpty()) return;
        if (!email.contains(QLatin1Char('@'))) return memberManagerRegisterSuccess(false, invalidEmailText());
    }
    cover(kFacebookPage);
    QPointer<OrvoMemberWindowController> self(this);
    m_server->registerMemberWithAccount(email, [self](const std::shared_ptr<OVMember> &, const QVariantMap &reply,
                                                      const platform::Error &error) {
        if (!self) return;
        // Needed here because memberManagerRegisterSuccess uncovers the register page, not this
        // one.
        self->uncover(kFacebookPage);
        const bool success = error.isNull();
        track("SignUp", success ? "Member_SignUp_OrvoCloudFacebookSuccess_gav3" : "Member_SignUp_OrvoCloudFacebookFail_gav3");
        if (success) return self->memberManagerRegisterSuccess(true, {});
        ColorView *page = self->page(QString::fromLatin1(kFacebookPage));
        if (reply.value(QStringLiteral("message_code")).toInt() == kAddressTaken) {
            // Showing the field switches the next click to the branch that reads and checks the
            // address.
            for (const char *name : {"userNameBgForRegFbImageView", "userNameForRegFbTF"})
                if (QWidget *part = page->findChild<QWidget *>(QString::fromLatin1(name))) part->show();
            if (auto *description = page->findChild<QLabel *>(QStringLiteral("userNameDesForRegTbLabel"))) {
                // The label moves up by 67 compared with its place in facebookSignIn: with a page
                // 600 high and a label 20 high, y goes from 92 to 25.
                description->move(description->x(), page->height() - 555 - description->height());
                description->setText(localized("This email address is already in use.\n Please try a different one!"));
            }
            return;
        }
        // Other failures get this general text, whatever the reply says.
        self->failureAlert(QString(), localized("Connection Failed"));
    });
}

void OrvoMemberWindowController::onClickConnect()
{
    // Shares its page, and so its cover, with onClickCreate: while one of the two requests runs,
    // the other cannot start.
    if (isCovered(kFacebookPage)) return;
    const QString email = fieldText("userNameForBindFbTF");
    const QString password = fieldText("pwdForBindFbTF");
    if (email.isEmpty() || password.isEmpty()) return;
    // Input errors use the register outcome because it shows the text as the main message, without
    // the "Login failed" heading. Success goes to the login outcome, since an existing account was
    // connected.
    if (!email.contains(QLatin1Char('@'))) return memberManagerRegisterSuccess(false, invalidEmailText());
    if (password.size() < kMinimumPassword) return memberManagerRegisterSuccess(false, shortPasswordText());
    cover(kFacebookPage);
    QPointer<OrvoMemberWindowController> self(this);
    m_server->bindFacebookWithAccount(email, password, [self](const std::shared_ptr<OVMember> &, const QVariantMap &,
                                                              const platform::Error &error) {
        if (!self) return;
        self->uncover(kFacebookPage);
        const bool success = error.isNull();
        track("SignUp", success ? "Member_SignUp_OrvoCloudFacebookSuccess_gav3" : "Member_SignUp_OrvoCloudFacebookFail_gav3");
        if (success) self->memberManagerLoginSuccess(true, {});
        else self->failureAlert(QString(), localized("Connection Failed"));
    });
}

// ---- Password help and nickname

void OrvoMemberWindowController::onClickSendEmail()
{
    if (isCovered(kPasswordPage)) return;
    const QString email = fieldText("useNameForFindOutPwdTF");
    if (email.isEmpty()) return;
    // The register outcome serves only to show the alert; with `success` false it changes nothing
    // else except uncovering the register page.
    if (!email.contains(QLatin1Char('@'))) return memberManagerRegisterSuccess(false, invalidEmailText());
    cover(kPasswordPage);
    QPointer<OrvoMemberWindowController> self(this);
    m_server->sendResetEmailWithAccount(email, [self](const QVariantMap &, const platform::Error &error) {
        if (!self) return;
        self->uncover(kPasswordPage);
        if (error.isNull()) {
            self->failureAlert(localized("A confirmation message has been sent to your email account."), QString());
            return;
        }
        // The error's domain is read as JSON text here: a domain of {"message":"Unknown address"}
        // shows "Unknown address". Text that does not parse gives an empty message, and no alert
        // appears.
        const QString message =
            QJsonDocument::fromJson(error.domain.toUtf8()).object().value(QStringLiteral("message")).toString();
        if (!message.isEmpty()) self->failureAlert(message, QString());
    });
}

void OrvoMemberWindowController::onClickConfirmResetNickName()
{
    if (isCovered(kNicknamePage)) return;
    const QString name = fieldText("nickNameForResetTF");
    // The name is saved for the member signed in at the time of the click, and the same object
    // goes with the request. Without a member or a name nothing is sent.
    const std::shared_ptr<OVMember> member = m_server->member();
    if (name.isEmpty() || !member) return;
    cover(kNicknamePage);
    QPointer<OrvoMemberWindowController> self(this);
    m_server->updateInfo({{QStringLiteral("name"), name}}, member,
                         [self](const std::shared_ptr<OVMember> &, const QVariantMap &reply, const platform::Error &error) {
                             if (!self) return;
                             self->uncover(kNicknamePage);
                             // Delivers the success that the sign-in held back when it opened this
                             // page.
                             if (error.isNull()) return self->memberManagerLoginSuccess(true, {});
                             const QString message = messageOf(reply);
                             self->failureAlert(QString(), message.isEmpty() ? localized("Failed to add your name") : message);
                         });
}

void OrvoMemberWindowController::onClickCancelResetNickName()
{
    // The member is already signed in at this step, so declining to give a name still completes
    // the sign-in. If the member is gone by now, the login page comes back instead.
    if (m_server->member()) memberManagerLoginSuccess(true, {});
    else setBoxContent(m_leftBox, page(QString::fromLatin1(kLoginPage)));
}

// ---- Outcomes

void OrvoMemberWindowController::memberManagerLoginSuccess(bool success, const QString &text)
{
    // Done for both results, so that an input error or a late reply leaves the login page usable.
    // Flows that covered another page uncover that one themselves.
    uncover(kLoginPage);
    // A failure ends with the alert: the boxes, the toolbar and the typed text stay as they are.
    if (!success) {
        failureAlert(localized("Login failed"),
                     text.isEmpty() ? localized("Invalid email or password.  Please try again.") : text);
        return;
    }
    platform::NotificationCenter::defaultCenter().postNotification(kLoginNotification);
    setupToolbarWithMode(SignedIn);
    setLeftBox();
    setRightBox();
    emailVerified();
    // The file list may not exist yet, so it is asked to load only when present.
    if (m_cloudFileListView) m_cloudFileListView->getCloudFile();
    // The number tells the listener which way the member came in: 0 after a sign-in, 1 after a
    // registration.
    if (m_logBlock) m_logBlock(0);
}

void OrvoMemberWindowController::memberManagerRegisterSuccess(bool success, const QString &text)
{
    uncover(kRegisterPage);
    if (!success) {
        // The given text replaces the heading here, whereas the login outcome keeps its heading
        // and puts the text below it.
        WarnAlert::alertWithMessageText(text.isEmpty() ? localized("Register failed") : text, localized("OK"), QString(),
                                        QString(), QString(), m_window, [](int) {});
        return;
    }
    platform::NotificationCenter::defaultCenter().postNotification(kLoginNotification);
    setLeftBox();
    setRightBox();
    setupToolbarWithMode(SignedIn);
    if (m_cloudFileListView) m_cloudFileListView->getCloudFile();
    // Read from the server again because only the result and a text are passed in. Without a
    // member, completeRegistration receives an empty address.
    const std::shared_ptr<OVMember> member = m_server->member();
    completeRegistration(member ? MemberInfo::email(member->memberInfo()) : QString());
    if (m_logBlock) m_logBlock(1);
}
