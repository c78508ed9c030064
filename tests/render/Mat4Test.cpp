/*
 * Checks Mat4's storage layout, the order in which products apply, and the constructors for
 * translation, scaling, rotation, orthographic and perspective projection, and look-at views. Each
 * check pushes hand-picked points through transformPoint and compares them with values worked out
 * from the matrix definitions. expectNear compares vectors component by component within a small
 * tolerance, because trigonometry and division leave rounding error.
 */
#include <gtest/gtest.h>

#include "engine/render/Mat4.h"

using namespace vm;

namespace {

void expectNear(Vec3 got, Vec3 want, float eps = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

}  // namespace

// Column-major storage puts row r, column c at m[c*4 + r], so at(0, 3) and m[12] both read the x
// translation, and m[3] is the bottom entry of the first column.
TEST(Mat4, StoresColumnMajorWithTranslationInTheLastColumn) {
    Mat4 t = Mat4::translation(3, 4, 5);
    EXPECT_EQ(t.m[12], 3);
    EXPECT_EQ(t.m[13], 4);
    EXPECT_EQ(t.m[14], 5);
    EXPECT_EQ(t.at(0, 3), 3);
    EXPECT_EQ(t.m[3], 0);
}

TEST(Mat4, ProductAppliesTheRightFactorFirst) {
    Mat4 scaleThenMove = Mat4::translation(10, 0, 0) * Mat4::scaling(2, 3, 1);
    Mat4 moveThenScale = Mat4::scaling(2, 3, 1) * Mat4::translation(10, 0, 0);
    // Scale first: (1, 1) becomes (2, 3), then the move gives (12, 3). Move first: (11, 1), then
    // the scale gives (22, 3).
    expectNear(scaleThenMove.transformPoint({1, 1, 0}), {12, 3, 0});
    expectNear(moveThenScale.transformPoint({1, 1, 0}), {22, 3, 0});
}

TEST(Mat4, ProductOfGeneralMatricesMatchesHandComputedEntries) {
    Mat4 a, b;
    // Filling m in order stores the values column by column, which is why row 0 of a reads every
    // fourth value.
    for (int i = 0; i < 16; ++i) {
        a.m[i] = float(i + 1);
        b.m[i] = float(16 - i);
    }
    Mat4 p = a * b;
    // Row 0 of a is (1, 5, 9, 13); column 0 of b is (16, 15, 14, 13).
    EXPECT_EQ(p.at(0, 0), 1 * 16 + 5 * 15 + 9 * 14 + 13 * 13);
    // Row 2 of a is (3, 7, 11, 15); column 3 of b is (4, 3, 2, 1).
    EXPECT_EQ(p.at(2, 3), 3 * 4 + 7 * 3 + 11 * 2 + 15 * 1);
    // Multiplying by the identity on either side returns a unchanged, which checks that the
    // product does not transpose or mix up entries.
    EXPECT_EQ(Mat4::identity() * a, a);
    EXPECT_EQ(a * Mat4::identity(), a);
}

TEST(Mat4, RotationZTurnsCounterClockwise) {
    // A quarter turn about z takes the x axis onto the y axis.
    expectNear(Mat4::rotationZ(3.14159265f / 2).transformPoint({1, 0, 0}), {0, 1, 0});
}

TEST(Mat4, OrthographicMapsTheScreenOntoTheUnitCube) {
    Mat4 o = Mat4::orthographic(0, 160, 0, 144, -1024, 1024);
    // x and y map linearly from [0, 160] and [0, 144] onto [-1, 1]. z is scaled by 1/1024 and
    // flipped, so z = 1024 lands at -1 and z = -1024 lands at 1.
    struct Case { Vec3 in, out; } cases[] = {
        {{0, 0, 0}, {-1, -1, 0}},
        {{160, 144, 0}, {1, 1, 0}},
        {{80, 72, 0}, {0, 0, 0}},
        {{0, 144, 1024}, {-1, 1, -1}},
        {{160, 0, -1024}, {1, -1, 1}},
    };
    for (const Case& c : cases) expectNear(o.transformPoint(c.in), c.out);
    // The x scale is 2 / (right - left) = 2/160.
    EXPECT_FLOAT_EQ(o.m[0], 2.0f / 160);
    EXPECT_FLOAT_EQ(o.m[15], 1);
}

TEST(Mat4, PerspectiveMapsNearAndFarPlanesToDepthLimits) {
    // A 90 degree field of view gives f = 1/tan(45°) = 1, so m[5] = 1 and m[0] = f / aspect = 0.5.
    // m[11] = -1 copies -z into w, and m[15] = 0.
    Mat4 p = Mat4::perspective(90, 2, 1, 100);
    EXPECT_NEAR(p.m[0], 0.5f, 1e-6f);
    EXPECT_NEAR(p.m[5], 1.0f, 1e-6f);
    EXPECT_EQ(p.m[11], -1);
    EXPECT_EQ(p.m[15], 0);
    // After the divide by w, the near plane at distance 1 maps to depth -1 and the far plane at
    // distance 100 maps to depth 1.
    expectNear(p.transformPoint({0, 0, -1}), {0, 0, -1});
    expectNear(p.transformPoint({0, 0, -100}), {0, 0, 1});
    // At 90 degrees the top edge of the near plane is as far up as it is away.
    expectNear(p.transformPoint({0, 1, -1}), {0, 1, -1});
}

TEST(Mat4, LookAtMovesTheEyeToTheOriginLookingDownMinusZ) {
    // The eye sits 100 above the target on the z axis, so the target ends up 100 units down -z and
    // offsets in x and y carry over unchanged.
    Mat4 v = Mat4::lookAt({80, 72, 100}, {80, 72, 0}, {0, 1, 0});
    expectNear(v.transformPoint({80, 72, 0}), {0, 0, -100});
    expectNear(v.transformPoint({90, 72, 0}), {10, 0, -100});
    expectNear(v.transformPoint({80, 82, 0}), {0, 10, -100});
}

TEST(Mat4, DirectorStylePerspectiveShowsTheWholeScreenAtDepthZero) {
    // The 3D projection puts the eye where a 60-degree view just spans the
    // screen height, so screen corners land on the corners of clip space.
    float w = 160, h = 144, zEye = h / 1.1566f;
    // The far plane at 2·zEye keeps the screen plane at z = 0 inside the depth range. The corners
    // are checked against a looser 2e-3 tolerance instead of expectNear's 1e-4.
    Mat4 pv = Mat4::perspective(60, w / h, 0.1f, 2 * zEye) *
              Mat4::lookAt({w / 2, h / 2, zEye}, {w / 2, h / 2, 0}, {0, 1, 0});
    Vec3 lowLeft = pv.transformPoint({0, 0, 0});
    Vec3 highRight = pv.transformPoint({w, h, 0});
    EXPECT_NEAR(lowLeft.x, -1, 2e-3f);
    EXPECT_NEAR(lowLeft.y, -1, 2e-3f);
    EXPECT_NEAR(highRight.x, 1, 2e-3f);
    EXPECT_NEAR(highRight.y, 1, 2e-3f);
}
