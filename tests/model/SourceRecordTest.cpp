// Source records: construction, the Source entry record, the parameter
// file naming, copies and the media-derived values of the kinds.
#include "app/model/document/ProjectFileCodec.h"
#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/model/sources/SourceProjectContext.h"
#include "app/model/sources/StoredValue.h"
#include "platform/foundation/GeometryText.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StandardFolders.h"
#include "tests/model/ModelTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using modeltest::FakeMedia;

namespace {

// A project whose answers a test sets through public fields, so a record's reaction to canvas,
// scale and transitions can be checked against known numbers. Tests hold it by shared_ptr and hand
// it to the records.
class CanvasContext : public SourceProjectContext {
public:
    QRectF content;
    double scale = 0;
    QVariantMap transitions;
    // Counts how often a record asks for its transitions, which tells a fresh question from an
    // answer the record kept. It is mutable because the question arrives through a const method.
    mutable int transitionQuestions = 0;
    QRectF contentViewFrame() const override { return content; }
    double currentProjectScale() const override { return scale; }
    VideoDataManager *currentProject() const override { return nullptr; }
    qint64 currentFPS() const override { return 30; }
    QVariantMap transitionInfoWithSource(const OVSource &) const override
    {
        ++transitionQuestions;
        return transitions;
    }
};

// Gives each test its own temporary folder and its own fake media services. The services are
// shared state, so they are installed before the body runs and taken out again afterwards.
class SourceRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<FakeMedia>();
        // The raw pointer has to be taken before the move, since the unique_ptr is empty
        // afterwards. The shared services own the fake; `media` only borrows it and must not be
        // used once TearDown has replaced them.
        media = fake.get();
        SourceMediaServices::setShared(std::move(fake));
        // A fatal failure here keeps the test body from running, so no test works with paths in a
        // folder that was not created. TearDown still runs and resets the services.
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        SourceMediaServices::setShared(nullptr);
    }

    // An empty file (the fake media backend answers for it).
    QString touch(const QString &relative)
    {
        const QString path = dir.filePath(relative);
        // QFile::open does not create folders, so a name such as "a/s.mp3" needs "a" to be made
        // first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
    // Writes a real picture of the given size in pixels; QImage::save picks the format from the
    // file suffix. The folder is made first, as saving does not create it.
    QString picture(const QString &relative, QSize size)
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QImage image(size, QImage::Format_ARGB32);
        image.fill(QColor(10, 200, 30, 255));
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // Sends a record through a property list on disk, so the caller sees the value types the file
    // yields and not the variants held in memory. Each call overwrites record.plist, which
    // parameterFiles() would count too, so a test that counts parameter files cannot use this
    // helper.
    QVariantMap throughFile(const QVariantMap &info)
    {
        const QString path = dir.filePath(QStringLiteral("record.plist"));
        EXPECT_TRUE(platform::PropertyList::writeFile(path, info));
        return platform::PropertyList::readFile(path).toMap();
    }
    // A project for the records to belong to.
    static std::shared_ptr<CanvasContext> makeContext(QRectF content, double scale)
    {
        auto context = std::make_shared<CanvasContext>();
        context->content = content;
        context->scale = scale;
        return context;
    }
    // Lists the plist files directly in the project folder, without descending into subfolders. It
    // goes by suffix alone, so a plist that a test writes there itself is included.
    QStringList parameterFiles() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("*.plist")}, QDir::Files);
    }

    FakeMedia *media = nullptr;
    QTemporaryDir dir;
};

TEST_F(SourceRecord, InitDefaults)
{
    const auto source = OVSource::init();
    EXPECT_EQ(source->sourceID().size(), 36);
    // Comparing the identifier with its own upper-case form fails as soon as it holds one
    // lower-case letter.
    EXPECT_EQ(source->sourceID(), source->sourceID().toUpper());
    EXPECT_EQ(source->startTime(), OVSource::kUnplacedStartTime);
    EXPECT_DOUBLE_EQ(source->duration(), 2.0);
    EXPECT_FLOAT_EQ(source->opacity(), 1.0f);
    ASSERT_NE(source->parameter(), nullptr);
    EXPECT_TRUE(source->parameter()->isSupportFilter());
    EXPECT_NE(OVSource::init()->sourceID(), source->sourceID());

    const auto video = OVVideoSource::init();
    EXPECT_EQ(video->sourceType(), 1);
    // Video and audio begin with length 0, whereas the plain, image and text sources begin with 2.
    EXPECT_DOUBLE_EQ(video->duration(), 0);
    EXPECT_DOUBLE_EQ(video->speed(), 1.0);
    const auto image = OVImageSource::init();
    EXPECT_EQ(image->sourceType(), 2);
    EXPECT_EQ(image->imageType(), 0);
    EXPECT_DOUBLE_EQ(image->duration(), 2.0);
    const auto audio = OVAudioSource::init();
    EXPECT_EQ(audio->sourceType(), 3);
    EXPECT_DOUBLE_EQ(audio->duration(), 0);
    EXPECT_DOUBLE_EQ(audio->volume(), 1.0);
    const auto text = OVTextSource::init();
    EXPECT_EQ(text->sourceType(), 4);
    EXPECT_DOUBLE_EQ(text->duration(), 2.0);
    const OVSourceParameter *style = text->parameter();
    // Fatal on failure, so the font is read below only when the style really has one.
    ASSERT_TRUE(style->hasTextFont());
    EXPECT_EQ(style->textFont().family(), QStringLiteral("Helvetica"));
    EXPECT_DOUBLE_EQ(style->textFont().pointSizeF(), 18.0);
    EXPECT_EQ(style->textColor(), QColor(Qt::white));
    EXPECT_EQ(style->outlineColor(), QColor(Qt::red));
    // A default QColor is invalid, which is different from black or transparent: a new text has no
    // field colour at all.
    EXPECT_FALSE(style->fieldColor().isValid());
    EXPECT_DOUBLE_EQ(style->textOpacity(), 1.0);
}

TEST_F(SourceRecord, FactoriesFollowTheMediaType)
{
    touch(QStringLiteral("a/notes.txt"));
    const auto other = OVSource::sourceWithFilePath(dir.filePath(QStringLiteral("a/notes.txt")));
    // A text file becomes the plain kind with type 0. It does not become an OVTextSource, whose
    // type is 4.
    EXPECT_EQ(other->archiveClassName(), QStringLiteral("OVSource"));
    EXPECT_EQ(other->sourceType(), 0);

    const QString png = picture(QStringLiteral("a/p.png"), {40, 20});
    const auto image = std::dynamic_pointer_cast<OVImageSource>(OVSource::sourceWithFilePath(png));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->imageType(), 2);
    // A picture made from a file gets length 4 and image type 2, while OVImageSource::init() gives
    // 2 and 0.
    EXPECT_DOUBLE_EQ(image->duration(), 4.0);
    EXPECT_EQ(image->exportSize(), QSizeF(40, 20));
    EXPECT_TRUE(image->isTrackClip());
    EXPECT_EQ(image->image().size(), QSize(40, 20));
    // A picture whose pixels do not decode (cut after its header) makes no
    // source at all.
    QFile whole(png);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString cut = touch(QStringLiteral("a/cut.png"));
    QFile cutFile(cut);
    // The PNG signature takes 8 bytes and the header chunk 25, so the first 100 bytes still tell
    // the size while the file ends too early for a whole picture. Requiring 100 written bytes also
    // proves that the picture was at least that long.
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly) && cutFile.write(whole.read(100)) == 100);
    // The factory opens the file by its path, so the bytes must have left QFile's buffer before it
    // is called.
    cutFile.close();
    EXPECT_EQ(OVSource::sourceWithFilePath(cut), nullptr);

    const QString mp3 = touch(QStringLiteral("a/s.mp3"));
    // The length has to be registered before the source is made, because the source takes it over
    // while it is being created.
    media->audioDurations.insert(mp3, 12.379);
    const auto audio = std::dynamic_pointer_cast<OVAudioSource>(OVSource::sourceWithFilePath(mp3));
    ASSERT_NE(audio, nullptr);
    // The length is cut to two decimals, not rounded: 12.379 gives 12.37 where rounding would give
    // 12.38. The comparison is made in float because a double that went through float differs from
    // the decimal literal.
    EXPECT_FLOAT_EQ(float(audio->duration()), 12.37f);
    EXPECT_FLOAT_EQ(float(audio->originalDuration()), 12.37f);
    EXPECT_FALSE(audio->isTrackClip());

    // An extension nobody knows is taken for a video; the clip then simply
    // has no media: the default length, no size, no crash.
    const QString odd = touch(QStringLiteral("a/clip.qzqzqz"));
    QFile(odd).open(QIODevice::WriteOnly);
    const auto video = std::dynamic_pointer_cast<OVVideoSource>(OVSource::sourceWithFilePath(odd));
    ASSERT_NE(video, nullptr);
    // No length was registered for this path. The clip gets length 2 so that it can be placed,
    // while the original length stays 0 and so still shows that the medium gave none.
    EXPECT_DOUBLE_EQ(video->duration(), 2.0);
    EXPECT_DOUBLE_EQ(video->originalDuration(), 0);
    EXPECT_EQ(video->exportSize(), QSizeF(0, 0));
    bool called = false;
    video->getFirstThumbnailImage([&](QImage frame) {
        called = true;
        EXPECT_TRUE(frame.isNull());
    });
    // Lets a callback that was queued to the event loop run. The check below therefore holds
    // whether the frame is delivered during the call or afterwards, and `called` must outlive both
    // cases.
    QCoreApplication::processEvents();
    EXPECT_TRUE(called);
}

// The stored number alone picks the class. The number 7, which has no kind of its own, and a
// record without a type both give a plain OVSource, and the text "3" counts as the number 3.
TEST_F(SourceRecord, KindFollowsTheStoredType)
{
    struct Row {
        QVariant type;
        const char *className;
    };
    const Row rows[] = {{1, "OVVideoSource"}, {2, "OVImageSource"}, {3, "OVAudioSource"}, {4, "OVTextSource"},
                        {7, "OVSource"},      {QStringLiteral("3"), "OVAudioSource"}, {QVariant(), "OVSource"}};
    for (const Row &row : rows) {
        QVariantMap info;
        // The row with an invalid variant means a record that lacks the key, so nothing is
        // inserted for it.
        if (row.type.isValid()) info.insert(QStringLiteral("type"), row.type);
        EXPECT_EQ(OVSource::sourceWithInfo(info)->archiveClassName(), QString::fromLatin1(row.className));
    }
    // A record read from a file has no parameter record yet.
    EXPECT_EQ(OVSource::sourceWithInfo({{QStringLiteral("type"), 4}})->parameter(), nullptr);
}

TEST_F(SourceRecord, EntryRecordReadingRules)
{
    struct Row {
        const char *name;
        QVariantMap info;
        float opacity;
        QRectF crop;
        double duration;
    };
    const QString cropKey = QStringLiteral("cropRect");
    // Each crop number is limited to 0..1 by itself, not by intersecting rectangles. In "large
    // crop" x 2 becomes 1 and width 1e300 becomes 1, so x plus width may reach 2. Rows with an
    // empty crop expect all four values to be 0, not a full-size crop.
    const Row rows[] = {
        {"no opacity", {}, 1.0f, {}, 0},
        {"opacity 0", {{QStringLiteral("opacity"), 0.0}}, 0.0f, {}, 0},
        {"clamped crop", {{cropKey, QStringLiteral("{{-0.2, 0.5}, {1.4, 0.3}}")}}, 1.0f, {0, 0.5, 1, 0.3f}, 0},
        {"large crop", {{cropKey, QStringLiteral("{{2, 0.25}, {1e300, 0.5}}")}}, 1.0f, {1, 0.25, 1, 0.5}, 0},
        {"narrowed", {{QStringLiteral("duration"), 0.1}}, 1.0f, {}, double(0.1f)},
        {"numeric text", {{QStringLiteral("duration"), QStringLiteral("2.5s")}}, 1.0f, {}, 2.5},
    };
    for (const Row &row : rows) {
        const auto source = OVSource::sourceWithInfo(row.info);
        EXPECT_FLOAT_EQ(source->opacity(), row.opacity) << row.name;
        const QRectF crop = source->cropRect();
        // The tolerance covers values that passed through float: 0.3f is about 0.300000012, which
        // is 1.2e-8 away from 0.3 and so well inside 1e-7.
        EXPECT_NEAR(crop.x(), row.crop.x(), 1e-7) << row.name;
        EXPECT_NEAR(crop.y(), row.crop.y(), 1e-7) << row.name;
        EXPECT_NEAR(crop.width(), row.crop.width(), 1e-7) << row.name;
        EXPECT_NEAR(crop.height(), row.crop.height(), 1e-7) << row.name;
        // Exact on purpose: a stored 0.1 must come back as double(0.1f), about 0.1000000015. A
        // tolerance would hide whether the value was narrowed to float.
        EXPECT_EQ(source->duration(), row.duration) << row.name;
    }
    const auto source = OVSource::init();
    // The setter keeps the same range as the reader: -1 becomes 0, 2 becomes 1, and 0.5 stays. NaN
    // compares false with both bounds, so a plain limit by comparisons could let it through; here
    // it has to end as 0.
    source->setCropRect(QRectF(-1, 2, 0.5, std::nan("")));
    EXPECT_EQ(source->cropRect(), QRectF(0, 1, 0.5, 0));
}

TEST_F(SourceRecord, EntryRecordRoundTripsThroughAFile)
{
    const QString clip = touch(QStringLiteral("trip/beach.mov"));
    media->videoDurations.insert(clip, 12.37);
    const auto video = OVVideoSource::initWithFilePath(clip);
    // A video length is cut to one decimal, so 12.37 gives 12.3 and not 12.4. Audio keeps two
    // decimals.
    EXPECT_FLOAT_EQ(float(video->duration()), 12.3f);
    video->setTagName(QStringLiteral("Beach"));
    video->setStartTime(3.5);
    video->setTranstionStartTime(3.0);
    video->setTrimLocation(0.1);
    video->setOrbitIndex(2);
    video->setBaseFrame(QRectF(1.5, -2.25, 640, 360));
    video->setSourceInitialScale(0.75);
    video->setRoteAngle(12.5);
    video->setCropType(1);
    video->setCropRect(QRectF(0.1, 0.2, 0.5, 0.6));
    video->setOpacity(0.3f);
    video->setSpeed(1.5);
    video->setIsRewind(true);

    // The source has no parameter file name yet, so making the record also picks one and writes
    // the parameter file into the folder. The read of the parameters further down depends on that
    // file.
    const QVariantMap info = throughFile(video->sourceInfoWithScale(1, dir.path()));
    const auto back = std::dynamic_pointer_cast<OVVideoSource>(OVSource::sourceWithInfo(info));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->filePath(), clip);
    EXPECT_EQ(back->sourceID(), video->sourceID());
    EXPECT_EQ(back->tagName(), QStringLiteral("Beach"));
    // Values such as 3.5, 3.0 and 0.75 are exact in binary and can be compared exactly. The 12.3
    // and the 0.1 are not, so they are expected in the value float gives them.
    EXPECT_EQ(back->startTime(), 3.5);
    EXPECT_EQ(back->transtionStartTime(), 3.0);
    EXPECT_EQ(back->duration(), double(12.3f));
    EXPECT_EQ(back->originalDuration(), double(12.3f));
    EXPECT_EQ(back->trimLocation(), double(0.1f));
    EXPECT_EQ(back->orbitIndex(), 2);
    EXPECT_EQ(back->baseFrame(), QRectF(1.5, -2.25, 640, 360));
    EXPECT_EQ(back->sourceInitialScale(), 0.75);
    EXPECT_EQ(back->roteAngle(), 12.5);
    EXPECT_EQ(back->cropType(), 1);
    EXPECT_NEAR(back->cropRect().width(), 0.5, 1e-12);
    EXPECT_FLOAT_EQ(back->opacity(), 0.3f);
    EXPECT_EQ(back->parameterSaveName(), video->parameterSaveName());
    EXPECT_EQ(back->speed(), 1.5);
    EXPECT_TRUE(back->isRewind());
    EXPECT_EQ(back->audioFilePath(), video->audioFilePath());
    // Reading the entry record restores only the file name of the parameters. They are loaded by a
    // separate call, which must be given the folder they were saved in.
    EXPECT_EQ(back->parameter(), nullptr);
    back->readParameterWithProjectPath(dir.path());
    ASSERT_NE(back->parameter(), nullptr);
    EXPECT_TRUE(back->parameter()->isSupportFilter());

    // The keys and value types as Python's plistlib reads them.
    const QString path = dir.filePath(QStringLiteral("entry.plist"));
    ASSERT_TRUE(platform::PropertyList::writeFile(path, video->sourceInfoWithScale(1, dir.path())));
    const QString types = modeltest::plistTypes(path);
    for (const char *expected :
         {"audioFilePath=str", "baseFrame=str", "cropRect=str", "cropType=int", "duration=float", "exportSize=str",
          "filePath=str", "isRewind=bool", "opacity=float", "orbitIndex=int", "originalDuration=float",
          "parameterSaveName=str", "roteAngle=float", "sourceID=str", "sourceInitialScale=float", "speed=float",
          "startTime=float", "tagName=str", "transtionStartTime=float", "trimLocation=float", "type=int"})
        EXPECT_TRUE(types.split(QLatin1Char('\n')).contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                                            << types.toStdString();
    // The list above names 21 keys and the listing has one line for each key, so this count fails
    // when the record gains a key the list does not know.
    EXPECT_EQ(types.count(QLatin1Char('\n')) + 1, 21) << types.toStdString();
}

TEST_F(SourceRecord, KindKeysRoundTrip)
{
    const auto audio = OVAudioSource::init();
    audio->setAudioType(1);
    audio->setAudioStartTime(2.7);
    audio->setVolume(0.7);
    const QVariantMap audioInfo = throughFile(audio->sourceInfoWithScale(1, dir.path()));
    // The file keeps the full 2.7. It is the reading of the record that cuts the start to a whole
    // number, which is why the source read back has 2.0.
    EXPECT_EQ(audioInfo.value(QStringLiteral("audioStartTime")).toDouble(), 2.7);
    const auto audioBack = std::dynamic_pointer_cast<OVAudioSource>(OVSource::sourceWithInfo(audioInfo));
    EXPECT_EQ(audioBack->audioType(), 1);
    EXPECT_EQ(audioBack->audioStartTime(), 2.0);
    EXPECT_EQ(audioBack->volume(), double(0.7f));

    const auto text = OVTextSource::init();
    text->setText(QStringLiteral("Hello \u00e9"));
    text->setAnimationTextType(3);
    const auto textBack = std::dynamic_pointer_cast<OVTextSource>(
        OVSource::sourceWithInfo(throughFile(text->sourceInfoWithScale(1, dir.path()))));
    EXPECT_EQ(textBack->text(), QStringLiteral("Hello \u00e9"));
    EXPECT_EQ(textBack->animationTextType(), 3);
    // isNull() is stricter than isEmpty(): a text without a file must come back with no path at
    // all, not with an empty string.
    EXPECT_TRUE(textBack->filePath().isNull());

    const auto image = OVImageSource::init();
    image->setImageType(0);
    image->setIsGif(true);
    image->setGifDuration(1.1);
    const auto imageBack = std::dynamic_pointer_cast<OVImageSource>(
        OVSource::sourceWithInfo(throughFile(image->sourceInfoWithScale(1, dir.path()))));
    EXPECT_EQ(imageBack->imageType(), 0);
    EXPECT_TRUE(imageBack->isGif());
    EXPECT_EQ(imageBack->gifDuration(), double(1.1f));

    // The kinds' own keys as Python's plistlib reads them.
    struct Row {
        std::shared_ptr<OVSource> source;
        QStringList types;
    };
    const Row rows[] = {
        {audio, {"audioType=int", "audioStartTime=float", "volume=float"}},
        {text, {"text=str", "animationTextType=int"}},
        {image, {"imageType=int", "isGif=bool", "gifDuration=float"}},
    };
    for (const Row &row : rows) {
        const QString path = dir.filePath(QStringLiteral("kind.plist"));
        ASSERT_TRUE(platform::PropertyList::writeFile(path, row.source->sourceInfoWithScale(1, dir.path())));
        const QStringList types = modeltest::plistTypes(path).split(QLatin1Char('\n'));
        // The whole line "key=type" is looked up in the split list, so a longer key that merely
        // contains the expected one does not pass.
        for (const QString &expected : row.types) EXPECT_TRUE(types.contains(expected)) << expected.toStdString();
    }

    // A video record written by another writer without "speed" plays at
    // speed 1 (clip times are divided by it).
    const auto noSpeed = std::dynamic_pointer_cast<OVVideoSource>(OVSource::sourceWithInfo({{QStringLiteral("type"), 1}}));
    EXPECT_EQ(noSpeed->speed(), 1.0);
}

// The record itself carries only the name of the parameter file; the values live in that file. The
// steps below separate the two ways of saving: making a record writes the file just once, when the
// name is chosen, and saveParameterWithProjectPath writes it again on request.
TEST_F(SourceRecord, FirstSaveWritesOneParameterFile)
{
    const auto source = OVTextSource::init();
    source->parameter()->setHue(0.25);
    EXPECT_TRUE(source->parameterSaveName().isEmpty());
    const QVariantMap first = source->sourceInfoWithScale(1, dir.path());
    const QString name = first.value(QStringLiteral("parameterSaveName")).toString();
    EXPECT_TRUE(name.endsWith(QStringLiteral(".plist")));
    // Only the first 8 of the 10 digits are compared. A time such as 1700000012 gives 17000000,
    // which stays the same for 100 seconds, so a second that passes between save and check does no
    // harm.
    EXPECT_TRUE(name.startsWith(QString::number(QDateTime::currentSecsSinceEpoch()).left(8)));
    EXPECT_EQ(parameterFiles(), QStringList{name});
    EXPECT_DOUBLE_EQ(platform::PropertyList::readFile(dir.filePath(name)).toMap().value(QStringLiteral("hue")).toDouble(),
                     0.25);

    // A named source rewrites nothing at save; saveParameter does.
    source->parameter()->setHue(0.5);
    EXPECT_EQ(source->sourceInfoWithScale(1, dir.path()).value(QStringLiteral("parameterSaveName")).toString(), name);
    EXPECT_EQ(parameterFiles(), QStringList{name});
    EXPECT_DOUBLE_EQ(platform::PropertyList::readFile(dir.filePath(name)).toMap().value(QStringLiteral("hue")).toDouble(),
                     0.25);
    // Writes hue 0.5 under the name chosen before, so the folder still holds one file.
    EXPECT_TRUE(source->saveParameterWithProjectPath(dir.path()));
    EXPECT_EQ(parameterFiles(), QStringList{name});
    // `first` was made while hue was 0.25, yet the source read from it gets 0.5. The value comes
    // from the file as it is now, not from the time the record was made.
    const auto reread = OVSource::sourceWithInfo(first);
    reread->readParameterWithProjectPath(dir.path());
    EXPECT_DOUBLE_EQ(reread->parameter()->hue(), 0.5);
}

TEST_F(SourceRecord, ParameterNamesNeverCollide)
{
    // Every name of this second and the next is taken already.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Two seconds are filled because the clock may move on before the save. With second 1700000000
    // and i = 42 the taken name is 170000000042.plist, and there are 20000 such names in all.
    for (qint64 second : {now, now + 1}) {
        for (int i = 0; i < 10000; ++i) {
            // Each file is closed at the end of its turn, so the loop does not keep 20000 handles
            // open.
            QFile file(dir.filePath(QString::number(second) + QString::number(i) + QStringLiteral(".plist")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    const auto source = OVSource::init();
    const QString name = source->sourceInfoWithScale(1, dir.path()).value(QStringLiteral("parameterSaveName")).toString();
    ASSERT_FALSE(name.isEmpty());
    // The files made above are empty, so a size above 0 shows that the parameters were really
    // written under the name the record reports.
    EXPECT_GT(QFileInfo(dir.filePath(name)).size(), 0);

    // Sources named in the same second before any file is written.
    QTemporaryDir other;
    QSet<QString> names;
    for (int i = 0; i < 300; ++i) {
        auto s = OVSource::init();
        // With no file written, looking at the folder cannot reveal which names are already given
        // away. The 300 names must differ by the way they are made.
        s->setParameter(nullptr);   // names the file without writing it
        names.insert(s->sourceInfoWithScale(1, other.path()).value(QStringLiteral("parameterSaveName")).toString());
    }
    // The set drops duplicates, so one repeated name would leave fewer than 300 entries.
    EXPECT_EQ(names.size(), 300);
}

TEST_F(SourceRecord, StoredParameterNameMustBeAPlainName)
{
    QTemporaryDir outside;
    const QString victim = QDir(outside.path()).filePath(QStringLiteral("victim.plist"));
    // The hue 0.9 marks this file, which lies outside the project folder. It must still be there
    // after all the saves below.
    ASSERT_TRUE(platform::PropertyList::writeFile(victim, QVariantMap{{QStringLiteral("hue"), 0.9}}));
    const QString escaping = QDir(dir.path()).relativeFilePath(victim);
    ASSERT_TRUE(escaping.startsWith(QStringLiteral("..")));
    // Five names that are not plain: a relative path leading out of the folder, an absolute path,
    // the parent folder, a path with a subfolder, and none. Each is dropped when the record is
    // read, so it never gets joined to the project folder.
    for (const QString &bad : {escaping, victim, QStringLiteral(".."), QStringLiteral("a/b.plist"), QString()}) {
        const auto source = OVSource::sourceWithInfo({{QStringLiteral("type"), 0},
                                                      {QStringLiteral("parameterSaveName"), bad}});
        EXPECT_TRUE(source->parameterSaveName().isEmpty()) << bad.toStdString();
        source->readParameterWithProjectPath(dir.path());
        // Without a name there is nothing to load, and the source stays without parameters.
        EXPECT_EQ(source->parameter(), nullptr);
        source->setParameter(OVSourceParameter::init());
        // With the bad name gone, the save has to pick a name of its own, which must again be a
        // plain one.
        EXPECT_TRUE(source->saveParameterWithProjectPath(dir.path()));
        EXPECT_TRUE(StoredValue::isPlainFileName(source->parameterSaveName()));
    }
    EXPECT_DOUBLE_EQ(platform::PropertyList::readFile(victim).toMap().value(QStringLiteral("hue")).toDouble(), 0.9);
    // A damaged parameter file leaves the record as it was.
    const auto source = OVSource::sourceWithInfo({{QStringLiteral("parameterSaveName"), QStringLiteral("bad.plist")}});
    QFile damaged(dir.filePath(QStringLiteral("bad.plist")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The document breaks off after a key without a value and with dict and plist still open, so
    // it cannot be parsed.
    damaged.write("<?xml version=\"1.0\"?><plist><dict><key>hue</key>");
    damaged.close();
    source->readParameterWithProjectPath(dir.path());
    EXPECT_EQ(source->parameter(), nullptr);
}

TEST_F(SourceRecord, CopyIsIndependentAndRecentred)
{
    const auto context = makeContext(QRectF(0, 0, 1000, 500), 0.5);
    const QString png = picture(QStringLiteral("p.png"), {100, 50});
    const auto original = OVImageSource::initWithFilePath(png, context);
    // The canvas is divided by the scale: 1000 x 500 at 0.5 gives 2000 x 1000 with its centre at
    // (1000, 500). Half the picture, 50 x 25, is taken off, which leaves (950, 475). The picture
    // itself keeps its size of 100 x 50.
    EXPECT_EQ(original->baseFrame(), QRectF(950, 475, 100, 50));
    original->setBaseFrame(QRectF(1, 2, 30, 40));
    original->setOpacity(0.4f);
    original->setTagName(QStringLiteral("layer"));
    original->parameter()->opacityAry().append(QVariantMap{{QStringLiteral("time"), 1.0}, {QStringLiteral("value"), 0.5}});
    // Called for its effect: it gives the original a parameter file name. Without that, the check
    // that the copy has none would prove nothing.
    original->sourceInfoWithScale(1, dir.path());
    ASSERT_FALSE(original->parameterSaveName().isEmpty());

    const auto copy = std::dynamic_pointer_cast<OVImageSource>(original->copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->sourceID(), original->sourceID());
    // A copy that shared the name would later write its parameters over those of the original.
    // With no name it gets a file of its own at its first save.
    EXPECT_TRUE(copy->parameterSaveName().isEmpty());
    // The copy does not take over the frame (1, 2, 30, 40) that was set above; it is centred anew
    // at the size of the picture.
    EXPECT_EQ(copy->baseFrame(), QRectF(950, 475, 100, 50));
    EXPECT_FLOAT_EQ(copy->opacity(), 0.4f);
    EXPECT_EQ(copy->tagName(), QStringLiteral("layer"));
    EXPECT_EQ(copy->imageType(), 2);
    ASSERT_NE(copy->parameter(), original->parameter());
    // Clearing the key frames of the copy shows that the parameters were copied in depth: the one
    // opacity key of the original must remain.
    copy->parameter()->clearKeyFrames();
    EXPECT_EQ(original->parameter()->opacityAry().size(), 1);

    const auto text = OVTextSource::init();
    text->setAnimationTextType(5);
    text->setText(QStringLiteral("t"));
    text->setBaseFrame(QRectF(3, 4, 5, 6));
    const auto textCopy = std::dynamic_pointer_cast<OVTextSource>(text->copy());
    EXPECT_EQ(textCopy->animationTextType(), 5);
    EXPECT_EQ(textCopy->text(), QStringLiteral("t"));
    // No medium: the frame stays where it was.
    EXPECT_EQ(textCopy->baseFrame(), QRectF(3, 4, 5, 6));
    // QSizeF() is the invalid size of -1 x -1, not 0 x 0. Asking a text for the size of its medium
    // must also leave its frame alone.
    EXPECT_EQ(text->fetchExportSize(), QSizeF());
    EXPECT_EQ(text->baseFrame(), QRectF(3, 4, 5, 6));
}

TEST_F(SourceRecord, TransitionInfoOnlyForTrackClips)
{
    const auto context = makeContext({}, 1);
    context->transitions = {{QStringLiteral("first"), QVariantMap()}};
    const auto annotation = OVTextSource::init();
    annotation->setProjectContext(context);
    // Even a value set directly is not handed out by a text, since it is no track clip.
    annotation->setTransitionInfo({{QStringLiteral("tail"), 1}});
    EXPECT_TRUE(annotation->transitionInfo().isEmpty());
    const auto clip = OVVideoSource::init();
    clip->setProjectContext(context);
    EXPECT_EQ(clip->transitionInfo(), context->transitions);
    EXPECT_EQ(clip->transitionInfo(), context->transitions);
    // One question for two calls: the clip keeps an answer that is not empty. The count also shows
    // that the text above never asked, though it has the same project.
    EXPECT_EQ(context->transitionQuestions, 1);
    // Drops the kept answer so that the clip has to ask again. The project now answers with
    // nothing, which is not kept, so the two calls below raise the count from 1 to 3.
    clip->setTransitionInfo({});
    context->transitions.clear();
    clip->transitionInfo();
    clip->transitionInfo();
    EXPECT_EQ(context->transitionQuestions, 3);   // an empty answer is asked again
}

TEST_F(SourceRecord, RecordsAskOnlyTheirOwnLivingProject)
{
    auto context = makeContext(QRectF(0, 0, 1000, 500), 0.5);
    context->transitions = {{QStringLiteral("first"), QVariantMap()}};
    const QString png = picture(QStringLiteral("p.png"), {100, 50});
    // Made for a project: centred in its canvas; made for none: unscaled,
    // the canvas at the origin.
    EXPECT_EQ(OVSource::sourceWithFilePath(png, context)->baseFrame(), QRectF(950, 475, 100, 50));
    // Without a project the canvas is an empty rectangle at the origin, so its centre is (0, 0)
    // and half of 100 x 50 is taken off: (-50, -25).
    EXPECT_EQ(OVSource::sourceWithFilePath(png)->baseFrame(), QRectF(-50, -25, 100, 50));

    const auto clip = OVVideoSource::init();
    EXPECT_TRUE(clip->transitionInfo().isEmpty());
    clip->setProjectContext(context);
    EXPECT_EQ(clip->transitionInfo(), context->transitions);
    // The answer kept from the call above has to go first. Otherwise the clip could still return
    // it after the project is gone, and the last check would say nothing about the lost project.
    clip->setTransitionInfo({});
    // Releases the project while the clip lives on. That projectContext() then returns null shows
    // that a record does not keep its project alive.
    context.reset();
    EXPECT_EQ(clip->projectContext(), nullptr);
    EXPECT_TRUE(clip->transitionInfo().isEmpty());
}

TEST_F(SourceRecord, ObserversAreToldOfEveryAssignment)
{
    const auto text = OVTextSource::init();
    int tags = 0, animations = 0, starts = 0;
    // The lambdas are connected without a receiver object and so run directly inside the setter.
    // The counters are up to date without an event loop.
    QObject::connect(text.get(), &OVSource::tagNameChanged, [&] { ++tags; });
    QObject::connect(text.get(), &OVTextSource::animationTextTypeChanged, [&] { ++animations; });
    QObject::connect(text.get(), &OVSource::startTimeChanged, [&] { ++starts; });
    text->setTagName(QStringLiteral("a"));
    // Assigning the same value again must signal again, so observers may not take a signal as
    // proof that the value differs.
    text->setTagName(QStringLiteral("a"));
    text->setAnimationTextType(0);
    text->setStartTime(1);
    text->setStartTime(1);
    EXPECT_EQ(tags, 2);
    EXPECT_EQ(animations, 1);
    EXPECT_EQ(starts, 2);
}

TEST_F(SourceRecord, SupportedFileTypes)
{
    const QStringList all = OVSource::supportedFileTypes();
    EXPECT_EQ(all.size(), 12 + 11 + 3);
    EXPECT_EQ(all.first(), QStringLiteral("wav"));
    // QString compares with regard to case, so the last entry has to be spelled in capitals.
    EXPECT_EQ(all.last(), QStringLiteral("3GP"));
    EXPECT_EQ(OVSource::supportedFileTypesWithMaterials().first(), QStringLiteral("png"));
    EXPECT_EQ(OVSource::supportedFileTypesWithMaterials().size(), 14);
}

} // namespace

TEST_F(SourceRecord, EveryChangeShowsInTheNextRecord)
{
    // A source hands out its last record again while nothing changed: each
    // row changes one stored value of a source whose record was just made,
    // and the next record must carry the new value.
    using Change = std::function<void(OVSource &)>;
    struct Row {
        // The changes cast with static_cast and no check, so this number must select the class the
        // change expects: 1 video, 2 image, 3 audio, 4 text.
        qint32 type;
        const char *key;
        Change change;
        QVariant expected;
    };
    // Expected values are given in the form the record stores, geometry as text and whole numbers
    // as qint64. The original length appears twice because a text takes it from setDuration, while
    // a video has it set separately.
    const Row rows[] = {
        {4, "baseFrame", [](OVSource &s) { s.setBaseFrame(QRectF(1, 2, 3, 4)); }, QStringLiteral("{{1, 2}, {3, 4}}")},
        {4, "cropRect", [](OVSource &s) { s.setCropRect(QRectF(0, 0.5, 1, 0.25)); }, QStringLiteral("{{0, 0.5}, {1, 0.25}}")},
        {4, "cropType", [](OVSource &s) { s.setCropType(3); }, qint64(3)},
        {4, "duration", [](OVSource &s) { s.setDuration(7.5); }, 7.5},
        {4, "originalDuration", [](OVSource &s) { s.setDuration(8.5); }, 8.5},
        {1, "originalDuration", [](OVSource &s) { s.setOriginalDuration(9.5); }, 9.5},
        {4, "exportSize", [](OVSource &s) { s.setExportSize(QSizeF(640, 480)); }, QStringLiteral("{640, 480}")},
        {0, "filePath", [](OVSource &s) { s.setFilePath(QStringLiteral("/elsewhere/b.txt")); }, QStringLiteral("/elsewhere/b.txt")},
        {4, "opacity", [](OVSource &s) { s.setOpacity(0.25f); }, 0.25},
        {4, "orbitIndex", [](OVSource &s) { s.setOrbitIndex(2); }, qint64(2)},
        {4, "parameterSaveName", [](OVSource &s) { s.setParameterSaveName(QStringLiteral("9.plist")); }, QStringLiteral("9.plist")},
        {4, "roteAngle", [](OVSource &s) { s.setRoteAngle(-0.0); }, -0.0},
        {4, "sourceID", [](OVSource &s) { s.setSourceID(QStringLiteral("B")); }, QStringLiteral("B")},
        {4, "sourceInitialScale", [](OVSource &s) { s.setSourceInitialScale(3); }, 3.0},
        {4, "startTime", [](OVSource &s) { s.setStartTime(12.25); }, 12.25},
        {4, "tagName", [](OVSource &s) { s.setTagName(QStringLiteral("renamed")); }, QStringLiteral("renamed")},
        {4, "transtionStartTime", [](OVSource &s) { s.setTranstionStartTime(4.5); }, 4.5},
        {4, "trimLocation", [](OVSource &s) { s.setTrimLocation(0.5); }, 0.5},
        {0, "type", [](OVSource &s) { s.setSourceType(5); }, qint64(5)},
        {1, "audioFilePath", [](OVSource &s) { static_cast<OVVideoSource &>(s).setAudioFilePath(QStringLiteral("/a.mp4")); }, QStringLiteral("/a.mp4")},
        {1, "speed", [](OVSource &s) { static_cast<OVVideoSource &>(s).setSpeed(2); }, 2.0},
        {1, "isRewind", [](OVSource &s) { static_cast<OVVideoSource &>(s).setIsRewind(true); }, true},
        {2, "imageType", [](OVSource &s) { static_cast<OVImageSource &>(s).setImageType(2); }, qint64(2)},
        {2, "isGif", [](OVSource &s) { static_cast<OVImageSource &>(s).setIsGif(true); }, true},
        {2, "gifDuration", [](OVSource &s) { static_cast<OVImageSource &>(s).setGifDuration(1.5); }, 1.5},
        {3, "audioType", [](OVSource &s) { static_cast<OVAudioSource &>(s).setAudioType(2); }, qint64(2)},
        {3, "audioStartTime", [](OVSource &s) { static_cast<OVAudioSource &>(s).setAudioStartTime(6); }, 6.0},
        {3, "volume", [](OVSource &s) { static_cast<OVAudioSource &>(s).setVolume(0.5); }, 0.5},
        {4, "text", [](OVSource &s) { static_cast<OVTextSource &>(s).setText(QStringLiteral("new words")); }, QStringLiteral("new words")},
        {4, "animationTextType", [](OVSource &s) { static_cast<OVTextSource &>(s).setAnimationTextType(3); }, qint64(3)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        // The start values differ from those the rows set, so a stale record is noticed. The angle
        // starts at 0.0 for the row that sets -0.0, which == calls equal. The given parameter file
        // name keeps the save from choosing a new one, which would change the record by itself.
        const auto source = OVSource::sourceWithInfo({
            {QStringLiteral("type"), row.type},
            {QStringLiteral("sourceID"), QStringLiteral("A")},
            {QStringLiteral("tagName"), QStringLiteral("first")},
            {QStringLiteral("duration"), 2.0},
            {QStringLiteral("originalDuration"), 2.0},
            {QStringLiteral("opacity"), 1.0},
            {QStringLiteral("roteAngle"), 0.0},
            {QStringLiteral("parameterSaveName"), QStringLiteral("1.plist")},
            {QStringLiteral("audioFilePath"), QStringLiteral("/b.mp4")},
            {QStringLiteral("text"), QStringLiteral("words")},
        });
        ASSERT_NE(source, nullptr);
        const QString key = QString::fromLatin1(row.key);
        // Makes the source hold a finished record before the change. Without this call the change
        // would meet no earlier record, and the test could not catch one being handed out again.
        const QVariantMap before = source->sourceInfoWithScale(1, dir.path());
        EXPECT_EQ(source->sourceInfoWithScale(1, dir.path()), before);
        row.change(*source);
        const QVariantMap after = source->sourceInfoWithScale(1, dir.path());
        ASSERT_TRUE(after.contains(key));
        EXPECT_EQ(after.value(key), row.expected);
        // The comparison above treats 0.0 and -0.0 as equal, so the sign needs a check of its own.
        if (row.expected.typeId() == QMetaType::Double) {
            // Bit for bit: -0.0 is not 0.0 in the file.
            EXPECT_EQ(std::signbit(after.value(key).toDouble()), std::signbit(row.expected.toDouble()));
        }
        // The rest of the record is the record before.
        QVariantMap rest = after;
        rest.remove(key);
        QVariantMap restBefore = before;
        restBefore.remove(key);
        // A text's original length is its length.
        if (row.type != 4 || (key != QStringLiteral("duration") && key != QStringLiteral("originalDuration"))) {
            // The two length rows of a text are left out because one call changes both keys: with
            // setDuration(7.5) duration and originalDuration both go from 2.0 to 7.5, and removing
            // only the row's key would leave the other one different.
            EXPECT_EQ(rest, restBefore);
        }
    }
}

TEST_F(SourceRecord, RecordRewrittenInPlaceEqualsANewOne)
{
    // Source `kept` hands out records that nobody holds, so each save
    // rewrites its last record in place; `held` has its last record held
    // by the caller, so each save builds a new one and must leave the held
    // one alone. Both must give the same file text at every step, keys
    // that become none and come back included.
    using Change = std::function<void(OVSource &)>;
    struct Step {
        const char *what;
        Change change;
    };
    // The changes add up, so the order matters: a key is first taken away and later brought back.
    // QRectF compares approximately, so a width of 8.000000000001 counts as equal to 8; a source
    // that used == to detect changes would keep the old text at that step.
    const Step steps[] = {
        {"nothing", [](OVSource &) {}},
        {"angle", [](OVSource &s) { s.setRoteAngle(-0.0); }},
        {"no tag name", [](OVSource &s) { s.setTagName(QString()); }},
        {"no identifier", [](OVSource &s) { s.setSourceID(QString()); }},
        {"frame and start", [](OVSource &s) { s.setBaseFrame(QRectF(-1.5, 2, 30, 40)); s.setStartTime(99); }},
        {"zero frame", [](OVSource &s) { s.setBaseFrame(QRectF(0, 0, 8, 8)); s.setExportSize(QSizeF(0, 4)); }},
        {"nearly the same frame", [](OVSource &s) { s.setBaseFrame(QRectF(0, 0, 8.000000000001, 8)); s.setExportSize(QSizeF(0, 4.000000000001)); }},
        {"crop", [](OVSource &s) { s.setCropRect(QRectF(0.25, 0, 0.5, 1)); }},
        {"tag name again", [](OVSource &s) { s.setTagName(QStringLiteral("back")); }},
        {"identifier again", [](OVSource &s) { s.setSourceID(QStringLiteral("C")); }},
        {"kind's keys", [](OVSource &s) {
            // qobject_cast gives null for the other kinds, so one step list serves all five types.
            // For the plain source this step changes nothing.
            if (auto *video = qobject_cast<OVVideoSource *>(&s)) { video->setAudioFilePath(QString()); video->setSpeed(3); }
            if (auto *text = qobject_cast<OVTextSource *>(&s)) { text->setText(QString()); text->setAnimationTextType(1); }
            if (auto *audio = qobject_cast<OVAudioSource *>(&s)) { audio->setVolume(0.125); audio->setAudioType(4); }
            if (auto *image = qobject_cast<OVImageSource *>(&s)) { image->setIsGif(true); image->setGifDuration(0.5); }
        }},
        {"kind's texts again", [](OVSource &s) {
            if (auto *video = qobject_cast<OVVideoSource *>(&s)) video->setAudioFilePath(QStringLiteral("/c.mp4"));
            if (auto *text = qobject_cast<OVTextSource *>(&s)) text->setText(QStringLiteral("again"));
        }},
    };
    for (const qint32 type : {0, 1, 2, 3, 4}) {
        // Both sources are read from the same record because init() would give each its own
        // identifier. The fixed parameter file name also keeps the save from choosing a different
        // name for each, so their texts can be compared.
        const QVariantMap info{
            {QStringLiteral("type"), type},
            {QStringLiteral("sourceID"), QStringLiteral("A")},
            {QStringLiteral("tagName"), QStringLiteral("first")},
            {QStringLiteral("duration"), 2.0},
            {QStringLiteral("parameterSaveName"), QStringLiteral("1.plist")},
            {QStringLiteral("audioFilePath"), QStringLiteral("/b.mp4")},
            {QStringLiteral("text"), QStringLiteral("words")},
        };
        const auto kept = OVSource::sourceWithInfo(info);
        const auto held = OVSource::sourceWithInfo(info);
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(held, nullptr);
        // QVariantMap shares its data between copies, so keeping this one is what marks the record
        // as held.
        QVariantMap lastHeld = held->sourceInfoWithScale(1, dir.path());
        // The result is dropped at once, which leaves the source as the sole owner of its record.
        kept->sourceInfoWithScale(1, dir.path());
        for (const Step &step : steps) {
            SCOPED_TRACE(QStringLiteral("type %1, %2").arg(type).arg(QLatin1String(step.what)).toStdString());
            // Taken before the change, since it must show what the held record said before the
            // next save could touch it.
            const QByteArray heldText = ProjectFileCodec::xmlData(lastHeld);
            step.change(*kept);
            step.change(*held);
            // Lives only until the end of this turn of the loop, so at the next step nobody else
            // holds the record again. Moving it outside the loop would turn `kept` into a second
            // `held`.
            const QVariantMap keptRecord = kept->sourceInfoWithScale(1, dir.path());
            const QByteArray keptText = ProjectFileCodec::xmlData(keptRecord);
            // Checked against the present values of the source as well, because `kept` and `held`
            // could agree with each other on the same outdated text.
            EXPECT_EQ(keptRecord.value(QStringLiteral("baseFrame")), platform::stringFromRect(kept->baseFrame()));
            EXPECT_EQ(keptRecord.value(QStringLiteral("cropRect")), platform::stringFromRect(kept->cropRect()));
            EXPECT_EQ(keptRecord.value(QStringLiteral("exportSize")), platform::stringFromSize(kept->exportSize()));
            const QVariantMap next = held->sourceInfoWithScale(1, dir.path());
            EXPECT_EQ(ProjectFileCodec::xmlData(lastHeld), heldText);
            EXPECT_EQ(keptText, ProjectFileCodec::xmlData(next));
            // Two empty texts would be equal too, so the comparison above counts only when there
            // is text.
            EXPECT_FALSE(keptText.isEmpty());
            // Lets go of the previous record and holds the new one for the next step.
            lastHeld = next;
        }
    }
}
