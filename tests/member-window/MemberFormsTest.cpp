// The member window's form flows against the scripted service, Facebook
// through a scripted browser sign-in: each form's checks (nothing sent when
// one fails), what is sent, Remember Me, the nickname step, the Facebook
// sign-up's two states, connect, password help, each outcome's order, and a
// second Return while a request runs.

#include "tests/member2/MemberFixture.h"

#include "app/member/LoopbackFacebookSignIn.h"
#include "app/member/OVFacebook.h"
#include "app/member/window/OrvoMemberWindowController.h"
#include "app/model/editor/GeneralModel.h"
#include "app/shell/widgets/WarnAlert.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

namespace {

// The same constants script the answers and look up the recorded requests, so a rule and its check
// cannot drift apart.
const QString kSignIn = QStringLiteral("/api/v2/verification/sign_in_member");
const QString kRegister = QStringLiteral("/api/v2/verification/register_member");
const QString kFacebookSignIn = QStringLiteral("/api/v2/verification/facebook_sign_in");
const QString kFacebookSignUp = QStringLiteral("/api/v2/verification/facebook_sign_up");
const QString kBinding = QStringLiteral("/api/v2/verification/facebook_binding");
const QString kReset = QStringLiteral("/api/v2/verification/send_forgot_password_instructions");

// Null when no alert is visible. takeAlert() turns that into an empty string, and the loop in
// TearDown ends on it.
WarnAlert *shownAlert()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *alert = dynamic_cast<WarnAlert *>(widget); alert && alert->isVisible()) return alert;
    return nullptr;
}

// "message | informative" of the alert on screen (closed after), or "".
QString takeAlert()
{
    // Gives an alert that is opened by a queued event the chance to appear before it is looked
    // for.
    QCoreApplication::processEvents();
    WarnAlert *alert = shownAlert();
    // A null QString compares equal to "", so rows that expect no alert can be written with an
    // empty text.
    if (!alert) return {};
    const QString text = alert->text() + QStringLiteral(" | ") + alert->informativeText();
    // The text is copied before the click, since the alert must not be used once it is answered.
    // Processing events afterwards lets the closing finish, so the next call does not find the
    // same alert.
    alert->buttons().first()->click();
    QCoreApplication::processEvents();
    return text;
}

// The record keeps a list of values for each form field, and the first is taken. "(absent)" tells
// a field that was not sent from one sent empty.
QString formValue(const QJsonObject &record, const char *key)
{
    const QJsonArray values = record.value("form").toObject().value(QLatin1String(key)).toArray();
    return values.isEmpty() ? QStringLiteral("(absent)") : values.first().toString();
}

// One GET to the loopback listener, as the browser would after a sign-in.
void browse(const QUrl &url)
{
    // The socket and the answer live on the stack and the blocks refer to them. That holds because
    // waitFor() runs the events inside this function.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(url.port()));
    QByteArray answer;
    QObject::connect(&socket, &QTcpSocket::connected, [&] {
        socket.write("GET " + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    // Done when the blank line after the headers has arrived or the connection has closed. What
    // the page says is not checked; the tests look at what the window does next.
    MemberFixture::waitFor([&] { return answer.contains("\r\n\r\n") || socket.state() == QAbstractSocket::UnconnectedState; },
                           5000);
}

} // namespace

// Starts each test with an open window and nobody signed in. The window stands on m_server, which
// in turn holds m_facebook, so the three are built from the bottom up. Tests script the service,
// fill the fields by outlet name, call the click handlers and read the alerts, the requests and
// m_order.
class MemberForms : public MemberFixture {
protected:
    void SetUp() override
    {
        MemberFixture::SetUp();
        if (HasFatalFailure()) return;
        // Both addresses lead to the scripted service. The opener records the page it is given
        // instead of starting a browser, and answerFacebook() later plays the browser's part. The
        // listener that receives the redirect is the real one.
        auto component = std::make_unique<LoopbackFacebookSignIn>(
            QStringLiteral("12345"), m_service.baseUrl() + QStringLiteral("/dialog/oauth"),
            m_service.baseUrl() + QStringLiteral("/graph"), [this](const QUrl &url) {
                m_opened.append(url);
                return true;
            });
        // From here m_facebook owns the component, while the server below gets a plain pointer to
        // m_facebook. It therefore has to outlive the server, which is why TearDown resets it
        // last.
        m_facebook = std::make_unique<OVFacebook>(std::move(component));
        m_server = std::make_unique<OVServer>(m_facebook.get());
        auto &defaults = platform::UserDefaults::standard();
        // The defaults are shared between tests, so both keys are removed before the window is
        // built. The Remember Me test counts on this: its first click must switch the option on.
        defaults.removeObjectForKey(OrvoMemberWindowController::kStayLogInKey);
        defaults.removeObjectForKey(OrvoMemberWindowController::kUserNameKey);
        OrvoMemberWindowController::setMemberInfoChecked(false);
        // Keeps just the label of each tracked event; the other values are dropped.
        GeneralModel::setTrackers([this](const QString &, const QString &, const QString &label, const QVariant &) {
            m_events << label;
        }, {});
        m_window = std::make_unique<OrvoMemberWindowController>(m_server.get());
        // Writes into the same list as the observer below, so m_order shows which of the two came
        // first. The sign-in tests here expect kind 0 and the sign-up tests kind 1.
        m_window->setLogBlock([this](int kind) { m_order << QStringLiteral("log %1").arg(kind); });
        platform::NotificationCenter::defaultCenter().addObserver(
            this, OrvoMemberWindowController::kLoginNotification,
            [this](const platform::Notification &) { m_order << QStringLiteral("posted"); });
        m_window->showMemberWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window->window()));
    }
    // Alerts are answered first, while the window still exists. The observer and the trackers
    // refer to this fixture and are taken off next. The window goes before the base cleans up, and
    // m_facebook goes last.
    void TearDown() override
    {
        while (shownAlert()) takeAlert();
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        GeneralModel::setTrackers({}, {});
        m_window.reset();
        MemberFixture::TearDown();
        m_facebook.reset();
    }

    // The ASSERT leaves this helper alone: a wrong name is recorded as a failure, but the calling
    // test runs on. setText() replaces what the field held, so tests need not empty it first.
    void type(const char *field, const QString &text)
    {
        auto *edit = qobject_cast<QLineEdit *>(m_window->outlet(QString::fromLatin1(field)));
        ASSERT_TRUE(edit) << field;
        edit->setText(text);
    }
    // "(none)" keeps a missing field from passing a check for an empty one.
    QString text(const char *field) const
    {
        auto *edit = qobject_cast<QLineEdit *>(m_window->outlet(QString::fromLatin1(field)));
        return edit ? edit->text() : QStringLiteral("(none)");
    }
    // Compared by pointer with page() to tell which form is in the left box.
    QWidget *shownPage() const { return m_window->contentOf(m_window->leftBoxView()); }
    void shot(const QString &name)
    {
        QApplication::processEvents();
        const QString folder = quiblet::test::outputFolder("QUIBLET_SHOTS_DIR");
        QDir().mkpath(folder);
        m_window->window()->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Plays the browser: the redirect with this sign-in's state and a code.
    void answerFacebook()
    {
        // The sign-in page is asked for some time after the click, so the helper waits for it.
        // Taking it out of the list empties the list again, and a later entry then means that a
        // new sign-in was started.
        ASSERT_TRUE(waitFor([&] { return !m_opened.isEmpty(); }));
        const QUrlQuery page(m_opened.takeLast());
        QUrl redirect(page.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        QUrlQuery query;
        // The redirect hands back the state from the opened page, as OAuth requires, so the
        // listener can match it to the sign-in that is running.
        query.addQueryItem("state", page.queryItemValue("state"));
        query.addQueryItem("code", "C");
        redirect.setQuery(query);
        browse(redirect);
    }
    void scriptGraph()
    {
        reply("GET", "/graph/oauth/access_token", QJsonObject{{"access_token", "FB-TOKEN"}, {"expires_in", 5000}});
        reply("GET", "/graph/me", QJsonObject{{"id", "1"}, {"email", "fb@example.com"}});
    }

    QList<QUrl> m_opened;
    std::unique_ptr<OVFacebook> m_facebook;
    std::unique_ptr<OrvoMemberWindowController> m_window;
    QStringList m_events;
    // Holds "posted" and "log N" in the order they happen; two entries mark a finished sign-in or
    // sign-up.
    QStringList m_order;
};

// Runs the checks that stop a sign-in first, then a sign-in the service refuses, with Remember Me
// switched on before it and off after it.
TEST_F(MemberForms, SignInChecksFirstAndRemembersTheAddressAtTheStart)
{
    struct Row {
        const char *email, *password, *alert;
        bool sent;
    };
    // An empty field stops the sign-in without a word, while a bad address or a short password
    // raises an alert. The limit is tested from both sides: "1234567" with seven characters is
    // refused, and the eight of "12345678" pass in the sign-in further down.
    const Row rows[] = {
        {"", "12345678", "", false},
        {"me@example.com", "", "", false},
        {"me.example.com", "12345678", "Login failed | The email is invalid. Please enter a valid email address.", false},
        {"me@example.com", "1234567",
         "Login failed | This password is too short. Passwords must be at least 8 characters long.", false},
    };
    for (const Row &row : rows) {
        type("userNameForLoginTF", QString::fromLatin1(row.email));
        type("pwdForLoginTF", QString::fromLatin1(row.password));
        m_window->onClickLogin();
        EXPECT_EQ(takeAlert(), QString::fromLatin1(row.alert)) << row.email << "/" << row.password;
    }
    EXPECT_TRUE(requestsTo(kSignIn).isEmpty()) << "nothing sent on a failed check";
    shot(QStringLiteral("form-sign-in"));
    m_window->onClickPasswordHelp();
    shot(QStringLiteral("form-password-help"));
    // Leaves the password help, which was opened for its picture, before the sign-in form is used
    // again.
    m_window->onClickShowSignInScenceButton();

    // Remember Me on: the address is kept as soon as the sign-in starts,
    // also when it fails; the password is never kept.
    auto *remember = qobject_cast<QCheckBox *>(m_window->outlet("rememberButton"));
    // Switches the option on, as SetUp removed the stored key; the 1 is in the defaults as soon as
    // the click returns.
    remember->click();
    EXPECT_EQ(platform::UserDefaults::standard().objectForKey(OrvoMemberWindowController::kStayLogInKey).toInt(), 1);
    reply("POST", kSignIn, QJsonObject{{"code", 401}, {"message", "Wrong password"}});
    type("userNameForLoginTF", "me@example.com");
    type("pwdForLoginTF", "12345678");
    m_window->onClickLogin();
    // Read before the answer is waited for, which shows that the address is stored by the click
    // itself and not by the outcome.
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(OrvoMemberWindowController::kUserNameKey), "me@example.com");
    ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(takeAlert(), "Login failed | Wrong password");
    const QJsonObject sent = requestsTo(kSignIn).first().toObject();
    EXPECT_EQ(formValue(sent, "username"), "me@example.com");
    // Switching the option off must also remove the address stored a moment ago.
    remember->click();
    EXPECT_TRUE(platform::UserDefaults::standard().stringForKey(OrvoMemberWindowController::kUserNameKey).isEmpty());
}

// The sign-in reply carries an empty name, so the flow stops at the nickname page. It is completed
// when the name has been saved.
TEST_F(MemberForms, ASignInEndsInTheSignedInLayoutInOrderOrAtTheNicknameStep)
{
    // A member without a name: the nickname page with the address.
    reply("POST", kSignIn, signInReply(account(), "A", "R", QString()));
    type("userNameForLoginTF", account());
    type("pwdForLoginTF", "12345678");
    m_window->onClickLogin();
    ASSERT_TRUE(waitFor([&] { return shownPage() == m_window->page("resetNickNameBgView"); }));
    // The nickname page takes over the address of the sign-in, so the member does not enter it
    // again.
    EXPECT_EQ(text("userNameForResetNickNameTF"), account());
    EXPECT_TRUE(m_order.isEmpty()) << "no outcome yet";
    shot(QStringLiteral("form-nickname"));
    m_window->onClickConfirmResetNickName();
    EXPECT_TRUE(requestsTo("/api/v2/verification/member_info").isEmpty()) << "an empty name does nothing";

    // The name saved: the sign-in outcome in its order.
    reply("POST", "/api/v2/verification/member_info", QJsonObject{{"code", 200}, {"message_code", 2000},
                                                                   {"userinfo", QJsonObject{{"email", account()}, {"name", "Ann"}}}});
    type("nickNameForResetTF", "Ann");
    m_window->onClickConfirmResetNickName();
    // Waiting for two entries covers both the notice and the log block; the comparison below then
    // fixes their order, with the notice first.
    ASSERT_TRUE(waitFor([&] { return m_order.size() == 2; }));
    EXPECT_EQ(m_order, (QStringList{"posted", "log 0"}));
    EXPECT_EQ(m_window->toolbarMode(), OrvoMemberWindowController::SignedIn);
    EXPECT_TRUE(m_window->cloudFileListView());
    // Entering the signed-in layout starts the address check once. This needs the checked flag
    // that SetUp set to false.
    EXPECT_EQ(m_window->emailChecks(), 1);
}

// Nothing is saved here, yet the outcome is the same as after saving a name. It is complete when
// the cancel call returns, so m_order is read without a wait.
TEST_F(MemberForms, TheNicknameCancelStillSignsIn)
{
    reply("POST", kSignIn, signInReply(account(), "A", "R", QString()));
    type("userNameForLoginTF", account());
    type("pwdForLoginTF", "12345678");
    m_window->onClickLogin();
    ASSERT_TRUE(waitFor([&] { return shownPage() == m_window->page("resetNickNameBgView"); }));
    m_window->onClickCancelResetNickName();
    EXPECT_EQ(m_order, (QStringList{"posted", "log 0"}));
}

// Goes from four refusals in the window, through one by the service, to a success. The fields keep
// their contents until the success, so the later steps change just what they need.
TEST_F(MemberForms, SignUpChecksSendsItsFormAndEndsWithTheRegistrationOverlay)
{
    struct Row {
        const char *name, *email, *password, *confirmation, *alert;
    };
    // A missing confirmation stops the form silently; the other rows break one check each, the
    // last with a confirmation that differs in its final digit. The messages stand in the alert's
    // main text, so nothing follows the bar, unlike the sign-in alerts with their "Login failed"
    // heading.
    const Row rows[] = {
        {"Ann", "ann@example.com", "12345678", "", ""},
        {"Ann", "ann.example.com", "12345678", "12345678", "The email is invalid. Please enter a valid email address. | "},
        {"Ann", "ann@example.com", "1234567", "1234567",
         "This password is too short. Passwords must be at least 8 characters long. | "},
        {"Ann", "ann@example.com", "12345678", "12345679", "Password does not match the confirm password. | "},
    };
    for (const Row &row : rows) {
        type("nickNameForRegTF", QString::fromLatin1(row.name));
        type("userNameForRegTF", QString::fromLatin1(row.email));
        type("pwdForRegTF", QString::fromLatin1(row.password));
        type("confirmPwdForRegTF", QString::fromLatin1(row.confirmation));
        m_window->onClickRegister();
        EXPECT_EQ(takeAlert(), QString::fromLatin1(row.alert)) << row.email << row.password << row.confirmation;
    }
    EXPECT_TRUE(requestsTo(kRegister).isEmpty());
    m_window->onClickShowRegisterScenceButton();
    shot(QStringLiteral("form-sign-up"));
    // One event for each of the four rows, although none of them sent a request.
    EXPECT_EQ(m_events.count("Member_btnClick_OrvoCloud_gav3"), 4) << "before any check";

    // Refused: the service's message as it is.
    reply("POST", kRegister, QJsonObject{{"code", 422}, {"message", "Taken already"}}, 200);
    // Repairs the last row: the name, the address and the password are still in place, and with a
    // matching confirmation the form passes.
    type("confirmPwdForRegTF", "12345678");
    m_window->onClickRegister();
    ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(takeAlert(), "Taken already | ");
    EXPECT_TRUE(m_events.contains("Member_SignUp_OrvoCloudEmailFail_gav3"));
    const QJsonObject form = requestsTo(kRegister).first().toObject();
    EXPECT_EQ(formValue(form, "name"), "Ann");
    // The address is sent under the name "username".
    EXPECT_EQ(formValue(form, "username"), "ann@example.com");
    EXPECT_EQ(formValue(form, "password"), "12345678");
    EXPECT_EQ(formValue(form, "password_confirm"), "12345678");

    // Removes the refusal, which would otherwise answer again. The refused form is still filled
    // in, so the next click sends it without new typing.
    m_service.clear();
    reply("POST", kRegister, signInReply(account(), "A", "R", "Ann"));
    reply("GET", "/dc/app_files/list", QJsonObject{{"status", 200}, {"data", QJsonArray{}}});
    m_window->onClickRegister();
    ASSERT_TRUE(waitFor([&] { return m_order.size() == 2; }));
    EXPECT_EQ(m_order, (QStringList{"posted", "log 1"}));
    // A finished sign-up empties its fields, the passwords among them. text() gives "(none)" for a
    // missing field, so a wrong name would fail here.
    for (const char *field : {"nickNameForRegTF", "userNameForRegTF", "pwdForRegTF", "confirmPwdForRegTF"})
        EXPECT_TRUE(text(field).isEmpty()) << field;
    ASSERT_TRUE(m_window->emailVerifiedView());
    EXPECT_EQ(m_window->emailVerifiedView()->verifiedLabel1()->text(),
              QStringLiteral("A verification email has been sent to %1.").arg(account()));
    EXPECT_TRUE(m_events.contains("Member_SignUp_OrvoCloudEmailSuccess_gav3"));
}

// A 404 to the Facebook sign-in leads to the page that creates an account. That page starts
// without an address field and shows one when the service answers 4021.
TEST_F(MemberForms, FacebookWithoutAnAccountCreatesOneAndATakenAddressAsksForAnother)
{
    scriptGraph();
    reply("POST", kFacebookSignIn, QJsonObject{{"code", 404}, {"message", "no account"}});
    m_window->onClickRegisterWithFaceBook();
    answerFacebook();
    ASSERT_TRUE(waitFor([&] { return shownPage() == m_window->page("fbRegisterBgView"); }));
    EXPECT_TRUE(m_events.contains("Member_btnClick_OrvoCloudFacebook_gav3"));
    // With the field hidden, the create button relies on the address Facebook supplies.
    EXPECT_FALSE(m_window->outlet("userNameForRegFbTF")->isVisible());
    EXPECT_FALSE(m_window->outlet("userNameBgForRegFbImageView")->isVisible());
    EXPECT_EQ(qobject_cast<QLabel *>(m_window->outlet("userNameDesForRegTbLabel"))->text(),
              "Create a new Orvo account with Facebook");
    shot(QStringLiteral("form-facebook"));

    // Create without an address; the service finds "me"'s address taken.
    reply("POST", kFacebookSignUp, QJsonObject{{"code", 400}, {"message_code", 4021}}, 200);
    m_window->onClickCreate();
    ASSERT_TRUE(waitFor([&] { return m_window->outlet("userNameForRegFbTF")->isVisible(); }));
    // Nothing was typed, so the address comes from the /graph/me answer.
    EXPECT_EQ(formValue(requestsTo(kFacebookSignUp).first().toObject(), "username"), "fb@example.com");
    EXPECT_EQ(qobject_cast<QLabel *>(m_window->outlet("userNameDesForRegTbLabel"))->text(),
              "This email address is already in use.\n Please try a different one!");
    EXPECT_TRUE(m_events.contains("Member_SignUp_OrvoCloudFacebookFail_gav3"));

    // Another address: an address check first, then the sign-up.
    type("userNameForRegFbTF", "other.example.com");
    // Now that the field is visible, its text is checked before anything is sent; this one has no
    // @.
    m_window->onClickCreate();
    EXPECT_EQ(takeAlert(), "The email is invalid. Please enter a valid email address. | ");
    // Clears the 4021 answer and also the recorded requests, so that first() at the end of the
    // test finds the second sign-up. The graph answers go with them and are scripted again.
    m_service.clear();
    scriptGraph();
    reply("POST", kFacebookSignUp, signInReply(account(), "A", "R", "Ann"));
    reply("GET", "/dc/app_files/list", QJsonObject{{"status", 200}, {"data", QJsonArray{}}});
    type("userNameForRegFbTF", "other@example.com");
    m_window->onClickCreate();
    // The refused sign-up dropped the Facebook token: the browser again.
    ASSERT_TRUE(waitFor([&] { return m_order.size() == 2 || !m_opened.isEmpty(); }));
    // Plays the browser if the window asked for it. The wait above ends on either event, so a
    // sign-up that is already complete passes straight through.
    if (!m_opened.isEmpty()) answerFacebook();
    ASSERT_TRUE(waitFor([&] { return m_order.size() == 2; }));
    EXPECT_EQ(m_order, (QStringList{"posted", "log 1"}));
    EXPECT_EQ(formValue(requestsTo(kFacebookSignUp).first().toObject(), "username"), "other@example.com");
}

// Three flows that end without a signed-in member: a Facebook sign-in given up in the browser, a
// connect that fails, and the request for password help.
TEST_F(MemberForms, ConnectCancelledBrowserAndPasswordHelp)
{
    // A sign-in cancelled in the browser says nothing.
    m_window->onClickLoginWithFaceBook();
    ASSERT_TRUE(waitFor([&] { return !m_opened.isEmpty(); }));
    {
        const QUrlQuery page(m_opened.takeLast());
        QUrl redirect(page.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        // The same redirect as after a success, with the right state, but carrying an error where
        // the code would be.
        redirect.setQuery(QStringLiteral("state=%1&error=access_denied").arg(page.queryItemValue("state")));
        browse(redirect);
    }
    // That no alert comes cannot be waited for, so the window gets a fixed time in which one could
    // appear.
    spin(300);
    EXPECT_EQ(takeAlert(), "");

    // Connect: checks, then a failure says "Connection Failed".
    m_window->onClickCancelFbRegister();
    type("userNameForBindFbTF", "me@example.com");
    type("pwdForBindFbTF", "short");
    // "short" has five characters, so the length check stops the connect before a request is made.
    m_window->onClickConnect();
    EXPECT_EQ(takeAlert(), "This password is too short. Passwords must be at least 8 characters long. | ");
    reply("POST", kSignIn, QJsonObject{{"code", 401}, {"message", "no"}});
    type("pwdForBindFbTF", "12345678");
    m_window->onClickConnect();
    ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
    // The main text is empty and the service's own "no" is not passed on, unlike in a plain
    // sign-in, which shows the service's message.
    EXPECT_EQ(takeAlert(), " | Connection Failed");

    // Password help: the service's message, then the confirmation.
    reply("POST", kReset, QJsonObject{{"code", 404}, {"message", "Unknown address"}}, 404);
    type("useNameForFindOutPwdTF", "who@example.com");
    m_window->onClickSendEmail();
    ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(takeAlert(), "Unknown address | ");
    m_service.clear();
    reply("POST", kReset, QJsonObject{{"code", 200}});
    m_window->onClickSendEmail();
    ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(takeAlert(), "A confirmation message has been sent to your email account. | ");
}

// Two presses of Return in the password field must lead to a single sign-in request.
TEST_F(MemberForms, ReturnWhileThePageIsCoveredSendsOneRequest)
{
    reply("POST", kSignIn, QJsonObject{{"code", 401}, {"message", "Wrong password"}}, 200, 0.5);
    type("userNameForLoginTF", "me@example.com");
    type("pwdForLoginTF", "12345678");
    auto *field = qobject_cast<QLineEdit *>(m_window->outlet("pwdForLoginTF"));
    // The signal is emitted directly, in place of a key press. No events are processed between the
    // two, so the second arrives before any answer to the first can have been handled.
    emit field->returnPressed();
    emit field->returnPressed();
    ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
    // Counted after the alert has appeared, when the first request has run its full course.
    EXPECT_EQ(requestsTo(kSignIn).size(), 1);
    // The password must still be masked after the refused sign-in.
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
}
