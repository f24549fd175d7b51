#pragma once
// The time-span dialog of the export: a start and an end typed as time
// text, the duration between them shown, the end held to the project's
// length. A refused entry shows its alert and takes the focus back;
// OK hands over {"beginTime", "endTime" ("%f" seconds), "duration" (time
// text)} only when both fields are valid and the start comes before the
// end; Cancel hands over nothing. The dialog never closes itself: its
// owner does after every answer. Main thread.

#include "app/shell/widgets/InputFieldDelegate.h"

#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

class InputField;
class QLabel;
class QPushButton;
class TimeSpanWindowController;

class TimeSpanWindowControllerDelegate {
public:
    virtual ~TimeSpanWindowControllerDelegate() = default;
    virtual void timeSpanWindowControllerDidComplete(TimeSpanWindowController *controller, bool completed,
                                                     const QVariantMap &span) = 0;
};

class TimeSpanWindowController : public QWidget, public InputFieldDelegate {
    Q_OBJECT

public:
    explicit TimeSpanWindowController(QWidget *parent = nullptr);

    float startTime() const { return m_startTime; }
    void setStartTime(float seconds);
    float endTime() const { return m_endTime; }
    void setEndTime(float seconds);
    float maxTime() const { return m_maxTime; }
    void setMaxTime(float seconds) { m_maxTime = seconds; }
    void setDelegate(TimeSpanWindowControllerDelegate *delegate) { m_delegate = delegate; }

    void doneAction();
    void cancelAction();

    InputField *startTimeTF() const { return m_startTimeTF; }
    InputField *endTimeTF() const { return m_endTimeTF; }
    QLabel *durationTimeTF() const { return m_durationTimeTF; }
    QPushButton *doneButton() const { return m_doneButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

    // InputFieldDelegate
    bool textShouldBeginEditing(InputField *field) override;
    void textDidEndEditing(InputField *field) override;

private:
    // Checks a field; a refusal shows its alert and takes the focus back.
    bool accept(InputField *field);
    void refuse(const QString &message, InputField *field);
    void showDuration();

    TimeSpanWindowControllerDelegate *m_delegate = nullptr;
    float m_startTime = 0;
    float m_endTime = 0;
    float m_maxTime = 0;
    InputField *m_startTimeTF = nullptr;
    InputField *m_endTimeTF = nullptr;
    QLabel *m_durationTimeTF = nullptr;
    QPushButton *m_doneButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
