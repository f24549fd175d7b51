/*
 * Draws a half-transparent cover with a centred card on it and keeps presses from reaching what
 * lies behind. The constructor lays out the card once at its fixed size, and each resize only
 * moves it. The buttons have no actions here: the owner connects them through the accessors and
 * supplies the wording with setTexts.
 */
#include "app/member/window/EmailVerifiedView.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

QString localized(const char *key)
{
    // A key without a translation comes back unchanged, so the English text is also the fallback.
    return QCoreApplication::translate("Localizable", key);
}

QPushButton *filled(const char *name, const char *title, const QColor &colour, QWidget *parent)
{
    auto *button = new QPushButton(localized(title), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(button->text());
    // The colour enters the style sheet as hex: QColor(0, 118, 183) becomes "#0076b7".
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; "
                                         "font-size: 14px; border: none; border-radius: 6px; }")
                              .arg(colour.name()));
    return button;
}

} // namespace

EmailVerifiedView::EmailVerifiedView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("emailVerifiedView"));
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("verifiedRootView"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    // The rule is tied to the object name so that the labels and buttons inside the card do not
    // inherit its white background.
    m_card->setStyleSheet(QStringLiteral("#verifiedRootView { background: white; border-radius: 6px; }"));
    m_card->resize(kCardSize);
    auto label = [this](const char *name, int y, int height, int pixels, bool bold) {
        auto *line = new QLabel(m_card);
        line->setObjectName(QString::fromLatin1(name));
        // The card is 560 wide, so each line is 500 wide with 30 free on both sides.
        line->setGeometry(30, y, kCardSize.width() - 60, height);
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        QFont font = line->font();
        font.setPixelSize(pixels);
        font.setBold(bold);
        line->setFont(font);
        line->setStyleSheet(QStringLiteral("color: rgb(40, 40, 40);"));
        return line;
    };
    m_title = label("emailVerifiedTitle", 16, 58, 20, true);
    m_line1 = label("verifiedLabel1", 82, 44, 14, false);
    m_line2 = label("verifiedLabel2", 128, 44, 14, false);
    m_verifiedBtn = filled("verifiedBtn", "I have verified my account", QColor(0, 118, 183), m_card);
    m_verifiedBtn->setGeometry(40, 188, 230, 40);
    m_resetEmailBtn = filled("resetEmailBtn", "Resend a new link", QColor(213, 61, 36), m_card);
    // The two buttons span 40 to 270 and 290 to 520, which leaves 40 at either edge of the card.
    // Changing kCardSize means revising these numbers.
    m_resetEmailBtn->setGeometry(290, 188, 230, 40);
    m_gotItBtn = new QPushButton(localized("OK, I got it"), m_card);
    m_gotItBtn->setObjectName(QStringLiteral("gotItBtn"));
    m_gotItBtn->setAccessibleName(m_gotItBtn->text());
    m_gotItBtn->setFlat(true);
    m_gotItBtn->setGeometry(200, 244, 160, 30);
}

void EmailVerifiedView::setTexts(const QString &title, const QString &line1, const QString &line2)
{
    m_title->setText(title);
    m_line1->setText(line1);
    m_line2->setText(line2);
}

void EmailVerifiedView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
}

void EmailVerifiedView::resizeEvent(QResizeEvent *)
{
    // An overlay of 1000 x 700 puts the card at (220, 200). One narrower than the card gives a
    // negative offset, so both sides are cut equally.
    m_card->move((width() - m_card->width()) / 2, (height() - m_card->height()) / 2);
}

void EmailVerifiedView::mousePressEvent(QMouseEvent *event)
{
    // QWidget's own handler would ignore the press and pass it on to the parent.
    event->accept();
}
