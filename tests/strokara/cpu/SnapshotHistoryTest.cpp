// The snapshot history: undo lists, the memory limit and its spill to files
// in a private folder, the serial file worker, and the canvas side.

#include "platform/foundation/StandardFolders.h"
#include "strokara/undo/CanvasHistory.h"
#include "strokara/undo/CanvasHistoryDelegate.h"
#include "strokara/undo/ImagesUndoManager.h"
#include "strokara/undo/UndoContainer.h"
#include "strokara/undo/UndoManager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <condition_variable>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

using strokara::CanvasHistory;
using strokara::ImagesUndoManager;
using strokara::UndoManager;

namespace {

// Drives the undo classes with small pixel blocks whose fill byte tells the steps apart, so data
// read back shows which step it came from. Snapshots start in memory, spill to files through a
// serial worker once the cache limit is passed, and must read back the same from either place.
// File work runs apart from the calls that cause it, so tests call waitForFileWork before they
// look into a folder. Where a write has to stay unfinished, a WorkerGate blocks the worker
// instead. The CanvasHistory tests repeat the main paths one level up, where a delegate hears
// about changes.
constexpr int kWidth = 8, kHeight = 4;

// A canvas-sized pixel block filled with one byte value.
QByteArray pixels(int fill) { return QByteArray(kWidth * kHeight * 4, char(fill)); }

// Hidden files are listed too, so a stray file of that kind cannot go unnoticed. The result is
// sorted by name and is empty when the folder does not exist.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Holds the history's worker until released, so writes stay pending.
class WorkerGate {
public:
    // Queues a job that blocks the worker. As the worker runs its jobs one after another, file
    // work queued after this stays pending until release() is called. The wait checks m_released,
    // so a release that comes before the worker gets here is not lost.
    explicit WorkerGate(ImagesUndoManager &history)
    {
        history.asynOperator([this] {
            std::unique_lock lock(m_mutex);
            m_open.wait(lock, [this] { return m_released; });
        });
    }
    // Opens the gate even when a failed assertion leaves the test early, so the worker is not left
    // blocked. Releasing a second time does no harm.
    ~WorkerGate() { release(); }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_open.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_open;
    bool m_released = false;
};

// Adding a name pushes the current one onto the undo list and drops the oldest beyond the step
// count. With 3 steps, adding a to d pushes InitString, a, b and c, and InitString falls out. Two
// undos then make b current and leave d, c in the redo list, whose last entry is the next to be
// redone.
TEST(UndoManager, MovesNamesBetweenTheLists)
{
    UndoManager history;
    EXPECT_EQ(history.currentStringItem(), QStringLiteral("InitString"));
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_FALSE(history.addItemWithString(QString()));
    history.setUndoStepCount(3);
    for (const char *name : {"a", "b", "c", "d"}) EXPECT_TRUE(history.addItemWithString(QString::fromLatin1(name)));
    EXPECT_EQ(history.undoItems(), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(history.undo());
    EXPECT_TRUE(history.undo());
    EXPECT_EQ(history.currentStringItem(), QStringLiteral("b"));
    EXPECT_EQ(history.redoItems(), (QStringList{"d", "c"}));
    EXPECT_TRUE(history.redo());
    EXPECT_EQ(history.currentStringItem(), QStringLiteral("c"));
    // A new name starts a new branch, so what could still be redone is discarded.
    history.addItemWithString(QStringLiteral("e"));
    EXPECT_FALSE(history.canRedo());
    history.resetWithCurrentItem(QStringLiteral("x"));
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(history.currentStringItem(), QStringLiteral("x"));
    // An empty name is refused here as it is in addItemWithString, and the current name stays.
    history.setCurrentItem(QString());
    EXPECT_EQ(history.currentStringItem(), QStringLiteral("x"));

    // A step count of 0 keeps one name.
    UndoManager single(QStringLiteral("first"));
    single.addItemWithString(QStringLiteral("second"));
    single.addItemWithString(QStringLiteral("third"));
    EXPECT_EQ(single.undoItems(), (QStringList{"second"}));
}

// The cache limit is half the step count, rounded down, and neither value falls below 1. So 7
// steps give a limit of 3, while 1 step gives 1 and not 0.
TEST(ImagesUndoManager, StepCountSetsTheCacheLimit)
{
    ImagesUndoManager history;
    EXPECT_EQ(history.undoStepCount(), 100u);
    EXPECT_EQ(history.maxCacheCount(), 50u);
    const struct {
        uint64_t n, steps, cache;
    } rows[] = {{0, 1, 1}, {1, 1, 1}, {2, 2, 1}, {7, 7, 3}, {100, 100, 50}};
    for (const auto &row : rows) {
        history.setUndoStepCount(row.n);
        EXPECT_EQ(history.undoStepCount(), row.steps) << row.n;
        EXPECT_EQ(history.maxCacheCount(), row.cache) << row.n;
    }
}

TEST(ImagesUndoManager, EachHistoryHasItsOwnPrivateFolder)
{
    // Held by pointer so that it can be destroyed halfway through, while the second history is
    // still alive.
    auto first = std::make_unique<ImagesUndoManager>();
    ImagesUndoManager second;
    const QString caches = QDir(platform::StandardFolders::cachesDirectory()).canonicalPath();
    ASSERT_FALSE(caches.isEmpty());
    const QString folder = first->tempDirectory();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_NE(folder, second.tempDirectory());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Both sides are canonical paths, because a symbolic link in the caches path would otherwise
    // make equal folders compare as different.
    EXPECT_EQ(QFileInfo(QFileInfo(folder).canonicalFilePath()).dir().path(), caches) << qPrintable(folder);
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("TempDirectory")));
    EXPECT_EQ(QFile::permissions(folder) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);
    // Destroying a history removes its own folder and must leave the other history's folder in
    // place.
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo(second.tempDirectory()).isDir());
}

TEST(ImagesUndoManager, HundredAndOneAddsKeepAHundredUndoNames)
{
    ImagesUndoManager history(pixels(0));
    // Without an extension a file is named exactly like its item, so folder listings can be
    // compared with item names directly.
    history.setFilePathExtension(QString());
    QStringList names{history.currentStringItem()};
    for (int i = 1; i <= 101; ++i) {
        history.addItemWithImageData(pixels(i));
        names << history.currentStringItem();
    }
    history.waitForFileWork();
    EXPECT_EQ(history.undoItems().size(), 100);
    EXPECT_EQ(history.undoItems().first(), names[1]);
    // The limit of 50 allows one snapshot more, which gives 51 in memory. The other 50 of the 101
    // reachable steps have gone to files.
    EXPECT_EQ(history.curCacheCount(), 51);
    // The oldest snapshot ("InitString") is gone from memory and from disk.
    EXPECT_FALSE(history.isCached(names[0]));
    EXPECT_TRUE(history.imageDataOfItem(names[0]).isNull());
    EXPECT_FALSE(filesIn(history.tempDirectory()).contains(names[0]));
    // Every reachable step still reads back its own pixels.
    for (int i = 1; i <= 101; ++i) EXPECT_EQ(history.imageDataOfItem(names[i]), pixels(i)) << i;
}

// The initial snapshot and 50 steps make 51 snapshots, which still fit a limit of 50. Step 51
// makes it 52, so one has to go, and the initial one is farthest from the current step.
TEST(ImagesUndoManager, TheFiftyFirstStepSpillsTheInitialSnapshotAsARawFile)
{
    ImagesUndoManager history(pixels(7));
    history.setFilePathExtension(QString());
    for (int i = 1; i <= 50; ++i) history.addItemWithImageData(pixels(i));
    history.waitForFileWork();
    EXPECT_TRUE(filesIn(history.tempDirectory()).isEmpty());
    history.addItemWithImageData(pixels(51));
    history.waitForFileWork();
    EXPECT_EQ(filesIn(history.tempDirectory()), QStringList{QStringLiteral("InitString")});
    QFile file(QDir(history.tempDirectory()).filePath(QStringLiteral("InitString")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pixels(7)); // exactly width x height x 4 bytes
    EXPECT_EQ(file.size(), kWidth * kHeight * 4);
    EXPECT_EQ(history.processCount(), 0);
}

TEST(ImagesUndoManager, SpillsTheSnapshotFarthestFromTheCurrentStep)
{
    ImagesUndoManager history(pixels(0));
    // A limit well above the six snapshots keeps them from spilling by themselves, so the explicit
    // calls below alone decide the order.
    history.setMaxCacheCount(100);
    QStringList names{history.currentStringItem()};
    for (int i = 1; i <= 5; ++i) {
        history.addItemWithImageData(pixels(i));
        names << history.currentStringItem();
    }
    // Three undos: undo list [0, 1], current 2, redo list [5, 4, 3].
    history.undo();
    history.undo();
    history.undo();
    ASSERT_EQ(history.currentStringItem(), names[2]);
    // Scores: undo 0 -> 2, 1 -> 1; redo 5 -> 3, 4 -> 2, 3 -> 1.
    const std::vector<int> expectedOrder{5, 0, 4, 1, 3, 2};
    for (int expected : expectedOrder) {
        history.removeOneObjectFromCache();
        EXPECT_FALSE(history.isCached(names[expected])) << expected;
    }
    history.waitForFileWork();
    EXPECT_EQ(filesIn(history.tempDirectory()).size(), 6);
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(history.imageDataOfItem(names[i]), pixels(i));
}

TEST(ImagesUndoManager, PendingWritesNeverHoldUndoBackAndStayReadable)
{
    ImagesUndoManager history(pixels(0));
    history.setUndoStepCount(2); // cache limit 1: at most 2 in memory
    // The gate has to be in place before the steps are added, or the worker could finish the write
    // before the test looks at it.
    WorkerGate gate(history);
    history.addItemWithImageData(pixels(1));
    history.addItemWithImageData(pixels(2)); // spills the initial snapshot
    EXPECT_EQ(history.processCount(), 1);
    const QString initial = UndoManager::initString();
    // A spilled snapshot leaves the cache at once, but its bytes stay readable until the write is
    // done. isCached can therefore be false while the data is still served from memory.
    EXPECT_FALSE(history.isCached(initial));
    EXPECT_EQ(history.imageDataOfItem(initial), pixels(0)); // from memory, write still pending
    EXPECT_TRUE(history.undo());
    EXPECT_EQ(history.currentImageDataOfItem(), pixels(1));
    gate.release();
    history.waitForFileWork();
    EXPECT_EQ(history.processCount(), 0);
    EXPECT_TRUE(history.redo());
    EXPECT_EQ(history.currentImageDataOfItem(), pixels(2));
}

// If a deletion could overtake the write of the same name, the late write would bring back a file
// that no step refers to. With 2 steps, adding 3 drops InitString and adding 4 drops step 1, which
// leaves 2 and 3 in the undo list.
TEST(ImagesUndoManager, FileStepsRunInTheOrderQueued)
{
    ImagesUndoManager history(pixels(0));
    history.setFilePathExtension(QString());
    history.setUndoStepCount(2);
    WorkerGate gate(history);
    history.addItemWithImageData(pixels(1));
    history.addItemWithImageData(pixels(2)); // queues the write of "InitString"
    history.addItemWithImageData(pixels(3)); // the oldest name goes: its deletion queues behind the write
    history.addItemWithImageData(pixels(4));
    gate.release();
    history.waitForFileWork();
    const QStringList files = filesIn(history.tempDirectory());
    EXPECT_FALSE(files.contains(UndoManager::initString()));
    for (const QString &name : files) EXPECT_TRUE(history.undoItems().contains(name)) << qPrintable(name);
}

TEST(ImagesUndoManager, AFailedWriteKeepsTheSnapshotInMemory)
{
    auto history = std::make_unique<ImagesUndoManager>(pixels(0));
    const QString folder = history->tempDirectory();
    // Something that is not ours sits where the file would go.
    const QString blocker = history->pathWithName(UndoManager::initString());
    // A directory at the file's path makes the write fail, since it cannot be opened as a file.
    ASSERT_TRUE(QDir().mkpath(blocker));
    history->setUndoStepCount(2);
    history->addItemWithImageData(pixels(1));
    history->addItemWithImageData(pixels(2));
    history->waitForFileWork();
    // The snapshot has left the cache, yet its data must still come back although no file holds
    // it.
    EXPECT_FALSE(history->isCached(UndoManager::initString()));
    EXPECT_EQ(history->imageDataOfItem(UndoManager::initString()), pixels(0));
    // Released: the folder we did not create inside it, and so the folder, stay.
    history.reset();
    EXPECT_TRUE(QFileInfo(blocker).isDir());
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(ImagesUndoManager, ANewStepAfterTwoUndosDeletesTheRedoSnapshots)
{
    ImagesUndoManager history;
    history.setFilePathExtension(QString());
    history.setMaxCacheCount(0); // every snapshot goes to a file
    // The initial snapshot is set after the limit is 0, so that it goes to a file like the later
    // ones. That gives the five files counted below.
    history.setCurrentItemWithImageData(pixels(0));
    QStringList names{history.currentStringItem()};
    for (int i = 1; i <= 4; ++i) {
        history.addItemWithImageData(pixels(i));
        names << history.currentStringItem();
    }
    history.waitForFileWork();
    EXPECT_EQ(filesIn(history.tempDirectory()).size(), 5);
    history.undo();
    history.undo();
    // After two undos step 2 is current and 4, 3 can be redone. The new step deletes those two
    // files, so 0, 1, 2 and the new one remain.
    history.addItemWithImageData(pixels(9));
    history.waitForFileWork();
    const QStringList files = filesIn(history.tempDirectory());
    EXPECT_FALSE(files.contains(names[3]));
    EXPECT_FALSE(files.contains(names[4]));
    EXPECT_TRUE(files.contains(names[2]));
    EXPECT_EQ(files.size(), 4);
    EXPECT_EQ(history.currentImageDataOfItem(), pixels(9));
}

TEST(ImagesUndoManager, ClearingKeepsOnlyTheCurrentSnapshotAndDeletesOnlyItsOwnFiles)
{
    ImagesUndoManager history(pixels(0));
    history.setUndoStepCount(2);
    // A file the history did not write. Clearing must tell it apart from the history's own files
    // and leave it.
    const QString foreign = QDir(history.tempDirectory()).filePath(QStringLiteral("notes.txt"));
    QFile note(foreign);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("keep me");
    note.close();
    for (int i = 1; i <= 4; ++i) history.addItemWithImageData(pixels(i));
    history.undo(); // the current snapshot may now live in a file only
    history.removeOneObjectFromCache();
    history.removeOneObjectFromCache();
    // After this the current snapshot has no file either, so its data must be held in memory
    // before its file is deleted. One undo from step 4 made step 3 current, hence pixels(3) below.
    history.clearAllTempFiles();
    history.waitForFileWork();
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(filesIn(history.tempDirectory()), QStringList{QStringLiteral("notes.txt")});
    EXPECT_EQ(history.currentImageDataOfItem(), pixels(3));
}

TEST(ImagesUndoManager, ChangingTheFolderBringsTheSnapshotsAlong)
{
    QTemporaryDir elsewhere;
    // This folder does not exist yet, so the history creates it and may remove it again later. The
    // name holds a space and a non-ASCII character to cover such paths as well.
    const QString target = elsewhere.filePath(QStringLiteral("snapshots 图"));
    ImagesUndoManager history;
    const QString old = history.tempDirectory();
    // With a limit of 0 all three snapshots are files, so changing the folder has to carry each of
    // them over.
    history.setMaxCacheCount(0);
    history.setCurrentItemWithImageData(pixels(0));
    history.addItemWithImageData(pixels(1));
    history.addItemWithImageData(pixels(2));
    history.setTempDirectory(target);
    history.waitForFileWork();
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_EQ(filesIn(target).size(), 3);
    history.undo();
    history.undo();
    EXPECT_EQ(history.currentImageDataOfItem(), pixels(0));

    // A folder the history did not create is kept, with what else is in it.
    QTemporaryDir shared;
    QFile other(shared.filePath(QStringLiteral("other")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    history.setTempDirectory(shared.path());
    history.clearAllTempFiles();
    history.waitForFileWork();
    // The history created this folder and removes it on leaving. The shared one existed before and
    // keeps its other file.
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(filesIn(shared.path()), QStringList{QStringLiteral("other")});
}

// An item name becomes a file name, so one that is empty, is a dot entry or contains a separator
// gets an empty path. A plain name gets the folder and the extension: x becomes x.png.
TEST(ImagesUndoManager, NamesNeverLeaveTheFolder)
{
    ImagesUndoManager history;
    for (const char *name : {"../escape", "a/b", "..", ".", ""})
        EXPECT_TRUE(history.pathWithName(QString::fromUtf8(name)).isEmpty()) << name;
    EXPECT_EQ(history.pathWithName(QStringLiteral("x")), QDir(history.tempDirectory()).filePath("x.png"));
    history.setMaxCacheCount(0);
    // A limit of 0 would normally send this item to a file. As its name yields no path, nothing is
    // written and the data has to stay in memory.
    history.setCurrentItem(QStringLiteral("../escape"));
    history.setCurrentItemWithImageData(pixels(3));
    history.waitForFileWork();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(history.tempDirectory()).dir().filePath("escape.png")));
    EXPECT_EQ(history.currentImageDataOfItem(), pixels(3)); // kept in memory
}

TEST(ImagesUndoManager, MemoryWarningSpillsAndLowersTheLimit)
{
    ImagesUndoManager history(pixels(0));
    for (int i = 1; i <= 9; ++i) history.addItemWithImageData(pixels(i));
    EXPECT_EQ(history.curCacheCount(), 10);
    // The first warning takes the cached snapshots from 10 to 8 and the limit from 50 to 6. Three
    // more bring the limit down to 1, where it still allows history to work.
    history.didReceiveMemoryWarning();
    EXPECT_EQ(history.curCacheCount(), 8);
    EXPECT_EQ(history.maxCacheCount(), 6u);
    history.didReceiveMemoryWarning();
    history.didReceiveMemoryWarning();
    history.didReceiveMemoryWarning();
    EXPECT_EQ(history.maxCacheCount(), 1u);
    history.waitForFileWork();
    // Nine undos lead from step 9 back to the initial snapshot, which must be readable even after
    // the spilling.
    for (int i = 0; i < 9; ++i) history.undo();
    EXPECT_EQ(history.currentImageDataOfItem(), pixels(0));
}

TEST(ImagesUndoManager, PictureItemsGoToPngFiles)
{
    QImage picture(6, 3, QImage::Format_RGBA8888_Premultiplied);
    // An opaque colour is unchanged by premultiplying, so the picture can be compared exactly when
    // it is read back.
    picture.fill(QColor(10, 200, 30));
    ImagesUndoManager history(picture);
    // Unlike raw pixel data, a picture goes to a file straight away and takes no place in the
    // cache.
    EXPECT_EQ(history.curCacheCount(), 0);
    EXPECT_TRUE(history.currentPathOfItem().endsWith(QStringLiteral("/InitString.png")));
    EXPECT_EQ(history.currentImageItem(), picture);
    // No picture: no data, so the item's file goes.
    history.resetWithImageOfCurrentItem(QImage());
    EXPECT_TRUE(history.currentImageItem().isNull());
}

// Keeps both kinds of report in one list, so a test can check their order and also that no report
// came without a change.
class RecordingDelegate : public strokara::CanvasHistoryDelegate {
public:
    void historyDidUpdateUndoStatus(bool canUndo) override { events.push_back(canUndo ? "undo on" : "undo off"); }
    void historyDidUpdateRedoStatus(bool canRedo) override { events.push_back(canRedo ? "redo on" : "redo off"); }
    std::vector<std::string> events;
};

TEST(CanvasHistory, UndoAndRedoHandBackWholeSnapshotsAndReportChanges)
{
    CanvasHistory history(pixels(0));
    RecordingDelegate delegate;
    history.setDelegate(&delegate);
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.undo().has_value());
    // The canvas side sets no extension, so its snapshot files carry the bare item names.
    EXPECT_EQ(history.undoManager().filePathExtension(), QString());

    history.addSnapshot(pixels(1));
    history.addSnapshot(pixels(2));
    // The second snapshot reports nothing, because undo was already possible. Reports come when a
    // status changes, not after each step.
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"undo on"}));
    EXPECT_EQ(history.undo(), pixels(1));
    EXPECT_EQ(history.undo(), pixels(0));
    EXPECT_EQ(history.currentImageData(), pixels(0));
    // The first undo makes redo possible, and the second reaches the oldest snapshot, which ends
    // undo.
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"undo on", "redo on", "undo off"}));
    EXPECT_EQ(history.redo(), pixels(1));
    history.reset(pixels(5));
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.currentImageData(), pixels(5));
    // The redo before the reset left step 2 to be redone, so the reset has a redo status to switch
    // off, and it reports that last.
    EXPECT_EQ(delegate.events.back(), "redo off");
}

TEST(CanvasHistory, AnUnreadableSnapshotLeavesThePictureAndTheHistoryUnchanged)
{
    CanvasHistory history(pixels(0));
    ImagesUndoManager &manager = history.undoManager();
    // With nothing kept in the cache, the step that undo goes to can be read from its file alone.
    manager.setMaxCacheCount(0);
    history.addSnapshot(pixels(1));
    history.addSnapshot(pixels(2));
    // The file must be written before it can be removed, and a write still pending would let undo
    // read the snapshot from memory.
    manager.waitForFileWork();
    // Someone removes the file of the step undo would go to.
    const QString target = manager.undoItems().last();
    ASSERT_TRUE(QFile::remove(manager.pathWithName(target)));
    RecordingDelegate delegate;
    history.setDelegate(&delegate);
    // Undo must find the snapshot readable before it moves any name. Here it returns no value,
    // both undo names stay, redo stays empty and the delegate hears nothing.
    EXPECT_FALSE(history.undo().has_value());
    EXPECT_EQ(history.currentImageData(), pixels(2));
    EXPECT_EQ(manager.undoItems().size(), 2);
    EXPECT_FALSE(manager.canRedo());
    EXPECT_TRUE(delegate.events.empty());
}

TEST(CanvasHistory, UndoWhileASpillIsBeingWrittenStillMoves)
{
    CanvasHistory history(pixels(0));
    history.undoManager().setUndoStepCount(2);
    WorkerGate gate(history.undoManager());
    history.addSnapshot(pixels(1));
    history.addSnapshot(pixels(2));
    // Makes sure a write really is pending, as the undos below would otherwise prove nothing about
    // waiting. The second undo returns the very snapshot whose write is held back.
    ASSERT_GT(history.undoManager().processCount(), 0);
    EXPECT_EQ(history.undo(), pixels(1));
    EXPECT_EQ(history.undo(), pixels(0));
    gate.release();
}

TEST(UndoContainer, StoresAndRemovesHistoriesByKey)
{
    auto &container = strokara::UndoContainer::defaultContainer();
    EXPECT_EQ(&container, &strokara::UndoContainer::defaultContainer());
    auto history = std::make_shared<UndoManager>();
    container.setUndoManager(history, QStringLiteral("sketch"));
    EXPECT_EQ(container.undoManagerForKey(QStringLiteral("sketch")), history);
    EXPECT_EQ(container.undoManagerForKey(QStringLiteral("other")), nullptr);
    // Storing null removes the entry. The container is shared by the whole process, so this also
    // keeps the history from staying behind for other tests.
    container.setUndoManager(nullptr, QStringLiteral("sketch"));
    EXPECT_EQ(container.undoManagerForKey(QStringLiteral("sketch")), nullptr);
}

} // namespace
