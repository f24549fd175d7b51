// Damaged brush files: every truncation and many bit flips and forged
// lengths of a brush file holding each kind of record are read and applied
// under AddressSanitizer and UndefinedBehaviorSanitizer.

#include "tests/strokara/cpu/FakeBrushTarget.h"

#include "strokara/brush/BrushParameterValue.h"
#include "strokara/brush/OVBrushInfo.h"
#include "strokara/brush/OVBrushManager.h"
#include "strokara/canvas/ImageOperations.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

namespace strokara {
namespace {

// All records share one method name, so they differ only in id, value and type.
QVariantMap param(uint32_t id, const QVariant &value, uint32_t type)
{
    return OVBrushManager::paramWithID(id, QStringLiteral("setSomething:"), value, type);
}

// One brush with every value type, tip pictures and text.
QByteArray sampleFile(const QString &path)
{
    QImage tip(2, 2, QImage::Format_RGBA8888_Premultiplied);
    tip.fill(qRgba(0, 0, 0, 128));
    const QByteArray png = UIImagePNGRepresentation(tip);
    // The mix matters more than the values: numbers, flags, a colour, text beyond ASCII and
    // pictures. One entry has an invalid QVariant, so a record without a value is covered too.
    const QVariantList params{
        param(0x200A, 0, 0x1004),
        param(0x2001, png, 0x100A),
        param(0x2002, 12.0f, 0x1005),
        param(0x1003, QColor(Qt::red), 0x1007),
        param(0x400A, true, 0x1001),
        param(0x9006, QStringLiteral("void main() { /* 中 */ }"), 0x1009),
        param(0x3001, true, 0x1001),
        param(0x3003, 7, 0x1004),
        param(0x3102, 0.5f, 0x1005),
        param(0x5004, 2.5, 0x1006),
        param(0x8003, QStringLiteral("c"), 0x1008),
        param(0x8004, 1, 0x1002),
        param(0x800F, QVariant(), 0x100A),
        param(0x400B, png, 0x100A),
    };
    // EXPECT is used because ASSERT returns without a value, which a function returning QByteArray
    // does not allow.
    EXPECT_TRUE(OVBrushManager::saveParams(params, 100, QStringLiteral("Sample"), path));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

class BrushFileCorruption : public ::testing::Test {
protected:
    // Writes the sample and reads it back undamaged. The full record count comes from that
    // reading, so the sample can gain records without a number here having to change.
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("brush_parameters.obr"));
        original = sampleFile(path);
        // A very short sample would make the sweeps below pass while testing next to nothing.
        ASSERT_GT(original.size(), 500);
        const auto brushes = OVBrushManager::brushesWithOBRPath(path);
        ASSERT_TRUE(brushes && brushes->size() == 1);
        fullCount = OVBrushInfo(brushes->first().toMap()).brushParams().params().size();
    }

    // Reads and applies the bytes; returns the entries of every brush read.
    qsizetype readAndApply(const QByteArray &bytes, bool apply = true)
    {
        {
            // The inner block closes the file, which flushes it, before the manager opens the same
            // path.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
                ADD_FAILURE() << "cannot write the damaged file";
                return 0;
            }
        }
        int32_t version = 0;
        const auto brushes = OVBrushManager::brushesWithOBRPath(path, &version);
        // Damage must lead to a shorter or empty list, not to a missing one, as long as the file
        // can be opened.
        EXPECT_TRUE(brushes.has_value());
        if (!brushes)
            return 0;
        qsizetype entries = 0;
        for (const QVariant &brush : *brushes) {
            const OVBrushInfo info(brush.toMap());
            entries += info.brushParams().params().size();
            // Every accessor copes with whatever the file held.
            const OVBrush params = info.brushParams();
            (void)params.textureImages();
            (void)params.radiusControl();
            (void)params.renderColor();
            (void)params.slTextureImage();
            (void)params.trackNum();
            (void)params.blendFragmentShaderString();
        }
        // Each record takes at least 28 bytes and each brush 32.
        EXPECT_LE(entries * 28 + brushes->size() * 32, qMax<qsizetype>(bytes.size() - 12, 0) + 28 * brushes->size());
        // Applying is optional for the caller, and it is tried only if at least one brush was
        // read. In that case resetDrawView has to succeed.
        if (apply && !brushes->isEmpty()) {
            test::FakeBrushTarget target;
            EXPECT_TRUE(OVBrushManager::resetDrawView(&target, path) || brushes->isEmpty());
        }
        return entries;
    }

    // The directory and the file in it are removed when the fixture is destroyed, so each test
    // starts with its own copy.
    QTemporaryDir dir;
    QString path;
    QByteArray original;
    qsizetype fullCount = 0;
};

// The prefix grows by one byte at a time. A longer prefix may never yield fewer records, and the
// whole file must yield them all, so a cut costs only the records it reaches.
TEST_F(BrushFileCorruption, EveryTruncationKeepsTheCompleteRecords)
{
    qsizetype previous = 0;
    for (qsizetype length = 0; length <= original.size(); ++length) {
        // Every length is read, but only each seventh is also applied to a target.
        const qsizetype entries = readAndApply(original.left(length), length % 7 == 0);
        ASSERT_GE(entries, previous) << length;
        ASSERT_LE(entries, fullCount) << length;
        previous = entries;
    }
    EXPECT_EQ(previous, fullCount);
}

// The count of surviving records is not predicted here. A round passes if the checks inside
// readAndApply hold and the sanitizers stay silent.
TEST_F(BrushFileCorruption, BitFlips)
{
    // A fixed seed repeats the same damage on each run, so a failing round can be found again.
    std::mt19937 random(20261216);
    std::uniform_int_distribution<qsizetype> offset(0, original.size() - 1);
    std::uniform_int_distribution<int> bit(0, 7);
    std::uniform_int_distribution<int> flips(1, 4);
    for (int round = 0; round < 1200; ++round) {
        QByteArray bytes = original;
        // One to four flips per round. Two may hit the same bit and cancel each other out.
        for (int n = flips(random); n > 0; --n)
            bytes[offset(random)] ^= char(1 << bit(random));
        readAndApply(bytes, round % 3 == 0);
    }
}

TEST_F(BrushFileCorruption, ForgedLengthsAndCounts)
{
    // As signed 32-bit numbers these are the largest value, the smallest, -1, a small plausible
    // length and zero.
    const quint32 forged[] = {0x7fffffffu, 0x80000000u, 0xffffffffu, 40u, 0u};
    // Every byte offset is tried, aligned or not, so the test need not know where the lengths and
    // counts lie.
    for (qsizetype at = 0; at + 4 <= original.size(); ++at) {
        for (const quint32 value : forged) {
            QByteArray bytes = original;
            // The lowest byte goes first: 0x80000000 is written as 00 00 00 80.
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = char(value >> (8 * i));
            readAndApply(bytes, false);
        }
    }
}

} // namespace
} // namespace strokara
