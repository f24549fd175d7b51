#pragma once
// The frame of the clip dialogs: a small non-modal window in the dialogs'
// grey with a title, that tells its owner once that it closes, however it
// closes (a button, the window manager, its owner). Main thread.

#include <QtWidgets/QWidget>

class QPushButton;

class TrackDialogWindow : public QWidget {
    Q_OBJECT

public:
    explicit TrackDialogWindow(const QString &title, QWidget *parent = nullptr);

protected:
    // Runs once, as the window closes.
    virtual void windowWillClose() = 0;
    void closeEvent(QCloseEvent *event) override;

    // The OK and Cancel buttons of the duration and speed dialogs.
    static QPushButton *makeOkButton(QWidget *parent);
    static QPushButton *makeCancelButton(QWidget *parent);

private:
    bool m_closed = false;
};
