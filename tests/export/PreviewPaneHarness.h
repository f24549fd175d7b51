#pragma once
// The preview pane as the reference the export is checked against: a
// project shown as the open one in a pane of the video's size (scale 1,
// the canvas filling it), and the pane's picture at a time once every
// track has drawn its frames for it.

#include <QtCore/QSize>
#include <QtGui/QImage>

#include <memory>

class PlayPreviewView;
class VideoDataManager;

namespace quiblet::test {
class SoundHarness;
}

namespace export_test {

class PreviewPaneHarness {
public:
    PreviewPaneHarness();
    ~PreviewPaneHarness();

    // Opens `project` in a pane of `size`; false when its canvas does not
    // fill the pane.
    bool show(std::shared_ptr<VideoDataManager> project, QSize size);
    // The pane at `time` on black; null when the tracks did not draw in time.
    QImage previewAt(double time);

private:
    std::unique_ptr<quiblet::test::SoundHarness> m_sound;
    std::shared_ptr<VideoDataManager> m_project;
    std::unique_ptr<PlayPreviewView> m_pane;
    QSize m_size;
};

} // namespace export_test
