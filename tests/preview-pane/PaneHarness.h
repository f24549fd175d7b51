#pragma once
// A preview pane on a project opened in the store, with recording track
// views and the layer's sound on a null output whose clock the test moves
// (pumped by hand). The pane is 800 x 600 and shown; its delegate records
// what it is told.

#include "app/model/document/VideoDataManager.h"
#include "app/preview/PlayPreviewView.h"
#include "app/preview/PlayPreviewViewDelegate.h"
#include "app/sound/SoundEngine.h"
#include "tests/model/ProjectBuilder.h"
#include "tests/preview-pane/FakeTrackView.h"
#include "tests/sound/SoundHarness.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

namespace quiblet::test {

class RecordingPaneDelegate : public PlayPreviewViewDelegate {
public:
    void playPreviewViewDidPlayFinish(PlayPreviewView *) override { ++finishes; }
    void playPreviewView(PlayPreviewView *, double time) override { times.push_back(time); }
    void currentScale(float scale) override { scales.push_back(scale); }

    int finishes = 0;
    std::vector<double> times;
    std::vector<float> scales;
};

class PaneHarness {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    // Opens the project in the store and makes the pane (showPreview, then
    // setVideoDataManger when `attach`).
    explicit PaneHarness(const ProjectBuilder &builder, bool attach = true);
    ~PaneHarness();

    PlayPreviewView &pane() { return *m_pane; }
    VideoDataManager &project() { return *m_project; }
    const std::shared_ptr<VideoDataManager> &sharedProject() const { return m_project; }
    SoundEngine &engine() { return m_sound.engine(); }
    FakeTrackViews &views() { return m_views; }
    // The views the stack holds now, bottom first.
    std::vector<FakeTrackView *> stack() const;
    RecordingPaneDelegate &delegate() { return m_delegate; }

    // Plays `seconds` of sound (the output's clock moves, the engine is
    // pumped).
    void runSound(double seconds) { m_sound.run(seconds); }

private:
    SoundHarness m_sound;
    std::shared_ptr<VideoDataManager> m_project;
    FakeTrackViews m_views;
    RecordingPaneDelegate m_delegate;
    std::unique_ptr<PlayPreviewView> m_pane;
};

// A folder for a test's projects and media inside the private home.
QString scratchFolder(const QString &name);

// The pane's screenshot of the clip, once it answers (null also on a
// deadline missed, which the caller's checks then show).
QImage screenshotOf(const PlayPreviewView &pane, const std::shared_ptr<OVSource> &clip);

} // namespace quiblet::test
