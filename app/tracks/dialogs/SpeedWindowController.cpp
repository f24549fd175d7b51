/*
 * Edits a clip's speed and length through two linked fields that write straight to the source.
 * Ending an edit applies that field and refreshes the other one from the result. OK first applies
 * an edit still in progress, while Cancel writes back the speed and length remembered by
 * setSource. Both then close the window, and the close hook reports m_isChange to the exit
 * callback.
 */
#include "app/tracks/dialogs/SpeedWindowController.h"

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/PixelFont.h"
#include "app/shell/widgets/WarnAlert.h"
#include "app/tracks/dialogs/SourceLength.h"
#include "app/tracks/dialogs/TimeText.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

SpeedWindowController::SpeedWindowController(QWidget *parent)
    : TrackDialogWindow(tr("Speed"), parent)
{
    setObjectName(QStringLiteral("SpeedWindowController"));
    m_subTitleLab1 = new QLabel(tr("Speed"), this);
    m_subTitleLab2 = new QLabel(tr("Video Length"), this);
    for (QLabel *label : {m_subTitleLab1, m_subTitleLab2}) label->setFont(shell::pixelFont(13));
    m_speedField = new InputField(this);
    m_speedField->setObjectName(QStringLiteral("speedField"));
    m_speedField->setAccessibleName(tr("Speed"));
    m_durationField = new InputField(this);
    m_durationField->setObjectName(QStringLiteral("durationField"));
    m_durationField->setAccessibleName(tr("Video Length"));
    // The delegate calls bring the start and end of editing here, where the values are applied.
    for (InputField *field : {m_speedField, m_durationField}) field->setFieldDelegate(this);
    m_okBtn = makeOkButton(this);
    m_cancelBtn = makeCancelButton(this);
    connect(m_okBtn, &QPushButton::clicked, this, &SpeedWindowController::okAction);
    connect(m_cancelBtn, &QPushButton::clicked, this, &SpeedWindowController::cancelAction);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    auto *grid = new QGridLayout;
    grid->addWidget(m_subTitleLab1, 0, 0);
    grid->addWidget(m_speedField, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 0, 2);
    grid->addWidget(m_subTitleLab2, 1, 0);
    grid->addWidget(m_durationField, 1, 1);
    column->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancelBtn);
    buttons->addWidget(m_okBtn);
    column->addLayout(buttons);
    resize(320, 170);
}

void SpeedWindowController::setSource(const std::shared_ptr<OVVideoSource> &source)
{
    // applySpeedField calls this again to refill the fields. Without the flag, that call would
    // replace the values Cancel needs with the edited ones.
    if (!m_hasOrigin && source) {
        m_originSpeed = source->speed();
        m_originDuration = source->duration();
        m_hasOrigin = true;
    }
    m_source = source;
    if (!source) return;
    m_speedField->setText(QString::asprintf("%d", int(std::lround(source->speed() * 100))));
    m_durationField->setText(GeneralModel::timeStringWithSeconds(source->duration()));
}

int SpeedWindowController::percentFromText(const QString &text)
{
    // Text after the number is ignored: "75.5x" gives 75.5 and rounds to 76, while "abc" gives 0
    // and is raised to 50.
    static const QRegularExpression leading(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch match = leading.match(text);
    const double value = match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
    // The lower bound also keeps applySpeedField from dividing by zero.
    return std::clamp(int(std::lround(value)), kMinimumPercent, kMaximumPercent);
}

void SpeedWindowController::textDidBeginEditing(InputField *field)
{
    // The flags mark an edit that has not been applied yet. okAction needs them because clicking a
    // button does not take the focus from the field.
    if (field == m_speedField) m_isEditSpeed = true;
    if (field == m_durationField) m_isEditDuration = true;
}

void SpeedWindowController::textDidEndEditing(InputField *field)
{
    if (field == m_speedField)
        applySpeedField();
    else if (field == m_durationField)
        applyDurationField();
}

void SpeedWindowController::applySpeedField()
{
    m_isEditSpeed = false;
    if (!m_source) return;
    // The old speed has to be read before setSpeed replaces it. Going from 100 to 200 % gives the
    // ratio 1.0 / 2.0 = 0.5, which halves the length.
    const double before = m_source->speed();
    const double after = percentFromText(m_speedField->text()) / 100.0;
    const float ratio = float(before / after);
    m_source->setSpeed(after);
    tracks::applySourceLength(*m_source, m_source->duration() * double(ratio));
    // Refilling shows what was really applied: a typed 300 turns into 200, and the length field
    // follows.
    setSource(m_source);
}

bool SpeedWindowController::applyDurationField()
{
    m_isEditDuration = false;
    m_isInputCorrect = false;
    if (!m_source) return false;
    const QString text = m_durationField->text();
    const float length = float(GeneralModel::secondsFromTimeString(text));
    // The parsed length is used only once the text has passed the pattern, so the parser's answer
    // for malformed text does not matter.
    if (!tracks::isValidTimeText(text) || length < tracks::kMinimumLengthSeconds) {
        refuse(tr("Incorrect time format or incorrect FPS format."));
        return false;
    }
    // A 10 s clip at speed 1.0 typed as 8 s needs 10 / 8 x 100 = 125 %. Typed as 4 s it would need
    // 250 % and is refused.
    const float percent = float(float(m_source->duration() / double(length)) * m_source->speed() * 100.0);
    // The test runs before rounding, so 200.4 is refused although it would round to 200. Written
    // as a negation, it refuses NaN too.
    if (!(percent >= kMinimumPercent && percent <= kMaximumPercent)) {
        refuse(tr("Out of normal range (50-200%)"));
        return false;
    }
    const int rounded = int(std::lround(percent));
    // The speed is stored as a whole percentage but the length as typed: 10 s set to 7 s needs
    // 142.86 %, stored as 1.43.
    m_source->setSpeed(rounded / 100.0);
    m_speedField->setText(QString::asprintf("%d", rounded));
    tracks::applySourceLength(*m_source, length);
    m_durationField->setText(GeneralModel::timeStringWithSeconds(m_source->duration()));
    m_isInputCorrect = true;
    return true;
}

void SpeedWindowController::refuse(const QString &message)
{
    WarnAlert::alertWithMessageText(message, tr("OK"), QString(), QString(), QString(), this, nullptr);
}

void SpeedWindowController::okAction()
{
    m_isInputCorrect = true;
    if (m_isEditSpeed) applySpeedField();
    if (m_isEditDuration && !applyDurationField()) {
        // applyDurationField cleared the flag on entry. Setting it again makes the next OK check
        // the refused text once more, and the window stays open meanwhile.
        m_isEditDuration = true;
        return;
    }
    // This must be settled before close(), which leads to windowWillClose and the exit callback.
    // Only the speed is compared, not the length.
    m_isChange = m_source && m_source->speed() != m_originSpeed;
    if (m_isChange)
        GeneralModel::trackEventWithCategory(QStringLiteral("Effect"), QStringLiteral("Success"),
                                             QStringLiteral("Effect_Success_Speed_gav3"));
    close();
}

void SpeedWindowController::cancelAction()
{
    // Edits have already reached the source, so cancelling means writing the first values back.
    if (m_source && m_hasOrigin) {
        m_source->setSpeed(m_originSpeed);
        tracks::applySourceLength(*m_source, m_originDuration);
    }
    close();
}

void SpeedWindowController::windowWillClose()
{
    if (m_exitBlock) m_exitBlock(m_isChange);
}
