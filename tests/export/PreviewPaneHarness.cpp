/*
 * Shows a project in a real preview pane and grabs the picture it paints, as a reference for
 * exported frames. show() makes the project current and builds the pane on the sound harness's
 * engine; previewAt() then moves the project's time, waits until the track views report that time
 * and renders the pane. show() has to come first, since previewAt() uses the pane and the project
 * unchecked.
 */
#include "tests/export/PreviewPaneHarness.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/preview/PixovaTrackView.h"
#include "app/preview/PlayPixovaView.h"
#include "app/preview/PlayPreviewView.h"
#include "app/preview/PlayView.h"
#include "tests/media/support/MediaSamples.h"
#include "tests/sound/SoundHarness.h"

#include <QtTest/QSignalSpy>

#include <algorithm>
#include <vector>

namespace export_test {

PreviewPaneHarness::PreviewPaneHarness()
    : m_sound(std::make_unique<quiblet::test::SoundHarness>())
{
}

PreviewPaneHarness::~PreviewPaneHarness()
{
    // The pane goes while the sound engine and the project it was given still exist.
    GeneralModel::shared().setOpenProject(nullptr);
    m_pane.reset();
    OVQuibletManager::defaultManager().setCurrentVideo(nullptr);
}

bool PreviewPaneHarness::show(std::shared_ptr<VideoDataManager> project, QSize size)
{
    m_project = std::move(project);
    m_size = size;
    OVQuibletManager::defaultManager().setCurrentVideo(m_project);
    m_pane = std::make_unique<PlayPreviewView>(PixovaTrackView::factory(&m_sound->engine()), nullptr,
                                               &m_sound->engine());
    m_pane->resize(size);
    m_pane->showPreview();
    m_pane->show();
    m_pane->setVideoDataManger(m_project);
    return m_pane->canvasFrame() == QRectF(QPointF(), QSizeF(size));
}

QImage PreviewPaneHarness::previewAt(double time)
{
    // The spies are in place before the time changes, so a draw made inside setCurrentTime()
    // counts too.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const auto &item : m_pane->playView()->playItemsArray())
        spies.push_back(std::make_unique<QSignalSpy>(static_cast<PixovaTrackView *>(item)->pixovaView(),
                                                     &PlayPixovaView::framesDrawn));
    m_project->setCurrentTime(time);
    const bool drawn = quiblet::test::MediaSamples::waitUntil(
        [&] {
            // Draws for other times are ignored; with no tracks this is true at once.
            return std::all_of(spies.begin(), spies.end(), [&](const std::unique_ptr<QSignalSpy> &spy) {
                return std::any_of(spy->begin(), spy->end(),
                                   [&](const QList<QVariant> &signal) { return signal.at(0).toDouble() == time; });
            });
        },
        10000);
    if (!drawn) return {};
    QImage shown(m_size, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::black);
    // Without DrawWindowBackground the black fill stays wherever no child paints.
    m_pane->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    return shown;
}

} // namespace export_test
