/*
 * Builds an annotation layer on a temporary project, and connects the two through a delegate that
 * writes down each call and then applies it to the project. SetUp publishes the project through
 * the process-wide OVQuibletManager and GeneralModel before it creates the layer, and TearDown
 * destroys the layer before it clears them. In between, tests move the time, add sources and click
 * through the helpers. A source added by addToProject reaches the layer through a reload, while a
 * dropped one comes the other way, from the layer through the delegate.
 */
#include "tests/annotations-layer/view/LayerFixture.h"

#include "app/annotations/textitem/AnnotationTextChildViews.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/store/OVQuibletManager.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

namespace quiblet::test {

void RecordingLayerDelegate::annotationViewAddAnnotation(annotations::AnnotationView *, const SourcePtr &source)
{
    calls << QStringLiteral("add");
    added.push_back(source);
    m_project.addSource(source);
}

void RecordingLayerDelegate::annotationViewDeleteAnnotation(annotations::AnnotationView *, const SourcePtr &source)
{
    calls << QStringLiteral("delete");
    // The current source is cleared before the removal, so the project does not keep a removed
    // source selected.
    m_project.setCurrentSource(nullptr);
    m_project.removeSource(source);
}

void RecordingLayerDelegate::annotationViewDidSeleteAnnotation(annotations::AnnotationView *, const SourcePtr &source)
{
    calls << QStringLiteral("select");
    m_project.setCurrentSource(source);
}

// The source is ignored: deselecting leaves the project with no current source, whichever one was
// given.
void RecordingLayerDelegate::annotationViewDisSeleteAnnotation(annotations::AnnotationView *, const SourcePtr &)
{
    calls << QStringLiteral("deselect");
    m_project.setCurrentSource(nullptr);
}

void LayerFixture::SetUp()
{
    ASSERT_TRUE(m_folder.isValid());
    ASSERT_TRUE(QDir().mkpath(m_folder.filePath(QStringLiteral("project"))));
    m_project = std::make_shared<VideoDataManager>(m_folder.filePath(QStringLiteral("project")));
    m_project->setScale(float(kScale));
    OVQuibletManager::defaultManager().setCurrentVideo(m_project);
    // The same rectangle goes to the layer as its canvas below, and the two must agree. At scale
    // 0.5 its 960 x 540 points stand for 1920 x 1080 project pixels.
    OVQuibletManager::defaultManager().setContentViewFrame(QRectF(40, 30, 960, 540));
    GeneralModel::shared().setOpenProject(m_project->projectContext());
    GeneralModel::shared().setOpenAnnotationType(QString());
    m_delegate = std::make_unique<RecordingLayerDelegate>(*m_project);
    m_layer = std::make_unique<annotations::AnnotationView>(nullptr, &m_sound.engine(),
                                                       annotations::AnnotationTextChildViews::factory());
    // The layer gets a plain pointer, so the delegate has to outlive it. TearDown resets the layer
    // first, and the member order in the class gives the same sequence.
    m_layer->setDelegate(m_delegate.get());
    m_layer->resize(1040, 600);
    m_layer->setCanvasFrame(QRectF(40, 30, 960, 540));
    m_layer->show();
    // Waits until the window is really on screen, since paint and mouse tests depend on a shown
    // layer.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_layer.get()));
}

// The shared objects outlive a single test, so they are reset here; otherwise the next test would
// start with this one's project. Deferred deletions run while that project is still set.
void LayerFixture::TearDown()
{
    m_layer.reset();
    flushDeletes();
    GeneralModel::shared().setOpenAnnotationType(QString());
    GeneralModel::shared().setOpenProject(nullptr);
    OVQuibletManager::defaultManager().setCurrentVideo(nullptr);
}

void LayerFixture::showAt(double time)
{
    // A time that is not finite goes to the layer alone, and the project keeps its last valid
    // time.
    if (std::isfinite(time))
        m_project->setCurrentTime(time);
    m_layer->setCurrentTime(time);
}

void LayerFixture::addToProject(const std::shared_ptr<OVSource> &source)
{
    m_project->addSource(source);
    // Adding to the project does not by itself update the layer here, so it is told to read the
    // sources again.
    m_layer->reloadData();
}

QString LayerFixture::scratch(const QString &name) const
{
    return m_folder.filePath(name);
}

QString LayerFixture::pngFile(const QString &name, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before saving.
    image.fill(colour);
    const QString path = scratch(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

std::shared_ptr<OVImageSource> LayerFixture::picture(double start, double duration, const QRectF &base,
                                                     QColor colour)
{
    // The file name follows the colour: red gives picture.png and blue picture-0000ff.png, with
    // the leading # cut off. Pictures of different colours therefore keep separate files, while
    // two of the same colour share one.
    const QString name = colour == QColor(Qt::red) ? QStringLiteral("picture.png")
                                                   : QStringLiteral("picture-%1.png").arg(colour.name().mid(1));
    auto source = OVImageSource::initWithFilePath(pngFile(name, QSize(40, 30), colour), m_project->projectContext());
    source->setImageType(OVImageSource::ImageOverlay);
    source->setStartTime(start);
    source->setDuration(duration);
    source->setBaseFrame(base);
    return source;
}

std::shared_ptr<OVTextSource> LayerFixture::text(double start, double duration, const QRectF &base)
{
    auto source = OVTextSource::init();
    source->setText(QStringLiteral("Layer"));
    source->setStartTime(start);
    source->setDuration(duration);
    source->setBaseFrame(base);
    return source;
}

void LayerFixture::screenshot(const QString &name)
{
    // Saving an image does not create missing folders, so the folder is made first.
    QDir().mkpath(quiblet::test::outputFolder("QUIBLET_SCREENSHOT_DIR"));
    m_layer->grab().save((quiblet::test::outputFolder("QUIBLET_SCREENSHOT_DIR") + QStringLiteral("/%1.png")).arg(name));
}

void LayerFixture::click(const QPointF &point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Mouse events take whole pixels, so the point is rounded: (10.6, 20.4) clicks at (11, 20).
    QTest::mouseClick(m_layer->viewport(), button, modifiers, point.toPoint());
}

void LayerFixture::flushDeletes()
{
    // Objects given to deleteLater wait for an event loop, and a test body does not run one.
    // Sending this event type for all receivers deletes them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace quiblet::test
