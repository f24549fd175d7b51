// The upload of a project that opens with a video clip awaits the clip's
// first frame for its cover before it hashes or sends anything: a frame that
// comes late, within the wait, becomes the listed and sent cover; without
// one the upload goes on when the wait is over, with no cover listed, sent
// or named at the mission, and a frame that comes after that writes nothing.

#include "tests/cloud-sync/SyncFixture.h"

#include "app/cloud/CloudFileEntry.h"
#include "app/cloud/CloudFileList.h"
#include "app/cloud/ProjectCover.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImage>

class SyncJobCoverWait : public SyncFixture {};

TEST_F(SyncJobCoverWait, TheUploadAwaitsTheFirstFrameUntilTheWaitEnds)
{
    struct Row {
        const char *name;
        int waitMs;
        bool frameComes; // released while the upload waits
    };
    // The wait is set, not the clock: a late frame is released far within
    // its wait, a missing one outlasts a wait of a millisecond.
    for (const Row &row : {Row{"late frame", 600000, true}, Row{"no frame", 1, false}}) {
        SCOPED_TRACE(row.name);
        ScriptedClipMedia &media = useClipMedia(ScriptedClipMedia::Frames::Held);
        const auto project = makeProject(QStringLiteral("Cover ") + QLatin1String(row.name), FirstClip::Video);
        const QString pid = project->projectID();
        const QString coverName = ProjectCover::coverName(pid);
        const QString cover = ProjectCover::coverPath(pid);
        m_service.clear();
        replyDataCenter();
        const auto job = makeJob();
        job->setCoverWaitMs(row.waitMs);
        const int heldBefore = media.heldFrames();
        SyncOutcome outcome;
        job->uploadProject(project, {}, outcome.completion());
        if (row.frameComes) {
            ASSERT_TRUE(waitFor([&] { return media.heldFrames() > heldBefore; }));
            spin(100);
            // Nothing reached the data center while the cover was missing.
            EXPECT_TRUE(requestsTo(QStringLiteral("/dc/missions")).isEmpty());
            EXPECT_EQ(outcome.completions, 0);
            media.releaseFrames();
        }
        ASSERT_TRUE(waitFor([&] { return outcome.completions > 0; }, 30000));
        ASSERT_TRUE(outcome.success) << outcome.error.message().toStdString();
        media.releaseFrames();
        spin(50);

        EXPECT_EQ(QFileInfo::exists(cover), row.frameComes);
        bool listed = false;
        for (const QVariantMap &entry : CloudFileList::filesInfoWithXMLData(putBody(listKey(pid))))
            listed = listed || entry.value(CloudFileEntry::filePathKey).toString() == coverName;
        EXPECT_EQ(listed, row.frameComes);
        bool sent = false;
        for (const QString &key : storageRequests(QStringLiteral("PUT"))) sent = sent || key.endsWith(QLatin1Char('_') + coverName);
        EXPECT_EQ(sent, row.frameComes);
        const QJsonArray closes = requestsTo(QStringLiteral("/dc/missions/42"));
        ASSERT_EQ(closes.size(), 1);
        EXPECT_EQ(closes[0].toObject().value("json").toObject().value("cover_name").toString(),
                  row.frameComes ? coverName : QString());
        if (row.frameComes) {
            EXPECT_EQ(QImage(cover).convertToFormat(QImage::Format_RGB32), ScriptedClipMedia::frame());
        }
    }
}
