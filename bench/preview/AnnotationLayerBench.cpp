// The annotation layer over a playing preview: the reference project
// (ReferenceProject) at 1920 x 1080 and preview scale 0.5, with 20
// annotations shown for the whole 10 s: 10 PNG pictures (5 with position
// and opacity keyframes), 4 GIFs, 4 texts and 2 sketches. Needs a display
// (Xvfb).
// Each benchmark first makes the allocator setting the application's main
// makes (freed frames stay mapped).
//
// - BM_LayerUpdate: one time step of the layer (1/30 s on), the per-tick
//   update cost.
// - BM_LayerPaint: one time step and a repaint of the whole layer with its
//   20 items (the layer draws again only what the step changed and lays
//   down its kept picture of the rest).
// - BM_LayerRealPlay10s: 10 s of real play on the pane's clock; "dropped"
//   counts ticks that came more than 1.5 intervals after the one before
//   and frames not drawn by the next tick, as BM_RealPlay10s does (from
//   the frame at 0 s on screen);
//   "tick ms" is the mean tick period, "update ms" the mean time the
//   layer's step took inside the pane's time steps, timed where it runs.

#include "app/annotations/item/AnnotationView.h"
#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/preview/PixovaTrackView.h"
#include "app/preview/PlayPreviewView.h"
#include "app/preview/PlayPreviewViewDelegate.h"
#include "app/sound/NullSoundOutput.h"
#include "app/sound/SoundEngine.h"
#include "bench/preview/BenchApplication.h"
#include "bench/preview/RealPlayCount.h"
#include "bench/preview/ReferenceProject.h"
#include "platform/foundation/HeapTuning.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr double kFps = 30;
constexpr double kSpan = 10;

QString ffmpegMake(const QString &path, const QStringList &arguments)
{
    QProcess::execute(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments + QStringList{path});
    return path;
}

QVariantMap key(double time, const QVariant &value, const char *name)
{
    return {{QStringLiteral("time"), time}, {QString::fromLatin1(name), value}};
}

struct Media {
    QString folder;
    QString referenceFolder;
    std::vector<QString> pictures;
    std::vector<QString> gifs;
};

const Media &media()
{
    static QTemporaryDir scratch;
    static const Media made = [] {
        Media m;
        m.folder = scratch.path();
        QDir dir(m.folder);
        m.referenceFolder = ReferenceProject::fullHd().projectFolder;
        for (int i = 0; i < 10; ++i) {
            QImage picture(400, 300, QImage::Format_ARGB32);
            picture.fill(QColor::fromHsv(i * 36, 200, 230, 200));
            const QString path = dir.filePath(QStringLiteral("picture%1.png").arg(i));
            picture.save(path);
            m.pictures.push_back(path);
        }
        for (int i = 0; i < 4; ++i)
            m.gifs.push_back(ffmpegMake(dir.filePath(QStringLiteral("anim%1.gif").arg(i)),
                                        {"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=240x180:rate=10:duration=2"),
                                         "-frames:v", "20"}));
        return m;
    }();
    return made;
}

// A fresh copy of the reference project's folder each time: adding sources
// saves the project.
QString writeProject()
{
    static int count = 0;
    const QDir reference(media().referenceFolder);
    const QString project = QDir(media().folder).filePath(QStringLiteral("reference-%1").arg(++count));
    QDir().mkpath(project);
    for (const QString &name : reference.entryList(QDir::Files))
        QFile::copy(reference.filePath(name), QDir(project).filePath(name));
    return project;
}

template <typename Source> std::shared_ptr<Source> placed(std::shared_ptr<Source> source, const QRectF &base)
{
    source->setStartTime(0);
    source->setDuration(kSpan);
    source->setBaseFrame(base);
    return source;
}

// The reference project with its 20 annotations, current in the store.
std::shared_ptr<VideoDataManager> annotatedProject()
{
    auto project = std::make_shared<VideoDataManager>(writeProject());
    project->resetPlayDuration();
    OVQuibletManager::defaultManager().setCurrentVideo(project);
    GeneralModel::shared().setOpenProject(project->projectContext());
    const auto context = project->projectContext();
    for (int i = 0; i < 10; ++i) {
        auto picture = placed(OVImageSource::initWithFilePath(media().pictures[size_t(i)], context),
                              QRectF(80 + 170 * (i % 5), 100 + 450 * (i / 5), 300, 225));
        picture->setImageType(OVImageSource::ImageOverlay);
        if (i % 2 == 0) {
            const QPointF from = picture->baseFrame().topLeft();
            picture->parameter()->setPositionArray(
                {key(0, from, "point"), key(kSpan, from + QPointF(200, 100), "point")});
            picture->parameter()->setOpacityAry({key(0, 1.0, "value"), key(kSpan, 0.2, "value")});
        }
        project->addSource(picture);
    }
    for (int i = 0; i < 4; ++i) {
        auto gif = placed(OVImageSource::initWithFilePath(media().gifs[size_t(i)], context),
                          QRectF(100 + 450 * i, 400, 240, 180));
        gif->setImageType(OVImageSource::ImageOverlay);
        project->addSource(gif);
    }
    for (int i = 0; i < 4; ++i) {
        auto text = placed(OVTextSource::init(), QRectF(120 + 420 * i, 850, 400, 80));
        text->setText(QStringLiteral("Layer text %1").arg(i));
        project->addSource(text);
    }
    for (int i = 0; i < 2; ++i) {
        auto sketch = placed(OVImageSource::init(), QRectF(0, 0, 1920, 1080));
        sketch->setImageType(OVImageSource::ImageSketch);
        QImage strokes(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        strokes.fill(Qt::transparent);
        QPainter painter(&strokes);
        painter.setPen(QPen(QColor(255, 220, 0), 14, Qt::SolidLine, Qt::RoundCap));
        for (int line = 0; line < 12; ++line)
            painter.drawLine(QPointF(100 + 140 * line, 200 + 300 * i), QPointF(180 + 140 * line, 900 - 300 * i));
        painter.end();
        sketch->setImage(strokes);
        project->addSource(sketch);
    }
    return project;
}

// Times the layer's step inside the pane's time steps without running it
// again: the pane steps its track views, then the layer, then tells its
// delegate. Each track view notes when its own step is done (the last
// one's note starts the layer's step); the delegate's call ends it.
class LayerStepTimer : public PlayPreviewViewDelegate {
public:
    LayerStepTimer() { m_clock.start(); }

    PlayView::TrackViewFactory factory(SoundEngine *engine)
    {
        return [this, engine](QWidget *parent) -> PlayTrackView * {
            const std::shared_ptr<VideoDataManager> project = OVQuibletManager::defaultManager().currentVideo();
            return new NotingTrackView(*this, project.get(), parent, engine);
        };
    }
    void playPreviewView(PlayPreviewView *, double) override
    {
        if (m_tracksStepped < 0) return;
        m_sum += double(m_clock.nsecsElapsed() - m_tracksStepped) * 1e-9;
        ++m_steps;
        m_tracksStepped = -1;
    }
    void reset()
    {
        m_sum = 0;
        m_steps = 0;
    }
    double meanSeconds() const { return m_steps ? m_sum / m_steps : 0; }

private:
    class NotingTrackView : public PixovaTrackView {
    public:
        NotingTrackView(LayerStepTimer &timer, VideoDataManager *project, QWidget *parent, SoundEngine *engine)
            : PixovaTrackView(project, parent, engine)
            , m_timer(timer)
        {
        }
        void setCurrentTime(double time) override
        {
            PixovaTrackView::setCurrentTime(time);
            m_timer.m_tracksStepped = m_timer.m_clock.nsecsElapsed();
        }

    private:
        LayerStepTimer &m_timer;
    };

    QElapsedTimer m_clock;
    qint64 m_tracksStepped = -1;
    double m_sum = 0;
    int m_steps = 0;
};

struct PaneWithLayer {
    PaneWithLayer()
        : project(annotatedProject())
        , pane(steps.factory(&engine), nullptr, &engine)
    {
        pane.setDelegate(&steps);
        pane.resize(1040, 600);
        pane.showPreview();
        pane.show();
        pane.setVideoDataManger(project);
        pane.reloadData();
        project->setCurrentTime(0.5);
    }
    annotations::AnnotationView &layer() { return *pane.annotationView(); }

    SoundEngine engine{std::make_unique<NullSoundOutput>(), SoundEngine::Pumping::Manual};
    LayerStepTimer steps;
    std::shared_ptr<VideoDataManager> project;
    PlayPreviewView pane;
};

void BM_LayerUpdate(benchmark::State &state)
{
    ensureBenchApplication();
    platform::retainFreedHeapForDrawing();
    PaneWithLayer setup;
    int index = 0;
    for (auto _ : state)
        setup.layer().setCurrentTime(double(1 + index++ % 299) / kFps);
    state.counters["items"] = double(setup.layer().items().size());
}
BENCHMARK(BM_LayerUpdate)->Unit(benchmark::kMicrosecond);

void BM_LayerPaint(benchmark::State &state)
{
    ensureBenchApplication();
    platform::retainFreedHeapForDrawing();
    PaneWithLayer setup;
    QImage target(setup.layer().size(), QImage::Format_ARGB32_Premultiplied);
    int index = 0;
    for (auto _ : state) {
        setup.layer().setCurrentTime(double(1 + index++ % 299) / kFps);
        target.fill(Qt::transparent);
        QPainter painter(&target);
        setup.layer().render(&painter);
    }
}
BENCHMARK(BM_LayerPaint)->Unit(benchmark::kMillisecond);

void BM_LayerRealPlay10s(benchmark::State &state)
{
    ensureBenchApplication();
    platform::retainFreedHeapForDrawing();
    PaneWithLayer setup;
    double dropped = 0;
    double meanPeriod = 0;
    double meanUpdate = 0;
    for (auto _ : state) {
        if (!showBeforePlay(setup.pane, *setup.project, 0)) {
            state.SkipWithError("the frame at 0 s was never drawn");
            break;
        }
        RealPlayCount count(setup.pane);
        setup.steps.reset();
        QEventLoop loop;
        QTimer::singleShot(int(kSpan * 1000), &loop, &QEventLoop::quit);
        count.start();
        setup.pane.play();
        loop.exec();
        setup.pane.stop();
        dropped = count.dropped();
        meanPeriod = count.meanPeriod();
        meanUpdate = setup.steps.meanSeconds();
    }
    state.counters["dropped"] = dropped;
    state.counters["tick ms"] = meanPeriod * 1000;
    state.counters["update ms"] = meanUpdate * 1000;
}
BENCHMARK(BM_LayerRealPlay10s)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
