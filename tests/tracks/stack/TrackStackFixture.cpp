/*
 * Puts a built project on disk, shows it in a real ManyRailView window and turns the outcome into
 * short texts that a test can compare. SetUp() resets shared editor state and starts recording
 * notices; open() then replaces window and project, and may be called several times in one test.
 * Rows are read from the views and saved text from the file, so a change that reached just one of
 * them shows. TearDown() removes the observers, undo steps and current project, because the
 * objects holding them outlive the test.
 */
#include "tests/tracks/stack/TrackStackFixture.h"

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/shell/widgets/FileChooser.h"
#include "app/tracks/row/MaterialListView.h"
#include "app/tracks/stack/OrbitView.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/ExternalTool.h"

#include <QtCore/QFileInfo>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>

void TrackStackFixture::SetUp()
{
    ASSERT_TRUE(m_folder.isValid());
    // GeneralModel is shared between tests, so values a former test left behind are overwritten
    // here.
    GeneralModel &general = GeneralModel::shared();
    general.setWidthOfSeconds(kScale);
    general.setCurrentCursorType(1);
    general.setDragMaterialData(nullptr);
    general.setIsPressedShift(false);
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("OrbitVariation"), [this](const platform::Notification &note) {
        const QVariantMap record = note.object.toMap();
        m_notices << QStringLiteral("OrbitVariation %1 %2")
                         .arg(record.value(QStringLiteral("type")).toString())
                         .arg(record.value(QStringLiteral("index")).toLongLong());
    });
    center.addObserver(this, QStringLiteral("VideoSourcesVariation"), [this](const platform::Notification &note) {
        const QVariantMap record = note.object.toMap();
        QStringList names;
        for (const QVariant &value : record.value(QStringLiteral("sources")).toList())
            names << nameOf(value.value<ManyRailView::SourcePtr>());
        m_notices << QStringLiteral("VideoSourcesVariation %1 %2")
                         .arg(record.value(QStringLiteral("operation")).toString(), names.join(QLatin1Char(',')));
    });
}

void TrackStackFixture::TearDown()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    shell::FileChooser::setReplacement({});
    m_window.reset();
    OVUndoManager::defaultManager().clearVideoDataActions();
    OVQuibletManager::defaultManager().setCurrentVideo(nullptr);
}

void TrackStackFixture::open(const quiblet::test::ProjectBuilder &builder)
{
    // Destroys the old rail too, as it is a child of the window, so no old view is left beside the
    // new project.
    m_window.reset();
    m_project = std::shared_ptr<VideoDataManager>(
        builder.load(m_folder.filePath(QStringLiteral("project%1").arg(++m_projects))).release());
    ASSERT_TRUE(m_project);
    for (const auto &source : m_project->allSources())
        if (!source->parameter()) source->setParameter(OVSourceParameter::init());
    m_project->resetPlayDuration();
    OVQuibletManager::defaultManager().setCurrentVideo(m_project);
    // Undo starts empty, so undoing in a test cannot reach back into the set-up.
    OVUndoManager::defaultManager().clearVideoDataActions();
    m_window = std::make_unique<QWidget>();
    m_window->resize(1200, 400);
    m_rail = new ManyRailView(m_window.get());
    m_rail->setGeometry(0, 0, 1200, 400);
    m_rail->setDelegate(&m_delegate);
    m_rail->resetItemSize(QSizeF(kScale, kClipHeight), 48);
    m_rail->setContentWidth(5000);
    m_rail->setVideoData(m_project);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    // Comes last, so that notices and delegate calls caused by loading and showing do not count in
    // the test.
    m_notices.clear();
    m_delegate.log.clear();
}

QString TrackStackFixture::nameOf(const ManyRailView::SourcePtr &source)
{
    return source->tagName().isEmpty() ? QFileInfo(source->filePath()).completeBaseName() : source->tagName();
}

ManyRailView::SourcePtr TrackStackFixture::named(const char *name) const
{
    return quiblet::test::sourceNamed(*m_project, name);
}

OrbitView *TrackStackFixture::row(int index) const
{
    const auto &rows = m_rail->orbitViews();
    return index >= 0 && size_t(index) < rows.size() ? rows[size_t(index)] : nullptr;
}

// The number after the colon is the clip's own track index, so a clip shown in the wrong row
// stands out: in "A:0 | B:1 C:1" the second row holds B and C. An empty row gives an empty part,
// as in "A:0 | ".
QString TrackStackFixture::rowsText() const
{
    QStringList rows;
    for (const OrbitView *orbit : m_rail->orbitViews()) {
        QStringList clips;
        for (const auto &clip : orbit->materialListView()->materials())
            clips << QStringLiteral("%1:%2").arg(nameOf(clip)).arg(clip->orbitIndex());
        rows << clips.join(QLatin1Char(' '));
    }
    return rows.join(QStringLiteral(" | "));
}

// Saves first, then reads the file with Python's plistlib instead of the app's own loader. Each
// track gives hidden flag/transition count and each clip name:track@start, so "1/0 B:0@2" is a
// hidden track without transitions and a clip starting at 2 s. Clips follow the order of the
// file's source list, not their times.
QString TrackStackFixture::savedText() const
{
    EXPECT_TRUE(m_project->save());
    const auto result = quiblet::test::runPython(QStringLiteral(R"(
import os, plistlib, sys
with open(sys.argv[1], 'rb') as f:
    p = plistlib.load(f)
parts = ['%d/%d' % (1 if t.get('isInvisible') else 0, len(t.get('transitions', []))) for t in p['orbits']]
name = lambda s: s.get('tagName') or os.path.splitext(os.path.basename(s.get('filePath', '')))[0]
parts += ['%s:%d@%g' % (name(s), s['orbitIndex'], s['startTime']) for s in p['sources']
          if s.get('type') in (1, 2) and 'orbitIndex' in s]
print(' '.join(parts))
)"),
                                                 {m_project->projectPath() + QStringLiteral("/quiblet.plist")});
    EXPECT_TRUE(result.ok()) << result.err.toStdString();
    return QString::fromUtf8(result.out).trimmed();
}

// Here x counts from the left edge of the row's clip list, and the point lies at half its height.
// The row must exist.
QPointF TrackStackFixture::pointOnRow(int index, double x) const
{
    const MaterialListView *list = row(index)->materialListView();
    return list->mapTo(m_window.get(), QPointF(x, list->height() / 2.0));
}

QStringList TrackStackFixture::takeNotices()
{
    QStringList notices = m_notices;
    m_notices.clear();
    return notices;
}

QString TrackStackFixture::savedValue(const QString &key) const
{
    EXPECT_TRUE(m_project->save());
    // A missing key makes the script fail, which fails the expectation below. The value comes back
    // in Python's spelling, such as True.
    const auto result = quiblet::test::runPython(
        QStringLiteral("import plistlib, sys\nprint(plistlib.load(open(sys.argv[1], 'rb'))[sys.argv[2]])"),
        {m_project->projectPath() + QStringLiteral("/quiblet.plist"), key});
    EXPECT_TRUE(result.ok()) << result.err.toStdString();
    return QString::fromUtf8(result.out).trimmed();
}

// Steps are increments along x: {10, 20} moves the pointer to 10 and then 30 points from the
// press. Positions are kept in the parent's coordinates, because the dragged widget may move with
// the pointer and shift its own.
void TrackStackFixture::drag(QWidget *widget, QPointF from, std::initializer_list<double> steps,
                             Qt::KeyboardModifiers modifiers)
{
    QWidget *parent = widget->parentWidget();
    const QPointF start = widget->mapTo(parent, from);
    QTest::mousePress(widget, Qt::LeftButton, modifiers, from.toPoint());
    double dx = 0;
    QPointF global = parent->mapToGlobal(start);
    for (double step : steps) {
        dx += step;
        global = parent->mapToGlobal(start + QPointF(dx, 0));
        QMouseEvent move(QEvent::MouseMove, widget->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                         modifiers);
        QCoreApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, modifiers, widget->mapFromGlobal(global).toPoint());
}
