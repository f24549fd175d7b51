#pragma once
// The music list of the Toolbox: the user's Music folder scanned 0.3 s
// after the list is made (a spinner and the count of files read while it
// runs), then a row per sound file, or a prompt with "Got it" to scan
// again. A row's listen button previews the file (one preview at a time;
// the project starting to play stops them); its add button adds the file
// to the open project as a music layer, then rests for a second. Main
// thread.

#include "app/library/music/SystemSourceLibrary.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

class BusySpinner;
class MusicListTableCell;
class OVQuibletManager;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;
class SoundEngine;
class SoundVoice;

class MusicListView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kScanDelayMs = 300;
    static constexpr int kAddRestMs = 1000;
    static const QString kOtherPlayNotification; // "otherPlayNotification"

    // The program's store and sound engine unless given.
    explicit MusicListView(QWidget *parent = nullptr, OVQuibletManager *store = nullptr, SoundEngine *engine = nullptr);
    ~MusicListView() override;

    SystemSourceLibrary &library() { return m_library; }
    void reloadData();
    // Taken off the Toolbox: every preview stops.
    void removeFromSuperview();

    const std::vector<MusicListTableCell *> &cells() const { return m_cells; }
    QWidget *promptView() const { return m_promptView; }
    QLabel *countLabel() const { return m_countLabel; }
    BusySpinner *spinner() const { return m_spinner; }
    bool isScanning() const { return m_scanning; }
    // How many scans have ended in rows or the prompt.
    int scansShown() const { return m_scansShown; }
    // The voice previewing now, if any.
    std::shared_ptr<SoundVoice> playingVoice() const { return m_voice; }

private:
    void showRecords(const std::vector<MusicRecord> &records);
    void play(MusicListTableCell *cell);
    void stopPreview();
    void add(MusicListTableCell *cell);
    void checkVoice();

    OVQuibletManager &m_store;
    SoundEngine &m_engine;
    SystemSourceLibrary m_library;
    bool m_scanning = false;
    int m_scansShown = 0;
    std::vector<MusicListTableCell *> m_cells;
    MusicListTableCell *m_playingCell = nullptr;
    std::shared_ptr<SoundVoice> m_voice;
    QTimer *m_voiceWatch = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    BusySpinner *m_spinner = nullptr;
    QLabel *m_countLabel = nullptr;
    QWidget *m_promptView = nullptr;
};
