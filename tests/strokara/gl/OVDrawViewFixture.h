/*
 * Runs a real canvas view against the source tree's resources and turns its delegate callbacks
 * into strings that tests can compare. SetUp points both resource roots at the tree, creates the
 * view and attaches the recorder; mouseStroke then sends Qt mouse events to the view, which
 * reports back through the delegate. Results are read either from the recorded calls or as raw
 * pixels. The delegate is attached only to the view made in SetUp, so a test that replaces the
 * view records nothing unless it attaches the delegate again.
 */
#pragma once
// A canvas view for the GUI tests (under Xvfb on llvmpipe), with the
// resources of the source tree and a delegate that records every callback.

#include "strokara/canvas/OVDrawView.h"
#include "strokara/gl/ResourceLocator.h"

#include "platform/foundation/StandardFolders.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace strokara::test {

// Stroke callbacks are stored as a name, a space and the point, such as "didEnd 8,48"; status
// changes as "undo:1" or "redo:0" without a space. The two query methods rely on that format.
class RecordingDelegate : public OVDrawViewDelegate {
public:
    void drawViewWillDrawBegin(OVDrawView *, QPointF p) override { add("willBegin", p); }
    void drawViewDidDrawBegin(OVDrawView *, QPointF p) override { add("didBegin", p); }
    void drawViewWillDrawMove(OVDrawView *, QPointF p) override { add("willMove", p); }
    void drawViewDidDrawMove(OVDrawView *, QPointF p) override { add("didMove", p); }
    void drawViewWillDrawEnd(OVDrawView *, QPointF p) override { add("willEnd", p); }
    void drawViewDidDrawEnd(OVDrawView *view, QPointF p) override
    {
        add("didEnd", p);
        // Read inside the callback, so a test can check what the view already shows at the moment
        // it reports the end of a stroke.
        pictureAtEnd = view->image();
    }
    void drawViewDidUpdateUndoStatus(OVDrawView *, bool value) override
    {
        calls << QStringLiteral("undo:%1").arg(value ? 1 : 0);
    }
    void drawViewDidUpdateRedoStatus(OVDrawView *, bool value) override
    {
        calls << QStringLiteral("redo:%1").arg(value ? 1 : 0);
    }

    // The names only, without points and without moves.
    QStringList strokeCalls() const
    {
        QStringList out;
        for (const QString &call : calls) {
            // Cutting at the first space turns "didEnd 8,48" into "didEnd". A status entry has no
            // space and stays whole, so its colon is what filters it out.
            const QString name = call.section(QLatin1Char(' '), 0, 0);
            if (!name.contains(QLatin1String("Move")) && !name.contains(QLatin1Char(':'))) out << name;
        }
        return out;
    }
    int count(const QString &name) const
    {
        int n = 0;
        // The whole first word must match, so count("undo:1") counts only that status value and
        // "didMove" needs no point.
        for (const QString &call : calls) n += call.section(QLatin1Char(' '), 0, 0) == name ? 1 : 0;
        return n;
    }

    QStringList calls;
    QImage pictureAtEnd;

private:
    void add(const char *name, QPointF p)
    {
        calls << QStringLiteral("%1 %2,%3").arg(QLatin1String(name)).arg(p.x()).arg(p.y());
    }
};

class OVDrawViewFixture : public testing::Test {
protected:
    static constexpr int kSide = 96;

    void SetUp() override
    {
        // Both roots are set before the view is created, so whatever it loads while being built is
        // found in the source tree.
        ResourceLocator::setRootDirectory(quiblet::test::sourcePath(QStringLiteral("resources")));
        platform::StandardFolders::setResourcesDirectory(quiblet::test::sourcePath(QStringLiteral("resources")));
        view = OVDrawView::create(QSizeF(kSide, kSide));
        ASSERT_NE(view, nullptr) << "no OpenGL 3.2 core context (run under xvfb-run on Mesa)";
        view->setDelegate(&delegate);
    }
    void TearDown() override
    {
        // The view goes first: it has been given a pointer to the delegate, and as members the
        // delegate would be destroyed before the view. The resource roots are cleared once no view
        // is left to use them.
        view.reset();
        ResourceLocator::setRootDirectory(QString());
        platform::StandardFolders::setResourcesDirectory(QString());
    }

    // A mouse stroke through QTest: press at `from`, `moves` drags of
    // `step` each, release at the last point.
    QPointF mouseStroke(QPointF from, int moves, QPointF step)
    {
        // Start and step are each rounded to whole pixels, so a step of 0.4 would not move at all
        // and fractions do not add up over the moves. The returned point is the rounded release
        // position.
        QPoint p = from.toPoint();
        QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, p);
        for (int i = 0; i < moves; ++i) {
            p += step.toPoint();
            QTest::mouseMove(view.get(), p);
        }
        QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, p);
        return p;
    }

    // The whole display buffer as read back (bottom row first).
    QByteArray pixels()
    {
        // Four bytes per pixel, 96 * 96 * 4 = 36864 in all; the view writes into this block, so it
        // must be allocated in full beforehand.
        QByteArray block(kSide * kSide * 4, '\0');
        view->readDataBufferRect(block.data(), QRectF(0, 0, kSide, kSide));
        return block;
    }
    static int paintedPixels(const QByteArray &block)
    {
        int n = 0;
        // Starts at byte 3 and steps by 4 to look at alpha alone. Opaque black therefore counts as
        // painted.
        for (qsizetype i = 3; i < block.size(); i += 4) n += block[i] != 0 ? 1 : 0;
        return n;
    }

    std::unique_ptr<OVDrawView> view;
    RecordingDelegate delegate;
};

} // namespace strokara::test
