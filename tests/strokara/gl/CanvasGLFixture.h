#pragma once
// A canvas context with its four targets for the OpenGL tests, current on
// the test thread, the resources pointing at the source tree's resources.

#include "strokara/gl/ESContext.h"
#include "strokara/gl/GLFunctions.h"
#include "strokara/gl/ResourceLocator.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <memory>

namespace strokara::test {

class CanvasGLFixture : public testing::Test {
protected:
    void createContext(QSizeF size)
    {
        ResourceLocator::setRootDirectory(quiblet::test::sourcePath(QStringLiteral("resources")));
        context = std::make_unique<ESContext>();
        ASSERT_TRUE(context->isValid()) << "no OpenGL 3.2 core context (run under xvfb-run on Mesa)";
        ASSERT_TRUE(context->createBufferWithSize(size));
        ASSERT_TRUE(context->changeToCurrentContext());
        gl = currentGL();
        ASSERT_NE(gl, nullptr);
    }
    void TearDown() override
    {
        context.reset();
        ResourceLocator::setRootDirectory(QString());
    }
    // The display buffer's pixel at canvas (x, y), as 0xAABBGGRR bytes R, G, B, A.
    std::array<uint8_t, 4> displayPixel(int x, int y)
    {
        std::array<uint8_t, 4> rgba{};
        context->readData(rgba.data(), QRectF(x, y, 1, 1));
        return rgba;
    }

    std::unique_ptr<ESContext> context;
    QOpenGLFunctions_3_2_Core *gl = nullptr;
};

} // namespace strokara::test
