// Brush-tip textures: power-of-two sizes, the atlas layout and its
// coordinate records, raw-pixel orientation, checked on the texels.

#include "tests/strokara/gl/CanvasGLFixture.h"

#include "strokara/gl/TextureObject.h"

#include <vector>

namespace {

using strokara::TextureObject;
using strokara::test::CanvasGLFixture;

// Fills every pixel with one colour in the premultiplied RGBA layout, so opaque colours can be
// compared with the texels byte for byte.
QImage solid(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(color);
    return image;
}

// Top half red, bottom half blue, so orientation shows.
QImage topRedBottomBlue(int width, int height)
{
    // The picture starts blue, then the first height / 2 rows are overwritten. Row 0 of a QImage
    // is its top row, the opposite of GL's row order.
    QImage image = solid(width, height, Qt::blue);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgba(255, 0, 0, 255));
    return image;
}

class TextureObjectTest : public CanvasGLFixture {
protected:
    // Textures need a GL context, so it is made before each test body runs. The tests read
    // textures directly, and the canvas can stay tiny.
    void SetUp() override { createContext(QSizeF(8, 8)); }

    // Level 0 of the texture, rows bottom (v = 0) first, 0xRRGGBBAA per texel.
    std::vector<uint32_t> texels(const TextureObject &texture)
    {
        // The cast to size_t comes first, so the whole product is worked out in that type and not
        // in int.
        const QSize size = texture.pixSize();
        std::vector<uint8_t> bytes(size_t(size.width()) * size.height() * 4);
        gl->glBindTexture(GL_TEXTURE_2D, texture.textureID());
        // The buffer has no room for row padding, so the rows must be packed tightly.
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        // The bytes are joined by shifting, which makes the result independent of the machine's
        // byte order: opaque red is 0xff0000ff everywhere.
        std::vector<uint32_t> result(bytes.size() / 4);
        for (size_t i = 0; i < result.size(); ++i)
            result[i] = uint32_t(bytes[4 * i]) << 24 | uint32_t(bytes[4 * i + 1]) << 16 |
                        uint32_t(bytes[4 * i + 2]) << 8 | bytes[4 * i + 3];
        return result;
    }
};

// Each side is rounded up on its own to a power of two and capped at 2048. So 300 x 200 gives 512
// x 256, 3000 is cut to 2048, and sides that are already powers of two, such as 64 or 1, stay.
TEST_F(TextureObjectTest, SinglePicturesGetPowerOfTwoSidesUpTo2048)
{
    struct Row {
        QSize picture, texture;
    };
    for (const Row &row : {Row{{300, 200}, {512, 256}}, Row{{3000, 100}, {2048, 128}}, Row{{64, 64}, {64, 64}},
                           Row{{1, 5}, {1, 8}}}) {
        auto texture = TextureObject::initWithImage(solid(row.picture.width(), row.picture.height(), Qt::red));
        EXPECT_EQ(texture->pixSize(), row.texture) << row.picture.width() << "x" << row.picture.height();
        EXPECT_TRUE(texture->didInit());
        EXPECT_TRUE(texture->isEnabled());
        EXPECT_EQ(texture->vertiesCount(), 1u);
        // The quality type is the longer side of the texture, not of the picture: 512 for the 300
        // x 200 picture.
        EXPECT_EQ(texture->qualityType(), unsigned(std::max(row.texture.width(), row.texture.height())));
    }
}

// The 6 x 4 picture leaves two columns of the 8 x 4 texture unused. The record must therefore stop
// at u = 6 / 8 = 0.75, or the brush would sample the empty part.
TEST_F(TextureObjectTest, APictureStandsUprightAtTheTopLeft)
{
    auto texture = TextureObject::initWithImage(topRedBottomBlue(6, 4));
    ASSERT_EQ(texture->pixSize(), QSize(8, 4));
    const std::vector<uint32_t> t = texels(*texture);
    // Rows count from the bottom, so row 3 is the top one.
    const auto at = [&](int x, int row) { return t[size_t(row) * 8 + x]; };
    EXPECT_EQ(at(0, 3), 0xff0000ffu) << "the picture's top is the texture's top (larger v)";
    EXPECT_EQ(at(5, 2), 0xff0000ffu);
    EXPECT_EQ(at(0, 0), 0x0000ffffu);
    EXPECT_EQ(at(6, 0), 0u) << "right of the picture stays transparent";
    // Five (u, v) pairs: bottom left, top left, top right, bottom right, and bottom left again to
    // close the outline.
    const TextureObject::Record expected = {0, 0, 0, 1, 0.75f, 1, 0.75f, 0, 0, 0};
    EXPECT_EQ(texture->verties(), expected);
}

// Three pictures need a 2 x 2 grid, so each cell of the 256 texture is 128 wide. A picture keeps
// to the top left of its cell, and its record covers only the part it fills.
TEST_F(TextureObjectTest, ThreePicturesFillThreeOfFourCells)
{
    // One picture fills its cell, one is smaller than its cell, and one is wider than its cell.
    const QList<QImage> pictures = {solid(128, 128, Qt::red), topRedBottomBlue(64, 64), solid(200, 50, Qt::green)};
    auto texture = TextureObject::initWithImages(pictures, 256);
    ASSERT_EQ(texture->pixSize(), QSize(256, 256));
    // The count is that of the cells, including the empty one, and not that of the pictures.
    EXPECT_EQ(texture->vertiesCount(), 4u);
    const std::vector<uint32_t> t = texels(*texture);
    const auto at = [&](int x, int row) { return t[size_t(row) * 256 + x]; };
    // Cell 0 at the top left (GL rows 128-255), cell 1 top right, cell 2 bottom left.
    EXPECT_EQ(at(10, 200), 0xff0000ffu);
    // Picture 1 covers rows 192 to 255: red from 224 up, blue below that.
    EXPECT_EQ(at(130, 250), 0xff0000ffu); // picture 1's top half, upright
    EXPECT_EQ(at(130, 200), 0x0000ffffu);
    EXPECT_EQ(at(130, 150), 0u);          // below picture 1 inside its cell
    EXPECT_EQ(at(100, 120), 0x00ff00ffu); // picture 2 squeezed to 128 x 50
    // The last column and lowest row of picture 2: 128 - 50 = 78.
    EXPECT_EQ(at(127, 78), 0x00ff00ffu);
    EXPECT_EQ(at(10, 70), 0u);
    EXPECT_EQ(at(200, 60), 0u) << "the fourth cell stays transparent";

    // Cell 1 starts at u = 128 / 256. The picture's 64 texels add 0.25 to the right and reach down
    // from v = 1 to 0.75.
    const TextureObject::Record cell1 = {0.5f, 0.75f, 0.5f, 1, 0.75f, 1, 0.75f, 0.75f, 0.5f, 0.75f};
    EXPECT_EQ(texture->vertiesOfTextureIndex(1), cell1);
    const float vB = 78.0f / 256, vT = 128.0f / 256;
    const TextureObject::Record cell2 = {0, vB, 0, vT, 0.5f, vT, 0.5f, vB, 0, vB};
    EXPECT_EQ(texture->vertiesOfTextureIndex(2), cell2);
    // An index past the last cell falls back to cell 0. Wrapping round by four would give cell 1
    // instead.
    EXPECT_EQ(texture->vertiesOfTextureIndex(5), texture->vertiesOfTextureIndex(0));
    // Index 3 is a real cell without a picture, so it gives an all-zero record and not the
    // fallback.
    EXPECT_EQ(texture->vertiesOfTextureIndex(3), TextureObject::Record{});
}

// Five pictures no longer fit in four cells, so the grid grows to 4 x 4. A null picture still
// takes up its cell, which keeps the indices of the later pictures in step with the list.
TEST_F(TextureObjectTest, AtlasCellCountsAndNullPicturesAreSkipped)
{
    QList<QImage> pictures;
    for (int i = 0; i < 5; ++i) pictures.append(solid(10, 10, Qt::red));
    pictures[1] = QImage();
    auto texture = TextureObject::initWithImages(pictures, 512);
    EXPECT_EQ(texture->vertiesCount(), 16u);
    EXPECT_EQ(texture->vertiesOfTextureIndex(1), TextureObject::Record{});
    EXPECT_NE(texture->vertiesOfTextureIndex(4), TextureObject::Record{});
    EXPECT_EQ(TextureObject::initWithImages(pictures.mid(0, 1), 64)->vertiesCount(), 1u);
}

// The source starts with its top row, but GL takes the first uploaded row as the bottom, so the
// rows have to be reversed on the way in.
TEST_F(TextureObjectTest, RawPixelsAreTurnedUpright)
{
    // 3 x 2 pixels, rows top first: top row red, bottom row blue.
    const uint8_t pixels[] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                              0,   0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    auto texture = TextureObject::initWithData(pixels, QSizeF(3, 2));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixSize(), QSize(4, 2));
    const std::vector<uint32_t> t = texels(*texture);
    EXPECT_EQ(t[0], 0x0000ffffu) << "texture row 0 is the source's last row";
    // Each texture row is four texels wide, so t[4] begins the upper row and t[3] is the padding
    // right of the three pixels.
    EXPECT_EQ(t[4], 0xff0000ffu);
    EXPECT_EQ(t[3], 0u);
    const TextureObject::Record expected = {0, 0, 0, 1, 0.75f, 1, 0.75f, 0, 0, 0};
    EXPECT_EQ(texture->verties(), expected);

    // A null pointer, a zero side or a negative side gives no texture at all.
    EXPECT_EQ(TextureObject::initWithData(nullptr, QSizeF(3, 2)), nullptr);
    EXPECT_EQ(TextureObject::initWithData(pixels, QSizeF(0, 2)), nullptr);
    EXPECT_EQ(TextureObject::initWithData(pixels, QSizeF(3, -1)), nullptr);
}

// A square of side 1 << 22 at four bytes per texel would take 2^46 bytes. The request must fail
// with a message and a null result, not with an exception.
TEST_F(TextureObjectTest, UnallocatableBufferReportsAndGivesNone)
{
    // Capturing ends before the first check, so that the test framework's own failure text is not
    // swallowed.
    testing::internal::CaptureStdout();
    auto texture = TextureObject::initWithQualityType(1u << 22);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(texture, nullptr);
    // rfind with position 0 can only match at the start, so this tests the prefix. The text
    // between the brackets is left open.
    EXPECT_EQ(out.rfind("创建数据失败(", 0), 0u) << out;
    EXPECT_NE(out.find(")!\n"), std::string::npos);

    // A texture made from a size alone starts out disabled. It counts as initialised once pictures
    // have been loaded into it.
    auto persistent = TextureObject::initWithQualityType(64);
    ASSERT_NE(persistent, nullptr);
    EXPECT_FALSE(persistent->isEnabled());
    EXPECT_TRUE(persistent->loadTextureWithImages({solid(8, 8, Qt::red)}));
    EXPECT_TRUE(persistent->didInit());
}

TEST_F(TextureObjectTest, UseBindsOnTheGivenUnitAndDestroyDeletes)
{
    auto texture = TextureObject::initWithImage(solid(4, 4, Qt::red));
    // A unit other than 0 is used, because unit 0 is active by default and would prove nothing.
    EXPECT_TRUE(texture->useAtPosition(GL_TEXTURE5));
    GLint unit = 0, bound = 0;
    gl->glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    // This query answers for the active unit only, so it shows the right binding because
    // useAtPosition leaves its unit active.
    gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLenum(unit), GLenum(GL_TEXTURE5));
    EXPECT_EQ(GLuint(bound), texture->textureID());
    // The name is saved first, since destroying the texture resets its own id to 0 and GL could no
    // longer be asked about it.
    const GLuint name = texture->textureID();
    texture->destoryTexture();
    EXPECT_EQ(texture->textureID(), 0u);
    EXPECT_FALSE(gl->glIsTexture(name));
    // Using a destroyed texture is refused with false.
    EXPECT_FALSE(texture->use());
}

} // namespace
