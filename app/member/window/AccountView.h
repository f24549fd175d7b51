#pragma once
// The account panel of the member window: the signed-in member's circular
// avatar, e-mail address, cloud storage as a text and a ring, Logout, the
// report mail, account help, the cloud site's files, and the terms and
// privacy links. It signs the member out itself and refreshes the avatar
// from the profile (at most once a minute); everything else it asks of its
// host through one event block: 0 signed out, 1 an address to open, 3
// change the e-mail address, 6 a new avatar picture. Main thread.

#include "app/shell/widgets/ColorView.h"

#include <QtCore/QVariant>

#include <functional>

class OVServer;
class ProgressBarView;
class QLabel;
class QPushButton;

class AccountView : public ColorView {
    Q_OBJECT

public:
    enum Event : unsigned { SignedOut = 0, OpenAddress = 1, ChangeEmail = 3, NewAvatar = 6 };
    using EventBlock = std::function<void(unsigned kind, const QVariant &value)>;

    static const QString kRefreshProfileTimeKey; // "kRefreshProfileTime"
    static constexpr double kProfileRefreshSeconds = 60;

    // The member server is the program's unless given.
    explicit AccountView(QWidget *parent = nullptr, OVServer *server = nullptr);

    void setAccountEventBlcok(EventBlock block) { m_eventBlock = std::move(block); }

    // Styles the panel, shows the stored avatar and refreshes it if due.
    void refreshUI();
    // Shows the details now, asks for the quota, shows them again.
    void accountInfo();
    void showAccountDetail();
    void showStorageStatusWithUsed(double used, double full);
    void updateMemberInfoIfNeed();

    void logout();
    void sumbitReport();
    void accountHelp();
    void manageFilesOnline();

    QLabel *accountLabel() const { return m_accountLabel; }
    QLabel *storageLabel() const { return m_storageLabel; }
    ProgressBarView *progressBar() const { return m_progressBar; }
    QLabel *headImageView() const { return m_headImageView; }
    QLabel *termsLabel() const { return m_termsLabel; }
    QWidget *moreBtnsView() const { return m_moreBtnsView; }
    QPushButton *logoutBtn() const { return m_logoutBtn; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void send(unsigned kind, const QVariant &value = {});
    void showAvatar(const QImage &picture);

    OVServer &m_server;
    EventBlock m_eventBlock;
    QLabel *m_headImageView = nullptr;
    QLabel *m_accountLabel = nullptr;
    QLabel *m_storageLabel = nullptr;
    ProgressBarView *m_progressBar = nullptr;
    QPushButton *m_logoutBtn = nullptr;
    QWidget *m_moreBtnsView = nullptr;
    QLabel *m_termsLabel = nullptr;
};
