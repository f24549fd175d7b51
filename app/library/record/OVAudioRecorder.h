#pragma once
// The voice recorder: for now only whether it records, which the workspace
// asks while playing; it opens no device. Main thread.

class OVAudioRecorder {
public:
    // The program's recorder.
    static OVAudioRecorder &recorder();

    bool isRecording() const { return m_recording; }
    // Set by the recording itself (and by tests).
    void setRecording(bool recording) { m_recording = recording; }

private:
    bool m_recording = false;
};
