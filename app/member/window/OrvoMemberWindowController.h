#pragma once
// The member window: one per process, hidden until the shell shows it. Its
// layout follows the member server's sign-in state. Signed out, a left box
// shows one form page (sign-in, sign-up, Facebook sign-up, password help,
// nickname) and a right box the cloud introduction; signed in, both boxes
// are hidden and the member's cloud project list fills the window, the left
// box coming back with the account panel or the how-to page. Each layout
// has its own toolbar. Pages open in the user's browser. The form actions
// and the e-mail verification are hooked here and filled in by their own
// flows. Main thread.

#include "app/cloud/views/CloudFileListView.h"
#include "app/cloud/views/CloudGuideView.h"
#include "app/member/window/AccountView.h"
#include "app/shell/links/MemberWindowLink.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtGui/QImage>

class ColorView;
class OVServer;
class QAction;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QScrollArea;
class QToolBar;
class QToolButton;
class SortButtonView;

class OrvoMemberWindowController : public QObject, public shell::MemberWindowLink {
    Q_OBJECT
public:
    enum ToolbarMode { SignedIn = 0, SignedOut = 1 };
    static constexpr int kBoxWidth = 320;
    static constexpr int kBoxGap = 2;
    static constexpr int kSlideMilliseconds = 800;
    static const QString kStayLogInKey; // "OrvoMemberStayLogInKey"
    static const QString kUserNameKey;  // "OrvoMemberUserName"

    // The process's window (made on the first call, with the shared member
    // server, and deleted with the application).
    static OrvoMemberWindowController *share();
    // The process's window when it was made, else null.
    static OrvoMemberWindowController *existing();
    // A window of its own on `server` (the shared one when null).
    explicit OrvoMemberWindowController(OVServer *server = nullptr, QObject *parent = nullptr);
    ~OrvoMemberWindowController() override;

    // ---- The shell's door
    void showMemberWindow() override;
    void setLogBlock(LogBlock block) override { m_logBlock = std::move(block); }
    const LogBlock &logBlock() const { return m_logBlock; }

    // ---- Public operations
    void refreshUI();
    void closeMemberWindow();
    void signIn();
    void signUp();

    // ---- Layout
    void setLeftBox();
    void setRightBox();
    void setupToolbarWithMode(int mode);
    void initCloudFileList();
    void refreshCloudList();
    void setCloudAccountView();
    void showLeftBoxAction(int page, bool animated);
    void hiddenLeftBoxAction();
    bool isHiddenLeftBox() const;
    void addWaingView(QWidget *view);
    void removeWaitingView(QWidget *view);

    // ---- Actions
    void onClickShowSignInScenceButton();
    void onClickShowRegisterScenceButton();
    void onClickPasswordHelp();
    void onClickCancelFbRegister();
    void onAccountBtnClicked();
    void onHowtoBtnClicked();
    void onRefreshBtnClicked();
    void searchEnded();
    void onClickLogout();
    // A member-service page by tag: 30001 password reset, 30002 terms,
    // 30003 privacy; other tags open nothing.
    void onClickShowWebWindow(int tag);
    void onViewFeature();
    void onShowOrvoCloudLink();
    void onShowFacebookLink();
    void onShowTwitterLink();
    void onShowEmailLink();
    void onClickShowOrvoCloudURL();
    void onSubmitReport();
    // The account panel's events.
    void accountEvent(unsigned kind, const QVariant &value);
    // The e-mail check of a signed-in member (filled in by the verification
    // flow); counts its runs meanwhile.
    void emailVerified();
    int emailChecks() const { return m_emailChecks; }
    // Whether the signed-in member's information was checked in this
    // process (reset at sign-out).
    static bool memberInfoChecked();
    static void setMemberInfoChecked(bool checked);

    // ---- Parts
    QMainWindow *window() const { return m_window; }
    QWidget *contentView() const { return m_contentView; }
    QWidget *leftBoxView() const { return m_leftBox; }
    QWidget *rightBoxView() const { return m_rightBox; }
    // What a box shows.
    QWidget *contentOf(QWidget *box) const;
    ColorView *page(const QString &name) const;
    QWidget *outlet(const QString &name) const;
    QToolBar *toolbar() const;
    int toolbarMode() const { return m_toolbarMode; }
    // The items of the installed toolbar, in order ("" for a stretch).
    QStringList toolbarItems() const;
    QToolButton *accountItem() const { return m_accountItem; }
    QToolButton *howtoItem() const { return m_howtoItem; }
    QLineEdit *searchField() const { return m_searchField; }
    SortButtonView *sortButton() const { return m_sortButton; }
    CloudFileListView *cloudFileListView() const { return m_cloudFileListView; }
    CloudGuideView *cloudGuideView() const { return m_cloudGuideView; }
    AccountView *accountView() const { return m_accountView; }
    QScrollArea *howtoScrollView() const { return m_howtoScrollView; }
    QMenu *orvoCloudMenu() const { return m_orvoCloudMenu; }
    OVServer &server() const { return *m_server; }

private:
    // Building (MemberWindowPages.cpp, MemberWindowToolbars.cpp).
    void buildWindow();
    void buildPages();
    void buildSignInPage();
    void buildSignUpPage();
    void buildFacebookPage();
    void buildPasswordPage();
    void buildNicknamePage();
    void buildHowtoPage();
    void buildOrvoCloudMenu();
    QToolBar *makeToolbar(int mode);
    void refreshAccountPicture();
    void setBoxContent(QWidget *box, QWidget *content);
    void placeBoxes();
    bool eventFilter(QObject *watched, QEvent *event) override;

    OVServer *m_server;
    LogBlock m_logBlock;
    QMainWindow *m_window = nullptr;
    QWidget *m_contentView = nullptr;
    QWidget *m_leftBox = nullptr;
    QWidget *m_rightBox = nullptr;
    QWidget *m_accountBgView = nullptr;
    QScrollArea *m_howtoScrollView = nullptr;
    QPointer<AccountView> m_accountView;
    QPointer<CloudFileListView> m_cloudFileListView;
    QPointer<CloudGuideView> m_cloudGuideView;
    QToolBar *m_signedInToolbar = nullptr;
    QToolBar *m_signedOutToolbar = nullptr;
    int m_toolbarMode = -1;
    QToolButton *m_accountItem = nullptr;
    QToolButton *m_howtoItem = nullptr;
    QLineEdit *m_searchField = nullptr;
    SortButtonView *m_sortButton = nullptr;
    QMenu *m_orvoCloudMenu = nullptr;
    QHash<QWidget *, QPointer<QWidget>> m_boxContents;
    int m_emailChecks = 0;
};

// The shell's door to the process's member window that makes the window
// only when it is first shown: a log block handed over before waits here.
class MemberWindowDoor : public shell::MemberWindowLink {
public:
    void showMemberWindow() override;
    void setLogBlock(LogBlock block) override;

private:
    LogBlock m_logBlock;
};
