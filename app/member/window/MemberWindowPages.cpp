// The member window's window, boxes and form pages, built in code: every
// page, field, button and label is named after its outlet, its texts come
// from the "Localizable" table by their keys.

#include "app/member/window/OrvoMemberWindowController.h"

#include "app/member/window/MemberWindowSettings.h"
#include "app/shell/widgets/ButtonTitleStyle.h"
#include "app/shell/widgets/ColorView.h"
#include "platform/foundation/UserDefaults.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

namespace {

// Page width follows the left box, and field width, centred buttons and right-aligned links are
// derived from it, so changing kBoxWidth reflows them together. The y positions are plain numbers
// and have to be adjusted by hand.
constexpr int kPageWidth = OrvoMemberWindowController::kBoxWidth;
constexpr int kMargin = 30;
constexpr int kFieldWidth = kPageWidth - 2 * kMargin;
constexpr int kFieldHeight = 30;

// With no translation for a key, translate() returns the key itself, so the English keys double as
// fallback text. Even a spelling or spacing change in a key breaks its match with the table. Texts
// are fetched once while building; a later language change doesn't update widgets that already
// exist.
QString localized(const char *key)
{
    return QCoreApplication::translate("Localizable", key);
}

const QColor kGreyAlternate(Qt::gray);

// The parent owns the page, and the object name is what page() searches for, so a renamed page is
// no longer found by its old name.
ColorView *makePage(const char *name, QWidget *parent)
{
    auto *page = new ColorView(parent);
    page->setObjectName(QString::fromLatin1(name));
    page->setColor(Qt::white);
    page->resize(kPageWidth, 600);
    // An explicit hide() keeps the page hidden even when its parent is shown. The pages share the
    // same origin in the left box, so without it they would appear stacked on top of each other.
    page->hide();
    return page;
}

// The placeholder vanishes once the user types and no label stands beside the field, so the same
// text also serves as the accessible name.
QLineEdit *field(const char *name, const char *placeholder, QWidget *page, int y, bool secret = false)
{
    auto *edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(localized(placeholder));
    edit->setAccessibleName(localized(placeholder));
    edit->setGeometry(kMargin, y, kFieldWidth, kFieldHeight);
    if (secret) edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// The default colour is an invalid QColor, which leaves the title colour untouched. Callers that
// pass {} colour the title themselves afterwards, as gotoSigninBtn and createNewBtn do through
// addUnderlineAndColor.
QPushButton *button(const char *name, const char *title, QWidget *page, QRect frame, const QColor &colour = {})
{
    auto *push = new QPushButton(localized(title), page);
    push->setObjectName(QString::fromLatin1(name));
    push->setAccessibleName(localized(title));
    push->setGeometry(frame);
    if (colour.isValid()) shell::setTitleColor(push, colour);
    return push;
}

// A filled button: light title on the service's blue.
QPushButton *filledButton(const char *name, const char *title, QWidget *page, int y)
{
    QPushButton *push = button(name, title, page, QRect(kMargin, y, kFieldWidth, 34), QColor(251, 251, 254));
    push->setStyleSheet(QStringLiteral("QPushButton { background: rgb(78, 172, 225); border: none; border-radius: 3px; }"));
    return push;
}

QPushButton *linkButton(const char *name, const char *title, QWidget *page, QRect frame, const QColor &colour)
{
    QPushButton *push = button(name, title, page, frame, colour);
    push->setFlat(true);
    // A dynamic property, so code holding a plain QPushButton can read the second title colour by
    // this name without a subclass.
    push->setProperty("alternateTitleColor", kGreyAlternate);
    return push;
}

// Unlike field() and button(), this takes finished text, so callers must localize it first. The
// font size is in pixels because the frames are fixed pixel rectangles, and long translations wrap
// inside them rather than widen them.
QLabel *label(const char *name, const QString &text, QWidget *page, QRect frame, int pixels = 13)
{
    auto *line = new QLabel(text, page);
    line->setObjectName(QString::fromLatin1(name));
    line->setGeometry(frame);
    line->setWordWrap(true);
    // font() and palette() hand out values to copy; changing the copy does nothing until it is set
    // back on the label.
    QFont font = line->font();
    font.setPixelSize(pixels);
    line->setFont(font);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, QColor(60, 60, 60));
    line->setPalette(palette);
    return line;
}

// The two page switches at a form's top: the current one white on blue,
// the other dark grey on light grey.
void pageSwitches(const char *signInName, const char *signUpName, bool signInCurrent, QWidget *page,
                  OrvoMemberWindowController *owner)
{
    // Integer division: with an odd field width such as 301, each half gets 150 and one pixel
    // stays free at the right, so the switches never run past the fields below.
    const int half = kFieldWidth / 2;
    QPushButton *signIn = button(signInName, "Sign in", page, QRect(kMargin, 20, half, 32));
    QPushButton *signUp = button(signUpName, "Sign up", page, QRect(kMargin + half, 20, half, 32));
    const QString current = QStringLiteral("QPushButton { background: rgb(78, 172, 225); border: none; }");
    const QString other = QStringLiteral("QPushButton { background: rgb(196, 196, 196); border: none; }");
    signIn->setStyleSheet(signInCurrent ? current : other);
    signUp->setStyleSheet(signInCurrent ? other : current);
    shell::setTitleColor(signIn, signInCurrent ? Qt::white : QColor(86, 86, 86));
    shell::setTitleColor(signUp, signInCurrent ? QColor(86, 86, 86) : Qt::white);
    // Both switches are connected whichever one is current, so clicking the current page's own
    // switch calls its handler again.
    QObject::connect(signIn, &QPushButton::clicked, owner, &OrvoMemberWindowController::onClickShowSignInScenceButton);
    QObject::connect(signUp, &QPushButton::clicked, owner, &OrvoMemberWindowController::onClickShowRegisterScenceButton);
}

// "By signing up, you agree to our terms of service and that you have read
// our privacy policy.", the two phrases linked to the site's pages.
QLabel *termsText(QWidget *page, int y)
{
    const QString text = localized("By signing up, you agree to our terms of service and that you have read our privacy policy.");
    const QString site = memberwindow::cloudWebSite();
    // Escaping must come before the links go in, or the anchor tags would be escaped too and show
    // as text. The phrases are escaped the same way below so that they still match inside the
    // escaped sentence.
    QString html = text.toHtmlEscaped();
    const std::pair<const char *, const char *> links[] = {{"terms of service", "/articles/terms_of_service"},
                                                           {"privacy policy", "/articles/privacy_policy"}};
    for (const auto &[phrase, path] : links) {
        const QString words = localized(phrase).toHtmlEscaped();
        // In the English text "terms of service" is found at 32 and its 16 characters give way to
        // the anchor. The privacy phrase is then searched for in the already lengthened string, so
        // its position is right. A translated sentence that doesn't contain the translated phrase
        // word for word keeps its plain text without that link.
        const qsizetype at = html.indexOf(words);
        if (at < 0) continue;
        // One arg() call with all three values fills the placeholders in a single pass, so a
        // percent sequence inside the site address isn't expanded again.
        html.replace(at, words.size(),
                     QStringLiteral("<a href=\"%1%2\">%3</a>").arg(site.toHtmlEscaped(), QLatin1String(path), words));
    }
    QLabel *terms = label("termsOfTextView", html, page, QRect(kMargin, y, kFieldWidth, 40), 12);
    terms->setTextFormat(Qt::RichText);
    // QLabel emits linkActivated only while it doesn't open links itself; turning this on would
    // bypass the handler connected below.
    terms->setOpenExternalLinks(false);
    terms->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    QPalette palette = terms->palette();
    // Replaces the darker grey that label() has just set, so this has to come after that call.
    palette.setColor(QPalette::WindowText, QColor(148, 148, 148));
    terms->setPalette(palette);
    // The label is both sender and context, and the lambda captures nothing, so the connection
    // ends with the label and can't outlive anything it uses.
    QObject::connect(terms, &QLabel::linkActivated, terms, [](const QString &link) { memberwindow::openInBrowser(link); });
    return terms;
}

} // namespace

// Order matters: the pages take m_leftBox as parent and the menu takes m_window, so both must
// exist before buildPages() and buildOrvoCloudMenu() run. The window is created without a Qt
// parent, so no parent deletes it; the widgets made here are deleted along with it.
void OrvoMemberWindowController::buildWindow()
{
    m_window = new QMainWindow;
    m_window->setObjectName(QStringLiteral("memberWindow"));
    m_window->setWindowTitle(localized("Orvo Cloud"));
    m_window->setAccessibleName(localized("Orvo Cloud"));
    m_window->resize(960, 640);
    m_contentView = new QWidget(m_window);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    m_window->setCentralWidget(m_contentView);
    // From here on the controller's event filter sees the content view's events, including those
    // sent while the two boxes below are being added.
    m_contentView->installEventFilter(this);
    m_leftBox = new QWidget(m_contentView);
    m_leftBox->setObjectName(QStringLiteral("leftBoxView"));
    // No layout manages the boxes. Both geometries use the content view's size at this moment and
    // don't follow later resizes by themselves.
    m_leftBox->setGeometry(0, 0, kBoxWidth, m_contentView->height());
    m_rightBox = new QWidget(m_contentView);
    m_rightBox->setObjectName(QStringLiteral("rightBoxView"));
    m_rightBox->setGeometry(kBoxWidth + kBoxGap, 0, m_contentView->width() - kBoxWidth - kBoxGap,
                            m_contentView->height());
    buildPages();
    buildOrvoCloudMenu();
}

// The search is recursive, so the guide page is still found after the scroll view has taken it
// over. An unknown name, or one belonging to another widget type, gives null.
ColorView *OrvoMemberWindowController::page(const QString &name) const
{
    return m_leftBox->findChild<ColorView *>(name);
}

// Searches the whole window, so object names need to be unique across pages: with duplicates only
// one of the widgets is returned. The result is a plain QWidget or null, and callers must cast it
// to the type they need.
QWidget *OrvoMemberWindowController::outlet(const QString &name) const
{
    return m_window->findChild<QWidget *>(name);
}

// Later siblings are stacked above earlier ones, so the build order decides which page covers the
// other if two are visible at once.
void OrvoMemberWindowController::buildPages()
{
    buildSignInPage();
    buildSignUpPage();
    buildFacebookPage();
    buildPasswordPage();
    buildNicknamePage();
    buildHowtoPage();

    // An older account page: kept with its texts, never shown.
    ColorView *info = makePage("cloudInfoBgView", m_leftBox);
    linkButton("logoutButton", "Logout", info, QRect(kMargin, 20, 100, 26), Qt::red);
    const char *usage[] = {"Usage", "PDFs", "Others"};
    // Produces userInfoLabel1 to userInfoLabel3 at y 60, 86 and 112. The temporary Latin-1 buffer
    // lives until the label() call ends, and label() copies the name, so no dangling pointer
    // remains.
    for (int row = 0; row < 3; ++row)
        label(QStringLiteral("userInfoLabel%1").arg(row + 1).toLatin1().constData(), localized(usage[row]), info,
              QRect(kMargin, 60 + 26 * row, kFieldWidth, 22));
    QPushButton *report = linkButton("reporetButton", "Submit a Report", info, QRect(kMargin, 150, 160, 26),
                                     QColor(55, 149, 210));
    connect(report, &QPushButton::clicked, this, &OrvoMemberWindowController::onSubmitReport);
    auto *sort = new QComboBox(info);
    sort->setObjectName(QStringLiteral("sortPopupBtn"));
    sort->addItems({localized("Name"), localized("Date"), localized("Size")});
    sort->setGeometry(kMargin, 190, 120, 26);
    auto *filter = new QComboBox(info);
    filter->setObjectName(QStringLiteral("filterPopupBtn"));
    filter->addItem(localized("All Files"));
    filter->setGeometry(kMargin + 130, 190, 120, 26);
}

// Three buttons here carry the title "Sign in": the switch at the top, loginButton and signInBtn.
// Tell them apart by object name, not by title.
void OrvoMemberWindowController::buildSignInPage()
{
    ColorView *page = makePage("loginBgView", m_leftBox);
    pageSwitches("signInForLoginButton", "signUpForLoginButton", true, page, this);
    label("joinLabel", localized("Join Orvo for Free"), page, QRect(kMargin, 70, kFieldWidth, 24), 16);
    field("userNameForLoginTF", "Email", page, 110);
    field("pwdForLoginTF", "Password", page, 150, true);
    auto *remember = new QCheckBox(localized("Remember Me"), page);
    remember->setObjectName(QStringLiteral("rememberButton"));
    remember->setGeometry(kMargin, 190, 140, 24);
    // A stored non-zero number ticks the box. The setting is read once, while the page is built,
    // so a later change to it doesn't move the tick by itself.
    remember->setChecked(platform::UserDefaults::standard().objectForKey(kStayLogInKey).toInt() != 0);
    // The x position is the page width less margin and button width, which lines the button's
    // right edge up with that of the fields.
    QPushButton *help = linkButton("passwordhelpButton", "Password Help", page,
                                   QRect(kPageWidth - kMargin - 120, 190, 120, 24), QColor(42, 158, 252));
    connect(help, &QPushButton::clicked, this, &OrvoMemberWindowController::onClickPasswordHelp);
    filledButton("loginButton", "Sign in", page, 230);
    filledButton("facebookLoginButton", "Facebook", page, 274);
    // The sign-in and sign-up choices under the form.
    label("signInLabel", localized("Sign in"), page, QRect(kMargin, 330, 100, 20));
    label("signUpLabel", localized("Sign up"), page, QRect(kMargin + 140, 330, 100, 20));
    QPushButton *signInBtn = button("signInBtn", "Sign in", page, QRect(kMargin, 352, 120, 28), QColor(166, 166, 166));
    QPushButton *signUpBtn =
        button("signUpBtn", "Sign up", page, QRect(kMargin + 140, 352, 120, 28), QColor(166, 166, 166));
    // These two call signIn and signUp directly, whereas the switches at the top go to the
    // handlers named for showing the two forms.
    connect(signInBtn, &QPushButton::clicked, this, &OrvoMemberWindowController::signIn);
    connect(signUpBtn, &QPushButton::clicked, this, &OrvoMemberWindowController::signUp);
}

void OrvoMemberWindowController::buildSignUpPage()
{
    ColorView *page = makePage("registerBgView", m_leftBox);
    pageSwitches("signInForRegisterButton", "signUpForRegisterButton", false, page, this);
    label("titleForRegisterLabel", localized("Sign up now to get FREE Orvo Cloud storage and premium services."), page,
          QRect(kMargin, 64, kFieldWidth, 40));
    field("nickNameForRegTF", "Name", page, 110);
    field("userNameForRegTF", "Email", page, 150);
    QLineEdit *password = field("pwdForRegTF", "Password", page, 190, true);
    // Overrides the placeholder set by field() with two separately translated parts. The
    // accessible name is not changed and stays the short "Password".
    password->setPlaceholderText(QStringLiteral("%1 %2").arg(localized("Password"), localized("(Minimum of 8 characters)")));
    QPalette palette = password->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(164, 164, 164));
    password->setPalette(palette);
    filledButton("registerButton", "Submit", page, 232);
    filledButton("facebookRegisterButton", "Facebook", page, 276);
    termsText(page, 320);
    // The empty colour makes button() skip its own title colouring, leaving the title to
    // addUnderlineAndColor on the next line.
    QPushButton *signIn = linkButton("gotoSigninBtn", "Sign in", page, QRect(kMargin, 370, 120, 24), {});
    shell::addUnderlineAndColor(signIn, QColor(0, 172, 255));
    connect(signIn, &QPushButton::clicked, this, &OrvoMemberWindowController::onClickShowSignInScenceButton);
    QPushButton *terms = linkButton("termofserviceButton", "terms of service", page, QRect(kMargin, 400, 120, 22),
                                    QColor(77, 171, 224));
    QPushButton *privacy = linkButton("privcyButton", "privacy policy", page, QRect(kMargin + 130, 400, 120, 22),
                                      QColor(77, 171, 224));
    // The clicked signal carries only a checked flag, so the lambdas supply the number that
    // selects what to open. With this as context, the connections end when the controller is
    // destroyed.
    connect(terms, &QPushButton::clicked, this, [this] { onClickShowWebWindow(30002); });
    connect(privacy, &QPushButton::clicked, this, [this] { onClickShowWebWindow(30003); });
}

// Two ways forward share this page: the upper part takes just an email address to create an
// account, the lower part an email address and password to connect an existing one. The two email
// fields differ only by object name, so reading the wrong one is an easy mistake.
void OrvoMemberWindowController::buildFacebookPage()
{
    ColorView *page = makePage("fbRegisterBgView", m_leftBox);
    field("userNameForRegFbTF", "Email address", page, 30);
    filledButton("createButton", "Create", page, 70);
    QPushButton *createNew = linkButton("createNewBtn", "Create", page, QRect(kMargin, 110, 120, 22), {});
    shell::addUnderlineAndColor(createNew, QColor(0, 172, 255));
    // The line break and the space after it belong to the lookup key and must match the table
    // exactly.
    label("titleForConnectLabel1", localized("Already have an existing Orvo account?\n Connect to Facebook."), page,
          QRect(kMargin, 140, kFieldWidth, 40));
    field("userNameForBindFbTF", "Email address", page, 186);
    field("pwdForBindFbTF", "Password", page, 226, true);
    filledButton("connectButton", "Connect", page, 266);
    QPushButton *cancel = linkButton("cancelForConnectButton", "Cancel", page, QRect(kMargin, 306, 100, 24),
                                     QColor(51, 177, 255));
    connect(cancel, &QPushButton::clicked, this, &OrvoMemberWindowController::onClickCancelFbRegister);
    label("titleForConnectLabel2",
          localized("Orvo Cloud will only receive your display name and email address from your Facebook account. We "
                    "will not use other private information or post on your behalf."),
          page, QRect(kMargin, 340, kFieldWidth, 70), 12);
    // The trailing 1 keeps these names distinct from the sign-up page's buttons, which outlet()
    // would otherwise confuse with them.
    linkButton("termofserviceButton1", "terms of service", page, QRect(kMargin, 420, 120, 22), QColor(77, 171, 224));
    linkButton("privcyButton1", "privacy policy", page, QRect(kMargin + 130, 420, 120, 22), QColor(77, 171, 224));
}

void OrvoMemberWindowController::buildPasswordPage()
{
    ColorView *page = makePage("findoutPwdBgView", m_leftBox);
    label("titleForPasswordLabel1", localized("Reset Password"), page, QRect(kMargin, 30, kFieldWidth, 26), 18);
    label("titleForPasswordLabel2", localized("Enter your email to receive password instructions."), page,
          QRect(kMargin, 62, kFieldWidth, 40));
    field("useNameForFindOutPwdTF", "Email address", page, 110);
    filledButton("sendEmailButton", "Send", page, 152);
    QPushButton *cancel = linkButton("cancelForPasswordButton", "Cancel", page, QRect(kMargin, 196, 100, 24),
                                     QColor(51, 177, 255));
    // Cancel shares its handler with the "Sign in" switches, so a change to that handler affects
    // this page too.
    connect(cancel, &QPushButton::clicked, this, &OrvoMemberWindowController::onClickShowSignInScenceButton);
}

void OrvoMemberWindowController::buildNicknamePage()
{
    ColorView *page = makePage("resetNickNameBgView", m_leftBox);
    // The lookup needs the key with its %@ marker, so the marker is removed only from the
    // translated result. The label thus starts without a name instead of showing the raw marker.
    label("titleForNickNameLabel1", localized("You have been signed in to Orvo Cloud as %@ ").replace(QStringLiteral("%@"), QString()),
          page, QRect(kMargin, 30, kFieldWidth, 40));
    label("titleForNickNameLabel2",
          localized("For better security and customer service, please enter your name below to continue using Orvo "
                    "Cloud. Thank you."),
          page, QRect(kMargin, 74, kFieldWidth, 60));
    label("titleForNickNameLabel3", localized("-Orvo Mobile Team-"), page, QRect(kMargin, 138, kFieldWidth, 22));
    field("nickNameForResetTF", "Enter your name", page, 170);
    filledButton("confirmResetNickNameBtn", "Confirm", page, 212);
    linkButton("cancelForNicknameButton", "Cancel", page, QRect(kMargin, 256, 100, 24), QColor(51, 177, 255));
}

void OrvoMemberWindowController::buildHowtoPage()
{
    // The two adjacent literals join into one key; the space ending the first is part of it.
    static constexpr const char *kDragText = "Drag and drop one single file directly from your Mac to Orvo Cloud "
                                             "window or right click on one file to reveal the cloud options";
    ColorView *guide = makePage("cloudGuideBgView", m_leftBox);
    // The guide is 16 pixels narrower than the other pages, leaving room for the vertical scroll
    // bar, since horizontal scrolling is switched off. Its labels are narrowed by the same amount.
    guide->resize(kPageWidth - 16, 620);
    const char *texts[] = {
        "To manage your files stored on Orvo Cloud please visit at the following link:",
        "Cloud Status",
        "Document exist in Orvo cloud&Device",
        "Document exist in Orvo cloud",
        "Lastest version exist in Device or Orvo Cloud",
        "Document exist in Device",
        "Upload & Download Files",
        kDragText,
        "Follow us on social media for the latest updates!",
    };
    // Texts, tops and heights are parallel arrays of nine entries; adding a row means extending
    // all three and the loop bound. The gaps are reserved for links: row 0 ends at 20 + 40 = 60,
    // before the site link at 64; row 7 ends at 306 + 72 = 378, before the feature link at 380;
    // row 8 ends at 460, before the social links at 466.
    const int tops[] = {20, 110, 136, 174, 198, 236, 280, 306, 420};
    const int heights[] = {40, 22, 36, 22, 36, 22, 22, 72, 40};
    for (int row = 0; row < 9; ++row)
        label(QStringLiteral("cloudGuideViewLabel%1").arg(row + 1).toLatin1().constData(), localized(texts[row]), guide,
              QRect(kMargin, tops[row], kFieldWidth - 16, heights[row]));
    QPushButton *site = linkButton("orvoCloudURLLinkButton", "Orvo Cloud", guide, QRect(kMargin, 64, 160, 24), Qt::red);
    connect(site, &QPushButton::clicked, this, &OrvoMemberWindowController::onClickShowOrvoCloudURL);
    QPushButton *feature = linkButton("orvoCloudViewFeatureBtn", "Learn more about our iOS app", guide,
                                      QRect(kMargin, 380, kFieldWidth - 16, 24), QColor(2, 47, 254));
    connect(feature, &QPushButton::clicked, this, &OrvoMemberWindowController::onViewFeature);
    // The four handlers share one signature, so a single loop can create and connect the links.
    const std::pair<const char *, void (OrvoMemberWindowController::*)()> social[] = {
        {"Facebook", &OrvoMemberWindowController::onShowFacebookLink},
        {"Twitter", &OrvoMemberWindowController::onShowTwitterLink},
        {"Newsletter", &OrvoMemberWindowController::onShowEmailLink},
        {"Orvo", &OrvoMemberWindowController::onShowOrvoCloudLink}};
    int index = 0;
    for (const auto &[title, action] : social) {
        // Built from the untranslated title, so the name is the same in every language: "Facebook"
        // gives facebookLinkButton.
        const QString name = QStringLiteral("%1LinkButton").arg(QString::fromLatin1(title).toLower());
        // Fills a grid of two columns, row by row. Index 3 gives 3 % 2 = 1 and 3 / 2 = 1, so x =
        // 30 + 120 = 150 and y = 466 + 28 = 494.
        const QRect frame(kMargin + (index % 2) * 120, 466 + (index / 2) * 28, 110, 24);
        QPushButton *link = linkButton(name.toLatin1().constData(), title, guide, frame, QColor(77, 171, 224));
        connect(link, &QPushButton::clicked, this, action);
        ++index;
    }

    m_howtoScrollView = new QScrollArea(m_leftBox);
    m_howtoScrollView->setObjectName(QStringLiteral("howtoScrollView"));
    m_howtoScrollView->setFrameShape(QFrame::NoFrame);
    m_howtoScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_howtoScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // setWidget() makes the scroll view the guide's owner and moves it out of the left box's
    // direct children. The guide keeps its own size, as the view isn't set to resize it, and
    // scrolls when the view is shorter than 620.
    m_howtoScrollView->setWidget(guide);
    // makePage() hid the guide explicitly, and it would stay hidden inside a visible scroll view.
    // From here on the scroll view is what gets shown or hidden, not the guide.
    guide->show();
    m_howtoScrollView->hide();
}

void OrvoMemberWindowController::buildOrvoCloudMenu()
{
    // Made for the application menu; nothing inserts it.
    m_orvoCloudMenu = new QMenu(localized("Orvo Cloud"), m_window);
    m_orvoCloudMenu->setObjectName(QStringLiteral("orvoCloudMenuItem"));
    // This entry comes first, so Logout is the second of the menu's actions; code that picks
    // actions by index depends on that order.
    m_orvoCloudMenu->addAction(QString());
    QAction *logout = m_orvoCloudMenu->addAction(localized("Logout"));
    connect(logout, &QAction::triggered, this, &OrvoMemberWindowController::onClickLogout);
}
