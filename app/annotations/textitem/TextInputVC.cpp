/*
 * Shows a small editor window for a text source, watches keys and clicks to decide when it closes,
 * and hands the text to its delegate. Each way of closing runs through closeEvent into
 * popoverDidClose, where m_isOpen makes the closing steps run once. The destructor clears the
 * editing flag when the window is destroyed while still open.
 */
#include "app/annotations/textitem/TextInputVC.h"

#include "app/annotations/textitem/TextInputVCDelegate.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVTextSource.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace annotations {

namespace {

QString sourceText(const std::shared_ptr<OVSource> &source)
{
    // A null source and a source of another kind both give an empty string.
    const auto *text = dynamic_cast<const OVTextSource *>(source.get());
    return text ? text->text() : QString();
}

} // namespace

QString TextInputVC::doubleClickText()
{
    return QCoreApplication::translate("TextInputVC", "Double Click to Edit");
}

QString TextInputVC::clickText()
{
    return QCoreApplication::translate("TextInputVC", "Click to Edit");
}

TextInputVC::TextInputVC(std::shared_ptr<OVSource> source, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint)
    , m_source(std::move(source))
    , m_mainWindow(mainWindow)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_textView = new QPlainTextEdit(this);
    m_textView->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_textView);
    m_placeholderLabel = new QLabel(clickText(), m_textView->viewport());
    m_placeholderLabel->setGeometry(2, 2, kWidth, 20);
    m_placeholderLabel->setStyleSheet(QStringLiteral("color: gray; background: transparent"));
    // Clicks on the hint pass through to the editor beneath it.
    m_placeholderLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_textView, &QPlainTextEdit::textChanged, this,
            [this] { m_placeholderLabel->setVisible(m_textView->document()->isEmpty()); });
    // Keys reach the filter only while this entry's editor has the focus;
    // the filters go with the entry.
    m_textView->installEventFilter(this);
    // The application-wide filter is what lets the entry notice clicks on widgets outside itself.
    qApp->installEventFilter(this);
}

TextInputVC *TextInputVC::popoverTextInput(const QString &text, std::shared_ptr<OVSource> source,
                                           QWidget *relativeView, const QRect &rect)
{
    // The flag goes on before the window exists; popoverDidClose or the destructor turns it off.
    GeneralModel::shared().setIsEditText(true);
    QWidget *mainWindow = relativeView ? relativeView->window() : nullptr;
    auto *entry = new TextInputVC(std::move(source), mainWindow);
    entry->m_isOpen = true;
    if (!text.isEmpty() && text != doubleClickText())
        entry->m_textView->setPlainText(text);
    // Set by hand because textChanged does not fire when no text was put in.
    entry->m_placeholderLabel->setVisible(entry->m_textView->document()->isEmpty());
    // Beside the rectangle's left edge, centred on it.
    if (relativeView) {
        const QPoint left = relativeView->mapToGlobal(QPoint(rect.left(), rect.center().y()));
        // With the edge's middle at (400, 300) on screen, the window goes to (130, 90): 270 to the
        // left and half of 420 up.
        entry->move(left.x() - kWidth, left.y() - kHeight / 2);
    }
    entry->show();
    entry->activateWindow();
    entry->m_textView->setFocus();
    return entry;
}

TextInputVC::~TextInputVC()
{
    // Gone without closing (its window went away): editing is over all the
    // same.
    if (m_isOpen)
        GeneralModel::shared().setIsEditText(false);
}

void TextInputVC::setDelegate(TextInputVCDelegate *delegate, QObject *owner)
{
    m_delegate = delegate;
    m_owner = owner;
}

TextInputVCDelegate *TextInputVC::liveDelegate() const
{
    // m_owner turns null by itself when the owner is destroyed, whereas m_delegate is a plain
    // pointer and would keep the old address.
    return m_owner ? m_delegate : nullptr;
}

void TextInputVC::restoreSourceText()
{
    m_textView->setPlainText(sourceText(m_source));
}

void TextInputVC::deselect()
{
    if (TextInputVCDelegate *delegate = liveDelegate())
        delegate->textInputChangeItemGestureType(0);
}

bool TextInputVC::eventFilter(QObject *watched, QEvent *event)
{
    // A closed entry lives on until its deferred deletion, and events that still arrive in that
    // time are passed through.
    if (!m_isOpen)
        return QWidget::eventFilter(watched, event);
    if (watched == m_textView && event->type() == QEvent::KeyPress) {
        bool consumed = false;
        handleKey(static_cast<QKeyEvent *>(event), consumed);
        // A consumed key never reaches the editor, so Ctrl+Return adds no line break.
        return consumed;
    }
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // The press is not consumed, so the click that closes the entry also does its usual work
        // where it landed.
        if (m_mainWindow && widget->window() == m_mainWindow && !isAncestorOf(widget) && widget != this)
            close();
    }
    return QWidget::eventFilter(watched, event);
}

void TextInputVC::handleKey(QKeyEvent *event, bool &consumed)
{
    // Dropping the keypad flag lets the keypad's Enter count like Return.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const Qt::KeyboardModifiers others = Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
    const bool control = mods.testFlag(Qt::ControlModifier);
    const bool other = (mods & others) != 0;
    // The delegate may delete the entry during a call, so self is tested before the members are
    // used again.
    const QPointer<TextInputVC> self(this);
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && control && !other) {
        consumed = true;
        // Closing comes first, so the delegate has the text before it is told that editing is
        // finished.
        close();
        if (self) {
            if (TextInputVCDelegate *delegate = liveDelegate())
                delegate->textInputFinishEditing();
        }
    } else if (event->key() == Qt::Key_Escape && (!control || other)) {
        // The typing is thrown away: the source's text goes back.
        consumed = true;
        // The source's text must be back in the editor before close(), because popoverDidClose
        // reads what it hands over from there.
        restoreSourceText();
        deselect();
        if (self)
            close();
    }
}

void TextInputVC::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    popoverDidClose();
}

void TextInputVC::popoverDidClose()
{
    if (!m_isOpen)
        return;
    // Cleared before the delegate is called, so a nested close or the destructor does not repeat
    // these steps.
    m_isOpen = false;
    qApp->removeEventFilter(this);
    GeneralModel::shared().setIsEditText(false);
    const QString text = m_textView->toPlainText();
    // An emptied entry hands back "Double Click to Edit", so the item is not left with an empty
    // text. Text made only of spaces is not empty and goes through unchanged.
    if (TextInputVCDelegate *delegate = liveDelegate())
        delegate->inputFinishedWithAttributedString(text.isEmpty() ? doubleClickText() : text);
}

} // namespace annotations
