#pragma once
// The text entry: a small frameless tool window of 270 × 420 beside the
// left edge of a text item, holding a plain-text editor. It closes on a
// click elsewhere in the window that holds the item (clicks in the entry
// and in other windows keep it open), on Ctrl+Return (which also
// deselects the item) and on Escape (which throws the typing away and
// deselects). When it closes it hands its text back to its delegate. The
// shared editing flag (`GeneralModel::isEditText`) is on from opening
// until closing, and is cleared too when the entry goes away otherwise.
// Deletes itself once closed. Main thread.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

class OVSource;
class QLabel;
class QPlainTextEdit;

namespace annotations {

class TextInputVCDelegate;

class TextInputVC : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 420;

    // Opens an entry for `source` starting with `text` (empty, under the
    // "Click to Edit" hint, when it is the new text's "Double Click to
    // Edit"), beside the rectangle `rect` of `relativeView`, already
    // showing.
    static TextInputVC *popoverTextInput(const QString &text, std::shared_ptr<OVSource> source,
                                         QWidget *relativeView, const QRect &rect);
    ~TextInputVC() override;

    // The delegate is told only while `owner` (the object that implements
    // it) is alive.
    void setDelegate(TextInputVCDelegate *delegate, QObject *owner);

    const std::shared_ptr<OVSource> &source() const { return m_source; }
    QPlainTextEdit *textView() const { return m_textView; }
    QLabel *placeholderLabel() const { return m_placeholderLabel; }
    bool isOpen() const { return m_isOpen; }

    // The text an emptied entry hands back, and the hint over an empty one.
    static QString doubleClickText();
    static QString clickText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TextInputVC(std::shared_ptr<OVSource> source, QWidget *mainWindow);
    void handleKey(QKeyEvent *event, bool &consumed);
    void popoverDidClose();
    void restoreSourceText();
    void deselect();
    TextInputVCDelegate *liveDelegate() const;

    std::shared_ptr<OVSource> m_source;
    QPointer<QWidget> m_mainWindow;
    QPlainTextEdit *m_textView = nullptr;
    QLabel *m_placeholderLabel = nullptr;
    TextInputVCDelegate *m_delegate = nullptr;
    QPointer<QObject> m_owner;
    bool m_isOpen = false;
};

} // namespace annotations
