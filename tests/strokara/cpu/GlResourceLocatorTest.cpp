// Resource names resolve below one root folder that tests can move.

#include "strokara/gl/ESShaderTools.h"
#include "strokara/gl/ResourceLocator.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using strokara::ESShaderTools;
using strokara::ResourceLocator;

// The root folder is process-wide state in ResourceLocator, so each test points it at its own
// temporary directory and puts it back afterwards. TearDown runs before m_dir is destroyed, which
// means the root never names a deleted folder.
class ResourceRoot : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs against an unusable
        // folder.
        ASSERT_TRUE(m_dir.isValid());
        ResourceLocator::setRootDirectory(m_dir.path());
    }
    void TearDown() override { ResourceLocator::setRootDirectory(QString()); }
    void write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        // QFile::open does not create folders, so the parent of a name such as
        // "Shaders.bundle/a.fsh" must exist first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir m_dir;
};

TEST_F(ResourceRoot, FindsNamesWithFoldersSpacesAndNonAsciiCharacters)
{
    const QString name = QStringLiteral("Texture.bundle/柔角 30 1.png");
    write(name, "tip");
    const QString path = ResourceLocator::pathForResource(name);
    EXPECT_EQ(path, QDir::cleanPath(m_dir.path()) + QStringLiteral("/Texture.bundle/柔角 30 1.png"));
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(ResourceRoot, NamesThatLeaveTheRootAreRefused)
{
    // The second name goes down one folder and up two, ending one level above the root, so it is
    // refused like a plain "../".
    for (const char *name : {"../escape.vsh", "Shaders.bundle/../../escape.vsh", "/etc/passwd", "..", ""})
        EXPECT_TRUE(ResourceLocator::pathForResource(QString::fromUtf8(name)).isEmpty()) << name;
    // One folder down and one up stays at the root, so ".." alone is no reason to refuse. The file
    // is never written: a path is returned without it existing.
    EXPECT_FALSE(ResourceLocator::pathForResource(QStringLiteral("Shaders.bundle/../x.vsh")).isEmpty());
}

TEST_F(ResourceRoot, ShaderTextsAreReadAsUtf8AndMissingOnesAreNull)
{
    write(QStringLiteral("Shaders.bundle/a.fsh"), "// é\nvoid main() {}\n");
    write(QStringLiteral("Shaders.bundle/empty.fsh"), "");
    EXPECT_EQ(ESShaderTools::readFile(QStringLiteral("Shaders.bundle/a.fsh")),
              QString::fromUtf8("// é\nvoid main() {}\n"));
    EXPECT_TRUE(ESShaderTools::readFile(QStringLiteral("Shaders.bundle/missing.fsh")).isNull());
    const QString empty = ESShaderTools::readFile(QStringLiteral("Shaders.bundle/empty.fsh"));
    // Null means the file is missing and empty means it was read but holds nothing, so callers can
    // tell the two apart.
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
}

TEST(ShaderText, BoolTypeSpelledTheCWayBecomesGlslBool)
{
    EXPECT_EQ(ESShaderTools::replacingBoolType(QStringLiteral("uniform _Bool a; _Bool b = _Bool(1);")),
              QStringLiteral("uniform bool a; bool b = bool(1);"));
    EXPECT_TRUE(ESShaderTools::replacingBoolType(QString()).isNull());
}

} // namespace
