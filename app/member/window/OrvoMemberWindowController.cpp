/*
 * Keeps the member window in step with whether the server has a member. refreshUI(), setLeftBox()
 * and setRightBox() read that state, and setupToolbarWithMode() carries out the switch: it swaps
 * toolbars, shows or hides the boxes, and makes or deletes the project list. Button actions then
 * change what the left box holds or slide it in and out, with setBoxContent() recording the
 * current content for later checks. The account panel reports back through accountEvent(), where a
 * sign-out also clears the cloud data held by the shared editor model. MemberWindowDoor reaches
 * the single shared instance without creating it early.
 */
#include "app/member/window/OrvoMemberWindowController.h"

#include "app/cloud/views/CloudFileListView.h"
#include "app/cloud/views/CloudGuideView.h"
#include "app/member/OVServer.h"
#include "app/member/window/AccountView.h"
#include "app/member/window/MemberAvatar.h"
#include "app/member/window/MemberWindowFormat.h"
#include "app/member/window/MemberWindowSettings.h"
#include "app/member/window/OVMailHelper.h"
#include "app/model/editor/GeneralModel.h"
#include "app/shell/widgets/ColorView.h"
#include "app/shell/widgets/CustomWaitingView.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "platform/foundation/UserDefaults.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QParallelAnimationGroup>
#include <QtCore/QPropertyAnimation>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

// Both keys are read from the user defaults in setLeftBox() to fill in the sign-in name.
const QString OrvoMemberWindowController::kStayLogInKey = QStringLiteral("OrvoMemberStayLogInKey");
const QString OrvoMemberWindowController::kUserNameKey = QStringLiteral("OrvoMemberUserName");

namespace {

// Not an owner: the application object deletes the window as its child, and the destructor clears
// this pointer.
OrvoMemberWindowController *g_shared = nullptr;
// Kept per process, not per window, so windows made on their own server share it too.
bool g_memberInfoChecked = false;

constexpr int kPasswordResetTag = 30001;
constexpr int kTermsTag = 30002;
constexpr int kPrivacyTag = 30003;
constexpr int kAvatarSide = 36;
// Half of the side of 36, which turns the square picture into a circle.
constexpr float kAvatarRadius = 18;

// Declared early because the toolbar code above its definition uses it.
QIcon iconNamed(const char *name);

} // namespace

OrvoMemberWindowController *OrvoMemberWindowController::share()
{
    // The application becomes the parent, so the first call has to come after the application
    // object exists.
    if (!g_shared) g_shared = new OrvoMemberWindowController(nullptr, QCoreApplication::instance());
    return g_shared;
}

OrvoMemberWindowController *OrvoMemberWindowController::existing()
{
    return g_shared;
}

OrvoMemberWindowController::OrvoMemberWindowController(OVServer *server, QObject *parent)
    : QObject(parent), m_server(server ? server : &OVServer::server())
{
    // The box functions work on widgets that buildWindow() makes, so it has to run first.
    buildWindow();
    setLeftBox();
    setRightBox();
}

OrvoMemberWindowController::~OrvoMemberWindowController()
{
    // Only the shared window clears the pointer; a separately made one leaves it alone. Afterwards
    // existing() answers null and not a dangling address.
    if (g_shared == this) g_shared = nullptr;
    // The window is a widget without this object as its QObject parent, so it is deleted by hand,
    // and its child widgets go with it.
    delete m_window;
}

bool OrvoMemberWindowController::memberInfoChecked()
{
    return g_memberInfoChecked;
}

void OrvoMemberWindowController::setMemberInfoChecked(bool checked)
{
    g_memberInfoChecked = checked;
}

// ---- The shell's door and the public operations

void OrvoMemberWindowController::showMemberWindow()
{
    // Shown before the refresh, so that refreshUI() finds the window visible and activates it
    // again at its end.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    refreshUI();
}

// Safe to call repeatedly while signed in: the layout is rebuilt only on a change of mode, so an
// open account panel stays open, and just the list is fetched again. While signed out, each call
// goes back to the sign-in page and empties its fields.
void OrvoMemberWindowController::refreshUI()
{
    if (m_server->member()) {
        // A window made while signed out takes the signed-in layout first.
        if (m_toolbarMode != SignedIn) {
            setLeftBox();
            setRightBox();
        }
        // Nothing here sets the flag to true; until setMemberInfoChecked(true) is called, each
        // signed-in refresh runs the check again.
        if (!g_memberInfoChecked) emailVerified();
        refreshCloudList();
    } else {
        setLeftBox();
        setRightBox();
    }
    // Activation is limited to a visible window, so a background refresh does not act on a hidden
    // one.
    if (m_window->isVisible()) m_window->activateWindow();
}

void OrvoMemberWindowController::emailVerified()
{
    ++m_emailChecks;
}

void OrvoMemberWindowController::closeMemberWindow()
{
    m_window->hide();
}

// Changes the page in the left box only; showing the window is left to the caller.
void OrvoMemberWindowController::signIn()
{
    onClickShowSignInScenceButton();
}

void OrvoMemberWindowController::signUp()
{
    onClickShowRegisterScenceButton();
}

// ---- Layout

QWidget *OrvoMemberWindowController::contentOf(QWidget *box) const
{
    // Null for a box that has had no content, and also once its content was deleted, since the
    // table holds guarded pointers.
    return m_boxContents.value(box);
}

// Pages are hidden and not deleted when replaced, so they keep their field text and can be shown
// again. Only direct children are touched; hiding deeper widgets would leave a page with missing
// parts when it returns.
void OrvoMemberWindowController::setBoxContent(QWidget *box, QWidget *content)
{
    for (QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child != content) child->hide();
    // Changing the parent hides a widget, so show() has to come after this.
    if (content->parentWidget() != box) content->setParent(box);
    // placeBoxes() resizes only the current content, so a page that was hidden during a resize may
    // have an old size and is fitted here.
    content->setGeometry(box->rect());
    content->show();
    m_boxContents.insert(box, content);
}

// Keeps each part's x position and gives it the width left over. With a content width of 1000, a
// right box at x 322 becomes 678 wide, and a project list moved to 320 beside the account panel
// becomes 680. The lower bound of 0 covers a window narrower than that x.
void OrvoMemberWindowController::placeBoxes()
{
    const int height = m_contentView->height();
    m_leftBox->resize(kBoxWidth, height);
    m_rightBox->setGeometry(m_rightBox->x(), 0, std::max(0, m_contentView->width() - m_rightBox->x()), height);
    for (QWidget *box : {m_leftBox, m_rightBox})
        if (QWidget *content = contentOf(box)) content->setGeometry(box->rect());
    if (m_cloudFileListView) {
        const int x = m_cloudFileListView->x();
        m_cloudFileListView->setGeometry(x, 0, std::max(0, m_contentView->width() - x), height);
    }
}

bool OrvoMemberWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // The event is still passed on, so the content view does its own resize handling as well.
    if (watched == m_contentView && event->type() == QEvent::Resize) placeBoxes();
    return QObject::eventFilter(watched, event);
}

void OrvoMemberWindowController::setLeftBox()
{
    if (m_server->member()) {
        setupToolbarWithMode(SignedIn);
        return;
    }
    // The typed name and password are wiped before the remembered name is filled in below; the
    // other way round the name would be lost.
    for (const char *name : {"userNameForLoginTF", "pwdForLoginTF"})
        if (auto *field = qobject_cast<QLineEdit *>(outlet(QString::fromLatin1(name)))) field->clear();
    setBoxContent(m_leftBox, page(QStringLiteral("loginBgView")));
    // Has to be tested before setupToolbarWithMode(SignedOut), which shows the box. By then a box
    // left off-screen at a negative x would no longer count as hidden and would not be moved back.
    if (m_leftBox->isHidden()) showLeftBoxAction(0, false);
    setupToolbarWithMode(SignedOut);
    auto &defaults = platform::UserDefaults::standard();
    const QString remembered = defaults.stringForKey(kUserNameKey);
    // The name comes back only if the stay-signed-in value is non-zero. The password field stays
    // empty.
    if (defaults.objectForKey(kStayLogInKey).toInt() != 0 && !remembered.isEmpty())
        if (auto *field = qobject_cast<QLineEdit *>(outlet(QStringLiteral("userNameForLoginTF"))))
            field->setText(remembered);
}

void OrvoMemberWindowController::setRightBox()
{
    if (m_server->member()) {
        // The guarded pointer turns null by itself, so the next signed-out layout makes a new
        // guide, and contentOf() reports an empty right box meanwhile.
        delete m_cloudGuideView;
        setupToolbarWithMode(SignedIn);
        return;
    }
    if (!m_cloudGuideView) {
        m_cloudGuideView = new CloudGuideView(m_rightBox);
        setBoxContent(m_rightBox, m_cloudGuideView);
    }
    m_cloudGuideView->setGeometry(m_rightBox->rect());
    setupToolbarWithMode(SignedOut);
}

// Toolbars are made on first need and then kept, hidden, for the next switch. The project list is
// treated differently: it is deleted on the way to signed out, so one member's list is not left
// for the next. Entering the signed-in mode also hides the left box, and with it an open panel.
void OrvoMemberWindowController::setupToolbarWithMode(int mode)
{
    m_toolbarMode = mode;
    if (mode == SignedIn) {
        if (!m_signedInToolbar) m_signedInToolbar = makeToolbar(SignedIn);
        if (m_signedOutToolbar) m_signedOutToolbar->hide();
        m_signedInToolbar->show();
        // Every entry shows the signed-in member's own picture.
        refreshAccountPicture();
        initCloudFileList();
        m_leftBox->hide();
        m_rightBox->hide();
        return;
    }
    if (!m_signedOutToolbar) m_signedOutToolbar = makeToolbar(SignedOut);
    if (m_signedInToolbar) m_signedInToolbar->hide();
    m_signedOutToolbar->show();
    m_leftBox->show();
    m_rightBox->show();
    // Deleting a null pointer does nothing, so this also holds when no list was made.
    delete m_cloudFileListView;
}

QToolBar *OrvoMemberWindowController::toolbar() const
{
    // Before the first mode is set (-1) this gives the signed-out toolbar pointer, which is then
    // null.
    return m_toolbarMode == SignedIn ? m_signedInToolbar : m_signedOutToolbar;
}

// Uses the stored picture, with a stock icon when there is none. It runs on each entry to the
// signed-in mode because the toolbar button outlives a sign-out and could still show the previous
// member.
void OrvoMemberWindowController::refreshAccountPicture()
{
    if (!m_accountItem) return;
    const QImage avatar = memberwindow::storedAvatar();
    if (avatar.isNull()) {
        m_accountItem->setIcon(iconNamed("ic_oc_account02"));
        return;
    }
    m_accountItem->setIcon(QIcon(QPixmap::fromImage(
        memberwindow::imageWithCornerRadius(kAvatarRadius, QSize(kAvatarSide, kAvatarSide), avatar))));
}

void OrvoMemberWindowController::initCloudFileList()
{
    if (!m_cloudFileListView) {
        m_cloudFileListView = new CloudFileListView(m_contentView, nullptr, m_server);
        m_cloudFileListView->setObjectName(QStringLiteral("cloudFileListView"));
        m_cloudFileListView->setGeometry(m_contentView->rect());
        // The list fills the whole content area, so it has to lie below the left box for the
        // account panel or how-to page to be seen.
        m_cloudFileListView->stackUnder(m_leftBox);
    }
    m_cloudFileListView->show();
}

void OrvoMemberWindowController::refreshCloudList()
{
    // The list exists only in the signed-in layout, so both conditions are tested before fetching.
    if (m_server->member() && m_cloudFileListView) m_cloudFileListView->getCloudFile();
}

// Builds a fresh panel each time so that it starts from the current member. The background is made
// on the first click of the account button; until then this does nothing. The old panel is deleted
// at once, so this must not be called from within that panel's own callback.
void OrvoMemberWindowController::setCloudAccountView()
{
    if (!m_accountBgView) return;
    delete m_accountView;
    m_accountView = new AccountView(m_accountBgView, m_server);
    m_accountView->setObjectName(QStringLiteral("accountView"));
    m_accountView->setGeometry(m_accountBgView->rect());
    m_accountView->refreshUI();
    m_accountView->show();
    // Installed before accountInfo(), so that a report made during that call already has a
    // receiver.
    m_accountView->setAccountEventBlcok([this](unsigned kind, const QVariant &value) { accountEvent(kind, value); });
    m_accountView->accountInfo();
}

// The page number selects only the toolbar icons: 1 marks the how-to button, other values the
// account button. What the box contains is set separately through setBoxContent().
void OrvoMemberWindowController::showLeftBoxAction(int page, bool animated)
{
    m_leftBox->show();
    const QRect left(0, 0, m_leftBox->width(), m_leftBox->height());
    // With a box 320 wide and a gap of 2, the right box starts at x 322.
    const int rightX = m_leftBox->width() + kBoxGap;
    const QRect right(rightX, m_rightBox->y(), m_window->width() - m_leftBox->width(), m_rightBox->height());
    if (animated) {
        auto *group = new QParallelAnimationGroup(m_window);
        for (const auto &[view, target] : {std::pair{m_leftBox, left}, std::pair{m_rightBox, right}}) {
            // Without a start value the slide begins at the present geometry, so a box caught in
            // mid-movement continues from where it is.
            auto *slide = new QPropertyAnimation(view, "geometry", group);
            slide->setDuration(kSlideMilliseconds);
            slide->setEndValue(target);
            group->addAnimation(slide);
        }
        group->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        m_leftBox->setGeometry(left);
        m_rightBox->setGeometry(right);
    }
    const bool howto = page == 1;
    if (m_howtoItem) m_howtoItem->setIcon(iconNamed(howto ? "icon_howto01" : "icon_howto"));
    if (m_accountItem) m_accountItem->setIcon(iconNamed(howto ? "icon_account" : "icon_account01"));
}

// Slides the left box out to x -320 while the right box moves to 0 and takes the full window
// width. The box counts as shown until the 800 ms are over, so isHiddenLeftBox() stays false
// during the slide.
void OrvoMemberWindowController::hiddenLeftBoxAction()
{
    auto *group = new QParallelAnimationGroup(m_window);
    const QRect left(-m_leftBox->width(), 0, m_leftBox->width(), m_leftBox->height());
    const QRect right(0, m_rightBox->y(), m_window->width(), m_rightBox->height());
    for (const auto &[view, target] : {std::pair{m_leftBox, left}, std::pair{m_rightBox, right}}) {
        auto *slide = new QPropertyAnimation(view, "geometry", group);
        slide->setDuration(kSlideMilliseconds);
        slide->setEndValue(target);
        group->addAnimation(slide);
    }
    QPointer<QWidget> box = m_leftBox;
    // Hiding waits for the end, or the box would vanish instead of sliding. The left box is the
    // connection's context, so the handler is dropped if the box is deleted first.
    connect(group, &QAbstractAnimation::finished, m_leftBox, [box] {
        if (box) box->hide();
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
    if (m_accountItem) m_accountItem->setIcon(iconNamed("icon_account"));
    if (m_howtoItem) m_howtoItem->setIcon(iconNamed("icon_howto"));
}

bool OrvoMemberWindowController::isHiddenLeftBox() const
{
    // Tells whether the box itself is hidden; a box that is shown inside a hidden window still
    // counts as not hidden.
    return m_leftBox->isHidden();
}

void OrvoMemberWindowController::addWaingView(QWidget *view)
{
    if (!view) return;
    // Any earlier cover is taken off first, so repeated calls do not pile up and one
    // removeWaitingView() is enough.
    CustomWaitingView::removeFrom(view);
    CustomWaitingView::showOver(view);
}

void OrvoMemberWindowController::removeWaitingView(QWidget *view)
{
    if (view) CustomWaitingView::removeFrom(view);
}

// ---- Actions

void OrvoMemberWindowController::onClickShowSignInScenceButton()
{
    // Skipped when the page is already in place, which saves laying it out again.
    if (contentOf(m_leftBox) != page(QStringLiteral("loginBgView"))) setBoxContent(m_leftBox, page(QStringLiteral("loginBgView")));
}

void OrvoMemberWindowController::onClickShowRegisterScenceButton()
{
    if (contentOf(m_leftBox) != page(QStringLiteral("registerBgView")))
        setBoxContent(m_leftBox, page(QStringLiteral("registerBgView")));
}

void OrvoMemberWindowController::onClickPasswordHelp()
{
    setBoxContent(m_leftBox, page(QStringLiteral("findoutPwdBgView")));
}

void OrvoMemberWindowController::onClickCancelFbRegister()
{
    setBoxContent(m_leftBox, page(QStringLiteral("registerBgView")));
}

void OrvoMemberWindowController::onAccountBtnClicked()
{
    // Each click flips the box, whatever it holds. With a content width of 1000, opening puts the
    // project list at x 320 with width 680, and closing returns it to 0 and 1000.
    m_leftBox->setVisible(m_leftBox->isHidden());
    int width = 0;
    if (!m_leftBox->isHidden()) {
        if (!m_accountBgView) {
            auto *background = new ColorView(m_leftBox);
            background->setObjectName(QStringLiteral("accountBgView"));
            background->setColor(Qt::white);
            m_accountBgView = background;
        }
        // A how-to slide may have left the box at x -320, where it would be shown but out of
        // sight.
        m_leftBox->move(0, 0);
        m_accountBgView->setGeometry(m_leftBox->rect());
        setBoxContent(m_leftBox, m_accountBgView);
        setCloudAccountView();
        width = m_leftBox->width();
    }
    if (m_cloudFileListView)
        m_cloudFileListView->setGeometry(width, m_cloudFileListView->y(), m_contentView->width() - width,
                                         m_cloudFileListView->height());
}

void OrvoMemberWindowController::onHowtoBtnClicked()
{
    // If the how-to page is already the content, the button toggles the box. Otherwise the box
    // slides in and the page replaces what was there, so a click while the account panel is open
    // switches pages and does not close the box.
    if (contentOf(m_leftBox) == m_howtoScrollView) {
        if (m_leftBox->isHidden()) showLeftBoxAction(1, true);
        else hiddenLeftBoxAction();
        return;
    }
    showLeftBoxAction(1, true);
    setBoxContent(m_leftBox, m_howtoScrollView);
}

void OrvoMemberWindowController::onRefreshBtnClicked()
{
    if (m_cloudFileListView) m_cloudFileListView->getCloudFile();
}

void OrvoMemberWindowController::searchEnded()
{
    const QString text = m_searchField->text();
    // The shared model keeps the text beyond this list's lifetime; the sign-out branch of
    // accountEvent() clears it.
    GeneralModel::shared().setCloudListSearchString(text);
    if (m_cloudFileListView) m_cloudFileListView->searchWithString(text);
}

void OrvoMemberWindowController::onClickLogout()
{
    setCloudAccountView();
    setLeftBox();
    setRightBox();
    setupToolbarWithMode(SignedOut);
}

void OrvoMemberWindowController::onClickShowWebWindow(int tag)
{
    QString path;
    if (tag == kPasswordResetTag) path = QStringLiteral("/members/password/new");
    else if (tag == kTermsTag) path = QStringLiteral("/articles/terms_of_service");
    else if (tag == kPrivacyTag) path = QStringLiteral("/articles/privacy_policy");
    const QString site = memberwindow::cloudWebSite();
    // An unknown tag leaves the path empty, and without a site there is nothing to prefix, so no
    // browser opens in either case. The paths bring their own leading slash, as none is added when
    // joining.
    if (path.isEmpty() || site.isEmpty()) return;
    memberwindow::openInBrowser(site + path);
}

void OrvoMemberWindowController::onViewFeature()
{
    // This and the other link actions look their address up by key at each click and hold no copy
    // of it.
    memberwindow::openInBrowser(memberwindow::pageAddress(memberwindow::kOtherAppPageKey));
}

void OrvoMemberWindowController::onShowOrvoCloudLink()
{
    memberwindow::openInBrowser(memberwindow::pageAddress(memberwindow::kProductPageKey));
}

void OrvoMemberWindowController::onShowFacebookLink()
{
    memberwindow::openInBrowser(memberwindow::pageAddress(memberwindow::kFacebookPageKey));
}

void OrvoMemberWindowController::onShowTwitterLink()
{
    memberwindow::openInBrowser(memberwindow::pageAddress(memberwindow::kTwitterPageKey));
}

void OrvoMemberWindowController::onShowEmailLink()
{
    memberwindow::openInBrowser(memberwindow::pageAddress(memberwindow::kNewsletterPageKey));
}

void OrvoMemberWindowController::onClickShowOrvoCloudURL()
{
    memberwindow::openInBrowser(memberwindow::cloudWebSite());
}

void OrvoMemberWindowController::onSubmitReport()
{
    OVMailHelper::newCloudServiceReport();
}

// The kind decides how the value is read: text for OpenAddress, an image for NewAvatar. Unknown
// kinds are ignored.
void OrvoMemberWindowController::accountEvent(unsigned kind, const QVariant &value)
{
    switch (kind) {
    case AccountView::SignedOut: {
        setLeftBox();
        setRightBox();
        // The two calls above follow the server's member, while this one sets the signed-out mode
        // regardless and deletes the project list.
        setupToolbarWithMode(SignedOut);
        // The log block is optional, and it is told after the layout has changed but before the
        // editor's cloud data is cleared.
        if (m_logBlock) m_logBlock(2);
        GeneralModel &editor = GeneralModel::shared();
        editor.setIsGetSyncCloudStatus(false);
        editor.setCloudListSearchString(QString());
        editor.setCloudProjects({});
        // Lets the check in refreshUI() run again for whoever signs in next.
        g_memberInfoChecked = false;
        // The panel is inside its own report: it goes once that is over.
        if (m_accountView) {
            m_accountView->hide();
            m_accountView->deleteLater();
        }
        return;
    }
    case AccountView::OpenAddress:
        memberwindow::openInBrowser(value.toString());
        return;
    case AccountView::ChangeEmail:
        // The change-address prompt comes with the e-mail verification.
        return;
    case AccountView::NewAvatar:
        // The picture is taken from the event and not from storage, so the button changes at once.
        // A null image or a value of another type keeps the present icon.
        if (m_accountItem && value.canConvert<QImage>() && !value.value<QImage>().isNull())
            m_accountItem->setIcon(QIcon(QPixmap::fromImage(memberwindow::imageWithCornerRadius(
                kAvatarRadius, QSize(kAvatarSide, kAvatarSide), value.value<QImage>()))));
        return;
    default:
        return;
    }
}

namespace {

QIcon iconNamed(const char *name)
{
    return QIcon(QPixmap::fromImage(shell::InterfaceImage::named(QString::fromLatin1(name))));
}

} // namespace

void MemberWindowDoor::showMemberWindow()
{
    OrvoMemberWindowController *window = OrvoMemberWindowController::share();
    // A block already set on the window itself wins; the waiting one fills in only when there is
    // none.
    if (m_logBlock && !window->logBlock()) window->setLogBlock(m_logBlock);
    window->showMemberWindow();
}

void MemberWindowDoor::setLogBlock(LogBlock block)
{
    m_logBlock = block;
    // The copy above is made before the move, so the door still has the block for a window made
    // later. An existing window gets it at once, and an empty block clears the one it had.
    if (OrvoMemberWindowController *window = OrvoMemberWindowController::existing()) window->setLogBlock(std::move(block));
}
