// Drops on the layer: a PNG, a sticker, a GIF become 100 x 100 point
// pictures centred on the drop point; a WAV and an MP4 reach the project
// through the delegate without a view; and the table of drops that must
// add nothing and be refused. Media files are made at run time.

#include "app/annotations/item/AnnotationItemView.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/SourceDragRecord.h"
#include "app/model/sources/StickerDragRecord.h"
#include "app/sound/AudioItem.h"
#include "platform/foundation/PropertyList.h"
#include "tests/annotations-layer/CraftedPictures.h"
#include "tests/annotations-layer/view/LayerFixture.h"
#include "tests/media/support/MediaSamples.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>

#include <sys/stat.h>

#include <functional>
#include <memory>

namespace quiblet::test {
namespace {

using annotations::AnnotationItemView;

// Parses the texts as URLs just as they are, so a row can carry a web address, a foreign host or a
// scheme that is no file at all. The caller owns the result and must keep it alive for as long as
// a drop uses it.
std::unique_ptr<QMimeData> urls(const QStringList &texts)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> list;
    for (const QString &text : texts)
        list << QUrl(text);
    data->setUrls(list);
    return data;
}

// Turns local paths into file URLs without looking at the disk, so missing files, folders and
// FIFOs can be dropped as well.
std::unique_ptr<QMimeData> files(const QStringList &paths)
{
    QStringList texts;
    for (const QString &path : paths)
        texts << QUrl::fromLocalFile(path).toString();
    return urls(texts);
}

class LayerDrop : public LayerFixture {
protected:
    // Closes the file on return, so the layer finds the complete bytes when it opens the path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(scratch(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
};

TEST_F(LayerDrop, APngBecomesAPictureCentredOnThePoint)
{
    showAt(2);
    const auto data = files({pngFile(QStringLiteral("drop.png"), QSize(80, 60))});
    ASSERT_TRUE(layer().performDrop(*data, QPointF(240, 130)));
    // The list holds "add" and nothing else: the new view becomes the current one below without a
    // "select" call to the delegate.
    ASSERT_EQ(delegate().calls, QStringList{"add"});
    const auto source = std::dynamic_pointer_cast<OVImageSource>(delegate().added.front());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->imageType(), OVImageSource::ImageOverlay);
    // The frame is square although the PNG is 80 x 60, so the file's own proportions do not affect
    // it. 200 project pixels are 100 points at scale 0.5.
    EXPECT_EQ(source->baseFrame(), QRectF(300, 780, 200, 200));
    EXPECT_DOUBLE_EQ(source->startTime(), 2);
    ASSERT_TRUE(layer().itemOf(source));
    EXPECT_EQ(layer().currentItemView(), layer().itemOf(source));
    EXPECT_EQ(project().annotationsAry().size(), 1u);
    screenshot(QStringLiteral("png-dropped"));
}

TEST_F(LayerDrop, WithoutAPointThePictureIsCentredInTheLayer)
{
    const auto data = files({pngFile(QStringLiteral("drop.png"))});
    // std::nullopt means that there is no drop point, which differs from a point at (0, 0).
    ASSERT_TRUE(layer().performDrop(*data, std::nullopt));
    ASSERT_EQ(delegate().added.size(), 1u);
    // The layer's centre (520, 300): 100 points each way, y up from the
    // canvas's bottom edge.
    EXPECT_EQ(delegate().added.front()->baseFrame(), QRectF(860, 440, 200, 200));
}

TEST_F(LayerDrop, AStickerRecordGivesItsPictureEvenBesideOtherFiles)
{
    const QString sticker = pngFile(QStringLiteral("sticker.png"), QSize(64, 64), Qt::blue);
    QMimeData data;
    // This also writes the sticker's file URL, so the data names the same picture twice. The
    // single "add" below shows that it is taken once.
    ASSERT_TRUE(StickerDragRecord(sticker).writeToMimeData(data));
    ASSERT_TRUE(layer().performDrop(data, QPointF(520, 300)));
    ASSERT_EQ(delegate().calls, QStringList{"add"});
    EXPECT_EQ(delegate().added.front()->filePath(), sticker);
    EXPECT_EQ(delegate().added.front()->baseFrame(), QRectF(860, 440, 200, 200));
}

TEST_F(LayerDrop, GifWavAndMp4EachReachTheProjectOnce)
{
    ASSERT_EQ(MediaSamples::folder().isEmpty(), false);
    struct Row {
        const char *name;
        QString path;
        int sourceType;
        bool view;
    };
    VideoRecipe recipe;
    recipe.seconds = 1.0;
    recipe.size = QSize(64, 48);
    const Row rows[] = {
        {"GIF", MediaSamples::gif(4, 10), OVSource::TypePicture, true},
        {"WAV", MediaSamples::audio(1.0, QStringLiteral("wav")), OVSource::TypeAudio, false},
        {"MP4", MediaSamples::video(recipe), OVSource::TypeVideo, false},
    };
    // The rows share one layer and one project, and what earlier rows added stays there. Only the
    // delegate's records are cleared, and the view count is compared with its value just before
    // the drop.
    for (const Row &row : rows) {
        ASSERT_FALSE(row.path.isEmpty()) << row.name;
        delegate().calls.clear();
        delegate().added.clear();
        const size_t viewsBefore = layer().items().size();
        const auto data = files({row.path});
        // A drop counts as taken when the source reaches the project, so the WAV and the MP4
        // return true although no view appears for them.
        EXPECT_TRUE(layer().performDrop(*data, QPointF(500, 300))) << row.name;
        ASSERT_EQ(delegate().calls, QStringList{"add"}) << row.name;
        const auto source = delegate().added.front();
        EXPECT_EQ(source->sourceType(), row.sourceType) << row.name;
        EXPECT_EQ(layer().itemOf(source) != nullptr, row.view) << row.name;
        EXPECT_EQ(layer().items().size(), viewsBefore + (row.view ? 1 : 0)) << row.name;
    }
    // The dropped sound is played by the time step, from the project.
    const auto sounds = layer().audioItems();
    // Exactly one sound item exists after all three drops: the WAV has one, and the MP4 adds none
    // to the layer.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds.front()->source()->sourceType(), OVSource::TypeAudio);
    screenshot(QStringLiteral("gif-dropped"));
}

// Covers refusals at different stages: the kind of URL, the kind of file, the drop position, the
// size in the header, the decoding of the pixels and the check of a drag record. Whatever the
// stage, the outcome must be the same: false, no delegate call and no view.
TEST_F(LayerDrop, RefusedDropsAddNothing)
{
    const QString png = pngFile(QStringLiteral("fine.png"));
    // The folder carries a picture's suffix, so it cannot be refused by its name; the same holds
    // for the FIFO.
    const QString folder = scratch(QStringLiteral("folder.png"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = scratch(QStringLiteral("fifo.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString text = writeFile(QStringLiteral("notes.txt"), "just text");
    const QString wide = writeFile(QStringLiteral("wide.png"), pngHeader(QSize(16385, 1)));
    const QString bomb = writeFile(QStringLiteral("bomb.png"), pngHeader(QSize(16384, 16384)));
    const QString empty = writeFile(QStringLiteral("zero.png"), pngHeader(QSize(0, 10)));
    // The length of 12 covers the whole text. Its fourth byte is X where a PNG signature has G, so
    // the header cannot be read as a PNG.
    const QString damaged = writeFile(QStringLiteral("damaged.png"), QByteArray("\x89PNX garbage", 12));
    // A whole picture cut after its first 100 bytes: its header reads, its
    // pixels do not.
    QFile intact(pngFile(QStringLiteral("whole.png"), QSize(120, 90), Qt::green));
    ASSERT_TRUE(intact.open(QIODevice::ReadOnly));
    // The PNG signature and the IHDR chunk take 33 bytes, so 100 bytes hold the full size of 120 x
    // 90. The size guard has nothing to object to, and the refusal has to come from decoding.
    const QString cut = writeFile(QStringLiteral("cut.png"), intact.read(100));

    // Puts only the record into the data, without a file URL, so these rows test the record on its
    // own.
    auto sticker = [](const QVariantMap &record) {
        auto data = std::make_unique<QMimeData>();
        data->setData(StickerDragRecord::mimeType(), platform::PropertyList::xmlData(record));
        return data;
    };
    QMimeData valid;
    ASSERT_TRUE(StickerDragRecord(png).writeToMimeData(valid));
    // The record is made by this process and read back, so its process value is the right one.
    // Each changed copy then differs from a valid record in just the key that its row names.
    const QVariantMap good = platform::PropertyList::readData(valid.data(StickerDragRecord::mimeType())).toMap();
    auto withValue = [&](const QString &key, const QVariant &value) {
        QVariantMap record = good;
        record.insert(key, value);
        return record;
    };

    struct Row {
        const char *name;
        // A function and not finished data, so each row builds its own QMimeData when its turn
        // comes. The lambdas capture locals by reference, which is fine while the rows are used
        // inside this test.
        std::function<std::unique_ptr<QMimeData>()> data;
        QPointF point;
    };
    // The strip at the right is 288 points wide and starts at 1040 - 288 = 752, so the point at x
    // 753 is just inside it. That point is still over the canvas, which ends at x 1000, so the
    // strip alone causes the refusal. The same PNG has no other reason to be refused.
    const Row rows[] = {
        {"web address", [] { return urls({"https://example.com/a.png"}); }, {500, 300}},
        {"other scheme", [] { return urls({"ftp://example.com/a.png"}); }, {500, 300}},
        {"concat text", [&] { return urls({"concat:" + png + "|" + png}); }, {500, 300}},
        {"file on another host", [] { return urls({"file://server/share/a.png"}); }, {500, 300}},
        {"folder", [&] { return files({folder}); }, {500, 300}},
        {"FIFO", [&] { return files({fifo}); }, {500, 300}},
        {"missing file", [&] { return files({scratch("missing.png")}); }, {500, 300}},
        {"text file (kind 0)", [&] { return files({text}); }, {500, 300}},
        {"in the right strip", [&] { return files({png}); }, {1040 - 288 + 1, 300}},
        {"side over 16384", [&] { return files({wide}); }, {500, 300}},
        {"over 64 megapixels", [&] { return files({bomb}); }, {500, 300}},
        {"zero side", [&] { return files({empty}); }, {500, 300}},
        {"damaged header", [&] { return files({damaged}); }, {500, 300}},
        {"picture cut after 100 bytes", [&] { return files({cut}); }, {500, 300}},
        {"foreign sticker record", [&] { return sticker(withValue("process", "another process")); }, {500, 300}},
        {"other-version sticker record", [&] { return sticker(withValue("version", qint64(2))); }, {500, 300}},
        {"sticker record with an extra key", [&] { return sticker(withValue("extra", 1)); }, {500, 300}},
        {"truncated sticker record",
         [&] {
             // The intact file URL stays beside the broken record. The drop must still be refused,
             // so a damaged record does not make the layer fall back to the URL.
             auto data = files({png});
             const QByteArray whole = valid.data(StickerDragRecord::mimeType());
             data->setData(StickerDragRecord::mimeType(), whole.left(whole.size() / 2));
             return data;
         },
         {500, 300}},
        {"sticker record of a folder", [&] { return sticker(withValue("path", folder)); }, {500, 300}},
        {"source record beside a file",
         [&] {
             // A source record also blocks the file next to it, although that file would be
             // accepted by itself.
             auto data = files({png});
             SourceDragRecord::writeToMimeData(*data, *OVImageSource::initWithFilePath(png));
             return data;
         },
         {500, 300}},
    };
    for (const Row &row : rows) {
        const auto data = row.data();
        EXPECT_FALSE(layer().performDrop(*data, row.point)) << row.name;
        // Through the widget too: the drop event is ignored.
        QDropEvent drop(row.point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(layer().viewport(), &drop);
        EXPECT_FALSE(drop.isAccepted()) << row.name;
        // Checked after both routes and never cleared between rows, so a source added by either
        // one would show here.
        EXPECT_TRUE(delegate().calls.isEmpty()) << row.name;
        EXPECT_TRUE(layer().items().empty()) << row.name;
    }
    EXPECT_TRUE(project().annotationsAry().empty());
    QFile::remove(fifo);
}

} // namespace
} // namespace quiblet::test
