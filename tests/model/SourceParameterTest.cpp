// The parameter record: its file, its neighbours search, its copy.
#include "app/model/sources/OVSourceParameter.h"
#include "platform/foundation/PropertyList.h"
#include "tests/model/ModelTestSupport.h"

#include <QtCore/QTemporaryDir>

#include <utility>

#include <gtest/gtest.h>

namespace {

// Pins down how a parameter record turns into a dictionary and back, and how its keyframe lists
// are searched, copied and edited. Several tests go through throughFile, which writes
// parameterInfo to a property list and rebuilds the record with initWithInfo, so the losses of the
// stored form show up. Others feed initWithInfo hand-made dictionaries with missing or damaged
// entries, which it tolerates. A keyframe is a map with a time and either a point or a value; the
// search functions are static and work on lists built with the two helpers below.
const QString kTime = QStringLiteral("time");
const QString kPoint = QStringLiteral("point");
const QString kValue = QStringLiteral("value");

// The form used by the position, anchor point and scale lists; rotation, opacity and audio level
// use valueKey.
QVariantMap pointKey(double time, QPointF point)
{
    return {{kTime, time}, {kPoint, point}};
}
QVariantMap valueKey(double time, double value)
{
    return {{kTime, time}, {kValue, value}};
}

// Goes through a real file so that the limits of the stored types apply. The name is fixed, so a
// second call in the same folder overwrites the first. A failed read would give an empty map and
// thus a record of defaults, not an error.
std::shared_ptr<OVSourceParameter> throughFile(const OVSourceParameter &parameter, QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("p.plist"));
    EXPECT_TRUE(platform::PropertyList::writeFile(path, parameter.parameterInfo()));
    return OVSourceParameter::initWithInfo(platform::PropertyList::readFile(path).toMap());
}

// There are two sets of defaults: a new record supports everything, while a flag missing from a
// stored one reads as false. A file without these keys therefore switches the features off.
TEST(SourceParameter, FlagsAreTrueFromInitAndFalseWhenMissing)
{
    const auto fresh = OVSourceParameter::init();
    const QVariantMap info = fresh->parameterInfo();
    for (const char *flag : {"isSupportFilter", "isSupportTransform", "isSupportHue", "isSupportBrightness",
                             "isSupportAnimationText", "isEffect"})
        EXPECT_EQ(info.value(QString::fromLatin1(flag)), QVariant(true)) << flag;
    EXPECT_EQ(info.value(QStringLiteral("isMute")), QVariant(false));

    const auto empty = OVSourceParameter::initWithInfo({});
    EXPECT_FALSE(empty->isSupportFilter());
    EXPECT_FALSE(empty->isSupportTransform());
    EXPECT_FALSE(empty->isEffect());
    EXPECT_TRUE(empty->positionArray().isEmpty());
    EXPECT_FALSE(empty->textColor().isValid());
    // Tolerant flags: numbers and numeric strings count.
    const auto tolerant = OVSourceParameter::initWithInfo(
        {{QStringLiteral("isMute"), 1}, {QStringLiteral("isEffect"), QStringLiteral("YES")},
         {QStringLiteral("isSupportHue"), QStringLiteral("0")}});
    // 1 and "YES" count as true. "0" is a non-empty string but counts as false, so the text is
    // interpreted and not merely tested for presence.
    EXPECT_TRUE(tolerant->isMute());
    EXPECT_TRUE(tolerant->isEffect());
    EXPECT_FALSE(tolerant->isSupportHue());
}

TEST(SourceParameter, FileRoundTripWithPythonTypes)
{
    QTemporaryDir dir;
    auto p = OVSourceParameter::init();
    p->setHue(0.1);
    p->setSaturation(-0.5);
    p->setLightness(0.25);
    p->setBrightness(1);
    p->setContrast(2);
    p->setFilterType(7);
    p->setAnchorPoint(QPointF(10.5, -3));
    // Assigning through the reference replaces the whole list. The extra "curve" key is not one
    // the helpers make; it stands for entries that must be passed on untouched.
    p->positionArray() = {
        QVariantMap{{kTime, 0.0}, {kPoint, QPointF(0, 0)}, {QStringLiteral("curve"), QStringLiteral("ease")}},
        pointKey(2.0, QPointF(100, 50.25))};
    p->anchorPointArray().append(pointKey(1.0, QPointF(1, 2)));
    p->scaleArray().append(pointKey(1.0, QPointF(640, 360)));
    p->rotateArray().append(valueKey(1.5, 30));
    p->opacityAry().append(valueKey(0.1, 0.3));
    p->audioLevelArray().append(valueKey(4, 0.8));
    p->setIsMute(true);
    p->setIsSupportHue(false);
    p->setTextFont(QFont(QStringLiteral("Helvetica"), 30));
    p->setTextColor(QColor(255, 0, 0));
    p->setFieldColor(QColor(0, 0, 255, 68));
    p->setTextAligment(2);
    p->setThickness(1.5);
    p->setTextOpacity(0.9);
    p->setTextAttributed(3);

    const auto back = throughFile(*p, dir);
    // Adjustments are stored at float precision, so 0.1 returns as double(0.1f). -0.5 in the next
    // check is exact in float and needs no such allowance.
    EXPECT_EQ(back->hue(), double(0.1f));
    EXPECT_EQ(back->saturation(), -0.5);
    EXPECT_EQ(back->filterType(), 7);
    EXPECT_EQ(back->anchorPoint(), QPointF(10.5, -3));
    // Position keyframes survive unchanged, other keys included.
    ASSERT_EQ(back->positionArray().size(), 2);
    const QVariantMap first = back->positionArray().at(0).toMap();
    // The point is a string in the file (see "point=str" below), so the reader has to convert it.
    // toPointF alone would not tell a failed conversion from the genuine (0, 0) in this keyframe.
    EXPECT_EQ(first.value(kPoint).typeId(), QMetaType::QPointF);
    EXPECT_EQ(first.value(kPoint).toPointF(), QPointF(0, 0));
    EXPECT_EQ(first.value(QStringLiteral("curve")).toString(), QStringLiteral("ease"));
    EXPECT_EQ(back->positionArray().at(1).toMap().value(kPoint).toPointF(), QPointF(100, 50.25));
    EXPECT_EQ(back->positionArray().at(1).toMap().value(kTime).toDouble(), 2.0);
    EXPECT_EQ(back->scaleArray().at(0).toMap().value(kPoint).toPointF(), QPointF(640, 360));
    EXPECT_EQ(back->rotateArray().at(0).toMap().value(kValue).toDouble(), 30.0);
    // Keyframe times and values are narrowed to float as well: a time of 0.1 comes back slightly
    // larger, so comparing stored times for exact equality is unsafe.
    EXPECT_EQ(back->opacityAry().at(0).toMap().value(kTime).toDouble(), double(0.1f));
    EXPECT_EQ(back->opacityAry().at(0).toMap().value(kValue).toDouble(), double(0.3f));
    EXPECT_TRUE(back->isMute());
    EXPECT_FALSE(back->isSupportHue());
    EXPECT_TRUE(back->isSupportFilter());
    EXPECT_EQ(back->textFont().family(), QStringLiteral("Helvetica"));
    EXPECT_DOUBLE_EQ(back->textFont().pointSizeF(), 30);
    EXPECT_EQ(back->textColor(), QColor(255, 0, 0));
    EXPECT_EQ(back->fieldColor(), QColor(0, 0, 255, 68));
    EXPECT_FALSE(back->outlineColor().isValid());
    EXPECT_EQ(back->textAligment(), 2u);
    EXPECT_EQ(back->thickness(), 1.5);
    EXPECT_EQ(back->textOpacity(), double(0.9f));
    EXPECT_EQ(back->textAttributed(), 3);

    const QString path = dir.filePath(QStringLiteral("types.plist"));
    ASSERT_TRUE(platform::PropertyList::writeFile(path, p->parameterInfo()));
    // plistTypes gives one "path=type" line per entry, with Python's type names. This checks the
    // file as another reader sees it, which the round trip above cannot show.
    const QStringList types = modeltest::plistTypes(path).split(QLatin1Char('\n'));
    // Whole numbers must keep their stored type too: the font size 30 and the audio level time 4
    // have to be written as reals, or they would be listed as int.
    for (const char *expected :
         {"hue=float", "anchorPoint=str", "filterType=int", "positionKeyFrame=list", "positionKeyFrame[0].point=str",
          "positionKeyFrame[0].time=float", "positionKeyFrame[0].curve=str", "rotateKeyFrame[0].value=float",
          "anchorPointKeyFrame[0].point=str", "scaleKeyFrame[0].point=str", "opacityKeyFrame[0].value=float",
          "audioLevelKeyFrame[0].time=float", "isSupportFilter=bool", "isMute=bool", "isEffect=bool",
          "textFontName=str", "textFontSize=float", "textColor=str", "fieldColor=str", "textAligment=int",
          "thickness=float", "textOpacity=float", "textAttributed=int"})
        EXPECT_TRUE(types.contains(QString::fromLatin1(expected))) << expected;
    // An unset colour is left out of the file entirely, which is how it comes back invalid.
    EXPECT_FALSE(types.contains(QStringLiteral("outlineColor=str")));
    // Alpha comes last: opaque red is #FF0000FF. Qt's own form with alpha puts it first and would
    // give #FFFF0000, so QColor's hex parsing cannot be used on this text directly.
    EXPECT_EQ(p->parameterInfo().value(QStringLiteral("textColor")).toString(), QStringLiteral("#FF0000FF"));
}

TEST(SourceParameter, FontRules)
{
    QTemporaryDir dir;
    // No font: no name, size 0; read back as Helvetica 18.
    const auto plain = OVSourceParameter::init();
    const QVariantMap info = plain->parameterInfo();
    EXPECT_FALSE(info.contains(QStringLiteral("textFontName")));
    EXPECT_EQ(info.value(QStringLiteral("textFontSize")).toDouble(), 0.0);
    const auto back = throughFile(*plain, dir);
    // The trip is not symmetric: a record without a font has one after being written and read.
    ASSERT_TRUE(back->hasTextFont());
    EXPECT_EQ(back->textFont().family(), QStringLiteral("Helvetica"));
    EXPECT_EQ(back->textFont().pointSizeF(), 18.0);

    struct Row {
        QVariant name;
        QVariant size;
        const char *family;
        double points;
    };
    // Name and size fall back together: an unknown face loses its size of 30 and becomes Helvetica
    // 18, and a size of -4 gives 18 even with a known name. The Nimbus rows need that font to be
    // installed.
    const Row rows[] = {
        {QStringLiteral("No Such Face Anywhere"), 30.0, "Helvetica", 18},
        {QStringLiteral("Helvetica"), 24.5, "Helvetica", 24.5},
        {QStringLiteral("NimbusSans-Bold"), 20.0, "Nimbus Sans", 20},   // a face name (fonts-urw-base35)
        {QStringLiteral("Nimbus Sans"), 12.0, "Nimbus Sans", 12},       // a family name
        {QStringLiteral("Helvetica"), -4.0, "Helvetica", 18},
    };
    for (const Row &row : rows) {
        const auto p = OVSourceParameter::initWithInfo(
            {{QStringLiteral("textFontName"), row.name}, {QStringLiteral("textFontSize"), row.size}});
        EXPECT_EQ(p->textFont().family(), QString::fromLatin1(row.family)) << row.name.toString().toStdString();
        EXPECT_DOUBLE_EQ(p->textFont().pointSizeF(), row.points) << row.name.toString().toStdString();
    }
    // A face name survives a write and a read.
    const auto bold = OVSourceParameter::initWithInfo(
        {{QStringLiteral("textFontName"), QStringLiteral("NimbusSans-Bold")}, {QStringLiteral("textFontSize"), 20.0}});
    // What is written is the face name, not the family "Nimbus Sans"; with the family alone the
    // bold would be lost on the next read.
    EXPECT_EQ(bold->parameterInfo().value(QStringLiteral("textFontName")).toString(), QStringLiteral("NimbusSans-Bold"));
}

// Searches around a moment: the previous and next search skip a record that is practically at that
// moment, while the current search looks for just such a record.
TEST(SourceParameter, NeighbouringKeyframes)
{
    using P = OVSourceParameter;
    const QVariantList around{valueKey(1.0, 1), valueKey(1.9995, 2), valueKey(2.0, 3)};
    // 1.9995 is only 0.0005 before 2.0 and counts as the current record, so the search passes over
    // it and returns the one at 1.0.
    EXPECT_EQ(P::previousParameterWithCurrentTime(2.0, around)->value(kValue).toInt(), 1);
    const QVariantList after{valueKey(2.0005, 1), valueKey(3.0, 2)};
    // The same tolerance the other way: 2.0005 counts as now, so the next record is the one at
    // 3.0.
    EXPECT_EQ(P::nextParameterWithCurrentTime(2.0, after)->value(kValue).toInt(), 2);
    // Never a record at -1 or below.
    const QVariantList negative{valueKey(-1, 1), valueKey(-2, 2)};
    EXPECT_FALSE(P::previousParameterWithCurrentTime(0.5, negative).has_value());
    // Negative times are not ruled out as such: -0.5 lies above the limit of -1 and is found.
    EXPECT_EQ(P::previousParameterWithCurrentTime(0.5, {valueKey(-0.5, 4)})->value(kValue).toInt(), 4);
    // Equal times: the earlier record wins.
    const QVariantList ties{valueKey(1, 1), valueKey(1, 2), valueKey(3, 3), valueKey(3, 4)};
    EXPECT_EQ(P::previousParameterWithCurrentTime(2, ties)->value(kValue).toInt(), 1);
    EXPECT_EQ(P::nextParameterWithCurrentTime(2, ties)->value(kValue).toInt(), 3);
    // With nothing on the asked side, or an empty list, the result is an empty optional, so
    // callers must test it before use.
    EXPECT_FALSE(P::nextParameterWithCurrentTime(5, ties).has_value());
    EXPECT_FALSE(P::previousParameterWithCurrentTime(0, {}).has_value());

    struct Row {
        double now;
        int found;   // value of the record found, 0 for none
    };
    const QVariantList keys{valueKey(1.26, 7), valueKey(1.31, 8)};
    // The rows agree with comparing times rounded to tenths, first match wins. 1.26 and 1.31 both
    // become 1.3, so 1.25, 1.31 and 1.34 find record 7, even though 1.31 equals the time of record
    // 8. 1.36 becomes 1.4 and finds nothing, although 1.31 is only 0.05 away.
    const Row rows[] = {{1.31, 7}, {1.36, 0}, {1.25, 7}, {1.34, 7}, {0, 0}};
    for (const Row &row : rows) {
        const auto found = P::currentParameterWithCurrentTime(row.now, keys);
        EXPECT_EQ(found ? found->value(kValue).toInt() : 0, row.found) << row.now;
    }
    // 1.04 rounds to 1.0, the second record, so the index is 1.
    EXPECT_EQ(P::currentIndexWithCurrentTime(1.04, {valueKey(0.5, 0), valueKey(1.0, 1)}), 1);
}

TEST(SourceParameter, CopyIsDeep)
{
    auto p = OVSourceParameter::init();
    p->rotateArray().append(valueKey(1, 10));
    p->positionArray().append(pointKey(1, QPointF(1, 1)));
    p->setTextColor(QColor(1, 2, 3));
    p->setIsMute(true);
    p->setIsSupportFilter(false);
    p->setTextAttributed(9);
    const auto copy = p->copy();
    // Comparing the dictionaries covers each stored field at once, including the colour, the flags
    // and the keyframe lists.
    EXPECT_EQ(copy->parameterInfo(), p->parameterInfo());
    QVariantMap changed = copy->rotateArray()[0].toMap();
    changed.insert(kValue, 99);
    // toMap returned a copy, so the changed keyframe has to be written back into the list to take
    // effect.
    copy->rotateArray()[0] = changed;
    EXPECT_EQ(p->rotateArray().at(0).toMap().value(kValue).toInt(), 10);
    // Clearing goes further than editing an element: if the lists were shared, the original would
    // lose its keyframes too.
    copy->clearKeyFrames();
    EXPECT_TRUE(copy->positionArray().isEmpty());
    EXPECT_EQ(p->positionArray().size(), 1);
    EXPECT_EQ(p->rotateArray().size(), 1);
}

TEST(SourceParameter, KeyFrameListsByName)
{
    auto p = OVSourceParameter::init();
    struct Row {
        const char *name;
        QVariantList &list;
    };
    // These names are a separate set from the keys in the file: "Rotation" leads to the list
    // stored as rotateKeyFrame. Each row holds a reference to the list itself, so addresses can be
    // compared.
    const Row rows[] = {{"Anchor", p->anchorPointArray()}, {"Position", p->positionArray()},
                        {"Rotation", p->rotateArray()},   {"Scale", p->scaleArray()},
                        {"Opacity", p->opacityAry()},     {"AudioLevel", p->audioLevelArray()}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The live list itself: an edit through the name shows in the record.
        QVariantList *list = p->keyFramesWithName(QString::fromLatin1(row.name));
        // Fatal on purpose, because the pointer is used on the next line and an unknown name gives
        // null.
        ASSERT_EQ(list, &row.list);
        list->append(valueKey(1, 2));
        EXPECT_EQ(row.list.size(), 1);
        // The const overload must lead to the same list, not to a copy made for reading.
        EXPECT_EQ(std::as_const(*p).keyFramesWithName(QString::fromLatin1(row.name)), &row.list);
    }
    // Row titles and other spellings are no keyframe names.
    for (const char *other : {"Anchor Points", "Audio Levels", "opacity", ""})
        EXPECT_EQ(p->keyFramesWithName(QString::fromLatin1(other)), nullptr) << other;
}

// Setters signal on each call without comparing values: red set twice counts 2, and setting mute
// to the false it already has counts 1. A slot that assigns the property again would therefore
// call itself without end.
TEST(SourceParameter, ObservablePropertiesNotifyEveryAssignment)
{
    auto p = OVSourceParameter::init();
    int colours = 0, mutes = 0;
    QObject::connect(p.get(), &OVSourceParameter::textColorChanged, [&] { ++colours; });
    QObject::connect(p.get(), &OVSourceParameter::isMuteChanged, [&] { ++mutes; });
    p->setTextColor(Qt::red);
    p->setTextColor(Qt::red);
    p->setIsMute(false);
    EXPECT_EQ(colours, 2);
    EXPECT_EQ(mutes, 1);
}

TEST(SourceParameter, DamagedFileEntriesAreSkipped)
{
    // Damage is handled entry by entry and the rest of the record stays usable, in contrast to the
    // drag record, which is refused as a whole.
    const auto p = OVSourceParameter::initWithInfo({
        {QStringLiteral("positionKeyFrame"), QVariantList{QStringLiteral("junk"), 5, pointKey(1, {})}},
        {QStringLiteral("rotateKeyFrame"), QStringLiteral("not a list")},
        {QStringLiteral("hue"), QStringLiteral("0.5abc")},
        {QStringLiteral("textColor"), QStringLiteral("#XYZ")},
        {QStringLiteral("anchorPoint"), 12},
    });
    // The string and the number are dropped from the list; the keyframe with a default point is
    // kept, since (0, 0) is a valid position.
    EXPECT_EQ(p->positionArray().size(), 1);
    EXPECT_TRUE(p->rotateArray().isEmpty());
    // The leading number of the text is used: "0.5abc" reads as 0.5.
    EXPECT_EQ(p->hue(), 0.5);
    EXPECT_FALSE(p->textColor().isValid());
    // An entry of the wrong type falls back to the origin, just as the malformed colour above
    // falls back to an invalid one.
    EXPECT_EQ(p->anchorPoint(), QPointF());
}

} // namespace
