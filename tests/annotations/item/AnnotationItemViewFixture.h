/*
 * Puts an AnnotationItemView into a live scene and turns what it does into lists that a test can
 * compare. Setup builds the project in a temporary folder and starts observing the shared
 * notification center; a test then makes a source, hands it to makeItem, and drives the item with
 * scene mouse events or posted shortcut records. Delegate calls land in m_delegate.calls and the
 * observed notifications in m_posted, both in order of arrival. The notification center and
 * GeneralModel outlive a test, so teardown detaches the observers and resets the tool and the
 * operation source.
 */
#pragma once
// An annotation item in the reference layout of the box tests (scale 0.5,
// the canvas at (100, 60, 960, 540) y up in a 1160 x 640 layer), with a
// delegate that records what the item tells, the notifications it posts,
// and helpers to press, drag and send shortcut records.

#include "app/annotations/item/AnnotationItemBaseViewDelegate.h"
#include "app/annotations/item/AnnotationItemView.h"
#include "app/annotations/item/AnnotationItemViewDelegate.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVTextSource.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/ui/ShortcutEvent.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace annotations::test {

// Serves both delegate interfaces with one object, so calls from the base view and from the item
// share one list and their relative order can be checked.
class RecordingDelegate : public AnnotationItemBaseViewDelegate, public AnnotationItemViewDelegate {
public:
    void annotationItemBaseViewDeleteAnnotation(AnnotationItemBaseView *view,
                                                const std::shared_ptr<OVSource> &) override
    {
        calls << QStringLiteral("delete");
        // The call is recorded before the hook runs, because the hook may destroy the view;
        // nothing here touches the view afterwards.
        if (onDelete)
            onDelete(view);
    }
    void annotationItemBaseViewDidSeleteAnnotation(AnnotationItemBaseView *, const std::shared_ptr<OVSource> &) override
    {
        calls << QStringLiteral("select");
    }
    void annotationItemBaseViewDisSeleteAnnotation(AnnotationItemBaseView *view,
                                                   const std::shared_ptr<OVSource> &) override
    {
        calls << QStringLiteral("deselect");
        if (onDeselect)
            onDeselect(view);
    }
    void annotationItemBaseViewDidChangeAnnotation(AnnotationItemBaseView *, const std::shared_ptr<OVSource> &) override
    {
        calls << QStringLiteral("change");
    }
    void annotationItemViewIsBeginMove(AnnotationItemView *, bool isBeginMove) override
    {
        calls << (isBeginMove ? QStringLiteral("move:yes") : QStringLiteral("move:no"));
    }

    QStringList calls;
    std::function<void(AnnotationItemBaseView *)> onDelete;
    // Optional, an empty function is skipped. A test may destroy the view in here, at once or with
    // deleteLater.
    std::function<void(AnnotationItemBaseView *)> onDeselect;
};

class AnnotationItemViewFixture : public testing::Test {
protected:
    void SetUp() override
    {
        platform::StandardFolders::setResourcesDirectory(quiblet::test::sourcePath(QStringLiteral("resources")));
        // A failure here leaves SetUp early and the test body is not run, but TearDown still is.
        ASSERT_TRUE(m_folder.isValid());
        m_project = std::make_shared<VideoDataManager>(m_folder.path());
        m_project->setScale(0.5f);
        m_scene.setSceneRect(0, 0, 1160, 640);
        GeneralModel::shared().setOpenAnnotationType(QString());
        auto &center = platform::NotificationCenter::defaultCenter();
        for (const char *name : {"openSourcePancelNotification", "willRightSeletedAnnotationNotification",
                                 "KeyFrameChangeNotification"}) {
            const QString key = QString::fromLatin1(name);
            // The lambda holds this and writes to members, so TearDown has to remove it before the
            // fixture is destroyed.
            center.addObserver(this, key, [this, key](const platform::Notification &n) {
                m_posted << key;
                m_objects << n.object;
            });
        }
    }
    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        GeneralModel::shared().setOpenAnnotationType(QString());
        GeneralModel::shared().setOperationSource(nullptr);
    }

    static std::shared_ptr<OVSource> textSource()
    {
        auto source = OVTextSource::init();
        // Project pixels, y up. At scale 0.5 the frame is 200 x 150 points with its bottom at 60 +
        // 100 / 2 = 110, so in the scene it lies at Qt (200, 380, 200, 150), the top being 640 -
        // 110 - 150.
        source->setBaseFrame(QRectF(200, 100, 400, 300));
        return source;
    }
    static std::shared_ptr<OVImageSource> pictureSource(qint32 imageType)
    {
        auto source = OVImageSource::init();
        source->setImageType(imageType);
        source->setBaseFrame(QRectF(200, 100, 400, 300));
        return source;
    }
    std::shared_ptr<OVSource> sourceOfKind(AnnotationItemView::Kind kind)
    {
        switch (kind) {
        case AnnotationItemView::KindText:
            return textSource();
        case AnnotationItemView::KindPicture:
            return pictureSource(OVImageSource::ImageOverlay);
        case AnnotationItemView::KindSketch:
            return pictureSource(OVImageSource::ImageSketch);
        case AnnotationItemView::KindNone:
            break;
        }
        // A source that is neither text nor image, with the same frame as the others so that
        // placement does not depend on the kind.
        auto other = OVSource::init();
        other->setBaseFrame(QRectF(200, 100, 400, 300));
        return other;
    }

    // The item in the scene, placed, with the recording delegates.
    AnnotationItemView *makeItem(const std::shared_ptr<OVSource> &source, qint32 context)
    {
        m_project->addSource(source);
        auto *item = new AnnotationItemView(source, m_project, context);
        item->setLayer(QRectF(100, 60, 960, 540), 640);
        // The delegates are set after construction, so what the constructor may tell is not in the
        // recorded calls.
        item->setDelegate(&m_delegate);
        item->setItemDelegate(&m_delegate);
        // From here the scene owns the item. A test may still delete it earlier, which takes it
        // out of the scene.
        m_scene.addItem(item);
        item->refreshFrame();
        return item;
    }

    void send(QEvent::Type type, const QPointF &scenePos, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = {})
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(scenePos);
        event.setScreenPos(scenePos.toPoint());
        event.setButtonDownScenePos(button, scenePos);
        // Follows Qt's convention: a move names no causing button but keeps the held ones, while a
        // release names its button, which is then no longer held.
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : button);
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::MouseButtons(button));
        event.setModifiers(modifiers);
        QCoreApplication::sendEvent(&m_scene, &event);
    }
    void drag(const QPointF &from, const QPointF &to, int events)
    {
        send(QEvent::GraphicsSceneMousePress, from);
        // Evenly spaced moves, the last one exactly on the end point: 4 events from (0, 0) to
        // (100, 0) go to x 25, 50, 75 and 100. With 0 events the drag is a press and a release
        // without a move.
        for (int i = 1; i <= events; ++i)
            send(QEvent::GraphicsSceneMouseMove, from + (to - from) * i / events);
        send(QEvent::GraphicsSceneMouseRelease, to);
    }

    // Tests read the item right after this call, so they count on the observers having run before
    // it returns.
    static void postShortcut(int key, Qt::KeyboardModifiers modifiers,
                             platform::ShortcutEvent::Kind kind = platform::ShortcutEvent::KeyRelease)
    {
        platform::ShortcutEvent event;
        event.key = key;
        event.modifiers = modifiers;
        event.kind = kind;
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("pressShortcuts"),
                                                                       QVariant::fromValue(event));
    }

    // Declared before the project, so the folder is removed after the fixture has let go of the
    // project.
    QTemporaryDir m_folder;
    std::shared_ptr<VideoDataManager> m_project;
    QGraphicsScene m_scene;
    RecordingDelegate m_delegate;
    // Grows in step with m_objects: the same index is the same notification, as long as neither
    // list is cleared alone.
    QStringList m_posted;
    QVariantList m_objects;
};

} // namespace annotations::test
