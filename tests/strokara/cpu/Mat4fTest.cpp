// The exported matrix functions against GLM, whose defaults are the same
// conventions (column-major, right-handed, clip depth -1..1).

#include "strokara/gl/Mat4f.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using Matrix = std::array<float, 16>;

// Both sides are column-major, so index i names the same element in each; 12 to 14 hold a
// translation. The tolerance is absolute up to magnitude 1 and relative beyond it: an expected 100
// allows a difference of 0.001.
void expectSameMatrix(const Matrix &ours, const glm::mat4 &theirs, const char *what)
{
    const float *expected = glm::value_ptr(theirs);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(ours[size_t(i)], expected[i], 1e-5f * std::max(1.0f, std::fabs(expected[i])))
            << what << " element " << i;
}

// The point is a column vector on the right, so in a product of matrices the rightmost one acts on
// it first.
glm::vec4 transformPoint(const Matrix &m, glm::vec4 point) { return glm::make_mat4(m.data()) * point; }

TEST(Mat4f, LoadFunctionsMatchGlm)
{
    // The array starts uninitialised and is reused, so every load function is expected to write
    // all sixteen elements and not just the ones it changes.
    Matrix m;
    mat4f_LoadIdentity(m.data());
    expectSameMatrix(m, glm::mat4(1.0f), "identity");

    // Three different factors, one of them negative, expose swapped axes and lost signs.
    const float scale[3] = {2.0f, -3.0f, 0.5f};
    mat4f_LoadScale(scale, m.data());
    expectSameMatrix(m, glm::scale(glm::mat4(1.0f), glm::vec3(2.0f, -3.0f, 0.5f)), "scale");

    const float translation[3] = {4.0f, -5.5f, 6.25f};
    mat4f_LoadTranslation(translation, m.data());
    expectSameMatrix(m, glm::translate(glm::mat4(1.0f), glm::vec3(4.0f, -5.5f, 6.25f)), "translation");

    // Angles are in radians. At 1.5707964, a quarter turn, the cosine is almost zero, which is
    // where the absolute part of the tolerance matters.
    for (const float angle : {0.0f, 0.3f, 1.5707964f, -2.2f, 3.7f}) {
        mat4f_LoadXRotation(angle, m.data());
        expectSameMatrix(m, glm::rotate(glm::mat4(1.0f), angle, glm::vec3(1, 0, 0)), "x rotation");
        mat4f_LoadYRotation(angle, m.data());
        expectSameMatrix(m, glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0, 1, 0)), "y rotation");
        mat4f_LoadZRotation(angle, m.data());
        expectSameMatrix(m, glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0, 0, 1)), "z rotation");
    }
}

TEST(Mat4f, ProjectionsMatchGlm)
{
    struct Perspective {
        float fov, aspect, zNear, zFar;
    };
    // The field of view is the vertical one, in radians. The last case combines a wide angle with
    // a far-to-near ratio of 500000.
    for (const Perspective &p : {Perspective{0.8f, 1.5f, 0.1f, 100.0f}, Perspective{1.2f, 0.75f, 1.0f, 10.0f},
                                 Perspective{2.5f, 16.0f / 9.0f, 0.01f, 5000.0f}}) {
        Matrix m;
        mat4f_LoadPerspective(p.fov, p.aspect, p.zNear, p.zFar, m.data());
        expectSameMatrix(m, glm::perspective(p.fov, p.aspect, p.zNear, p.zFar), "perspective");
    }
    struct Ortho {
        float left, right, bottom, top, zNear, zFar;
    };
    // Bounds may run backwards: the first case has y growing downwards and the last mirrors both x
    // and y. The function must keep the given order and not sort the bounds.
    for (const Ortho &o : {Ortho{0, 1920, 1080, 0, -1, 1}, Ortho{-3, 5, -2, 7, 0.5f, 20},
                           Ortho{10, -10, 4, -4, -100, 100}}) {
        Matrix m;
        mat4f_LoadOrtho(o.left, o.right, o.bottom, o.top, o.zNear, o.zFar, m.data());
        expectSameMatrix(m, glm::ortho(o.left, o.right, o.bottom, o.top, o.zNear, o.zFar), "ortho");
    }
}

TEST(Mat4f, MultiplyMatchesGlmAndMayWriteOverAnInput)
{
    Matrix a, b, product;
    const float axis[3] = {1.0f, 2.0f, 3.0f};
    mat4f_LoadTranslation(axis, a.data());
    mat4f_LoadZRotation(0.7f, b.data());
    Matrix rotationThenTranslation;
    // Matrix products do not commute, so computing both orders catches swapped operands. In a x b
    // the translation column stays (1, 2, 3), while in b x a it is turned by 0.7 radians.
    mat4f_MultiplyMat4f(b.data(), a.data(), rotationThenTranslation.data());
    mat4f_MultiplyMat4f(a.data(), b.data(), product.data());
    expectSameMatrix(product, glm::make_mat4(a.data()) * glm::make_mat4(b.data()), "a x b");
    expectSameMatrix(rotationThenTranslation, glm::make_mat4(b.data()) * glm::make_mat4(a.data()), "b x a");

    // The output is also the left input, so writing elements before all inputs are read would
    // corrupt later sums. This comes last because it destroys a; product already holds the
    // expected values.
    mat4f_MultiplyMat4f(a.data(), b.data(), a.data());
    for (size_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(a[i], product[i]) << i;
}

TEST(Mat4f, TranslationTimesScaleAndScreenOrtho)
{
    Matrix translation, scale, product;
    const float t[3] = {1, 2, 3}, s[3] = {2, 2, 2};
    mat4f_LoadTranslation(t, translation.data());
    mat4f_LoadScale(s, scale.data());
    // The scale acts first: (1, 1, 1) becomes (2, 2, 2) and then moves to (3, 4, 5). The opposite
    // order would give (4, 6, 8).
    mat4f_MultiplyMat4f(translation.data(), scale.data(), product.data());
    const glm::vec4 moved = transformPoint(product, glm::vec4(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(moved.x, 3.0f);
    EXPECT_FLOAT_EQ(moved.y, 4.0f);
    EXPECT_FLOAT_EQ(moved.z, 5.0f);

    Matrix ortho;
    const float width = 640.0f, height = 480.0f;
    // Passing the height as bottom and 0 as top puts the origin at the upper left, so pixel y = 0
    // maps to clip y = 1 and y = 480 maps to -1.
    mat4f_LoadOrtho(0, width, height, 0, -1, 1, ortho.data());
    const glm::vec4 topLeft = transformPoint(ortho, glm::vec4(0, 0, 0, 1));
    const glm::vec4 bottomRight = transformPoint(ortho, glm::vec4(width, height, 0, 1));
    EXPECT_FLOAT_EQ(topLeft.x, -1.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.x, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.y, -1.0f);
}

} // namespace
