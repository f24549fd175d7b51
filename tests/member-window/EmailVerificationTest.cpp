// The member window's e-mail verification against the scripted service:
// what each profile shows (nothing, an overlay, the invalid-address bar),
// the check repeated only after a failure, re-check, resend, the address
// change and its answers, the three alerts and the support mail.

#include "tests/member2/MemberFixture.h"

#include "app/member/window/MemberWindowSettings.h"
#include "app/member/window/OVMailHelper.h"
#include "app/member/window/OrvoMemberWindowController.h"
#include "app/shell/widgets/CustomAlertView.h"
#include "app/shell/widgets/WarnAlert.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QUrlQuery>
#include <QtGui/QTextDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

namespace {

// The scripted profile brings its own current_time, so the deadline rows come out the same on any
// day the tests run. kLater lies three days after kNow, kEarlier ten days before it.
const char *kNow = "2024-03-01T10:00:00.000+0000";
const char *kLater = "2024-03-04T10:00:00.000+0000";
const char *kEarlier = "2024-02-20T10:00:00.000+0000";

// Looks at the direct children of host, so a toast placed deeper in the tree is not found. The
// laid-out lines are joined by a blank, which lets a wrapped message be compared as one string. A
// null host gives an empty list, so the expectation fails instead of crashing.
QStringList toastsOver(QWidget *host)
{
    QStringList texts;
    if (!host) return texts;
    for (QWidget *child : host->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (auto *toast = dynamic_cast<CustomAlertView *>(child)) texts << toast->messageLayout().lines.join(QLatin1Char(' '));
    return texts;
}

// Asked afresh at each use instead of being kept, because an alert goes away once it is answered.
// Hidden alerts are skipped, as a closed one can still be among the top-level widgets for a while.
// Null means that no alert is on screen.
WarnAlert *shownAlert()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *alert = dynamic_cast<WarnAlert *>(widget); alert && alert->isVisible()) return alert;
    return nullptr;
}

// The bar's label holds HTML with colour spans. Parsing it with a QTextDocument leaves the words
// alone, so the text and the colours can be checked separately.
QString plainText(const QLabel *label)
{
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

} // namespace

// Starts each test with a signed-in member but without a window. A test scripts the profile with
// replyProfile() first and then calls open(), since showing the window sets off the check that
// reads that profile.
class EmailVerification : public MemberFixture {
protected:
    void SetUp() override
    {
        MemberFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves that function alone, so it has to be asked for
        // here before the steps below use what the base prepares.
        if (HasFatalFailure()) return;
        // The flag is static and outlives a window. Left true by an earlier test, it would keep
        // the new window from checking the profile.
        OrvoMemberWindowController::setMemberInfoChecked(false);
        platform::UserDefaults::standard().setObject(memberwindow::kSupportEmailKey, QStringLiteral("help@example.com"));
        // Stands in for the mail program: the address is recorded and reported as opened. The
        // block holds this fixture, so TearDown puts an empty opener in its place before the
        // fixture goes.
        OVMailHelper::setOpener([this](const QUrl &url) {
            m_mails << url;
            return true;
        });
        m_member = signIn(*m_server);
        // open() uses m_member without a check. A fatal failure here makes GoogleTest skip the
        // test body.
        ASSERT_TRUE(m_member);
        m_service.respond({{"method", "GET"}, {"path", "/dc/app_files/list"}, {"status", 200},
                           {"headers", QJsonArray{QJsonArray{"Content-Type", "application/json"}}},
                           {"body", R"({"status":200,"data":[]})"}});
    }
    // The order matters. close() hides an alert, so shownAlert() finds the next one until none is
    // left. The window then goes before the base cleans up, because it was built on a plain
    // pointer to m_server.
    void TearDown() override
    {
        while (WarnAlert *alert = shownAlert()) alert->close();
        m_window.reset();
        OVMailHelper::setOpener({});
        MemberFixture::TearDown();
    }

    void replyProfile(const QJsonObject &fields, int times = 0)
    {
        QJsonObject info = fields;
        info.insert("account", account());
        if (!info.contains("email")) info.insert("email", "member@example.com");
        // The scripted rule takes its body as text, so the profile is turned into compact JSON
        // first. The code 200 inside the body is the service's own and separate from the HTTP
        // status beside it.
        QJsonObject rule{{"method", "GET"},
                         {"path", "/api/v1/member_info"},
                         {"status", 200},
                         {"headers", QJsonArray{QJsonArray{"Content-Type", "application/json"}}},
                         {"body", QString::fromUtf8(QJsonDocument(QJsonObject{{"code", 200}, {"info", info}})
                                                        .toJson(QJsonDocument::Compact))}};
        // Zero leaves the key out altogether, so the rule is not limited to a number of answers.
        if (times > 0) rule.insert("times", times);
        m_service.respond(rule);
    }

    // The window for a member whose information must be read again.
    OrvoMemberWindowController &open()
    {
        // Has to come before the window is shown, as showing it starts the profile check.
        m_member->invalidOfflineMemberInfo();
        // The assignment builds the new window before it destroys the old one. Tests that open a
        // second window reset m_window first, so two controllers never share the server. The
        // returned reference is good until that reset.
        m_window = std::make_unique<OrvoMemberWindowController>(m_server.get());
        m_window->showMemberWindow();
        // An EXPECT, because ASSERT_TRUE expands to a plain return, which does not compile in a
        // function that returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window->window()));
        return *m_window;
    }
    int profileReads() { return int(requestsTo("/api/v1/member_info").size()); }
    // Pending events are processed first, so that layout changes just made are in the picture. The
    // result of save() is not looked at: a picture that cannot be written does not fail the test.
    void shot(const QString &name)
    {
        QApplication::processEvents();
        const QString folder = quiblet::test::outputFolder("QUIBLET_SHOTS_DIR");
        QDir().mkpath(folder);
        m_window->window()->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    std::shared_ptr<OVMember> m_member;
    std::unique_ptr<OrvoMemberWindowController> m_window;
    // Filled by the opener from SetUp, in the order the window asked for them.
    QList<QUrl> m_mails;
};

// Each row gets a fresh window and a profile of its own, and is then checked for the overlay, the
// bar or neither. The views must be absent where the row names none.
TEST_F(EmailVerification, EachProfileShowsWhatItsAddressNeeds)
{
    // The expected date is worked out in local time, because a fixed "2024/03/04" would depend on
    // the zone: 10:00 UTC is already midnight of 2024/03/05 at UTC+14.
    const QString date = QDateTime::fromString(QString::fromLatin1(kLater), Qt::ISODateWithMs).toLocalTime().toString("yyyy/MM/dd");
    // redRun is read merely as set or null. Set, it marks the row whose bar names the deadline;
    // bar stays null there, because that text needs the date worked out above.
    struct Row {
        const char *name;
        QJsonObject profile;
        const char *overlayLine; // the overlay's first line, or null
        const char *bar;         // the bar's text, or null
        bool arrow;
        const char *redRun;
    };
    // A newer address decides in place of the bounced one: if it bounced too, the bar stays, and
    // if it did not, the overlay for it appears. A deadline gives the dated text when it lies
    // ahead of current_time. One that has passed, or one without a time part such as "2024-03-04",
    // falls back to the "soon" text.
    const Row rows[] = {
        {"confirmed", {{"confirmed", true}}, nullptr, nullptr, false, nullptr},
        {"unconfirmed", {{"confirmed", false}}, "A verification email has been sent to member@example.com.", nullptr, false,
         nullptr},
        {"unconfirmed-newer", {{"confirmed", false}, {"unconfirmed_email", "new@example.com"}},
         "A verification email has been sent to new@example.com.", nullptr, false, nullptr},
        {"bounced", {{"bounced", true}}, nullptr, "Invalid email address.Your Orvo Cloud account will be deactivated soon.",
         false, nullptr},
        {"bounced-newer-bounced",
         {{"bounced", true}, {"unconfirmed_email", "b@example.com"}, {"unconfirmed_email_info", QJsonObject{{"bounced", true}}}},
         nullptr, "Invalid email address.Your Orvo Cloud account will be deactivated soon.", false, nullptr},
        {"bounced-newer-fresh",
         {{"bounced", true}, {"unconfirmed_email", "fresh@example.com"}, {"unconfirmed_email_info", QJsonObject{{"bounced", false}}}},
         "A verification email has been sent to fresh@example.com.", nullptr, false, nullptr},
        {"freeze-ahead", {{"bounced", true}, {"freeze_at", kLater}, {"current_time", kNow}}, nullptr, nullptr, true, "date"},
        {"freeze-past", {{"bounced", true}, {"freeze_at", kEarlier}, {"current_time", kNow}}, nullptr,
         "Invalid email address.Your Orvo Cloud account will be deactivated soon.", false, nullptr},
        {"freeze-unreadable", {{"bounced", true}, {"freeze_at", "2024-03-04"}, {"current_time", kNow}}, nullptr,
         "Invalid email address.Your Orvo Cloud account will be deactivated soon.", false, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The profile rule of the row before has no limit and would go on answering. Clearing
        // takes the file list rule along, so that one is scripted again.
        m_service.clear();
        m_service.respond({{"method", "GET"}, {"path", "/dc/app_files/list"}, {"status", 200},
                           {"headers", QJsonArray{QJsonArray{"Content-Type", "application/json"}}},
                           {"body", R"({"status":200,"data":[]})"}});
        replyProfile(row.profile);
        OrvoMemberWindowController::setMemberInfoChecked(false);
        OrvoMemberWindowController &window = open();
        // The rows that expect nothing depend on this wait: before the profile has been read, the
        // views are missing in any case and the checks would prove nothing.
        ASSERT_TRUE(waitFor([] { return OrvoMemberWindowController::memberInfoChecked(); }));
        if (row.overlayLine) {
            ASSERT_TRUE(window.emailVerifiedView());
            EXPECT_EQ(window.emailVerifiedView()->verifiedLabel1()->text(), QString::fromUtf8(row.overlayLine));
            EXPECT_EQ(window.emailVerifiedView()->emailVerifiedTitle()->text(), "One More Step to Complete Your Registration");
            // The overlay covers the whole list. Its geometry is in its parent's coordinates, so
            // it is compared with rect(), which starts at 0,0.
            EXPECT_EQ(window.emailVerifiedView()->geometry(), window.cloudFileListView()->rect());
        } else {
            EXPECT_FALSE(window.emailVerifiedView());
        }
        if (row.bar || row.redRun) {
            VerifiedPromptView *bar = window.verifiedPromptView();
            ASSERT_TRUE(bar);
            const QString expected = row.bar ? QString::fromUtf8(row.bar)
                                             : QStringLiteral("Invalid email address. Your Orvo Cloud account will be deactivated on %1.").arg(date);
            EXPECT_EQ(plainText(bar->promptLabel()), expected);
            // isVisible() is true when the ancestors are shown too, which is why open() waits for
            // the window to be exposed.
            EXPECT_EQ(bar->arrowRightView()->isVisible(), row.arrow);
            // In the dated text the red run holds just the date, so the style must be followed
            // directly by it. The other texts begin in red.
            if (row.redRun) EXPECT_TRUE(bar->promptLabel()->text().contains(QStringLiteral("color:#ff0000\">%1<").arg(date)));
            else EXPECT_TRUE(bar->promptLabel()->text().startsWith("<span style=\"color:#ff0000\">"));
            const QRect list = window.cloudFileListView()->rect();
            // The bar is centred with 10 pixels left below it. In a list of 860 by 500 it stands
            // at x 100 and y 440. QRect::bottom() is the last row inside, 489, so one is added to
            // get the edge at 490.
            EXPECT_EQ(bar->size(), QSize(660, 50));
            EXPECT_EQ(bar->x(), (list.width() - 660) / 2);
            EXPECT_EQ(bar->geometry().bottom() + 1, list.height() - 10);
            // The type is the same for the dated and the undated text.
            EXPECT_EQ(window.currentVerificationType(), 1);
            if (QString::fromLatin1(row.name) == "freeze-ahead") shot(QStringLiteral("verification-bar-date"));
            if (QString::fromLatin1(row.name) == "bounced") shot(QStringLiteral("verification-bar-soon"));
        } else {
            EXPECT_FALSE(window.verifiedPromptView());
        }
        if (QString::fromLatin1(row.name) == "unconfirmed") shot(QStringLiteral("verification-registration"));
        // Ends the row's window before the next row changes the rules, and leaves the reference
        // above invalid.
        m_window.reset();
    }
}

// Opening the window makes the first check, which fails. The next refresh checks again and
// succeeds, and the one after that must leave the service alone.
TEST_F(EmailVerification, TheCheckRepeatsOnlyAfterAFailure)
{
    // Answers a single request with an error; after that the profile rule below takes over.
    m_service.respond({{"method", "GET"}, {"path", "/api/v1/member_info"}, {"status", 500}, {"times", 1}});
    replyProfile({{"confirmed", true}});
    OrvoMemberWindowController &window = open();
    ASSERT_TRUE(waitFor([&] { return profileReads() == 1; }));
    // The service records a request on arrival, before the window has dealt with the answer. The
    // flag is meant to stay false, so there is no change to wait for and a fixed time has to do.
    spin(200);
    EXPECT_FALSE(OrvoMemberWindowController::memberInfoChecked());
    window.refreshUI();
    ASSERT_TRUE(waitFor([] { return OrvoMemberWindowController::memberInfoChecked(); }));
    window.refreshUI();
    spin(200);
    // One check from open() and one from the first refresh; the second refresh adds none.
    EXPECT_EQ(window.emailChecks(), 2);
}

TEST_F(EmailVerification, ReCheckResendAndThePromptBar)
{
    replyProfile({{"confirmed", false}, {"unconfirmed_email", "new@example.com"}});
    OrvoMemberWindowController &window = open();
    ASSERT_TRUE(waitFor([&] { return window.emailVerifiedView() != nullptr; }));
    int successes = 0;
    // The block counts in a local variable, so the observer is removed at the end of the test,
    // with this as its key.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, OrvoMemberWindowController::kEmailVerificationSuccessNotification,
        [&](const platform::Notification &) { ++successes; });

    // Still unconfirmed: the alert.
    window.verificationMyAccount();
    ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->text(), QString::fromUtf8("You haven\u2019t confirmed your registration yet. Please check your "
                                                      "mailbox or the spams for the verification link."));
    EXPECT_TRUE(quiblet::test::answerAlert("OK"));

    // Resend.
    reply("POST", "/api/v2/verification/send_confirmation_instructions", {{"code", 200}});
    window.resendNewLink();
    // The toast lays its text out in lines, without the trailing blank.
    ASSERT_TRUE(waitFor([&] { return toastsOver(window.cloudFileListView()).contains("Email sent sucessfullly"); }));

    // "OK, I got it": the reminder bar; its click brings the overlay back.
    window.emailVerifiedView()->gotItBtn()->click();
    // The overlay goes and the bar comes within the click, so neither is waited for.
    EXPECT_FALSE(window.emailVerifiedView());
    ASSERT_TRUE(window.verifiedPromptView());
    EXPECT_EQ(plainText(window.verifiedPromptView()->promptLabel()),
              "Please check your mailbox to complete the verification process.");
    shot(QStringLiteral("verification-bar-mailbox"));
    // The click is sent to the bar itself, not to a button in it. The overlay that returns must
    // still name the newer address.
    QTest::mouseClick(window.verifiedPromptView(), Qt::LeftButton);
    ASSERT_TRUE(window.emailVerifiedView());
    EXPECT_EQ(window.emailVerifiedView()->verifiedLabel1()->text(), "A verification email has been sent to new@example.com.");

    // Confirmed now: the toast, the overlay and the bar gone, the notice once.
    m_service.clear();
    // The unconfirmed profile has no limit on its answers, so it must be cleared before the
    // confirmed one can be served.
    replyProfile({{"confirmed", true}});
    window.verificationMyAccount();
    // Once the notice has arrived, the views and the toast are checked without another wait: they
    // have to be settled by then.
    ASSERT_TRUE(waitFor([&] { return successes == 1; }));
    EXPECT_FALSE(window.emailVerifiedView());
    EXPECT_FALSE(window.verifiedPromptView());
    EXPECT_TRUE(toastsOver(window.cloudFileListView()).contains("Thank you. You have completed the verification process."));
    // Reaching one does not rule out a second notice, so it gets time to turn up before the count
    // is read again.
    spin(200);
    EXPECT_EQ(successes, 1);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// A malformed address is stopped in the window. A well-formed one is sent, and the message_code in
// the answer decides between a toast, silence and the finishing block.
TEST_F(EmailVerification, AddressChangesAreCheckedThenAnsweredByCode)
{
    const std::pair<const char *, bool> addresses[] = {
        {"a@b.co", true},      {"first.last+x@mail.example.com", true}, {"a@b", false},    {"a@b.c", false},
        {"a@b.museum", false}, {"@b.com", false},                       {"a b@c.com", false}, {"a@b.com ", false}};
    for (const auto &[address, valid] : addresses)
        EXPECT_EQ(OrvoMemberWindowController::stringIsValidEmail(QString::fromLatin1(address)), valid) << address;

    replyProfile({{"confirmed", true}});
    OrvoMemberWindowController &window = open();
    ASSERT_TRUE(waitFor([] { return OrvoMemberWindowController::memberInfoChecked(); }));
    const QString path = "/api/v2/verification/member_info";
    QStringList finished;
    auto change = [&](const char *address) {
        window.verifiedNewEmail(QString::fromLatin1(address), [&](const QString &done) { finished << done; });
    };

    change("not-an-address");
    EXPECT_TRUE(toastsOver(window.cloudFileListView()).contains("Email is required. Please enter a valid email address"));
    EXPECT_TRUE(requestsTo(path).isEmpty()) << "refused locally";

    // The first number goes into the body as code and the second as message_code; the HTTP status
    // stays 200 throughout. A null text means that no toast may be added, which holds for the
    // unlisted 4999 as well as for 2000.
    const std::tuple<int, int, const char *> answers[] = {{400, 4028, "The email is already taken."},
                                                          {400, 4025, "Email is required. Please enter a valid email address"},
                                                          {400, 4999, nullptr},
                                                          {200, 2000, nullptr}};
    int sent = 0;
    for (const auto &[status, code, toastText] : answers) {
        // Limited to one answer, so each pass uses up its own rule and the next pass meets the
        // next code.
        m_service.respond({{"method", "POST"}, {"path", path}, {"status", 200}, {"times", 1},
                           {"headers", QJsonArray{QJsonArray{"Content-Type", "application/json"}}},
                           {"body", QString::fromUtf8(QJsonDocument(QJsonObject{{"code", status}, {"message_code", code}})
                                                          .toJson(QJsonDocument::Compact))}});
        // Toasts of earlier passes can still be on screen, so a silent answer is recognised by an
        // unchanged number, not by an empty list.
        const int toastsBefore = int(toastsOver(window.cloudFileListView()).size());
        change("moved@example.com");
        // The recorded requests add up over the passes, so the expected number is one more than
        // those sent before. The pause below then gives the answer time to be handled.
        ASSERT_TRUE(waitFor([&] { return requestsTo(path).size() == sent + 1; }));
        ++sent;
        spin(150);
        const QStringList toasts = toastsOver(window.cloudFileListView());
        if (toastText) {
            EXPECT_TRUE(toasts.contains(QString::fromLatin1(toastText))) << code;
        } else {
            EXPECT_EQ(toasts.size(), toastsBefore) << code;
        }
    }
    // Four requests went out with the same address, so a single entry shows that the other three
    // codes did not call the block.
    EXPECT_EQ(finished, QStringList{"moved@example.com"}) << "only 2000 finishes";
    // The address travels in the query, although the request is a POST. The record keeps a list of
    // values for each name, hence the first().
    const QJsonObject sentQuery = requestsTo(path).last().toObject().value("query_params").toObject();
    EXPECT_EQ(sentQuery.value("email").toArray().first().toString(), "moved@example.com");
}

// The prompt without a deadline and the account event are handled in one loop. The prompt with a
// deadline needs another profile and so a second window.
TEST_F(EmailVerification, TheThreeAlertsAndTheSupportMail)
{
    replyProfile({{"bounced", true}});
    OrvoMemberWindowController &window = open();
    ASSERT_TRUE(waitFor([&] { return window.verifiedPromptView() != nullptr; }));
    struct Expect {
        std::function<void()> open;
        QStringList buttons;
        QSize field;
    };
    // Both alerts ask for the new address, but only the prompt offers "Contact us", and their
    // fields differ in size. The blocks hold the window by reference and must run before it is
    // reset.
    const Expect alerts[] = {
        {[&] { window.onClickEmailVerifiedPrompt(); }, {"Confirm", "Contact us", "Cancel"}, QSize(270, 24)},
        {[&] { window.accountEvent(3, {}); }, {"Confirm", "Cancel"}, QSize(260, 30)},
    };
    for (const Expect &expect : alerts) {
        expect.open();
        ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
        WarnAlert *alert = shownAlert();
        QStringList titles;
        for (QAbstractButton *button : alert->buttons()) titles << button->text();
        // Sorted on both sides, so the order in which the alert lists its buttons does not matter.
        titles.sort();
        QStringList wanted = expect.buttons;
        wanted.sort();
        EXPECT_EQ(titles, wanted);
        EXPECT_EQ(alert->informativeText(), "Enter your new email address");
        EXPECT_EQ(alert->icon(), QMessageBox::Information);
        ASSERT_TRUE(alert->accessoryView());
        EXPECT_EQ(alert->accessoryView()->size(), expect.field);
        // One alert is answered with "Contact us" and the other with "Cancel", so exactly one mail
        // is expected after the loop.
        if (expect.buttons.contains("Contact us")) {
            EXPECT_TRUE(quiblet::test::answerAlert("Contact us"));
        } else {
            EXPECT_TRUE(quiblet::test::answerAlert("Cancel"));
        }
        // Without this wait the next pass could pick up the alert that is just closing.
        ASSERT_TRUE(waitFor([] { return shownAlert() == nullptr; }));
    }
    ASSERT_EQ(m_mails.size(), 1);
    const QUrl mail = m_mails.first();
    EXPECT_EQ(mail.scheme(), "mailto");
    // The recipient is the support address that SetUp put into the defaults.
    EXPECT_EQ(mail.path(), "help@example.com");
    const QUrlQuery query(mail);
    // Decoded fully, since blanks in the subject are percent-encoded in the URL. What lies between
    // the two checked pieces is left open.
    EXPECT_TRUE(query.queryItemValue("subject", QUrl::FullyDecoded).startsWith("Quiblet - "));
    EXPECT_TRUE(query.queryItemValue("subject", QUrl::FullyDecoded).contains(";Cloud Server Report;System version:"));
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), "My Orvo Cloud account:member@example.com");

    // With a deadline: Confirm / Remind me later.
    m_window.reset();
    m_service.clear();
    m_service.respond({{"method", "GET"}, {"path", "/dc/app_files/list"}, {"status", 200},
                       {"headers", QJsonArray{QJsonArray{"Content-Type", "application/json"}}},
                       {"body", R"({"status":200,"data":[]})"}});
    replyProfile({{"bounced", true}, {"freeze_at", kLater}, {"current_time", kNow}});
    OrvoMemberWindowController::setMemberInfoChecked(false);
    // The earlier reference and the blocks in alerts went stale with the first window, so the rest
    // works through this one.
    OrvoMemberWindowController &again = open();
    ASSERT_TRUE(waitFor([&] { return again.verifiedPromptView() != nullptr; }));
    again.onClickEmailVerifiedPrompt();
    ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
    QStringList titles;
    for (QAbstractButton *button : shownAlert()->buttons()) titles << button->text();
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Confirm", "Remind me later"}));
    EXPECT_EQ(shownAlert()->accessoryView()->size(), QSize(270, 24));
    EXPECT_TRUE(quiblet::test::answerAlert("Remind me later"));
}
