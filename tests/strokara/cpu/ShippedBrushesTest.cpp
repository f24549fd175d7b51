// The brushes and tip pictures the application ships in its resources.

#include "tests/strokara/cpu/FakeBrushTarget.h"

#include "platform/foundation/StandardFolders.h"
#include "strokara/brush/OVBrushInfo.h"
#include "strokara/brush/OVBrushManager.h"

#include <gtest/gtest.h>

namespace strokara {
namespace {

// Loads five shipped brush files and two shipped tip pictures through the application's resource
// path and compares them with fixed expectations, so a missing or changed resource shows up here.
// A brush file takes two routes: it is parsed into a list and read as an OVBrushInfo, then applied
// to a FakeBrushTarget with resetDrawView. The tip pictures are sampled at a few pixels to check
// their falloff.
QString resource(const char *name) { return platform::StandardFolders::resourcePath(QString::fromUtf8(name)); }

TEST(ShippedBrushes, EachFolderHoldsOneBrushThatApplies)
{
    struct Case {
        const char *folder;
        const char *name;
        int32_t blendType;
        int32_t textureType;
    };
    const Case cases[] = {
        {"brush02", "Pencil", 1, 1}, {"pen", "Pen", 1, 1}, {"brush01", "Ink", 1, 0},
        {"brush03", "Marker", 1, 3}, {"eraser", "Eraser", 5, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        const QString path = resource("BrushConfig/") + QLatin1String(c.folder) + QStringLiteral("/brush_parameters.obr");
        int32_t version = 0;
        const auto brushes = OVBrushManager::brushesWithOBRPath(path, &version);
        ASSERT_TRUE(brushes.has_value());
        ASSERT_EQ(brushes->size(), 1);
        EXPECT_EQ(version, 200);
        const OVBrushInfo info(brushes->first().toMap());
        EXPECT_EQ(info.brushName(), QLatin1String(c.name));
        EXPECT_EQ(info.brushParams().blendType(), c.blendType);
        EXPECT_FALSE(info.brushParams().renderColor().isValid());

        test::FakeBrushTarget target;
        // The brush files carry no valid render colour, so applying one must leave the target's
        // colour alone. Magenta is set beforehand to make an overwrite visible.
        target.setRenderColor(Qt::magenta);
        ASSERT_TRUE(OVBrushManager::resetDrawView(&target, path));
        EXPECT_EQ(target.blendType(), c.blendType);
        EXPECT_EQ(target.textureType(), c.textureType);
        EXPECT_EQ(target.maxRadius(), 1.0f);
        EXPECT_EQ(target.maxFlow(), 1.0f);
        EXPECT_EQ(target.renderColor(), QColor(Qt::magenta));
        // Ink is the row with texture type 0, and it must bring exactly one picture along.
        if (c.textureType == 0) {
            EXPECT_EQ(target.textureImages().size(), 1);
        }
    }
}

TEST(ShippedBrushes, SoftRoundTipPictures)
{
    for (const char *name : {"Texture.bundle/PS_brush_11.png", "Texture.bundle/柔角 30 1.png"}) {
        SCOPED_TRACE(name);
        const QImage tip(resource(name));
        ASSERT_FALSE(tip.isNull());
        EXPECT_EQ(tip.width(), tip.height());
        // The second sample, at c + c / 2, lies halfway from the centre to the right edge: a tip
        // 200 pixels wide is read at 100 and at 150.
        const int c = tip.width() / 2;
        // Opaque in the middle, fading outwards, clear in the corners.
        EXPECT_GT(qAlpha(tip.pixel(c, c)), 240);
        EXPECT_GT(qAlpha(tip.pixel(c, c)), qAlpha(tip.pixel(c + c / 2, c)));
        EXPECT_GT(qAlpha(tip.pixel(c + c / 2, c)), 0);
        EXPECT_EQ(qAlpha(tip.pixel(0, 0)), 0);
    }
}

} // namespace
} // namespace strokara
