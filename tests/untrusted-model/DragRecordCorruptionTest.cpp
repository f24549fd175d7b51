// Damaged and forged source drag records: every truncation and seeded bit
// flips of a record of each kind of source, and records whose archived
// values are replaced by hostile ones, under AddressSanitizer and
// UndefinedBehaviorSanitizer. Only whole records of this process read.

#include "tests/model/ModelTestSupport.h"

#include "app/model/sources/OVAudioSource.h"
#include "app/model/sources/OVImageSource.h"
#include "app/model/sources/OVTextSource.h"
#include "app/model/sources/OVVideoSource.h"
#include "app/model/sources/SourceDragRecord.h"
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// Builds four source objects, turns each into a drag record's bytes, and feeds altered copies of
// those bytes back to the reader. SetUp installs fake media services before it makes the sources,
// and requires each untouched record to read back, so a later refusal comes from the alteration.
// One test damages raw bytes; the other takes the property list apart, swaps values and writes it
// out again. TearDown drops the shared fake so it does not outlive the test.
class DragRecordCorruption : public testing::Test {
protected:
    void SetUp() override
    {
        SourceMediaServices::setShared(std::make_unique<modeltest::FakeMedia>());
        // A video, a picture, a sound and a text.
        const std::shared_ptr<OVSource> sources[] = {OVVideoSource::init(), OVImageSource::init(), OVAudioSource::init(),
                                                     OVTextSource::init()};
        for (const auto &source : sources) {
            source->setTagName(QStringLiteral("S"));
            source->setStartTime(1.5);
            source->setDuration(2.25);
            source->setTrimLocation(0.5);
            records.push_back(SourceDragRecord::dataWithSource(*source));
            ASSERT_TRUE(SourceDragRecord::sourceWithData(records.back()));
        }
    }
    void TearDown() override { SourceMediaServices::setShared(nullptr); }

    std::vector<QByteArray> records;
};

} // namespace

TEST_F(DragRecordCorruption, TruncationsAndBitFlipsNeverReadPastTheRecord)
{
    std::mt19937 random(39);
    for (const QByteArray &record : records) {
        // The step grows with the length: each cut up to 400 bytes is tried, then every second one
        // from 400, every third from about 800, which bounds the reads for a long record.
        for (qsizetype n = 0; n < record.size(); n += 1 + n / 400) {
            // Only a cut after the record's closing tag keeps it (the
            // platform's reader forgives a missing "</plist>").
            if (SourceDragRecord::sourceWithData(record.left(n))) {
                EXPECT_GE(n, record.lastIndexOf("</dict>") + 7);
            }
        }
        std::uniform_int_distribution<qsizetype> at(0, record.size() - 1);
        for (int i = 0; i < 100; ++i) {
            QByteArray bytes = record;
            bytes[at(random)] ^= char(1 << (i % 8));
            // The result is ignored because a flip may leave a readable record; the test asks only
            // that the read ends without a memory or arithmetic error.
            SourceDragRecord::sourceWithData(bytes);
        }
    }
}

TEST_F(DragRecordCorruption, HostileArchivedValuesAreReadSafely)
{
    const QVariant hostile[] = {
        QVariant(std::nan("")), QVariant(std::numeric_limits<double>::infinity()), QVariant(-1e308),
        QVariant(std::numeric_limits<qint64>::min()), QVariant::fromValue<qulonglong>(~0ULL), QVariant(QString()),
        QVariant(QStringLiteral("{{nan, 1e999}, {-1, x}}")), QVariant(QVariantList{QVariantMap{}}),
        QVariant(QVariantMap{{QStringLiteral("k"), QVariantList{}}}), QVariant(QByteArray("\xff\x00", 2)),
        QVariant(false),
    };
    int read = 0;
    for (const QByteArray &bytes : records) {
        const QVariantMap record = platform::PropertyList::readData(bytes).toMap();
        const QVariantMap archived = record.value(QStringLiteral("source")).toMap();
        // An empty map would skip the loop below and let the test pass without trying anything.
        ASSERT_FALSE(archived.isEmpty());
        for (auto it = archived.cbegin(); it != archived.cend(); ++it) {
            for (const QVariant &value : hostile) {
                // One key is changed at a time in a fresh copy, so the other values stay valid and
                // the reader can get as far as the changed one.
                QVariantMap changed = archived;
                changed.insert(it.key(), value);
                QVariantMap forged = record;
                forged.insert(QStringLiteral("source"), changed);
                read += SourceDragRecord::sourceWithData(platform::PropertyList::xmlData(forged)) ? 1 : 0;
            }
        }
        // Another class name or a missing or extra part is refused.
        for (const char *key : {"class", "format", "version", "process", "source"}) {
            // For "source" the string replaces a whole map, so this also covers a part of the
            // wrong type.
            QVariantMap forged = record;
            forged.insert(QString::fromLatin1(key), QStringLiteral("Other"));
            EXPECT_FALSE(SourceDragRecord::sourceWithData(platform::PropertyList::xmlData(forged))) << key;
            forged = record;
            forged.remove(QString::fromLatin1(key));
            EXPECT_FALSE(SourceDragRecord::sourceWithData(platform::PropertyList::xmlData(forged))) << key;
        }
        QVariantMap extra = record;
        extra.insert(QStringLiteral("extra"), 1);
        EXPECT_FALSE(SourceDragRecord::sourceWithData(platform::PropertyList::xmlData(extra)));
    }
    // At least one forged record must be accepted; if all were refused, the hostile values might
    // never have reached the code that restores a source.
    EXPECT_GT(read, 0);
}
