/*
 * Puts a new timeline view on a project for each test and feeds it input as the workspace would.
 * Both ways of making a project, an empty one of a given length or one from a builder, end in
 * attachProject, which makes it current in the store and then creates the view. A view is
 * destroyed before its project is replaced or cleared. Settings kept in shared objects are reset
 * before the first view appears, since they outlast a single test. Posts records notices for as
 * long as it lives.
 */
#include "tests/timeline/view/TimelineFixture.h"

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/timeline/view/IndicatorView.h"
#include "app/timeline/view/TimelineScrollArea.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ShortcutEvent.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtTest/QTest>

void TimelineFixture::SetUp()
{
    ASSERT_TRUE(m_folder.isValid());
    // The saved zoom has to go before attach, which restores the scale from the cache; otherwise
    // one test's zoom would carry over to the next.
    platform::UserDefaults::standard().removeObjectForKey(TimeLineView::kUIParameterKey);
    GeneralModel::shared().setCurrentCursorType(1);
    GeneralModel::shared().setIsVideoPlaying(false);
    GeneralModel::shared().setIsPressedShift(false);
    attach(60);
}

void TimelineFixture::TearDown()
{
    // The view goes first, while the project it shows is still the current one.
    m_timeline.reset();
    OVQuibletManager::defaultManager().setCurrentVideo(nullptr);
}

void TimelineFixture::attach(double seconds)
{
    m_timeline.reset();
    // The folder is named after the length, so 60 gives p60 and a second call with the same length
    // uses the same folder.
    const QString folder = m_folder.filePath(QStringLiteral("p%1").arg(seconds));
    QDir().mkpath(folder);
    auto project = std::make_shared<VideoDataManager>(folder);
    project->setPlayDuration(seconds);
    attachProject(project);
}

void TimelineFixture::attachProject(std::shared_ptr<VideoDataManager> project)
{
    m_timeline.reset();
    m_project = std::move(project);
    // Made current before the view is constructed, so view code that asks the store during setup
    // finds this project.
    OVQuibletManager::defaultManager().setCurrentVideo(m_project);
    m_timeline = std::make_unique<TimeLineView>();
    // The header column is added on top, which leaves exactly 1029 points for the time area.
    m_timeline->resize(kTimeAreaWidth + TimeLineView::kHeaderColumnWidth, 420);
    m_timeline->setVideoData(m_project);
    m_timeline->thumbanilBarIsShow(true);
    m_timeline->resetScaleFromCache();
    m_timeline->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_timeline.get()));
}

QPoint TimelineFixture::inTimeArea(QPointF point) const
{
    return m_timeline->scrollView()->mapTo(m_timeline.get(), point.toPoint());
}

void TimelineFixture::dragPlayheadTo(double x, bool shift)
{
    IndicatorView *handle = m_timeline->indicatorView();
    const QPoint start = handle->rect().center();
    const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    QTest::mousePress(handle, Qt::LeftButton, modifiers, start);
    // The target is worked out in the handle's own coordinates, because the events are sent to the
    // handle.
    const QPoint target = handle->mapFrom(m_timeline.get(), inTimeArea(QPointF(x, 5)));
    // Built by hand because QTest::mouseMove can't carry a held button or modifiers, and a drag
    // needs both.
    QMouseEvent move(QEvent::MouseMove, QPointF(target), handle->mapToGlobal(QPointF(target)), Qt::NoButton,
                     Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, modifiers, target);
}

void TimelineFixture::saveShot(const QString &name)
{
    QDir().mkpath(quiblet::test::outputFolder("QUIBLET_SHOTS_DIR"));
    m_timeline->grab().save((quiblet::test::outputFolder("QUIBLET_SHOTS_DIR") + QStringLiteral("/%1.png")).arg(name));
}

void TimelineFixture::openBuilt(const quiblet::test::ProjectBuilder &builder, double seconds)
{
    // The counter gives every built project a folder of its own, even when a test opens several.
    const QString folder = m_folder.filePath(QStringLiteral("built%1").arg(++m_builtProjects));
    std::shared_ptr<VideoDataManager> project(builder.load(folder).release());
    ASSERT_TRUE(project);
    // Existing parameter records are kept; only sources without one get a fresh record, so tests
    // can set keys on any of them.
    for (const auto &source : project->allSources())
        if (!source->parameter()) source->setParameter(OVSourceParameter::init());
    project->setPlayDuration(seconds);
    attachProject(project);
}

std::shared_ptr<OVSource> TimelineFixture::named(const char *name) const
{
    return quiblet::test::sourceNamed(*m_project, name);
}

void TimelineFixture::pressShortcut(int key, Qt::KeyboardModifiers modifiers, bool textEditing)
{
    platform::ShortcutEvent event;
    event.key = key;
    event.modifiers = modifiers;
    event.kind = platform::ShortcutEvent::KeyRelease;
    event.isTextEditing = textEditing;
    platform::NotificationCenter::defaultCenter().postNotification(platform::ShortcutEvent::kNotification,
                                                                   QVariant::fromValue(event));
}

Posts::Posts(const QString &name)
{
    // The callback captures this object, so the destructor must remove it, and copying is
    // disabled.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, name, [this](const platform::Notification &note) { objects.append(note.object); });
}

Posts::~Posts()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

QStringList Posts::variations() const
{
    QStringList out;
    // An Add with a list of three sources becomes "Add 3". An object that is no map gives an empty
    // operation and a count of 0.
    for (const QVariant &object : objects) {
        const QVariantMap record = object.toMap();
        out << QStringLiteral("%1 %2")
                   .arg(record.value(QStringLiteral("operation")).toString())
                   .arg(record.value(QStringLiteral("sources")).toList().size());
    }
    return out;
}
