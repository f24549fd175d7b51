#pragma once
// The annotation layer in the reference layout: a 1920 x 1080 project at
// scale 0.5, the canvas at (40, 30, 960, 540) in a 1040 x 600 layer, the
// sound on a null output. The delegate plays the preview's part: it adds
// and removes sources in the project and selects them, and records every
// call. Pictures are made at run time.

#include "app/annotations/item/AnnotationView.h"
#include "app/annotations/item/AnnotationViewDelegate.h"
#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "tests/sound/SoundHarness.h"

#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class OVImageSource;
class OVTextSource;

namespace quiblet::test {

class RecordingLayerDelegate : public annotations::AnnotationViewDelegate {
public:
    explicit RecordingLayerDelegate(VideoDataManager &project) : m_project(project) {}

    void annotationViewAddAnnotation(annotations::AnnotationView *view, const SourcePtr &source) override;
    void annotationViewDeleteAnnotation(annotations::AnnotationView *view, const SourcePtr &source) override;
    void annotationViewDidSeleteAnnotation(annotations::AnnotationView *view, const SourcePtr &source) override;
    void annotationViewDisSeleteAnnotation(annotations::AnnotationView *view, const SourcePtr &source) override;

    // "add", "delete", "select", "deselect", in order.
    QStringList calls;
    std::vector<SourcePtr> added;

private:
    VideoDataManager &m_project;
};

class LayerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    annotations::AnnotationView &layer() { return *m_layer; }
    VideoDataManager &project() { return *m_project; }
    RecordingLayerDelegate &delegate() { return *m_delegate; }
    SoundHarness &sound() { return m_sound; }

    // The project's and the layer's time.
    void showAt(double time);
    // A source in the project (reloaded into the layer).
    void addToProject(const std::shared_ptr<OVSource> &source);
    // A picture annotation of a plain PNG with that base frame.
    std::shared_ptr<OVImageSource> picture(double start, double duration, const QRectF &base = {200, 100, 400, 300},
                                           QColor colour = Qt::red);
    std::shared_ptr<OVTextSource> text(double start, double duration, const QRectF &base = {200, 600, 400, 100});
    // A plain PNG in the scratch folder.
    QString pngFile(const QString &name, QSize size = QSize(40, 30), QColor colour = Qt::red);
    QString scratch(const QString &name) const;
    // Saves what the layer shows as screenshots/<name>.png.
    void screenshot(const QString &name);
    // Presses and releases at `point` (layer coordinates).
    void click(const QPointF &point, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
    // Every deleted item is gone for good.
    static void flushDeletes();

    static constexpr double kScale = 0.5;

private:
    QTemporaryDir m_folder;
    SoundHarness m_sound;
    std::shared_ptr<VideoDataManager> m_project;
    std::unique_ptr<RecordingLayerDelegate> m_delegate;
    std::unique_ptr<annotations::AnnotationView> m_layer;
};

} // namespace quiblet::test
