// Moving a finished recording into a project folder: a rename on the same
// file system, a copy through a temporary on another (a tmpfs), and a
// failure that leaves the recording where it was. Set-up and start refuse
// what they must.

#include "app/library/record/OVAudioRecorder.h"
#include "app/library/record/RecordingFileMove.h"
#include "tests/library-record/support/ToneCaptureBackend.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStorageInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Opening with WriteOnly creates the file or empties an old one, and a short write counts as
// failure, so a true result means every byte was accepted.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty. Comparing the result with kRecording, which is 4 +
// 4000 = 4004 bytes, therefore also fails when the file is missing.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray kRecording = QByteArray("RIFF") + QByteArray(4000, 'a');
const QString kName = QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9.wav");

TEST(RecordingFileMove, RenamesWithinAFileSystemAndKeepsTheFileOnFailure)
{
    // The recording and the project folder share this one temporary directory, which puts both on
    // the same file system.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString recording = root.filePath(kName);
    const QString project = root.filePath(QStringLiteral("project"));
    ASSERT_TRUE(QDir().mkpath(project));
    ASSERT_TRUE(writeBytes(recording, kRecording));

    // No folder: nothing moves.
    QString moved;
    // moveInto answers a null error on success, so a non-null one is the refusal expected here.
    // The output path has to stay empty and the source intact.
    EXPECT_FALSE(RecordingFileMove::moveInto(recording, root.filePath(QStringLiteral("gone")), &moved).isNull());
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_EQ(readBytes(recording), kRecording);
    // A file of that name already there is never replaced.
    ASSERT_TRUE(writeBytes(project + QLatin1Char('/') + kName, "older"));
    EXPECT_FALSE(RecordingFileMove::moveInto(recording, project, &moved).isNull());
    EXPECT_EQ(readBytes(project + QLatin1Char('/') + kName), QByteArray("older"));
    // The name must be free again, or the move below would be refused for the same reason as the
    // one above.
    ASSERT_TRUE(QFile::remove(project + QLatin1Char('/') + kName));

    EXPECT_TRUE(RecordingFileMove::moveInto(recording, project, &moved).isNull());
    EXPECT_EQ(moved, project + QLatin1Char('/') + kName);
    EXPECT_EQ(readBytes(moved), kRecording);
    EXPECT_FALSE(QFileInfo::exists(recording));
}

TEST(RecordingFileMove, CopiesAcrossFileSystemsThroughATemporary)
{
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    const QStorageInfo shmStorage(QStringLiteral("/dev/shm"));
    // Both directories must be on different devices for the copy path to run. If /dev/shm is
    // missing, not writable or on the project's own device, the test is skipped, not failed.
    if (!QFileInfo(QStringLiteral("/dev/shm")).isWritable() || shmStorage.device() == QStorageInfo(project.path()).device())
        GTEST_SKIP() << "no second writable file system";
    QTemporaryDir other(QStringLiteral("/dev/shm/quiblet-record-XXXXXX"));
    ASSERT_TRUE(other.isValid());
    const QString recording = other.filePath(kName);
    ASSERT_TRUE(writeBytes(recording, kRecording));

    QString moved;
    EXPECT_TRUE(RecordingFileMove::moveInto(recording, project.path(), &moved).isNull());
    EXPECT_EQ(readBytes(moved), kRecording);
    EXPECT_FALSE(QFileInfo::exists(recording));
    // Hidden files are listed too, so a temporary left behind under a dotted name would show up
    // beside the recording.
    EXPECT_EQ(QDir(project.path()).entryList(QDir::Files | QDir::Hidden), QStringList{kName});
}

TEST(RecorderSession, SetUpNeedsADeviceAndNoRecordingAndStartARunningSession)
{
    auto backend = std::make_unique<quiblet::test::ToneCaptureBackend>();
    // The recorder takes ownership of the backend, so this plain pointer is kept for feeding it
    // and may be used only while the recorder lives.
    auto *tone = backend.get();
    OVAudioRecorder recorder(std::move(backend));
    QList<bool> reported;
    const auto report = [&reported](bool running) { reported << running; };

    EXPECT_FALSE(recorder.startSessionWithAudio({}, report));
    EXPECT_FALSE(recorder.startSessionWithAudio({"elsewhere", "Not a device"}, report));
    // No session has started yet, since both calls above were refused, so recording must fail with
    // NotRunning.
    const platform::Error notRunning = recorder.startRecordScreenWithComplention(nullptr);
    EXPECT_EQ(notRunning.domain, OVAudioRecorder::kErrorDomain);
    EXPECT_EQ(notRunning.code, OVAudioRecorder::NotRunning);
    EXPECT_FALSE(recorder.isRecording());

    EXPECT_TRUE(recorder.startSessionWithAudio(tone->devices().first(), report));
    EXPECT_TRUE(recorder.isRunning());
    EXPECT_TRUE(recorder.startRecordScreenWithComplention(nullptr).isNull());
    EXPECT_EQ(recorder.startRecordScreenWithComplention(nullptr).code, OVAudioRecorder::AlreadyRecording);
    // Changing the device is refused while a recording is under way, and the refusal is reported
    // as false.
    EXPECT_FALSE(recorder.exchangeSessionWithAudio(tone->devices().first(), report));
    // One report for each session call, in order: the empty device, the unknown device, the
    // successful start and the refused exchange.
    EXPECT_EQ(reported, (QList<bool>{false, false, true, false}));
    const QString path = recorder.recordingPath();
    tone->feed(1);
    recorder.stopRecording();
    EXPECT_TRUE(recorder.isRecording()) << "until the finish has been handed over";
    // The finish arrives through the event loop, which qWaitFor keeps running; without it
    // isRecording() would stay true.
    EXPECT_TRUE(QTest::qWaitFor([&recorder] { return !recorder.isRecording(); }, 5000));
    QFile::remove(path);
}

} // namespace
