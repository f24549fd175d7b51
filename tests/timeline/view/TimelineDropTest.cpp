// Drops and paste on the timeline, with WAV, PNG and GIF files ffmpeg
// makes: the row index under a show type that lists part of the layers,
// the playhead start, one notice per drop, stickers as picture
// annotations, track clips to the tracks, the usage labels, refused drops
// that change and post nothing, the library item waiting for folder
// access, and a paste that works once.

#include "app/model/editor/GeneralModel.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/SourceDragRecord.h"
#include "app/model/sources/StickerDragRecord.h"
#include "app/timeline/view/TimeLineTagView.h"
#include "platform/foundation/FolderAccess.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/ExternalTool.h"
#include "tests/timeline/view/TimelineFixture.h"

#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtTest/QTest>

using quiblet::test::ProjectBuilder;

namespace {

// A folder-access helper that grants every request at once.
class GrantingAccess : public platform::FolderAccess {
public:
    // The list is borrowed, not owned, so it has to exist whenever a request can still reach this
    // helper.
    explicit GrantingAccess(QStringList *asked) : m_asked(asked) {}
    void requestAccess(const QString &folder, QObject *, std::function<void()> granted) override
    {
        *m_asked << folder;
        // The callback runs before requestAccess returns, so a test can look at the project right
        // after the drop without running an event loop.
        granted();
    }

private:
    QStringList *m_asked;
};

} // namespace

// Each test starts from four layers of which just the two texts have bars: row 0 is T1 and row 1
// is T2, while T2 sits at index 2 in the model. That gap between row and model index is what the
// position checks depend on. Usage labels are collected in m_labels, and every file a test makes
// lives in m_files, which is deleted with the fixture.
class TimelineDrop : public TimelineFixture {
protected:
    // [T1, M1, T2, M2] with only the texts listed; the playhead at 3.27.
    void SetUp() override
    {
        TimelineFixture::SetUp();
        ASSERT_TRUE(m_files.isValid());
        // The numbers are start, duration and layer type: T1 covers 0 … 2 s, T2 covers 1 … 3 s,
        // both of type 4, and the sounds of type 3 cover 0 … 3 s.
        openBuilt(ProjectBuilder()
                      .annotation("T1", 0, 2, 4)
                      .annotation("M1", 0, 3, 3, {{QStringLiteral("audioType"), 1}})
                      .annotation("T2", 1, 2, 4)
                      .annotation("M2", 0, 3, 3, {{QStringLiteral("audioType"), 1}}));
        m_timeline->setShowType(1);
        // bar() indexes this list with at(), which throws when a row is absent, so the count is
        // settled before a test asks for bar(1).
        ASSERT_EQ(m_timeline->tagViews().size(), 2u);
        // The time is deliberately not a whole tenth: a layer placed at the playhead is expected
        // at 3.3, which tells a rounded start from a plain copy of 3.27.
        m_project->setCurrentTime(3.27);
        // The tracker is global and captures this fixture, so it must be removed in TearDown
        // before the fixture is destroyed. It keeps category and label, joined by a space, and
        // ignores the other two arguments.
        GeneralModel::setTrackers(
            [this](const QString &category, const QString &, const QString &label, const QVariant &) {
                m_labels << category + QLatin1Char(' ') + label;
            },
            {});
    }
    void TearDown() override
    {
        GeneralModel::setTrackers({}, {});
        // The shared helper is global too; resetting it keeps a granting helper from one test out
        // of the next.
        platform::FolderAccess::setShared(nullptr);
        TimelineFixture::TearDown();
    }
    // A file ffmpeg makes from a lavfi source.
    QString made(const QString &name, const QStringList &source)
    {
        const QString path = m_files.filePath(name);
        QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                              QStringLiteral("-f"), QStringLiteral("lavfi")};
        // ffmpeg applies options to the file that follows them, so the source with its own options
        // comes first and the output path last. The output format follows from the extension of
        // the name.
        arguments << source << path;
        const auto result = quiblet::test::runTool(QStringLiteral("ffmpeg"), arguments);
        // A non-fatal check is used because googletest's fatal ones work only in functions
        // returning void. After a failure the path is still returned, but the file may not exist.
        EXPECT_TRUE(result.ok()) << result.err.toStdString();
        return path;
    }
    QString wav(const QString &name)
    {
        return made(name, {QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=1")});
    }
    QString picture(const QString &name)
    {
        // The colour source never ends by itself, so the single-frame limit is what lets ffmpeg
        // finish. It holds for a GIF as well, which therefore has one frame.
        return made(name, {QStringLiteral("-i"), QStringLiteral("color=c=red:s=32x32"), QStringLiteral("-frames:v"),
                           QStringLiteral("1")});
    }
    // A point of the bar document at the height of `row`'s bar, `dy` below
    // its top edge (negative: above it).
    QPointF onBar(int row, double dy) const { return QPointF(300, bar(row)->frame().y() + dy); }
    // Sends a whole drag, enter and then drop, at a point given in the bar document. The mime data
    // is only borrowed, so the caller keeps it alive during the call and frees it afterwards.
    void drop(QMimeData *data, QPointF documentPoint)
    {
        // The events go to the timeline itself, so the point is converted from the bar document's
        // coordinates to the timeline's.
        const QPointF at = m_timeline->barDocumentView()->mapTo(m_timeline.get(), documentPoint);
        // The application hands a drop to the widget that took its entry.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_timeline.get(), &enter);
        // Even a drop that is to be refused has to pass this check, because entry is granted by
        // the types on offer and the content is judged at the drop. A failure leaves this helper
        // only; the calling test goes on.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_timeline.get(), &event);
    }
    // The caller owns the returned object. The paths become local file URLs in the given order,
    // which is also the order in which the layers are expected.
    static QMimeData *urls(const QStringList &paths)
    {
        auto *data = new QMimeData;
        QList<QUrl> list;
        for (const QString &path : paths) list << QUrl::fromLocalFile(path);
        data->setUrls(list);
        return data;
    }
    // Lists the layers in model order, including those without a bar under the current show type.
    // An imported file has no tag name and appears under its file name.
    QString order() const
    {
        QStringList names;
        for (const auto &layer : m_project->annotationsAry())
            names << (layer->tagName().isEmpty() ? QFileInfo(layer->filePath()).fileName() : layer->tagName());
        return names.join(QLatin1Char(' '));
    }

    QTemporaryDir m_files;
    QStringList m_labels;
};

// Covers the three places a drop can hit: above the highest bar, on an upper bar and on the lowest
// one. Sounds get no bar under this show type, so rows 0 and 1 stay T1 and T2 through all three
// drops.
TEST_F(TimelineDrop, RowIndexUnderAShowTypeAndThePlayheadStart)
{
    const QString above = wav(QStringLiteral("above.wav"));
    const QString on = wav(QStringLiteral("on.wav"));
    Posts variations(VideoDataManager::kVideoSourcesVariation);
    std::unique_ptr<QMimeData> first(urls({above}));
    // Row 1 is the highest bar, so three points above its top edge there is no bar to hit and the
    // sound goes to the end of the model.
    drop(first.get(), onBar(1, -3));
    EXPECT_EQ(order(), QStringLiteral("T1 M1 T2 M2 above.wav")) << "above T2: appended";
    const auto appended = m_project->annotationsAry().back();
    EXPECT_FLOAT_EQ(float(appended->startTime()), 3.3f);
    // On T2's bar, its top edge included: right after T1.
    std::unique_ptr<QMimeData> second(urls({on}));
    drop(second.get(), onBar(1, 0));
    // The sound lands at model index 1, directly behind T1 and before the unlisted M1. Counting
    // from T2's own index 2 would have given T1 M1 on.wav T2 instead.
    EXPECT_EQ(order(), QStringLiteral("T1 on.wav M1 T2 M2 above.wav"));
    // Two separate drops give two notices of one source each; they are not merged.
    EXPECT_EQ(variations.variations(), QStringList({QStringLiteral("Add 1"), QStringLiteral("Add 1")}));
    // Each dropped file gives two labels, one for the timeline and one for the media library, in
    // that order.
    EXPECT_EQ(m_labels, QStringList({QStringLiteral("Import Import_Success_MusicTimeline_gav3"),
                                     QStringLiteral("Import Import_Success_MusicMyMeida_gav3"),
                                     QStringLiteral("Import Import_Success_MusicTimeline_gav3"),
                                     QStringLiteral("Import Import_Success_MusicMyMeida_gav3")}));
    // On T1 (the lowest bar): first.
    const QString low = wav(QStringLiteral("low.wav"));
    std::unique_ptr<QMimeData> third(urls({low}));
    drop(third.get(), onBar(0, 5));
    EXPECT_TRUE(order().startsWith(QStringLiteral("low.wav T1"))) << order().toStdString();
}

TEST_F(TimelineDrop, ThreeFilesOneNoticeAndAPictureFromOutsideGoesToATrack)
{
    // The files are made before the observer is created, and the picture comes last in the list,
    // so it can't disturb the places of the two sounds.
    const QStringList files{wav(QStringLiteral("a.wav")), wav(QStringLiteral("b.wav")), picture(QStringLiteral("c.png"))};
    Posts variations(VideoDataManager::kVideoSourcesVariation);
    std::unique_ptr<QMimeData> data(urls(files));
    drop(data.get(), onBar(1, 5));
    // The count covers all three files although they end up in different places: two as layers and
    // one on a track.
    EXPECT_EQ(variations.variations(), QStringList{QStringLiteral("Add 3")});
    // Several files keep their drop order: a.wav takes index 1, b.wav index 2, and M1 moves from 1
    // to 3.
    EXPECT_EQ(order(), QStringLiteral("T1 a.wav b.wav M1 T2 M2"));
    ASSERT_EQ(m_project->videoMaterialAry().size(), 1u);
    EXPECT_EQ(QFileInfo(m_project->videoMaterialAry().front()->filePath()).fileName(), QStringLiteral("c.png"));
    // The sounds of the same drop add labels of their own, so these checks look for the picture's
    // labels among the rest.
    EXPECT_TRUE(m_labels.contains(QStringLiteral("Import Import_Success_ImageTimeline_gav3")));
    EXPECT_TRUE(m_labels.contains(QStringLiteral("Import Import_Success_ImageMyMedia_gav3")));
}

TEST_F(TimelineDrop, StickersBecomePictureAnnotationsWithTheirLabels)
{
    struct Row {
        const char *file;
        const char *label;
    };
    // The passes share one project, so the GIF is still there when the PNG is dropped; each pass
    // looks at the last layer only. The GIF has a single frame, so its motion label does not
    // depend on real movement.
    for (const Row &row : {Row{"moving.gif", "Effect Effect_Success_MotionSticker_gav3"},
                           Row{"still.png", "Effect Effect_Success_Sticker_gav3"}}) {
        SCOPED_TRACE(row.file);
        // The labels pile up over the passes, and the exact comparison below needs those of this
        // pass alone.
        m_labels.clear();
        const QString path = picture(QString::fromLatin1(row.file));
        QMimeData data;
        ASSERT_TRUE(StickerDragRecord(path).writeToMimeData(data));
        drop(&data, onBar(1, -3));
        // The drop point lies above the highest bar, so the new layer is the last one.
        const auto added = m_project->annotationsAry().back();
        ASSERT_EQ(added->filePath(), path);
        const auto *image = dynamic_cast<const OVImageSource *>(added.get());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->imageType(), OVImageSource::ImageOverlay);
        // A sticker record keeps the picture off the tracks, whereas a PNG dropped as a plain file
        // URL goes to one.
        EXPECT_TRUE(m_project->videoMaterialAry().empty());
        EXPECT_EQ(m_labels, QStringList{QString::fromLatin1(row.label)});
    }
}

TEST_F(TimelineDrop, RefusedDropsChangeAndPostNothing)
{
    const QString sound = wav(QStringLiteral("s.wav"));
    QFile text(m_files.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no media");
    text.close();
    Posts variations(VideoDataManager::kVideoSourcesVariation);
    const QString before = order();

    QMimeData foreign;
    foreign.setData(SourceDragRecord::mimeType(), QByteArray("<plist>not ours</plist>"));
    // The URL points to a valid sound that would be imported by itself. If an unreadable record
    // fell back to the URLs, this drop would add a layer and the order check would fail.
    foreign.setUrls({QUrl::fromLocalFile(sound)}); // the record decides alone
    QMimeData damagedSticker;
    damagedSticker.setData(StickerDragRecord::mimeType(), QByteArray("garbage"));
    damagedSticker.setUrls({QUrl::fromLocalFile(sound)});
    std::unique_ptr<QMimeData> folder(urls({m_files.path()}));
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.com/s.wav"))});
    std::unique_ptr<QMimeData> noMedia(urls({text.fileName()}));
    // The five cases are two unreadable records, a folder, an address that is not local and a file
    // without media. Row 1 is a valid target, so the refusal can't come from the position.
    for (QMimeData *data : {&foreign, &damagedSticker, folder.get(), &remote, noMedia.get()})
        drop(data, onBar(1, 5));
    EXPECT_EQ(order(), before);
    EXPECT_TRUE(m_project->videoMaterialAry().empty());
    // The raw list is checked here, so a notice with any operation would fail, not just an Add.
    EXPECT_TRUE(variations.objects.isEmpty());
    EXPECT_TRUE(m_labels.isEmpty());

    // A drag of none of the types is not accepted at all.
    QMimeData plain;
    plain.setText(QStringLiteral("hello"));
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_timeline.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    std::unique_ptr<QMimeData> offered(urls({sound}));
    QDragEnterEvent accepted(QPoint(300, 300), Qt::CopyAction, offered.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_timeline.get(), &accepted);
    // The counterpart to the plain text: at the same point a file URL is accepted, so it is the
    // type that decides.
    EXPECT_TRUE(accepted.isAccepted());
}

TEST_F(TimelineDrop, ALibraryItemGoesInWhenItsFolderMayBeRead)
{
    const QString path = wav(QStringLiteral("lib.wav"));
    const auto item = OVSource::sourceWithFilePath(path);
    ASSERT_TRUE(item);
    Posts variations(VideoDataManager::kVideoSourcesVariation);
    QMimeData data;
    SourceDragRecord::writeToMimeData(data, *item);
    drop(&data, onBar(1, -3));
    EXPECT_EQ(variations.variations(), QStringList{QStringLiteral("Add 1")});
    EXPECT_EQ(QFileInfo(m_project->annotationsAry().back()->filePath()).fileName(), QStringLiteral("lib.wav"));
    // A library item gives the timeline label alone; the second label of a file drop is absent.
    EXPECT_EQ(m_labels, QStringList{QStringLiteral("Import Import_Success_MusicTimeline_gav3")});

    // A file the program may not read waits for access to its folder: the
    // default helper never grants, a granting one lets it in.
    const auto locked = OVSource::sourceWithFilePath(m_files.filePath(QStringLiteral("locked/x.wav")));
    // A source is created from the path alone: neither the folder nor the file was ever made,
    // which is why the path can't be read.
    ASSERT_TRUE(locked);
    QMimeData lockedData;
    SourceDragRecord::writeToMimeData(lockedData, *locked);
    // Emptied so that the final Add 1 can come only from the drop made with access granted.
    variations.objects.clear();
    const size_t count = m_project->annotationsAry().size();
    drop(&lockedData, onBar(1, -3));
    EXPECT_EQ(m_project->annotationsAry().size(), count);
    EXPECT_TRUE(variations.objects.isEmpty());
    QStringList asked;
    // The shared slot takes ownership of the helper, while the list of requests stays here in the
    // test.
    platform::FolderAccess::setShared(std::make_unique<GrantingAccess>(&asked));
    drop(&lockedData, onBar(1, -3));
    EXPECT_EQ(asked, QStringList{m_files.filePath(QStringLiteral("locked"))});
    // One more layer, not two: the earlier drop that was never granted does not come in late with
    // this one.
    EXPECT_EQ(m_project->annotationsAry().size(), count + 1);
    EXPECT_EQ(variations.variations(), QStringList{QStringLiteral("Add 1")});
}

TEST_F(TimelineDrop, APasteWorksOnce)
{
    const auto copied = quiblet::test::makeSource("X", 4, 0, 2);
    // The clipboard is a single shared slot, and the test hands its content to the paste call just
    // as it stands.
    GeneralModel::shared().setPasteSource(copied);
    Posts variations(VideoDataManager::kVideoSourcesVariation);
    // Converted once and used for all three pastes, so the point stays the same even when the rows
    // change.
    const QPointF onT2 = m_timeline->barDocumentView()->mapTo(m_timeline.get(), onBar(1, 5));
    m_timeline->pasteSourceWithPoint(onT2, GeneralModel::shared().pasteSource());
    EXPECT_EQ(order(), QStringLiteral("T1 X M1 T2 M2"));
    // The start is read from the copied object itself, which shows that the paste puts that object
    // in and moves it to the playhead.
    EXPECT_FLOAT_EQ(float(copied->startTime()), 3.3f);
    // A successful paste empties the slot, so the next call passes null. It must leave the layers
    // alone and post nothing, and the count of one notice below confirms that.
    EXPECT_EQ(GeneralModel::shared().pasteSource(), nullptr);
    m_timeline->pasteSourceWithPoint(onT2, GeneralModel::shared().pasteSource());
    EXPECT_EQ(order(), QStringLiteral("T1 X M1 T2 M2"));
    EXPECT_EQ(variations.variations(), QStringList{QStringLiteral("Add 1")});

    // A track clip goes to its track.
    m_project->addOrbit();
    // The track was added to the model directly, so the view is reloaded before the paste.
    m_timeline->reloadThumbnials();
    const auto clip = quiblet::test::makeSource("V", 1, 0, 2);
    GeneralModel::shared().setPasteSource(clip);
    m_timeline->pasteSourceWithPoint(onT2, GeneralModel::shared().pasteSource());
    // The point is still on a layer bar, yet the clip goes to a track: the kind of source decides,
    // not the place.
    ASSERT_EQ(m_project->videoMaterialAry().size(), 1u);
    EXPECT_EQ(m_project->videoMaterialAry().front(), clip);
    EXPECT_EQ(order(), QStringLiteral("T1 X M1 T2 M2"));
    EXPECT_EQ(GeneralModel::shared().pasteSource(), nullptr);
}
