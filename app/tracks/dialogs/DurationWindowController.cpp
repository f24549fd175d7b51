/*
 * Edits a source's length through one text field. When an edit ends, the text is checked, applied
 * to the source and replaced by the length the source then reports; OK runs the same check again
 * and closes only if it passes. Because entries take effect before OK, cancelAction has to apply
 * the remembered first length to undo them.
 */
#include "app/tracks/dialogs/DurationWindowController.h"

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/PixelFont.h"
#include "app/shell/widgets/WarnAlert.h"
#include "app/tracks/dialogs/SourceLength.h"
#include "app/tracks/dialogs/TimeText.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

DurationWindowController::DurationWindowController(QWidget *parent)
    : TrackDialogWindow(tr("Duration"), parent)
{
    setObjectName(QStringLiteral("DurationWindowController"));
    m_subTitleLab = new QLabel(tr("Duration"), this);
    m_subTitleLab->setFont(shell::pixelFont(13));
    m_durationField = new InputField(this);
    m_durationField->setObjectName(QStringLiteral("durationField"));
    m_durationField->setAccessibleName(tr("Duration"));
    m_durationField->setFieldDelegate(this);
    m_okBtn = makeOkButton(this);
    m_cancelBtn = makeCancelButton(this);
    connect(m_okBtn, &QPushButton::clicked, this, &DurationWindowController::okAction);
    connect(m_cancelBtn, &QPushButton::clicked, this, &DurationWindowController::cancelAction);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->addWidget(m_subTitleLab);
    column->addWidget(m_durationField);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancelBtn);
    buttons->addWidget(m_okBtn);
    column->addLayout(buttons);
    resize(300, 150);
}

void DurationWindowController::setSource(const std::shared_ptr<OVSource> &source)
{
    // A null source leaves the origin open, so the next real one still sets it; m_hasOrigin is
    // needed because 0 in m_originDuration can't tell "not set" from a length.
    if (!m_hasOrigin && source) {
        m_originDuration = float(source->duration());
        m_hasOrigin = true;
    }
    m_source = source;
    m_durationField->setText(source ? GeneralModel::timeStringWithSeconds(source->duration()) : QString());
}

void DurationWindowController::textDidBeginEditing(InputField *field)
{
    if (field == m_durationField) m_isEditDuration = true;
}

void DurationWindowController::textDidEndEditing(InputField *field)
{
    if (field == m_durationField) applyDurationField();
}

bool DurationWindowController::applyDurationField()
{
    const QString text = m_durationField->text();
    const float seconds = float(GeneralModel::secondsFromTimeString(text));
    // The text must pass both the format test and the minimum. A refusal leaves the source and the
    // typed text alone, so the entry can be corrected.
    if (!tracks::isValidTimeText(text) || seconds < tracks::kMinimumLengthSeconds) {
        m_isCorrect = false;
        WarnAlert::alertWithMessageText(tr("Incorrect time format or incorrect FPS format."), tr("OK"), QString(),
                                        QString(), QString(), this, nullptr);
        return false;
    }
    m_isCorrect = true;
    setLength(seconds);
    return true;
}

void DurationWindowController::setLength(double seconds)
{
    if (!m_source) return;
    tracks::applySourceLength(*m_source, seconds);
    // Reads the length back from the source, so the field shows what was really set, in the
    // standard time format.
    m_durationField->setText(GeneralModel::timeStringWithSeconds(m_source->duration()));
}

void DurationWindowController::okAction()
{
    m_isCorrect = true;
    // Without an edit the check is skipped, so OK leaves the exact length alone instead of passing
    // it through its text form. A refused text keeps the dialog open.
    if (m_isEditDuration && !applyDurationField()) return;
    close();
}

void DurationWindowController::cancelAction()
{
    // Skips the field's check, so a wrong text can't block Cancel; m_hasOrigin keeps the default 0
    // from being applied.
    if (m_source && m_hasOrigin) tracks::applySourceLength(*m_source, m_originDuration);
    close();
}

void DurationWindowController::windowWillClose()
{
    if (m_exitBlock) m_exitBlock();
}
