// The archived form of a source in an in-app drag: round trips of every
// kind, and strict refusal of anything else.
#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVSourceParameter.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/model/sources/SourceDragRecord.h"
#include "platform/foundation/PropertyList.h"
#include "tests/model/ModelTestSupport.h"

#include <QtCore/QMimeData>

#include <gtest/gtest.h>

namespace {

// Sends sources through the byte record used for an in-app drag and checks what comes out the
// other end. The round-trip test hands each source to throughMime, which writes it into a fresh
// QMimeData and reads it back, and then compares fields one by one, including those that lose
// precision or are left out. The refusal test decodes one good record, changes a single thing per
// row and expects null from sourceWithData. Media services are shared static state, so the fixture
// installs a fake before a source is made and drops it after the test.
class DragRecord : public ::testing::Test {
protected:
    void SetUp() override { SourceMediaServices::setShared(std::make_unique<modeltest::FakeMedia>()); }
    void TearDown() override { SourceMediaServices::setShared(nullptr); }

    // Returns the base pointer on purpose: callers downcast it, so a record restored as the wrong
    // kind shows up as null, just like a refused one.
    static std::shared_ptr<OVSource> throughMime(const OVSource &source)
    {
        QMimeData mime;
        SourceDragRecord::writeToMimeData(mime, source);
        // A non-fatal check, since gtest's ASSERT macros need a function that returns void. On
        // failure the read below still runs and the caller sees its result.
        EXPECT_TRUE(mime.hasFormat(QStringLiteral("com.orvomobile.quiblet-mac.source")));
        return SourceDragRecord::sourceFromMimeData(mime);
    }
};

TEST_F(DragRecord, EveryKindRoundTrips)
{
    const auto video = OVVideoSource::init();
    video->setTagName(QStringLiteral("clip"));
    video->setStartTime(1.25);
    video->setTranstionStartTime(1);
    video->setDuration(3);
    video->setTrimLocation(0.5);
    // 0.1 has no exact binary form, so it shows whether a field passes through single precision on
    // the way; a value such as 0.5 would hide that.
    video->setSpeed(0.1);
    video->setIsRewind(true);
    video->setAudioFilePath(QStringLiteral("/tmp/x_y.mp4"));
    video->setCropType(2);
    video->setCropRect(QRectF(0.1, 0.2, 0.3, 0.4));
    video->setRoteAngle(45);
    video->setOpacity(0.6f);
    video->setSourceInitialScale(2);
    video->setOrbitIndex(3);
    OVSourceParameter *p = video->parameter();
    p->setIsSupportFilter(false);
    p->setIsMute(true);
    p->setTextAttributed(42);
    p->setFilterType(4);
    p->setFieldColor(QColor(1, 2, 3, 4));
    // The accessor returns the live list, so appending edits the parameter in place and no setter
    // is needed. The point is stored as a QPointF inside a variant, a type that a property list
    // does not have itself.
    p->positionArray().append(QVariantMap{{QStringLiteral("time"), 1.0}, {QStringLiteral("point"), QPointF(3, 4)}});
    p->audioLevelArray().append(QVariantMap{{QStringLiteral("time"), 2.0}, {QStringLiteral("value"), 0.5}});

    const auto back = std::dynamic_pointer_cast<OVVideoSource>(throughMime(*video));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->sourceID(), video->sourceID());
    EXPECT_EQ(back->tagName(), QStringLiteral("clip"));
    EXPECT_EQ(back->startTime(), 1.25);
    EXPECT_EQ(back->transtionStartTime(), 1);
    EXPECT_EQ(back->duration(), 3);
    EXPECT_EQ(back->trimLocation(), 0.5);
    // Speed comes back at float precision: 0.1 returns as about 0.1000000015, so a comparison with
    // plain 0.1 would fail.
    EXPECT_EQ(back->speed(), double(0.1f));
    EXPECT_TRUE(back->isRewind());
    EXPECT_EQ(back->audioFilePath(), QStringLiteral("/tmp/x_y.mp4"));
    EXPECT_EQ(back->cropType(), 2);
    // QRectF compares with a relative tolerance of about 1e-12. A trip through float would shift
    // 0.1 by about 1.5e-9 and fail here, so the edges must keep more precision than speed does.
    EXPECT_EQ(back->cropRect(), QRectF(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(back->roteAngle(), 45);
    EXPECT_FLOAT_EQ(back->opacity(), 0.6f);
    EXPECT_EQ(back->sourceInitialScale(), 2);
    EXPECT_EQ(back->orbitIndex(), 0);   // not carried
    ASSERT_NE(back->parameter(), nullptr);
    EXPECT_FALSE(back->parameter()->isSupportFilter());
    EXPECT_TRUE(back->parameter()->isMute());
    // Left untouched above, so it keeps the true it has from init. Next to the cleared filter flag
    // it shows that the flags travel separately.
    EXPECT_TRUE(back->parameter()->isSupportTransform());
    EXPECT_EQ(back->parameter()->textAttributed(), 42);
    EXPECT_EQ(back->parameter()->filterType(), 4);
    EXPECT_EQ(back->parameter()->fieldColor(), QColor(1, 2, 3, 4));
    // A colour that was never set must come back invalid, not as black or some other real colour.
    EXPECT_FALSE(back->parameter()->textColor().isValid());
    // Differs from OVSourceParameter::initWithInfo, which fills in Helvetica 18 when the font is
    // missing: the drag record keeps "no font" as it is.
    EXPECT_FALSE(back->parameter()->hasTextFont());
    // toPointF gives (0, 0) for a variant that holds a string, so this also proves that the point
    // was turned back into a QPointF.
    EXPECT_EQ(back->parameter()->positionArray().at(0).toMap().value(QStringLiteral("point")).toPointF(), QPointF(3, 4));
    EXPECT_EQ(back->parameter()->audioLevelArray().at(0).toMap().value(QStringLiteral("value")).toDouble(), 0.5);

    const auto audio = OVAudioSource::init();
    audio->setAudioType(1);
    audio->setAudioStartTime(2.7);
    audio->setVolume(0.3);
    const auto audioBack = std::dynamic_pointer_cast<OVAudioSource>(throughMime(*audio));
    ASSERT_NE(audioBack, nullptr);
    EXPECT_EQ(audioBack->audioType(), 1);
    // 2.7 comes back as 2.0: the fraction is dropped, since rounding would give 3.
    EXPECT_EQ(audioBack->audioStartTime(), 2.0);
    EXPECT_EQ(audioBack->volume(), 0.3);

    const auto text = OVTextSource::init();
    text->setText(QStringLiteral("Title"));
    text->setAnimationTextType(2);
    const auto textBack = std::dynamic_pointer_cast<OVTextSource>(throughMime(*text));
    ASSERT_NE(textBack, nullptr);
    EXPECT_EQ(textBack->text(), QStringLiteral("Title"));
    EXPECT_EQ(textBack->animationTextType(), 2);
    // Font and outline colour were not set above; they are what a text source has from the start,
    // and they must still be there after the drag.
    EXPECT_EQ(textBack->parameter()->textFont().family(), QStringLiteral("Helvetica"));
    EXPECT_EQ(textBack->parameter()->textFont().pointSizeF(), 18);
    EXPECT_EQ(textBack->parameter()->outlineColor(), QColor(Qt::red));

    const auto image = OVImageSource::init();
    image->setImageType(1);
    image->setIsGif(true);
    image->setGifDuration(0.7);
    const auto imageBack = std::dynamic_pointer_cast<OVImageSource>(throughMime(*image));
    ASSERT_NE(imageBack, nullptr);
    EXPECT_EQ(imageBack->imageType(), 1);
    EXPECT_TRUE(imageBack->isGif());
    EXPECT_EQ(imageBack->gifDuration(), double(0.7f));

    const auto plain = OVSource::init();
    const auto plainBack = throughMime(*plain);
    ASSERT_NE(plainBack, nullptr);
    // A downcast proves nothing for the base class, because any kind would pass it, so the
    // archived class name is compared instead.
    EXPECT_EQ(plainBack->archiveClassName(), QStringLiteral("OVSource"));
}

TEST_F(DragRecord, RefusesEverythingElse)
{
    const auto text = OVTextSource::init();
    text->setText(QStringLiteral("x"));
    const QVariantMap good = platform::PropertyList::readData(SourceDragRecord::dataWithSource(*text)).toMap();
    // The five keys are format, version, process, class and source. The rows below replace, remove
    // or add to exactly these, so a new key in the record needs its own rows here.
    ASSERT_EQ(good.size(), 5);
    // The control case: the unchanged map, encoded again by the same xmlData the rows use, is
    // accepted. Without it a refusal could come from the encoding and not from the changed entry.
    ASSERT_NE(SourceDragRecord::sourceWithData(platform::PropertyList::xmlData(good)), nullptr);

    // An invalid QVariant means "remove this key", which is how the row without a process is made.
    // The good record is copied, so rows do not affect each other.
    auto with = [&](const QString &key, const QVariant &value) {
        QVariantMap record = good;
        if (value.isValid()) record.insert(key, value);
        else record.remove(key);
        return platform::PropertyList::xmlData(record);
    };
    auto withSource = [&](const QString &key, const QVariant &value) {
        QVariantMap source = good.value(QStringLiteral("source")).toMap();
        source.insert(key, value);
        return with(QStringLiteral("source"), source);
    };
    // toMap returns a copy at each level, so the changed parameter has to be put back into the
    // source and the source back into the record; otherwise the edit would be lost.
    auto withParameter = [&](const QString &key, const QVariant &value) {
        QVariantMap source = good.value(QStringLiteral("source")).toMap();
        QVariantMap parameter = source.value(QStringLiteral("parameter")).toMap();
        parameter.insert(key, value);
        source.insert(QStringLiteral("parameter"), parameter);
        return with(QStringLiteral("source"), source);
    };
    struct Row {
        const char *what;
        QByteArray data;
    };
    // Types are checked strictly: the version as text "1" and a mute flag given as the number 1
    // are refused, although OVSourceParameter::initWithInfo accepts 1 for the same flag. The
    // truncated row relies on the archive being longer than 200 bytes, since left(200) would
    // otherwise return it whole and valid.
    const Row rows[] = {
        {"empty", QByteArray()},
        {"garbage", QByteArray("not a property list")},
        {"truncated", SourceDragRecord::dataWithSource(*text).left(200)},
        {"an array", platform::PropertyList::xmlData(QVariantList{1, 2})},
        {"other format", with(QStringLiteral("format"), QStringLiteral("com.example.other"))},
        {"newer version", with(QStringLiteral("version"), 2)},
        {"version as text", with(QStringLiteral("version"), QStringLiteral("1"))},
        {"another process", with(QStringLiteral("process"), QStringLiteral("00000000-0000-0000-0000-000000000000"))},
        {"no process", with(QStringLiteral("process"), QVariant())},
        {"unknown class", with(QStringLiteral("class"), QStringLiteral("NSObject"))},
        {"extra key", with(QStringLiteral("extra"), 1)},
        {"source not a dictionary", with(QStringLiteral("source"), QStringLiteral("x"))},
        {"text of wrong kind", withSource(QStringLiteral("text"), 5)},
        {"start of wrong kind", withSource(QStringLiteral("startTime"), QStringLiteral("1"))},
        {"parameter not a dictionary", withSource(QStringLiteral("parameter"), QVariantList())},
        {"flag of wrong kind", withParameter(QStringLiteral("isMute"), 1)},
        {"bad colour", withParameter(QStringLiteral("textColor"), QStringLiteral("#12"))},
        {"font of wrong kind", withParameter(QStringLiteral("font"), QStringLiteral("Helvetica"))},
        {"keyframe list of junk", withParameter(QStringLiteral("rotate"), QVariantList{QStringLiteral("x")})},
        {"keyframe without time", withParameter(QStringLiteral("rotate"), QVariantList{QVariantMap{{QStringLiteral("value"), 1}}})},
    };
    // EXPECT keeps the loop going after a failure, and the row's label tells which defect was let
    // through.
    for (const Row &row : rows) EXPECT_EQ(SourceDragRecord::sourceWithData(row.data), nullptr) << row.what;

    QMimeData other;
    // The bytes are a good record under a foreign MIME type, so the refusal must come from the
    // format lookup and not from the content.
    other.setData(QStringLiteral("text/plain"), SourceDragRecord::dataWithSource(*text));
    EXPECT_EQ(SourceDragRecord::sourceFromMimeData(other), nullptr);
}

} // namespace
