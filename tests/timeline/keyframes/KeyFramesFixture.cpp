/*
 * Opens a project in a temporary folder, makes it current in the shared store and gives each test
 * a visible window for keyframe panels. Tests call showPanel first: it fills m_panels, and row
 * searches the first panel there. drag, click and boxDrag then send mouse events straight to the
 * widgets, while times and selection turn lists and marks into short strings to compare. The
 * shared models outlive a test, so SetUp sets the values it relies on and TearDown takes the
 * project out of the store.
 */
#include "tests/timeline/keyframes/KeyFramesFixture.h"

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/store/OVQuibletManager.h"
#include "tests/model/ProjectBuilder.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtTest/QTest>

void KeyFramesFixture::SetUp()
{
    ASSERT_TRUE(m_folder.isValid());
    // A Shift flag left set by an earlier test would still be on here.
    GeneralModel::shared().setIsPressedShift(false);
    m_project = std::shared_ptr<VideoDataManager>(quiblet::test::ProjectBuilder()
                                                      .annotation("T", 10, 5)
                                                      .annotation("U", 0, 8)
                                                      .load(m_folder.filePath(QStringLiteral("project")))
                                                      .release());
    ASSERT_TRUE(m_project);
    for (const auto &source : m_project->allSources()) source->setParameter(OVSourceParameter::init());
    OVQuibletManager::defaultManager().setCurrentVideo(m_project);
    GeneralModel::shared().setWidthOfSeconds(kScale);
    m_window = std::make_unique<QWidget>();
    m_window->resize(1000, 400);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
}

void KeyFramesFixture::TearDown()
{
    // The window deletes the panels as its children, so the raw pointers are dropped first.
    m_panels.clear();
    m_window.reset();
    OVQuibletManager::defaultManager().setCurrentVideo(nullptr);
}

KeyFramesFixture::SourcePtr KeyFramesFixture::named(const char *name) const
{
    return quiblet::test::sourceNamed(*m_project, name);
}

KeyFramesPanel *KeyFramesFixture::showPanel(const SourcePtr &source)
{
    auto *panel = new KeyFramesPanel(m_window.get());
    int y = 20;
    // bottom() is y plus height less one: a panel at 20, 100 high, ends at 119 and the next goes
    // to 140, which leaves 20 points free.
    for (const KeyFramesPanel *other : m_panels) y = other->geometry().bottom() + 21;
    panel->move(0, y);
    panel->setSource(source);
    // The zoom places it.
    GeneralModel::shared().setWidthOfSeconds(kScale);
    // A child added to a window that is already visible stays hidden until it is shown.
    panel->show();
    m_panels.push_back(panel);
    return panel;
}

// Needs a panel from showPanel first, as front() of an empty list is undefined. Null when no row
// has the title.
KeyFramesRowView *KeyFramesFixture::row(const char *title) const
{
    for (KeyFramesRowView *candidate : m_panels.front()->rows())
        if (candidate->info() == QString::fromLatin1(title)) return candidate;
    return nullptr;
}

void KeyFramesFixture::drag(KeyFrameMarkView *mark, std::initializer_list<double> rowXs,
                            Qt::KeyboardModifiers modifiers)
{
    KeyFramesRowView *row = mark->delegate();
    QTest::mousePress(mark, Qt::LeftButton, modifiers, mark->rect().center());
    QPointF global;
    for (double x : rowXs) {
        // Mapped through the screen at each step, because the mark may have moved under the
        // pointer since the last one.
        global = row->mapToGlobal(QPointF(x, 10));
        QMouseEvent move(QEvent::MouseMove, mark->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                         modifiers);
        QCoreApplication::sendEvent(mark, &move);
    }
    // Releases at the last x, so rowXs needs at least one.
    QTest::mouseRelease(mark, Qt::LeftButton, modifiers, mark->mapFromGlobal(global).toPoint());
}

void KeyFramesFixture::click(KeyFrameMarkView *mark, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseClick(mark, Qt::LeftButton, modifiers, mark->rect().center());
    QTRY_VERIFY(!mark->hasPendingSelection());
}

void KeyFramesFixture::boxDrag(KeyFramesPanel *panel, QPoint from, std::initializer_list<QPoint> to, bool release)
{
    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, from);
    // With no points in the list, the release lands where the press was.
    QPoint last = from;
    for (QPoint point : to) {
        QMouseEvent move(QEvent::MouseMove, QPointF(point), panel->mapToGlobal(QPointF(point)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &move);
        last = point;
    }
    if (release) QTest::mouseRelease(panel, Qt::LeftButton, Qt::NoModifier, last);
}

void KeyFramesFixture::saveShot(QWidget *widget, const QString &name)
{
    const QString folder = quiblet::test::outputFolder("QUIBLET_SHOTS_DIR");
    // Saving an image does not create its folder.
    QDir().mkpath(folder);
    widget->grab().save(QStringLiteral("%1/%2.png").arg(folder, name));
}

QVariantMap KeyFramesFixture::valueKey(double time, double value)
{
    return {{QStringLiteral("time"), time}, {QStringLiteral("value"), value}};
}

QVariantMap KeyFramesFixture::pointKey(double time, QPointF point)
{
    return {{QStringLiteral("time"), time}, {QStringLiteral("point"), point}};
}

QString KeyFramesFixture::times(const QVariantList &list)
{
    QStringList parts;
    // Six significant digits without trailing zeros, so 4.0 reads "4"; a record without a time
    // reads "0".
    for (const QVariant &record : list) parts << QString::number(record.toMap().value(QStringLiteral("time")).toDouble());
    return parts.join(QLatin1Char(' '));
}

QString KeyFramesFixture::selection(const KeyFramesRowView *row)
{
    QStringList parts;
    for (const KeyFrameMarkView *mark : row->marks()) parts << QString::number(int(mark->isHighlight()));
    return parts.join(QLatin1Char(' '));
}
