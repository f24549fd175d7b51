// A save writes only what changed: a sketch's picture when it is a new
// picture, the project file when its bytes differ; an unchanged project is
// left untouched on disk. The pictures are written before the project file
// that names them, on a worker for a background save.
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"
#include "platform/foundation/FileJob.h"
#include "tests/model/ProjectBuilder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>

namespace {

using quiblet::test::ProjectBuilder;

// Inode, change time in nanoseconds and size of every file in the folder.
std::map<QString, std::tuple<quint64, qint64, qint64>> filesOf(const QString &folder)
{
    std::map<QString, std::tuple<quint64, qint64, qint64>> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &info), 0);
        files[name] = {quint64(info.st_ino), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                       qint64(info.st_size)};
    }
    return files;
}

QStringList changedBetween(const std::map<QString, std::tuple<quint64, qint64, qint64>> &before,
                           const std::map<QString, std::tuple<quint64, qint64, qint64>> &after)
{
    QStringList changed;
    for (const auto &[name, identity] : after) {
        const auto it = before.find(name);
        if (it == before.end() || it->second != identity) changed.append(name);
    }
    for (const auto &[name, identity] : before)
        if (!after.count(name)) changed.append(name + QStringLiteral(" (gone)"));
    changed.sort();
    return changed;
}

QImage painted(QColor color)
{
    QImage picture(64, 36, QImage::Format_ARGB32_Premultiplied);
    picture.fill(color);
    return picture;
}

class SaveOnlyChanges : public testing::Test {
protected:
    void SetUp() override
    {
        project = ProjectBuilder().videos(0, {{"A", 3}}).annotation("T", 0, 2).load(m_dir.filePath(QStringLiteral("p")));
        ASSERT_TRUE(project);
        for (const char *color : {"red", "blue"}) {
            auto sketch = OVImageSource::init();
            sketch->setImageType(OVImageSource::ImageSketch);
            sketch->setImage(painted(QColor(QString::fromLatin1(color))));
            project->addSource(sketch);
            sketches.push_back(sketch);
        }
        project->setNeedSave(true);
        ASSERT_TRUE(project->save());
        ASSERT_FALSE(project->isNeedSave());
    }

    QString folder() const { return project->projectPath(); }
    QString pictureName(int i) const { return sketches[size_t(i)]->sourceID() + QStringLiteral(".png"); }

    std::unique_ptr<VideoDataManager> project;
    std::vector<std::shared_ptr<OVImageSource>> sketches;

private:
    QTemporaryDir m_dir;
};

TEST_F(SaveOnlyChanges, AnUnchangedProjectLeavesEveryFileUntouched)
{
    const auto before = filesOf(folder());
    ASSERT_TRUE(before.count(QStringLiteral("quiblet.plist")));
    ASSERT_TRUE(before.count(pictureName(0)) && before.count(pictureName(1)));
    // Saved on this thread, in the background, and read anew from disk.
    ASSERT_TRUE(project->save());
    auto job = project->saveInBackground();
    job->waitForFinished();
    EXPECT_TRUE(job->error().isNull());
    EXPECT_EQ(changedBetween(before, filesOf(folder())), QStringList());
    const QString path = folder();
    project.reset();
    VideoDataManager reread(path);
    ASSERT_TRUE(reread.save());
    EXPECT_EQ(changedBetween(before, filesOf(path)), QStringList());
}

TEST_F(SaveOnlyChanges, OnlyTheChangedSketchAndTheProjectFileAreWritten)
{
    // A new picture: its file alone (the project file names it, and says
    // nothing of its pixels).
    const auto before = filesOf(folder());
    sketches[0]->setImage(painted(Qt::green));
    auto job = project->saveInBackground();
    job->waitForFinished();
    ASSERT_TRUE(job->error().isNull());
    EXPECT_EQ(changedBetween(before, filesOf(folder())), QStringList{pictureName(0)});
    EXPECT_EQ(QImageReader(QDir(folder()).filePath(pictureName(0))).read().pixelColor(0, 0), QColor(Qt::green));

    // A moved layer: the project file alone.
    const auto moved = filesOf(folder());
    sketches[1]->setStartTime(7.5);
    project->setNeedSave(true);
    ASSERT_TRUE(project->save());
    EXPECT_EQ(changedBetween(moved, filesOf(folder())), QStringList{QStringLiteral("quiblet.plist")});
    EXPECT_FALSE(project->isNeedSave());

    // A picture removed from disk behind the project's back is written again.
    const auto second = filesOf(folder());
    ASSERT_TRUE(QFile::remove(QDir(folder()).filePath(pictureName(1))));
    ASSERT_TRUE(project->save());
    EXPECT_EQ(changedBetween(second, filesOf(folder())), QStringList{pictureName(1)});
}

TEST_F(SaveOnlyChanges, TheProjectFileWaitsForItsPictures)
{
    // A picture that cannot be written (a folder took its name) fails the
    // save, and the project file stays as it was.
    const auto before = filesOf(folder());
    const QString blocked = QDir(folder()).filePath(pictureName(1));
    ASSERT_TRUE(QFile::remove(blocked));
    ASSERT_TRUE(QDir().mkpath(blocked));
    sketches[1]->setImage(painted(Qt::yellow));
    sketches[1]->setStartTime(3.5);
    project->setNeedSave(true);
    auto job = project->saveInBackground();
    job->waitForFinished();
    EXPECT_EQ(job->error().kind(), platform::Error::Kind::WriteFailed);
    EXPECT_TRUE(project->isNeedSave());
    EXPECT_TRUE(sketches[1]->isPictureWriteFailed());
    auto after = filesOf(folder());
    EXPECT_EQ(after[QStringLiteral("quiblet.plist")], before.at(QStringLiteral("quiblet.plist")));

    // Once it can be written, the next save writes both.
    ASSERT_TRUE(QDir(blocked).removeRecursively());
    platform::Error error;
    ASSERT_TRUE(project->save(&error)) << error.message().toStdString();
    EXPECT_EQ(QImageReader(blocked).read().pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_FALSE(project->isNeedSave());
    EXPECT_FALSE(sketches[1]->isPictureWriteFailed());
}

TEST_F(SaveOnlyChanges, ABackgroundSaveWritesTheStateAtItsStart)
{
    sketches[0]->setImage(painted(Qt::green));
    project->setNeedSave(true);
    auto job = project->saveInBackground();
    // Painted again while the first picture is being written: the save
    // still writes the first, and the project still needs a save.
    sketches[0]->setImage(painted(Qt::magenta));
    project->setNeedSave(true);
    job->waitForFinished();
    ASSERT_TRUE(job->error().isNull());
    const QString path = QDir(folder()).filePath(pictureName(0));
    EXPECT_EQ(QImageReader(path).read().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_TRUE(project->isNeedSave());
    ASSERT_TRUE(project->save());
    EXPECT_EQ(QImageReader(path).read().pixelColor(0, 0), QColor(Qt::magenta));
    EXPECT_FALSE(project->isNeedSave());
}

} // namespace
