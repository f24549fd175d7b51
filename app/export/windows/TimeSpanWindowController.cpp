/*
 * Turns two typed times into a checked span for the delegate. The setters write a number and its
 * text together; after an edit accept() goes the other way, parsing the text, checking it and
 * storing the number, then refreshing the shown duration. OK runs accept() on both fields again,
 * compares the two numbers and hands the span over. setMaxTime() has to come before editing,
 * because the limit starts at 0 and a time above it is refused.
 */
#include "app/export/windows/TimeSpanWindowController.h"

#include "app/model/editor/GeneralModel.h"
#include "app/model/editor/TimeText.h"
#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/PixelFont.h"
#include "app/shell/widgets/WarnAlert.h"

#include <QtCore/QPointer>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// Fields holding this much or more take no new editing session.
constexpr int kLongestEditableText = 12;

} // namespace

TimeSpanWindowController::TimeSpanWindowController(QWidget *parent)
    : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("TimeSpanWindowController"));
    setWindowTitle(tr("Duration"));
    setAccessibleName(tr("Duration"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(46, 46, 46));
    palette.setColor(QPalette::WindowText, QColor(0xB3, 0xB3, 0xB3));
    setPalette(palette);
    m_startTimeTF = new InputField(this);
    m_startTimeTF->setObjectName(QStringLiteral("startTimeTF"));
    m_startTimeTF->setAccessibleName(tr("Start"));
    m_endTimeTF = new InputField(this);
    m_endTimeTF->setObjectName(QStringLiteral("endTimeTF"));
    m_endTimeTF->setAccessibleName(tr("End"));
    for (InputField *field : {m_startTimeTF, m_endTimeTF}) field->setFieldDelegate(this);
    m_durationTimeTF = new QLabel(this);
    m_durationTimeTF->setObjectName(QStringLiteral("durationTimeTF"));
    m_doneButton = new QPushButton(tr("OK"), this);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    for (QPushButton *button : {m_doneButton, m_cancelButton}) {
        // Without focus of their own, the buttons leave it in the field when clicked. An edit may
        // thus still be open when OK is pressed, which is why doneAction() checks both fields
        // itself.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(shell::pixelFont(13));
    }
    m_doneButton->setStyleSheet(QStringLiteral("QPushButton { background: rgb(34, 255, 166); border-radius: 5px; padding: 4px 16px; }"));
    m_cancelButton->setStyleSheet(QStringLiteral("QPushButton { background: #EEEEEE; border-radius: 5px; padding: 4px 16px; }"));
    connect(m_doneButton, &QPushButton::clicked, this, &TimeSpanWindowController::doneAction);
    connect(m_cancelButton, &QPushButton::clicked, this, &TimeSpanWindowController::cancelAction);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->addWidget(new QLabel(tr("Start Time"), this), 0, 0);
    grid->addWidget(m_startTimeTF, 0, 1);
    grid->addWidget(new QLabel(tr("End Time"), this), 1, 0);
    grid->addWidget(m_endTimeTF, 1, 1);
    grid->addWidget(new QLabel(tr("Duration"), this), 2, 0);
    grid->addWidget(m_durationTimeTF, 2, 1);
    grid->addWidget(m_cancelButton, 3, 0);
    grid->addWidget(m_doneButton, 3, 1);
    resize(340, 180);
}

// Neither this nor setEndTime() checks the limit or the order of the two times; that happens in
// accept() and doneAction().
void TimeSpanWindowController::setStartTime(float seconds)
{
    m_startTime = seconds;
    m_startTimeTF->setText(GeneralModel::timeStringWithSeconds(seconds));
    showDuration();
}

void TimeSpanWindowController::setEndTime(float seconds)
{
    m_endTime = seconds;
    m_endTimeTF->setText(GeneralModel::timeStringWithSeconds(seconds));
    showDuration();
}

void TimeSpanWindowController::showDuration()
{
    // Clamped because the end may lie before the start while the fields are being filled: start 8
    // and end 5 show a duration of 0, not -3.
    m_durationTimeTF->setText(GeneralModel::timeStringWithSeconds(std::max(0.0f, m_endTime - m_startTime)));
}

bool TimeSpanWindowController::textShouldBeginEditing(InputField *field)
{
    // A text of 11 characters may be edited, one of 12 may not.
    return field->text().size() < kLongestEditableText;
}

void TimeSpanWindowController::textDidEndEditing(InputField *field)
{
    // The result is not needed: after a refusal the typed text stays in the field and the stored
    // time keeps its last accepted value.
    accept(field);
}

void TimeSpanWindowController::refuse(const QString &message, InputField *field)
{
    // The focus goes back when the alert is answered, and the field may have been destroyed by
    // then; the guard turns null in that case.
    QPointer<InputField> guard(field);
    WarnAlert::alertWithMessageText(message, tr("OK"), QString(), QString(), QString(), this, [guard](int) {
        if (guard) guard->setFocus(Qt::OtherFocusReason);
    });
}

bool TimeSpanWindowController::accept(InputField *field)
{
    const QString text = field->text();
    // The format comes first, so that the conversion below is given valid text.
    if (!timetext::isValid(text)) {
        refuse(tr("Incorrect time format or incorrect FPS format."), field);
        return false;
    }
    const float seconds = float(GeneralModel::secondsFromTimeString(text));
    // The limit itself is allowed and holds for both fields: with a limit of 10 seconds, 10 passes
    // and 10.5 is refused.
    if (seconds > m_maxTime) {
        refuse(tr("Beyond  duration"), field);
        return false;
    }
    // A field other than the start one counts as the end.
    if (field == m_startTimeTF)
        m_startTime = seconds;
    else
        m_endTime = seconds;
    showDuration();
    return true;
}

// The checks stop at the first refusal, so one press raises one alert, and a bad start is reported
// before the end is looked at.
void TimeSpanWindowController::doneAction()
{
    // Both fields as they stand now; nothing is handed over until valid.
    if (!accept(m_startTimeTF) || !accept(m_endTimeTF)) return;
    // Equal times are refused too: 5 to 5 is no span. Both numbers are already stored at this
    // point and stay so after the refusal.
    if (!(m_startTime < m_endTime)) {
        refuse(tr("The end must come after the start."), m_endTimeTF);
        return;
    }
    // The times travel as text with six decimals, 2.5 as "2.500000". The duration is the label's
    // text, which accept() has just refreshed.
    const QVariantMap span{{QStringLiteral("beginTime"), QString::asprintf("%f", double(m_startTime))},
                           {QStringLiteral("endTime"), QString::asprintf("%f", double(m_endTime))},
                           {QStringLiteral("duration"), m_durationTimeTF->text()}};
    if (m_delegate) m_delegate->timeSpanWindowControllerDidComplete(this, true, span);
}

void TimeSpanWindowController::cancelAction()
{
    // Times accepted before the cancel stay in m_startTime and m_endTime; they are not put back.
    if (m_delegate) m_delegate->timeSpanWindowControllerDidComplete(this, false, {});
}
