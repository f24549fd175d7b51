/*
 * Builds a small project, opens it in the shared manager and puts a visible inspector on it, then
 * collects each modify notification so that tests can compare what was posted. A test normally
 * selects a source, acts on the inspector and takes the records. The manager and the notification
 * centre outlive a single test, so tear-down has to undo what set-up registered there.
 */
#include "tests/timeline/inspector/InspectorFixture.h"

#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/InputFieldDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "tests/model/ProjectBuilder.h"

#include <QtTest/QTest>

void InspectorFixture::SetUp()
{
    ASSERT_TRUE(m_folder.isValid());
    // The shared pointer takes over the pointer that release gives up, so the project is destroyed
    // with its last holder.
    m_project = std::shared_ptr<VideoDataManager>(
        quiblet::test::ProjectBuilder()
            .clip(0, "V", 0, 6)
            .clip(0, "P", 6, 4, 2)
            .annotation("T", 2, 10)
            .annotation("A", 0, 5, 3, {{QStringLiteral("audioType"), 0}})
            .load(m_folder.filePath(QStringLiteral("project")))
            .release());
    ASSERT_TRUE(m_project);
    // The inspector tests read and write parameter records, so each source gets a fresh one before
    // the inspector sees the project.
    for (const auto &source : m_project->allSources()) source->setParameter(OVSourceParameter::init());
    named("T")->setBaseFrame(QRectF(100, 50, 400, 300));
    named("V")->setBaseFrame(QRectF(0, 0, 1920, 1080));
    OVQuibletManager::defaultManager().setCurrentVideo(m_project);
    // The observer is keyed by this fixture, which is how TearDown finds it again.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, OVSourceParameter::kModifyNotification,
        [this](const platform::Notification &note) { m_records.push_back(note.object); });

    m_window = std::make_unique<QWidget>();
    m_window->resize(300, 800);
    m_inspector = new PropertiesView(m_window.get());
    m_inspector->setGeometry(m_window->rect());
    m_window->show();
    // Tests ask isVisible and send mouse clicks, both of which need a window that is really shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    m_inspector->setCurrentVideo(m_project);
}

// The observer goes first because its lambda captures this fixture. Resetting the window deletes
// the inspector too, as its child, so m_inspector must not be used afterwards.
void InspectorFixture::TearDown()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_window.reset();
    OVQuibletManager::defaultManager().setCurrentVideo(nullptr);
}

InspectorFixture::SourcePtr InspectorFixture::named(const char *name) const
{
    return quiblet::test::sourceNamed(*m_project, name);
}

void InspectorFixture::select(const char *name, double time)
{
    const SourcePtr source = named(name);
    m_project->setCurrentSource(source);
    m_project->setCurrentTime(source->keyFrameStartTime() + time);
    // Cleared last, so records caused by the selection itself don't count in the test.
    m_records.clear();
}

void InspectorFixture::type(InputField *field, const QString &text)
{
    field->setText(text);
    // setText alone doesn't finish an edit, so the delegate is called directly.
    field->fieldDelegate()->textDidEndEditing(field);
}

QList<QVariant> InspectorFixture::takeRecords()
{
    return std::exchange(m_records, {});
}

int InspectorFixture::undoCount() const
{
    // Closes the group still open, so that the steps made so far are counted.
    OVUndoManager::defaultManager().manager()->endUndoGrouping();
    return OVUndoManager::defaultManager().manager()->undoCount();
}

QVariantMap InspectorFixture::pointKey(double time, QPointF point)
{
    return {{QStringLiteral("time"), time}, {QStringLiteral("point"), point}};
}

QVariantMap InspectorFixture::valueKey(double time, double value)
{
    return {{QStringLiteral("time"), time}, {QStringLiteral("value"), value}};
}
