#pragma once
// The alert builder: a message, up to three buttons and an informative text,
// shown window-modal on a window (never an application-modal loop), the
// chosen button handed to a completion. Buttons whose title is null are
// left out without a gap; the n-th button shown answers 1000 + n (from 0).
// Return chooses the first button, Escape only a button titled "Cancel".
// Without any title the alert shows one "OK" button (1000), so it can always
// be answered. Main thread.

#include <QtCore/QString>
#include <QtWidgets/QMessageBox>

#include <functional>

class WarnAlert : public QMessageBox {
public:
    static constexpr int kFirstButtonReturn = 1000;
    using Completion = std::function<void(int response)>;
    using ShowBlock = std::function<void()>;
    using Additional = std::function<void(const ShowBlock &show, WarnAlert *alert)>;

    // Opens the alert at once on `window`; with no window, on the active
    // window, else on the main window.
    static WarnAlert *alertWithMessageText(const QString &message, const QString &defaultButton,
                                           const QString &alternateButton, const QString &otherButton,
                                           const QString &informativeText, QWidget *window,
                                           Completion completion);
    // Hands a show block and the alert to `additional` instead of opening
    // it, so the caller can adjust the alert first.
    static WarnAlert *alertWithMessageText(const QString &message, const QString &defaultButton,
                                           const QString &alternateButton, const QString &otherButton,
                                           const QString &informativeText, QWidget *window,
                                           const Additional &additional, Completion completion);

    // The window an alert without a window of its own opens on.
    static QWidget *fallbackWindow();

    // A widget shown between the texts and the buttons (a field to fill);
    // the alert owns it. Set it in the additional block, before the show.
    void setAccessoryView(QWidget *view);
    QWidget *accessoryView() const { return m_accessory; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    explicit WarnAlert(QWidget *window);
    void showOn(Completion completion);

    QList<QAbstractButton *> m_buttons;
    QWidget *m_accessory = nullptr;
};
