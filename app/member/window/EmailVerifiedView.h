#pragma once
// The e-mail verification overlay over the cloud project list: the list
// dimmed (black at 50 %) under a white card with a title, two lines and
// three buttons: "I have verified my account", "Resend a new link" and
// "OK, I got it". Main thread.

#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

class EmailVerifiedView : public QWidget {
public:
    static constexpr QSize kCardSize{560, 300};

    explicit EmailVerifiedView(QWidget *parent = nullptr);

    void setTexts(const QString &title, const QString &line1, const QString &line2);
    QLabel *emailVerifiedTitle() const { return m_title; }
    QLabel *verifiedLabel1() const { return m_line1; }
    QLabel *verifiedLabel2() const { return m_line2; }
    QWidget *verifiedRootView() const { return m_card; }
    QPushButton *verifiedBtn() const { return m_verifiedBtn; }
    QPushButton *resetEmailBtn() const { return m_resetEmailBtn; }
    QPushButton *gotItBtn() const { return m_gotItBtn; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The list under it takes no clicks.
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *m_card;
    QLabel *m_title;
    QLabel *m_line1;
    QLabel *m_line2;
    QPushButton *m_verifiedBtn;
    QPushButton *m_resetEmailBtn;
    QPushButton *m_gotItBtn;
};
