#pragma once
// The recording panel of the Toolbox: the chosen microphone with a menu of
// the capture devices, two level bars (channel 0 left, channel 1 right; a
// mono microphone shows the same level on both), the elapsed time and the
// record button. Start remembers the project time, plays the project
// ("playOrStopVideo" true) and ticks every 0.1 s: the time label, the
// levels, and a play duration that grows while the user keeps talking.
// Stop returns to the idle look at once; the finished file then moves into
// the project folder and becomes a voice layer (kind 0) at the start time,
// announced with "VideoSourcesVariation" Add before "playOrStopVideo"
// false, and the playhead goes back to the start. A recording that cannot
// be finished or moved is kept where it is and named in an alert; nothing
// is added then, and a recording without a sample adds nothing either.
// The panel keeps its recorder's capture session open while it exists.
// Main thread.

#include "app/library/record/AudioCaptureDevice.h"
#include "app/shell/widgets/ToolMenuView.h"
#include "app/shell/widgets/ToolMenuViewDataSource.h"
#include "app/shell/widgets/ToolMenuViewDelegate.h"
#include "platform/foundation/Error.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

class OVAudioRecorder;
class OVQuibletManager;
class QLabel;
class QPushButton;
class QTimer;
class StatusButton;
class VolumnCalibView;
class VolumnView;

class RecordView : public QWidget, public ToolMenuViewDataSource, public ToolMenuViewDelegate {
    Q_OBJECT

public:
    static const QString kPlayOrStopVideoNotification; // "playOrStopVideo", a boolean
    static constexpr int kTickMs = 100;
    static constexpr int kMenuWidth = 184;
    // The tags of the texts that are looked up at start.
    static constexpr int kFirstTextTag = 3000;
    static constexpr int kLastTextTag = 3002;

    // The program's store and recorder unless given.
    explicit RecordView(QWidget *parent = nullptr, OVQuibletManager *store = nullptr, OVAudioRecorder *recorder = nullptr);
    ~RecordView() override;

    // "%02d:%02d:%02d" of minutes, seconds and the tenths digit of `tenths`
    // (hours are not shown).
    static QString timingText(qint32 tenths);
    // A level in dBFS as a bar's share: (dB + 100) / 100, clamped to [0, 1].
    static double barLevel(float decibels);

    void recordAction();
    void chooseSource();
    void showRecordDetail();
    void changeRecordButtonState(bool recording);

    // ToolMenuViewDataSource, ToolMenuViewDelegate
    qint64 numberOfLinesInMenuView(ToolMenuView *menu) override;
    MenuCellConfig configureOfCellIndex(qint64 index, ToolMenuView *menu) override;
    void selectIndex(qint64 index, bool isSelected, ToolMenuView *menu) override;
    void menuViewWillRemove(ToolMenuView *menu) override;

    QPushButton *recordBtn() const { return m_recordBtn; }
    QLabel *timingLabel() const { return m_timingLabel; }
    QLabel *soundSourceLabel() const { return m_soundSourceLabel; }
    StatusButton *sourceBtn() const { return m_sourceBtn; }
    VolumnView *leftVolumnView() const { return m_leftVolumnView; }
    VolumnView *rightVolumnView() const { return m_rightVolumnView; }
    const AudioCaptureDevice &captureDevice() const { return m_captureDevice; }
    // The 0.1 s timer while recording, else null.
    QTimer *timer() const { return m_timer; }
    // The device menu while it is open, else null.
    ToolMenuView *menu() const { return m_menu; }
    qint32 recordSecords() const { return m_recordSecords; }
    float startRecordTime() const { return m_startRecordTime; }

private:
    void buildViews();
    void setUpFirstDevice();
    void chooseDevice(const AudioCaptureDevice &device);
    void endRecordingLook();
    void finishRecording(const QUrl &file, const platform::Error &error);
    void keepRecordingAlert(const QString &path, const QString &reason);
    void postPlayOrStop(bool play);

    OVQuibletManager &m_store;
    OVAudioRecorder &m_recorder;
    QPushButton *m_recordBtn = nullptr;
    QLabel *m_timingLabel = nullptr;
    QLabel *m_soundSourceLabel = nullptr;
    StatusButton *m_sourceBtn = nullptr;
    VolumnView *m_leftVolumnView = nullptr;
    VolumnView *m_rightVolumnView = nullptr;
    VolumnCalibView *m_leftColibView = nullptr;
    VolumnCalibView *m_rightColibVie = nullptr;
    AudioCaptureDevice m_captureDevice;
    QList<AudioCaptureDevice> m_menuDevices;
    QPointer<ToolMenuView> m_menu;
    QTimer *m_timer = nullptr;
    qint32 m_recordSecords = 0;
    float m_startRecordTime = 0;
};
