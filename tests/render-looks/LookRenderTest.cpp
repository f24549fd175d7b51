/*
 * Renders small pictures through the look pipeline and checks the resulting pixels. Most tests
 * give GPUFilterManager the ramp picture and compare the result with the input, with a lookup done
 * on the CPU, or with what a view received. Others check state that outlives one call: the picture
 * a manager holds until cleanImage(), and the decoded lookup pictures. The last fixture swaps the
 * process-wide resource folder and message handler, and must put both back.
 */
#include "app/render/gpu/GPUFilterManager.h"
#include "app/render/gpu/LookCatalog.h"
#include "app/render/gpu/LookResources.h"
#include "app/render/gpu/PixovaLookupLook.h"

#include "platform/foundation/StandardFolders.h"
#include "tests/platform/gpu/GpuTestSupport.h"
#include "tests/render-looks/LookTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::gpu;
using looks::test::ClipSettings;
using looks::test::clipWith;
using looks::test::largestDifference;
using looks::test::rampPicture;

namespace {

// Any pixel that is not black counts, grey and white included. A black, fully transparent or null
// picture gives false, which is how a failed render shows.
bool hasColour(const QImage &image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < rgba.height(); ++y)
        for (int x = 0; x < rgba.width(); ++x)
            if (qRed(rgba.pixel(x, y)) + qGreen(rgba.pixel(x, y)) + qBlue(rgba.pixel(x, y)) > 0) return true;
    return false;
}

class EveryLook : public ::testing::TestWithParam<int> {};

TEST_P(EveryLook, RendersWithoutAView)
{
    GPUFilterManager manager;
    const QImage result = manager.setupWithImage(rampPicture(), GetParam(), clipWith({}));
    EXPECT_EQ(result.size(), QSize(32, 32));
    EXPECT_TRUE(hasColour(result));
    // The first picture belongs to rendering into a view, so a manager without one has none.
    EXPECT_FALSE(manager.firstPicture());
}

TEST_P(EveryLook, RendersIntoAView)
{
    auto view = std::make_shared<test::ContextTarget>();
    GPUFilterManager manager(view);
    const QImage result = manager.setupWithImage(rampPicture(), GetParam(), clipWith({}));
    EXPECT_EQ(result.size(), QSize(32, 32));
    // The returned image and the view are separate outputs; a correct return value alone would not
    // prove that the view was drawn.
    EXPECT_GE(view->frameCount(), 1);
    const QImage shown = view->image();
    EXPECT_EQ(shown.size(), QSize(32, 32));
    EXPECT_TRUE(hasColour(shown));
}

std::string typeName(const ::testing::TestParamInfo<int> &type)
{
    return type.param < 0 ? std::string("Minus1") : std::to_string(type.param);
}

// Range excludes its end, so this runs -1 to 21: the looks 1 to 20 and the neutral types around
// them.
INSTANTIATE_TEST_SUITE_P(AllTypes, EveryLook, ::testing::Range(-1, 22), typeName);

TEST(LookupLook, IdentityTableReturnsItsInput)
{
    const auto look = PixovaLookupLook::create(QStringLiteral("lookup_Identity.png"));
    ASSERT_TRUE(look);
    const QImage out = test::renderThrough(rampPicture(), {look});
    // One step is allowed for rounding between 8-bit values and the table's levels.
    EXPECT_LE(largestDifference(out, rampPicture()), 1);
}

class LookupOnGpuAndCpu : public ::testing::TestWithParam<int> {};

TEST_P(LookupOnGpuAndCpu, Agree)
{
    const int type = GetParam();
    GPUFilterManager manager;
    const QImage gpu = manager.setupWithImage(rampPicture(), type, nullptr);
    const QImage cpu = looks::test::applyLookupOnCpu(rampPicture(), LookResources::picture(LookCatalog::lookupPicture(type)));
    // Two steps allow for different interpolation precision on the GPU and the CPU. The next check
    // demands more than 8 steps from the input, so a lookup that did nothing cannot pass.
    EXPECT_LE(largestDifference(gpu, cpu), 2) << LookCatalog::name(type).toStdString();
    EXPECT_GT(largestDifference(gpu, rampPicture()), 8) << "the look changes the picture";
}

// Types 11 to 20, as the end of the range is excluded.
INSTANTIATE_TEST_SUITE_P(LookupTypes, LookupOnGpuAndCpu, ::testing::Range(11, 21));

TEST(AlphaCrop, OutsideTheRectangleIsTransparent)
{
    ClipSettings settings;
    settings.cropType = 1;
    settings.cropRect = QRectF(0.1, 0.2, 0.5, 0.5);
    GPUFilterManager manager;
    const QImage out = manager.setupWithImage(rampPicture(), 0, clipWith(settings));
    ASSERT_EQ(out.size(), QSize(32, 32));
    const QImage in = rampPicture();
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // A fragment is evaluated at its pixel centre, hence the half. For a width of 32,
            // columns 3 (0.109) to 18 (0.578) are inside, while 2 (0.078) and 19 (0.609) are
            // outside; the rows inside are 6 to 21.
            const double u = (x + 0.5) / 32, v = (y + 0.5) / 32;
            const bool inside = u >= 0.1 && u <= 0.6 && v >= 0.2 && v <= 0.7;
            const QColor got = out.pixelColor(x, y);
            if (inside) {
                EXPECT_LE(std::abs(got.red() - in.pixelColor(x, y).red()), 1) << x << "," << y;
                EXPECT_EQ(got.alpha(), 255) << x << "," << y;
            } else {
                EXPECT_EQ(got.alpha(), 0) << x << "," << y;
            }
        }
    }
}

TEST(HeldImage, LaterPictureSetupsShowItUnfiltered)
{
    auto view = std::make_shared<test::ContextTarget>();
    GPUFilterManager manager(view);
    // With a view attached, this first result is held by the manager and decides what the
    // following setup returns.
    const QImage grey = manager.setupWithImage(rampPicture(), 3, nullptr);
    ASSERT_FALSE(grey.isNull());
    QImage other(32, 32, QImage::Format_RGBA8888_Premultiplied);
    other.fill(QColor(200, 10, 10));
    // Neither the new picture nor the new type is used while a result is held, so the comparison
    // is exact.
    EXPECT_EQ(manager.setupWithImage(other, 0, nullptr), grey);
    EXPECT_LE(largestDifference(view->image(), grey), 1);
    // Releases the held result; the same call as before now renders the red picture.
    manager.cleanImage();
    EXPECT_LE(largestDifference(manager.setupWithImage(other, 0, nullptr), other), 1);
}

TEST(LookPictures, AreDecodedOncePerPath)
{
    const QImage first = LookResources::picture(QStringLiteral("lookup_Kyoto.png"));
    ASSERT_FALSE(first.isNull());
    // Equal cache keys mean that both images share the same data, which a comparison of pixels
    // could not show.
    EXPECT_EQ(LookResources::picture(QStringLiteral("lookup_Kyoto.png")).cacheKey(), first.cacheKey());
}

// Resources pointed at a folder with the stock shaders only.
class MissingLookResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Read before the folder is redirected, since the link below has to point at the real
        // shaders.
        const QString real = platform::StandardFolders::resourcesDirectory();
        ASSERT_TRUE(QDir().mkpath(m_folder.filePath(QStringLiteral("shaders"))));
        // With the stock shaders linked the pipeline can still render, so what fails is limited to
        // the looks' own shaders and pictures.
        ASSERT_TRUE(QFile::link(real + QStringLiteral("/shaders/gpu"), m_folder.filePath(QStringLiteral("shaders/gpu"))));
        platform::StandardFolders::setResourcesDirectory(m_folder.path());
        s_warnings = 0;
        // Qt takes a plain function pointer here, so the lambda cannot capture anything and the
        // counter has to be static.
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &) {
            if (type == QtWarningMsg && QByteArray(context.category) == "quiblet.render.looks") ++s_warnings;
        });
    }
    void TearDown() override
    {
        // The handler is global to the process; left in place it would go on counting during later
        // tests.
        qInstallMessageHandler(m_previous);
        platform::StandardFolders::setResourcesDirectory(QString());
    }

    static inline int s_warnings = 0;
    QTemporaryDir m_folder;
    QtMessageHandler m_previous = nullptr;
};

TEST_F(MissingLookResources, GiveTheClipWithoutTheLookAndALoggedError)
{
    // These types cover one shader, a chain ending in a blend, two shaders in a row, and a lookup
    // picture. The counter is reset for each type, so every one must log its own warning.
    for (int type : {1, 6, 8, 16}) {
        s_warnings = 0;
        GPUFilterManager manager;
        const QImage out = manager.setupWithImage(rampPicture(), type, nullptr);
        EXPECT_LE(largestDifference(out, rampPicture()), 1) << type;
        EXPECT_GE(s_warnings, 1) << type;
    }
    // The alpha crop depends on a look resource as well; without it the whole picture is shown,
    // not a cropped or empty one.
    ClipSettings settings;
    settings.cropType = 1;
    settings.cropRect = QRectF(0.1, 0.2, 0.5, 0.5);
    GPUFilterManager manager;
    EXPECT_LE(largestDifference(manager.setupWithImage(rampPicture(), 0, clipWith(settings)), rampPicture()), 1);
}

} // namespace
