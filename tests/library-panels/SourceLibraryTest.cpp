// My Media on a project whose library lists [clip.mp4, photo.png,
// voice.wav, song.WAV, track.mp3, notes.txt, gone.mp4], made with ffmpeg:
// the filter and section table, the placeholder, another project opened,
// renames with undo and redo, removing a file with the sources using it,
// adding to the timeline, the drag record and Show in Folder through the
// session bus and without.

#include "app/library/media/LibraryRows.h"
#include "app/library/media/SourceLibraryModel.h"
#include "app/library/media/SourceLibraryNoView.h"
#include "app/library/media/SourceLibraryView.h"
#include "app/model/document/DocumentProjectContext.h"
#include "app/model/document/VideoDataManager.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/SourceDragRecord.h"
#include "app/model/store/OVQuibletManager.h"
#include "app/model/undo/OVUndoManager.h"
#include "app/render/FFmpegSourceMediaServices.h"
#include "app/shell/widgets/InputField.h"
#include "app/shell/widgets/InterfaceImage.h"
#include "app/shell/widgets/SegmentControlView.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/AlertAnswers.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TestPaths.h"

#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtGui/QDesktopServices>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QListView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include <gtest/gtest.h>

using quiblet::test::runTool;

// Readable failures for texts and lists of texts.
void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The file manager's interface on the session bus, as a test stand-in.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    // Collects the URIs of all ShowItems calls in order; the bus test polls it to learn that the
    // call has arrived.
    QStringList shown;

public slots:
    // ExportAllSlots puts this slot on the bus, so its name and parameter types (a list of
    // strings, then a string) have to match what callers of the interface send. The second
    // argument is not looked at.
    void ShowItems(const QStringList &uris, const QString &) { shown += uris; }
};

// Takes the URLs the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices invokes this by the name given to setUrlHandler(), so it must stay a slot
    // called "open" that takes one QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

// Gives each test fresh media files and a new project with seven library entries; open() adds the
// view. Tests find rows by file name through rowOf(), because row numbers shift with the filter,
// the headers and removed files.
class SourceLibrary : public testing::Test {
protected:
    void SetUp() override
    {
        const QString test = QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
        // The two RevealChild tests make sense in a process started by the Show in Folder test,
        // which sets the variable. Skipping here, before ffmpeg runs, also keeps the test body
        // from running; TearDown still runs and finds m_view null.
        if (test.startsWith(QLatin1String("RevealChild")) && qEnvironmentVariableIsEmpty("QUIBLET_REVEAL_CHILD"))
            GTEST_SKIP() << "runs as a child of ShowInFolderAsksTheFileManagerOnTheBusElseOpensTheFolder";
        ASSERT_TRUE(m_media.isValid());
        // The output path goes last, after the options that apply to it. A failed ASSERT_TRUE ends
        // this lambda but not SetUp.
        const auto make = [this](const QStringList &arguments, const QString &name) {
            QStringList all{"-v", "error", "-y"};
            all << arguments << m_media.filePath(name);
            ASSERT_TRUE(runTool(QStringLiteral("ffmpeg"), all).ok()) << name.toStdString();
        };
        make({"-f", "lavfi", "-i", "testsrc=size=160x90:rate=10:duration=2"}, QStringLiteral("clip.mp4"));
        // testsrc has no end of its own without a duration, so the frame count is what stops
        // ffmpeg.
        make({"-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1"}, QStringLiteral("photo.png"));
        make({"-f", "lavfi", "-i", "sine=frequency=440:duration=1.5"}, QStringLiteral("voice.wav"));
        // The two WAV names differ in the case of their suffix on purpose of the icon check:
        // voice.wav is expected with the recording icon, song.WAV with the music one. "-f wav"
        // names the container outright.
        make({"-f", "lavfi", "-i", "sine=frequency=660:duration=1", "-f", "wav"}, QStringLiteral("song.WAV"));
        make({"-f", "lavfi", "-i", "sine=frequency=880:duration=3"}, QStringLiteral("track.mp3"));
        // An empty file that exists but is expected in no section. gone.mp4, by contrast, is
        // listed below without being made, which gives the "miss" row.
        QFile notes(m_media.filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        FFmpegSourceMediaServices::install();
        m_store = std::make_unique<OVQuibletManager>();
        // A project of its own: earlier tests' projects stay in the folder.
        m_project = m_store->createNewProject();
        ASSERT_TRUE(m_project);
        // This order matters: rows within a section follow it, and the rename test reads the seven
        // saved names back in it.
        for (const char *name : {"clip.mp4", "photo.png", "voice.wav", "song.WAV", "track.mp3", "notes.txt", "gone.mp4"})
            m_project->addToLibrary(m_media.filePath(QLatin1String(name)));
    }

    void TearDown() override
    {
        // The view goes while the store and project it works on are still there. Tests register
        // observers with the fixture as their owner, so one call drops them even when an ASSERT
        // ended the test early.
        m_view.reset();
        platform::NotificationCenter::defaultCenter().removeObserver(this);
    }

    // The reference stays good until TearDown or another open(), which replaces the view. Tests
    // that need lengths or pictures call settle() next, since those arrive later than the rows.
    SourceLibraryView &open()
    {
        m_view = std::make_unique<SourceLibraryView>(nullptr, m_store.get());
        m_view->resize(320, 600);
        m_view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        return *m_view;
    }

    // Waits until every length and picture arrived.
    bool settle() const
    {
        // Needs an open view. False means that some probes were still running after 20 s.
        return QTest::qWaitFor([this] { return m_view->model()->probes().pending() == 0; }, 20000);
    }

    // "H:Video" for a header, the shown name and time text for a row.
    QStringList shownRows() const
    {
        QStringList rows;
        SourceLibraryModel *model = m_view->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            const QModelIndex at = model->index(i);
            if (at.data(SourceLibraryModel::HeaderRole).toBool())
                rows << QStringLiteral("H:") + at.data().toString();
            else
                rows << at.data().toString() + QLatin1Char('|') + at.data(SourceLibraryModel::TimeTextRole).toString();
        }
        return rows;
    }

    // Compares the file's name and not the shown text, so clip.mp4 is still found once its row
    // reads "Intro". Gives -1 when the filter hides the file or it has been removed.
    int rowOf(const QString &fileName) const
    {
        SourceLibraryModel *model = m_view->model();
        for (int i = 0; i < model->rowCount(); ++i)
            if (!model->rowAt(i).isHeader() && QFileInfo(model->rowAt(i).filePath).fileName() == fileName) return i;
        return -1;
    }

    QString path(const char *name) const { return m_media.filePath(QLatin1String(name)); }

    // The alert on screen (its message text is empty), or null.
    static QMessageBox *shownBox()
    {
        // Hidden boxes are passed over, since an answered alert may exist for a while after it
        // closes.
        for (QWidget *widget : QApplication::allWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible()) return box;
        return nullptr;
    }

    static bool answer(const QString &title)
    {
        // The flag keeps a success: if the wait evaluates its condition once more, the alert is
        // already gone and answerAlert() alone would then report false.
        bool answered = false;
        return QTest::qWaitFor([&] { return answered = answered || quiblet::test::answerAlert(title); }, 10000);
    }

    void saveShot(const QString &name) const
    {
        const QString folder = quiblet::test::outputFolder("QUIBLET_SHOTS_DIR");
        // QPixmap::save() does not create missing folders.
        QDir().mkpath(folder);
        m_view->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Members are destroyed in reverse order, so the folder outlasts the project, the store and
    // the view that refer to files in it.
    QTemporaryDir m_media;
    std::unique_ptr<OVQuibletManager> m_store;
    std::shared_ptr<VideoDataManager> m_project;
    std::unique_ptr<SourceLibraryView> m_view;
};

} // namespace

TEST_F(SourceLibrary, TheFilterShowsItsSectionsWithNamesLengthsIconsAndMiss)
{
    SourceLibraryView &view = open();
    ASSERT_TRUE(settle());
    // The sections come as Video, Image, Music, though the files were added in mixed order, and
    // notes.txt is left out. Times read hours, minutes, seconds and tenths: the 1.5 s sine gives
    // 00:00:01.5.
    const QStringList all{QStringLiteral("H:Video"),       QStringLiteral("clip.mp4|00:00:02.0"),
                          QStringLiteral("gone.mp4|miss"), QStringLiteral("H:Image"),
                          QStringLiteral("photo.png|"),    QStringLiteral("H:Music"),
                          QStringLiteral("voice.wav|00:00:01.5"), QStringLiteral("song.WAV|00:00:01.0"),
                          QStringLiteral("track.mp3|00:00:03.0")};
    EXPECT_EQ(shownRows(), all);
    saveShot(QStringLiteral("my-media-all"));

    // `filter` is both the segment's index and the showType() it must lead to. Filter 0 comes last
    // so that the list is whole again for the picture, menu and hover checks below, which look up
    // rows of all kinds.
    const struct {
        int filter;
        QStringList rows;
    } filters[] = {
        {1, {QStringLiteral("H:Video"), QStringLiteral("clip.mp4|00:00:02.0"), QStringLiteral("gone.mp4|miss")}},
        {2, {QStringLiteral("H:Image"), QStringLiteral("photo.png|")}},
        {3, {QStringLiteral("H:Music"), QStringLiteral("voice.wav|00:00:01.5"), QStringLiteral("song.WAV|00:00:01.0"),
             QStringLiteral("track.mp3|00:00:03.0")}},
        {0, all},
    };
    for (const auto &row : filters) {
        view.segmentCtrl()->selectAction(view.segmentCtrl()->segments().at(size_t(row.filter)));
        EXPECT_EQ(view.showType(), row.filter);
        EXPECT_EQ(shownRows(), row.rows) << row.filter;
    }
    // Pictures: the sound kinds' icons, the picture and the first frame.
    SourceLibraryModel *model = view.model();
    const auto picture = [&](const char *name) { return model->index(rowOf(QLatin1String(name))).data(SourceLibraryModel::PictureRole).value<QImage>(); };
    EXPECT_EQ(picture("voice.wav"), shell::InterfaceImage::named(QStringLiteral("btn_tab_recording01")));
    EXPECT_EQ(picture("song.WAV"), shell::InterfaceImage::named(QStringLiteral("btn_tab_music01")));
    EXPECT_EQ(picture("track.mp3"), shell::InterfaceImage::named(QStringLiteral("btn_tab_music01")));
    EXPECT_FALSE(picture("photo.png").isNull());
    // The test pins the width to the limit; the source picture is 64 by 48.
    EXPECT_LE(picture("photo.png").width(), SourceLibraryModel::kPictureSide);
    EXPECT_FALSE(picture("clip.mp4").isNull());
    EXPECT_TRUE(picture("gone.mp4").isNull());
    // Rows 48, headers 20; a "miss" row offers only Remove; nothing made a
    // source record yet.
    EXPECT_EQ(view.tableView()->visualRect(model->index(0)).height(), 20);
    EXPECT_EQ(view.tableView()->visualRect(model->index(1)).height(), 48);
    EXPECT_EQ(view.menuItems(rowOf(QStringLiteral("gone.mp4"))), QList<int>{SourceLibraryView::Remove});
    EXPECT_EQ(view.menuItems(rowOf(QStringLiteral("clip.mp4"))),
              (QList<int>{SourceLibraryView::AddToTimeline, SourceLibraryView::Refresh, SourceLibraryView::ShowInFolder,
                          SourceLibraryView::Remove}));
    // Listing and probing the files must do without source objects; the map is expected to fill
    // when a row is renamed or dragged.
    EXPECT_TRUE(view.sourceInfo().isEmpty());

    // The hovered row is framed alone; its menu greys its boxes.
    view.setHoveredRow(rowOf(QStringLiteral("clip.mp4")));
    view.setHoveredRow(rowOf(QStringLiteral("photo.png")));
    EXPECT_EQ(view.hoveredRow(), rowOf(QStringLiteral("photo.png")));
    // Row 0 is a header. Asking for it clears the hover and does not leave photo.png's row framed.
    view.setHoveredRow(0);
    EXPECT_EQ(view.hoveredRow(), -1);
    // openMenu() hands back the menu without waiting for a choice, so the test can look at the
    // open state and close it. Closing has to reset menuRow(), which says whose menu is up.
    QMenu *menu = view.openMenu(rowOf(QStringLiteral("track.mp3")), view.mapToGlobal(QPoint(100, 100)));
    ASSERT_TRUE(menu);
    EXPECT_EQ(view.menuRow(), rowOf(QStringLiteral("track.mp3")));
    saveShot(QStringLiteral("my-media-menu"));
    menu->close();
    EXPECT_EQ(view.menuRow(), -1);
}

TEST_F(SourceLibrary, AnEmptyLibraryShowsThePlaceholderUntilTheNextRebuildWithFiles)
{
    // Runs from the last index to the first, because removing an entry moves those behind it down
    // by one. The view is opened afterwards, so the placeholder is checked on its first build.
    for (int i = int(m_project->sourceLibraryAry().size()) - 1; i >= 0; --i) m_project->removeLibraryEntry(i);
    SourceLibraryView &view = open();
    ASSERT_TRUE(view.sourceLibraryNoView());
    EXPECT_TRUE(view.sourceLibraryNoView()->isVisible());
    EXPECT_FALSE(view.tableView()->isVisible());
    EXPECT_FALSE(view.segmentCtrl()->isVisible());
    saveShot(QStringLiteral("my-media-empty"));
    // All three headers stay even with nothing under two of them.
    m_project->addToLibrary(path("clip.mp4"));
    // The project was changed directly, so the test asks for the rebuild itself.
    view.reloadData();
    EXPECT_FALSE(view.sourceLibraryNoView()->isVisible());
    EXPECT_TRUE(view.tableView()->isVisible());
    EXPECT_TRUE(view.segmentCtrl()->isVisible());
    ASSERT_TRUE(settle());
    EXPECT_EQ(shownRows(), (QStringList{QStringLiteral("H:Video"), QStringLiteral("clip.mp4|00:00:02.0"),
                                        QStringLiteral("H:Image"), QStringLiteral("H:Music")}));

    // Opening another project shows its media, without being asked; and
    // back again.
    const auto other = m_store->createNewProject();
    ASSERT_TRUE(other);
    // The picture is in the library before the switch. No reloadData() follows, so the view has to
    // rebuild because the current project changed.
    other->addToLibrary(path("photo.png"));
    m_store->setCurrentVideo(other);
    ASSERT_TRUE(settle());
    EXPECT_EQ(shownRows(), (QStringList{QStringLiteral("H:Video"), QStringLiteral("H:Image"),
                                        QStringLiteral("photo.png|"), QStringLiteral("H:Music")}));
    m_store->setCurrentVideo(m_project);
    // Checked without settle(): on the way back, the length of clip.mp4 must be there at once and
    // not after a new probe.
    EXPECT_EQ(shownRows(), (QStringList{QStringLiteral("H:Video"), QStringLiteral("clip.mp4|00:00:02.0"),
                                        QStringLiteral("H:Image"), QStringLiteral("H:Music")}));
}

TEST_F(SourceLibrary, ARenameItsUndoAndRedoSurviveRebuildsAndReachTheProjectFile)
{
    SourceLibraryView &view = open();
    // Returns the raw QVariant, so that an entry without a "tagName" key (invalid) can be told
    // from one whose name is an empty string.
    const auto entryName = [this] {
        return m_project->sourceLibraryAry().at(m_project->libraryEntryIndex(path("clip.mp4"))).toMap().value(
            QStringLiteral("tagName"));
    };
    view.enterInputTagName(rowOf(QStringLiteral("clip.mp4")));
    ASSERT_TRUE(view.nameEditor());
    quiblet::test::typeInto(view.nameEditor(), QStringLiteral("Intro"));
    // editingRow() drops below zero when the edit is over; looking at the entry earlier could
    // still find the old name.
    ASSERT_TRUE(QTest::qWaitFor([&view] { return view.editingRow() < 0; }, 5000));
    EXPECT_EQ(entryName().toString(), QStringLiteral("Intro"));
    // The rebuild makes the rows anew from the library entries, so the name is read from the
    // project and not from a row the editor had changed.
    view.reloadData();
    EXPECT_EQ(view.model()->index(rowOf(QStringLiteral("clip.mp4"))).data().toString(), QStringLiteral("Intro"));
    // The pointer is held across the undo below, to see that the existing source object loses its
    // name too.
    const auto cached = view.sourceInfo().value(path("clip.mp4"));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->tagName(), QStringLiteral("Intro"));

    OVUndoManager::defaultManager().undo();
    view.reloadData();
    // Undo has to take the key away altogether and not leave an empty name. The row then falls
    // back to the file name.
    EXPECT_FALSE(entryName().isValid());
    EXPECT_EQ(view.model()->index(rowOf(QStringLiteral("clip.mp4"))).data().toString(), QStringLiteral("clip.mp4"));
    EXPECT_EQ(cached->tagName(), QString());
    OVUndoManager::defaultManager().redo();
    view.reloadData();
    EXPECT_EQ(entryName().toString(), QStringLiteral("Intro"));
    EXPECT_EQ(view.model()->index(rowOf(QStringLiteral("clip.mp4"))).data().toString(), QStringLiteral("Intro"));

    // An empty name keeps the old one.
    view.enterInputTagName(rowOf(QStringLiteral("clip.mp4")));
    // The row was named "Intro" by the redo, so that is the name the empty input must leave in
    // place.
    quiblet::test::typeInto(view.nameEditor(), QString());
    ASSERT_TRUE(QTest::qWaitFor([&view] { return view.editingRow() < 0; }, 5000));
    EXPECT_EQ(entryName().toString(), QStringLiteral("Intro"));

    // The name reaches the project file with the next save.
    m_project->setNeedSave(true);
    m_project->save();
    // Python's plistlib reads the saved file independently of the application's own reader.
    // Entries without the key print as '', so the expected list shows both that clip.mp4, the
    // first of seven, has its name and that no other entry gained one.
    const auto read = runTool(QStringLiteral("python3"),
                              {QStringLiteral("-c"),
                               QStringLiteral("import plistlib,sys\n"
                                              "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                                              "print([e.get('tagName','') for e in d['sourcesLibrary']])"),
                               m_project->projectPath() + QStringLiteral("/quiblet.plist")});
    ASSERT_TRUE(read.ok()) << read.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(read.out).trimmed(), QStringLiteral("['Intro', '', '', '', '', '', '']"));
}

TEST_F(SourceLibrary, RemovingAFileUsedThreeTimesAsksWithTheCountAndTakesEverySource)
{
    // The track is 3 s long and the copies start at 0, 4 and 8 s, so they do not overlap. The
    // voice.wav source added afterwards is the one that has to survive.
    for (int i = 0; i < 3; ++i) {
        const auto source = OVSource::sourceWithFilePath(path("track.mp3"), m_project->projectContext());
        source->setStartTime(i * 4.0);
        m_project->addSource(source);
    }
    const auto other = OVSource::sourceWithFilePath(path("voice.wav"), m_project->projectContext());
    m_project->addSource(other);
    SourceLibraryView &view = open();
    QVariantList notices;
    // Registered after the four sources were added, so `notices` holds just what the removals
    // cause.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, VideoDataManager::kVideoSourcesVariation,
        [&notices](const platform::Notification &note) { notices.append(note.object); });

    view.removeSource(rowOf(QStringLiteral("track.mp3")));
    // The alert is waited for after removeSource() has returned, so the call must not block until
    // the answer.
    ASSERT_TRUE(QTest::qWaitFor([] { return shownBox() != nullptr; }, 5000));
    EXPECT_EQ(shownBox()->text(), QString());
    EXPECT_EQ(shownBox()->informativeText(),
              QStringLiteral("Are you sure you want to delete this media? This media has been used 3 time in this project."));
    // Cancel must leave all of it alone: the four sources, the library entry, and no notification
    // sent.
    ASSERT_TRUE(answer(QStringLiteral("Cancel")));
    EXPECT_EQ(m_project->allSources().size(), 4u);
    EXPECT_GE(m_project->libraryEntryIndex(path("track.mp3")), 0);
    EXPECT_TRUE(notices.isEmpty());

    // The second attempt goes by keyboard. The key acts on the hovered row, and the table needs
    // the focus to receive it.
    view.setHoveredRow(rowOf(QStringLiteral("track.mp3")));
    view.tableView()->setFocus();
    QTest::keyClick(view.tableView(), Qt::Key_Backspace);
    ASSERT_TRUE(QTest::qWaitFor([] { return shownBox() != nullptr; }, 5000));
    ASSERT_TRUE(answer(QStringLiteral("Yes")));
    // The three sources go in a single "Delete" notification that lists them all, not in one for
    // each.
    ASSERT_EQ(notices.size(), 1);
    const QVariantMap notice = notices.first().toMap();
    EXPECT_EQ(notice.value(QStringLiteral("operation")).toString(), QStringLiteral("Delete"));
    EXPECT_EQ(notice.value(QStringLiteral("sources")).toList().size(), 3);
    ASSERT_EQ(m_project->allSources().size(), 1u);
    EXPECT_EQ(m_project->allSources().front(), other);
    EXPECT_EQ(m_project->libraryEntryIndex(path("track.mp3")), -1);
    EXPECT_EQ(rowOf(QStringLiteral("track.mp3")), -1);
}

TEST_F(SourceLibrary, AddingASoundTwiceMakesTwoSourcesAtTheCurrentTime)
{
    SourceLibraryView &view = open();
    m_project->setCurrentTime(1.25);
    // Read back and not taken to be 1.25, in case the project keeps a slightly different time. The
    // start times are compared with this value.
    const double now = m_project->currentTime();
    int adds = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, VideoDataManager::kVideoSourcesVariation, [&adds](const platform::Notification &note) {
            // The same notification also reports other operations, "Delete" among them, so it is
            // counted by its "operation" entry.
            if (note.object.toMap().value(QStringLiteral("operation")).toString() == QLatin1String("Add")) ++adds;
        });
    const size_t before = m_project->allSources().size();
    view.menuAction(rowOf(QStringLiteral("track.mp3")), SourceLibraryView::AddToTimeline);
    view.menuAction(rowOf(QStringLiteral("track.mp3")), SourceLibraryView::AddToTimeline);
    ASSERT_EQ(m_project->allSources().size(), before + 2);
    // Relies on added sources going to the end of the list, so the two new ones sit at `before`
    // and `before + 1`.
    const auto first = m_project->allSources()[before];
    const auto second = m_project->allSources()[before + 1];
    EXPECT_NE(first->sourceID(), second->sourceID());
    // The timeline must get an object of its own. If it shared the one in sourceInfo(), moving or
    // renaming either would change both.
    EXPECT_NE(first, view.sourceInfo().value(path("track.mp3")));
    for (const auto &source : {first, second}) {
        EXPECT_EQ(source->filePath(), path("track.mp3"));
        EXPECT_NEAR(source->startTime(), now, 0.05);
    }
    EXPECT_EQ(adds, 2);
}

TEST_F(SourceLibrary, ADraggedRowCarriesACopyOfItsSourceAndHeadersDoNotDrag)
{
    // The entry gets its name before the view is opened, so the first build already shows "Logo"
    // and the drag has a name to carry.
    m_project->replaceLibraryEntry(m_project->libraryEntryIndex(path("photo.png")),
                                   QVariantMap{{QStringLiteral("filePath"), path("photo.png")}, {QStringLiteral("tagName"), QStringLiteral("Logo")}});
    SourceLibraryView &view = open();
    SourceLibraryModel *model = view.model();
    // Row 0 is the "Video" header: it gives no drag data at all and its flags do not offer
    // dragging.
    EXPECT_EQ(model->mimeData({model->index(0)}), nullptr);
    EXPECT_FALSE(model->flags(model->index(0)) & Qt::ItemIsDragEnabled);
    const int row = rowOf(QStringLiteral("photo.png"));
    // The caller owns what mimeData() returns.
    std::unique_ptr<QMimeData> mime(model->mimeData({model->index(row)}));
    ASSERT_TRUE(mime);
    const auto dragged = SourceDragRecord::sourceFromMimeData(*mime);
    ASSERT_TRUE(dragged);
    // Looked up after the drag data was made, by which time the view must hold a source for this
    // file. The dragged one has to match it in type and start time but carry a different id, or
    // dropping it would bring the same id in twice.
    const auto cached = view.sourceInfo().value(path("photo.png"));
    ASSERT_TRUE(cached);
    EXPECT_NE(dragged->sourceID(), cached->sourceID());
    EXPECT_EQ(dragged->filePath(), path("photo.png"));
    EXPECT_EQ(dragged->tagName(), QStringLiteral("Logo"));
    EXPECT_EQ(dragged->sourceType(), cached->sourceType());
    EXPECT_DOUBLE_EQ(dragged->startTime(), cached->startTime());
    EXPECT_FALSE(view.tableView()->acceptDrops());
}

// Show in Folder runs in processes of their own: one on a private session
// bus (dbus-run-session) where the test registers the file manager, one
// whose bus cannot be reached. These two are the children's halves.
TEST_F(SourceLibrary, RevealChildOnTheSessionBus)
{
    // In this test and the next, the value picks the matching half; with any other value the test
    // is skipped.
    if (qgetenv("QUIBLET_REVEAL_CHILD") != "bus") GTEST_SKIP();
    FakeFileManager manager;
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    // The object is registered before the service name, so a caller that sees the name can already
    // reach the object behind it.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    UrlCatcher desktop;
    // Catches "file" URLs so that no real folder opens, and shows below that the fallback was not
    // used as well.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    SourceLibraryView &view = open();
    view.menuAction(rowOf(QStringLiteral("photo.png")), SourceLibraryView::ShowInFolder);
    // This process is both caller and file manager, so the event loop has to run for the call to
    // be delivered.
    ASSERT_TRUE(QTest::qWaitFor([&manager] { return !manager.shown.isEmpty(); }, 10000));
    EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(path("photo.png")).toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(desktop.opened.isEmpty());
    // Taken away while `desktop` still exists, since the handler refers to it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

TEST_F(SourceLibrary, RevealChildWithoutABus)
{
    if (qgetenv("QUIBLET_REVEAL_CHILD") != "nobus") GTEST_SKIP();
    UrlCatcher desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    SourceLibraryView &view = open();
    view.menuAction(rowOf(QStringLiteral("photo.png")), SourceLibraryView::ShowInFolder);
    // Expected right after menuAction(), without a wait. With no file manager to select the file,
    // the URL is that of the folder and not of photo.png.
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(m_media.path())});
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// Starts this same test program twice, each time with a filter for one RevealChild test. Separate
// processes are needed because a process keeps its session bus connection once made, so changing
// the address later would have no effect on it.
TEST_F(SourceLibrary, ShowInFolderAsksTheFileManagerOnTheBusElseOpensTheFolder)
{
    const struct {
        const char *child;
        const char *busAddress; // null: the one dbus-run-session makes
    } runs[] = {{"bus", nullptr}, {"nobus", "unix:path=/nonexistent/quiblet-test-bus"}};
    // The children inherit this process's environment, so what is changed for them is saved here
    // and put back for the tests that follow.
    const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // The child runs its one test whatever shard this process is.
    const QByteArray shards = qgetenv("GTEST_TOTAL_SHARDS");
    const QByteArray shard = qgetenv("GTEST_SHARD_INDEX");
    // With inherited shard settings a child could find its one test assigned to another shard and
    // run nothing.
    qunsetenv("GTEST_TOTAL_SHARDS");
    qunsetenv("GTEST_SHARD_INDEX");
    for (const auto &run : runs) {
        SCOPED_TRACE(run.child);
        qputenv("QUIBLET_REVEAL_CHILD", run.child);
        if (run.busAddress) qputenv("DBUS_SESSION_BUS_ADDRESS", run.busAddress);
        const QString filter = QStringLiteral("--gtest_filter=SourceLibrary.RevealChild%1")
                                   .arg(run.busAddress ? QStringLiteral("WithoutABus") : QStringLiteral("OnTheSessionBus"));
        // dbus-run-session starts a bus of its own and sets its address for the child, so the fake
        // file manager does not meet the desktop's real one. The other run is started directly,
        // with an address that leads nowhere.
        const auto result = run.busAddress
            ? runTool(QCoreApplication::applicationFilePath(), {filter})
            : runTool(QStringLiteral("dbus-run-session"), {QStringLiteral("--"), QCoreApplication::applicationFilePath(), filter});
        qunsetenv("QUIBLET_REVEAL_CHILD");
        qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
        // qputenv() with an empty value may leave the variable set but empty, which is not the
        // same as unset, so it is removed when there was nothing to restore.
        if (savedBus.isEmpty()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        EXPECT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
        // The exit code is not enough: a skipped test also exits with 0, but then the summary
        // counts 0 passed tests. This line shows that the child's test really ran.
        EXPECT_TRUE(result.out.contains("[  PASSED  ] 1 test")) << result.out.toStdString();
    }
    // An empty value means the variable was not in use, so it stays unset.
    if (!shards.isEmpty()) qputenv("GTEST_TOTAL_SHARDS", shards);
    if (!shard.isEmpty()) qputenv("GTEST_SHARD_INDEX", shard);
}

#include "SourceLibraryTest.moc"
