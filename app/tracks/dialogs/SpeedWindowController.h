#pragma once
// The speed dialog of a video clip: the speed as a whole percentage held
// to 50..200, or the clip length that follows from it (length x speed stays
// constant). Every accepted entry applies at once; Cancel puts back the
// speed and length the clip had when the dialog received it. A length that
// would need a speed outside 50..200 % is refused with an alert, as is a
// text that is not time text or a length under a tenth of a second. The
// exit callback runs once as the window closes, told whether OK left the
// speed changed. No undo step is recorded. Main thread.

#include "app/shell/widgets/InputFieldDelegate.h"
#include "app/tracks/dialogs/TrackDialogWindow.h"

#include <functional>
#include <memory>

class InputField;
class OVVideoSource;
class QLabel;
class QPushButton;

class SpeedWindowController : public TrackDialogWindow, public InputFieldDelegate {
    Q_OBJECT

public:
    static constexpr int kMinimumPercent = 50;
    static constexpr int kMaximumPercent = 200;

    explicit SpeedWindowController(QWidget *parent = nullptr);

    std::shared_ptr<OVVideoSource> source() const { return m_source; }
    // The first source given sets what Cancel goes back to; later calls
    // only fill the fields again.
    void setSource(const std::shared_ptr<OVVideoSource> &source);
    void setExitBlock(std::function<void(bool changed)> block) { m_exitBlock = std::move(block); }

    void okAction();
    void cancelAction();

    InputField *speedField() const { return m_speedField; }
    InputField *durationField() const { return m_durationField; }
    QPushButton *okBtn() const { return m_okBtn; }
    QPushButton *cancelBtn() const { return m_cancelBtn; }
    bool isChange() const { return m_isChange; }

    // The leading number of a speed text (0 when there is none), rounded
    // and held to 50..200.
    static int percentFromText(const QString &text);

    // InputFieldDelegate
    void textDidBeginEditing(InputField *field) override;
    void textDidEndEditing(InputField *field) override;

protected:
    void windowWillClose() override;

private:
    void applySpeedField();
    // False (with the alert) when the length is refused.
    bool applyDurationField();
    void refuse(const QString &message);

    std::shared_ptr<OVVideoSource> m_source;
    std::function<void(bool)> m_exitBlock;
    double m_originSpeed = 1.0;
    double m_originDuration = 0;
    bool m_hasOrigin = false;
    bool m_isEditSpeed = false;
    bool m_isEditDuration = false;
    bool m_isInputCorrect = true;
    bool m_isChange = false;
    QLabel *m_subTitleLab1 = nullptr;
    QLabel *m_subTitleLab2 = nullptr;
    InputField *m_speedField = nullptr;
    InputField *m_durationField = nullptr;
    QPushButton *m_okBtn = nullptr;
    QPushButton *m_cancelBtn = nullptr;
};
