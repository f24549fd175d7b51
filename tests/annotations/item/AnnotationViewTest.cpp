/*
 * Shows a real view with one box in it and checks that the box lands where its source's base
 * frame, the project scale and the canvas frame put it, before and after the view is resized.
 */
#include "app/annotations/item/AnnotationView.h"

#include "app/annotations/item/AnnotationItemBaseView.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVSource.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace annotations;

TEST(AnnotationView, PlacesBoxesFromTheCanvasInTheViewAndFollowsResizes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto project = std::make_shared<VideoDataManager>(folder.path());
    project->setScale(0.5f);
    auto source = OVSource::init();
    source->setBaseFrame(QRectF(200, 100, 400, 300));
    AnnotationView view;
    view.resize(1160, 640);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setCanvasFrame(QRectF(100, 40, 960, 540));
    auto *box = new AnnotationItemBaseView(source, project);
    view.addBox(box);
    // Scale 0.5 turns the base frame into (100, 50, 200, 150). Across, 100 + 100 - 8 = 192. The
    // frame's y counts up from the canvas bottom, so the top edge is 40 + 540 - 50 - 150 = 380,
    // and the 8-point margin makes it 372.
    EXPECT_EQ(box->pos(), QPointF(192, 372));
    // The layer grows by 100 at the bottom: the canvas keeps its place in
    // the view, so the box does too.
    view.resize(1160, 740);
    QCoreApplication::processEvents();
    EXPECT_EQ(box->pos(), QPointF(192, 372));
    view.grab().save(QStringLiteral("annotation-view.png"));
}
