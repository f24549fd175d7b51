/*
 * Opens a throwaway project for each overlay test and records the notifications it asks for. A
 * test calls open() first, then observe() for each name, and reads the posted objects back through
 * posted(). The undo manager and notification center are shared by the whole process, so
 * TearDown() clears what the test left there.
 */
#include "tests/preview-overlay/OverlayTestSupport.h"

#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UndoManager.h"

#include <QtCore/QDir>

namespace overlaytest {

void OverlayTest::SetUp()
{
    OVUndoManager::defaultManager();
}

void OverlayTest::TearDown()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    OVUndoManager::defaultManager().clearVideoDataActions();
}

void OverlayTest::open(const quiblet::test::ProjectBuilder &builder)
{
    // Numbers the folders overlay1, overlay2 and so on, so projects opened in one run do not share
    // files.
    static int count = 0;
    const QString folder =
        QDir(platform::StandardFolders::projectsDirectory()).filePath(QStringLiteral("overlay%1").arg(++count));
    project = ProjectPtr(builder.load(folder).release());
    ASSERT_TRUE(project);
    OVQuibletManager::defaultManager().setCurrentVideo(project);
    // Tests use parameter() without a null check, so sources loaded without one get a fresh one.
    for (const auto &source : project->allSources())
        if (!source->parameter())
            source->setParameter(OVSourceParameter::init());
}

void OverlayTest::observe(const QString &name)
{
    platform::NotificationCenter::defaultCenter().addObserver(
        this, name, [this](const platform::Notification &note) { notes.emplace_back(note.name, note.object); });
}

QVariantList OverlayTest::posted(const QString &name) const
{
    QVariantList objects;
    for (const auto &[noteName, object] : notes)
        if (noteName == name)
            objects.append(object);
    return objects;
}

void OverlayTest::endUserEvent()
{
    OVUndoManager::defaultManager().manager()->endUndoGrouping();
}

QImage rampPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    // Red runs from 0 to 255 across and green likewise downwards: at width 64, x = 63 gives 255.
    // qMax avoids dividing by zero when a side is 1.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / qMax(1, width - 1), y * 255 / qMax(1, height - 1), 128));
    return picture;
}

} // namespace overlaytest
