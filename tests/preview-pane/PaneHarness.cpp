/*
 * Sets up a project and a preview pane for the pane tests and takes them down in a fixed order.
 * The constructor loads the builder's project into a folder of its own, makes it current in the
 * shared store and model, and only then creates, shows and optionally attaches the pane. Because
 * the store and the model are shared by all tests, each harness sets them anew. The free helpers
 * supply numbered folders and turn the pane's screenshot callback into a plain return value.
 */
#include "tests/preview-pane/PaneHarness.h"

#include "app/model/document/DocumentProjectContext.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/store/OVQuibletManager.h"
#include "platform/foundation/StandardFolders.h"

#include <QtCore/QDir>
#include <QtTest/QTest>

#include <optional>

namespace quiblet::test {

QString scratchFolder(const QString &name)
{
    static int count = 0;
    const QString folder = QDir(platform::StandardFolders::projectsDirectory())
                               .filePath(QStringLiteral("%1-%2").arg(name).arg(++count));
    QDir().mkpath(folder);
    return folder;
}

PaneHarness::PaneHarness(const ProjectBuilder &builder, bool attach)
{
    m_project = std::shared_ptr<VideoDataManager>(builder.load(scratchFolder(QStringLiteral("pane"))).release());
    OVQuibletManager::defaultManager().setCurrentVideo(m_project);
    GeneralModel::shared().setOpenProject(m_project->projectContext());
    // Index 4 is the step for scale 1.0; the zoom tests count their steps from it.
    GeneralModel::shared().setCurrentZoomIndex(4);
    m_pane = std::make_unique<PlayPreviewView>(m_views.factory(), nullptr, &m_sound.engine());
    m_pane->resize(kWidth, kHeight);
    m_pane->setDelegate(&m_delegate);
    m_pane->showPreview();
    m_pane->show();
    if (attach) m_pane->setVideoDataManger(m_project);
}

PaneHarness::~PaneHarness()
{
    // The pane goes first, while the project is still open and the sound engine and delegate it
    // was given still exist.
    m_pane.reset();
    GeneralModel::shared().setOpenProject(nullptr);
}

std::vector<FakeTrackView *> PaneHarness::stack() const
{
    std::vector<FakeTrackView *> views;
    // The cast holds because the pane got its track views from the harness's own factory.
    for (PlayTrackView *view : m_pane->playView()->playItemsArray())
        views.push_back(static_cast<FakeTrackView *>(view));
    return views;
}

QImage screenshotOf(const PlayPreviewView &pane, const std::shared_ptr<OVSource> &clip)
{
    std::optional<QImage> answered;
    pane.screenshotsWithSource(clip, [&answered](QImage frame) { answered = std::move(frame); });
    if (!QTest::qWaitFor([&answered] { return answered.has_value(); }, 20000)) return {};
    return answered.value_or(QImage());
}

} // namespace quiblet::test
