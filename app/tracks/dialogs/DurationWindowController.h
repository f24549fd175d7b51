#pragma once
// The duration dialog of an annotation layer: its length as time text,
// applied to the source at once whenever an entry is accepted (marking
// the project changed and its play length recomputed); Cancel puts back
// the length the layer had when the dialog received it. A text that is not
// time text, or a length under a tenth of a second, is refused with an
// alert. The exit callback runs once as the window closes. No undo step is
// recorded. Main thread.

#include "app/shell/widgets/InputFieldDelegate.h"
#include "app/tracks/dialogs/TrackDialogWindow.h"

#include <functional>
#include <memory>

class InputField;
class OVSource;
class QLabel;
class QPushButton;

class DurationWindowController : public TrackDialogWindow, public InputFieldDelegate {
    Q_OBJECT

public:
    explicit DurationWindowController(QWidget *parent = nullptr);

    std::shared_ptr<OVSource> source() const { return m_source; }
    // The first source given sets the length Cancel goes back to.
    void setSource(const std::shared_ptr<OVSource> &source);
    void setExitBlock(std::function<void()> block) { m_exitBlock = std::move(block); }

    void okAction();
    void cancelAction();

    InputField *durationField() const { return m_durationField; }
    QPushButton *okBtn() const { return m_okBtn; }
    QPushButton *cancelBtn() const { return m_cancelBtn; }
    float originDuration() const { return m_originDuration; }

    // InputFieldDelegate
    void textDidBeginEditing(InputField *field) override;
    void textDidEndEditing(InputField *field) override;

protected:
    void windowWillClose() override;

private:
    // Checks the field and applies it; false (with the alert) when refused.
    bool applyDurationField();
    void setLength(double seconds);

    std::shared_ptr<OVSource> m_source;
    std::function<void()> m_exitBlock;
    float m_originDuration = 0;
    bool m_hasOrigin = false;
    bool m_isEditDuration = false;
    bool m_isCorrect = true;
    QLabel *m_subTitleLab = nullptr;
    InputField *m_durationField = nullptr;
    QPushButton *m_okBtn = nullptr;
    QPushButton *m_cancelBtn = nullptr;
};
