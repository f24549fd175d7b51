/*
 * Checks that BoxWriter stores a new position, size or angle in the source and posts a record of
 * it. The fixture listens for the posted notification and gathers its maps, so a test can compare
 * what was stored with what was announced. The two can differ: a size is announced even when it is
 * not stored.
 */
#include "app/annotations/box/BoxWriter.h"

#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "platform/foundation/NotificationCenter.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace annotations;

namespace {

class BoxWriterTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The project is created on this folder, so the set-up stops here if the folder could not
        // be made.
        ASSERT_TRUE(m_folder.isValid());
        m_project = std::make_unique<VideoDataManager>(m_folder.path());
        m_source = OVSource::init();
        m_source->setBaseFrame(QRectF(200, 100, 400, 300));
        // The callback captures this, so TearDown has to remove the observer before the fixture is
        // destroyed; otherwise a later post would reach a dead object.
        platform::NotificationCenter::defaultCenter().addObserver(
            this, QStringLiteral("KeyFrameChangeNotification"),
            [this](const platform::Notification &n) { m_records.append(n.object.toMap()); });
    }
    void TearDown() override { platform::NotificationCenter::defaultCenter().removeObserver(this); }

    QTemporaryDir m_folder;
    std::unique_ptr<VideoDataManager> m_project;
    std::shared_ptr<OVSource> m_source;
    QList<QVariantMap> m_records;
};

} // namespace

TEST_F(BoxWriterTest, PositionIsFlooredWrittenMarkedAndPostedOnce)
{
    m_source->setBaseFrame(QRectF(200, 100, 400.7, 300.2));
    BoxWriter writer(*m_source, m_project.get());
    writer.writePosition(QPointF(220.9, -3.5));
    // The stored size is floored together with the origin, 400.7 x 300.2 to 400 x 300, and -3.5
    // goes down to -4. The posted record holds just the floored origin.
    EXPECT_EQ(m_source->baseFrame(), QRectF(220, -4, 400, 300));
    EXPECT_TRUE(m_project->isNeedSave());
    ASSERT_EQ(m_records.size(), 1);
    EXPECT_EQ(m_records[0].size(), 2);
    EXPECT_EQ(m_records[0].value("type").toString(), "Position");
    EXPECT_EQ(m_records[0].value("value").toPointF(), QPointF(220, -4));
}

TEST_F(BoxWriterTest, SizeIsPostedUnroundedAndStoredOnlyWithoutScaleKeys)
{
    BoxWriter writer(*m_source, m_project.get());
    writer.writeSize(QSizeF(452.5, 340.25));
    EXPECT_EQ(m_source->baseFrame(), QRectF(200, 100, 452.5, 340.25));
    // One empty map is enough to count as a scale key. The next write is then posted, but the base
    // frame keeps its earlier size.
    m_source->parameter()->setScaleArray(QVariantList{QVariantMap{}});
    writer.writeSize(QSizeF(10, 20));
    EXPECT_EQ(m_source->baseFrame(), QRectF(200, 100, 452.5, 340.25));
    ASSERT_EQ(m_records.size(), 2);
    for (const QVariantMap &record : m_records)
        EXPECT_EQ(record.value("type").toString(), "Scale");
    EXPECT_EQ(m_records[0].value("value").toSizeF(), QSizeF(452.5, 340.25));
    EXPECT_EQ(m_records[1].value("value").toSizeF(), QSizeF(10, 20));
}

TEST_F(BoxWriterTest, RotationIsStoredAndPosted)
{
    BoxWriter writer(*m_source, m_project.get());
    writer.writeRotation(-90);
    EXPECT_EQ(m_source->roteAngle(), -90);
    EXPECT_TRUE(m_project->isNeedSave());
    ASSERT_EQ(m_records.size(), 1);
    EXPECT_EQ(m_records[0].value("type").toString(), "Rotation");
    EXPECT_EQ(m_records[0].value("value").toDouble(), -90);
}

TEST_F(BoxWriterTest, DragsStartFromTheStaticOriginWithoutPositionKeys)
{
    BoxWriter writer(*m_source, m_project.get());
    // With no position keys the time makes no difference, and the origin of the base frame is
    // returned.
    EXPECT_EQ(writer.positionAt(3), QPointF(200, 100));
}
