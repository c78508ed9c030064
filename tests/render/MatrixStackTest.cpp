/*
 * Tests the gl matrix-stack functions. There are three stacks, one per matrix mode, and each
 * starts as a single identity entry with room for 30. Push, pop, load, multiply and translate act
 * on the top of whichever stack the current mode selects. Every test starts and ends with
 * gl::freeAll, so the stacks and the mode are fresh each time, and top reads a stack's top through
 * gl::getMatrix.
 */
#include <gtest/gtest.h>

#include "engine/render/MatrixStack.h"

using namespace vm;

namespace {

struct MatrixStackTest : ::testing::Test {
    // Freeing the stacks on both sides keeps one test's pushes and mode changes from reaching the
    // next test.
    void SetUp() override { gl::freeAll(); }
    void TearDown() override { gl::freeAll(); }
};

Mat4 top(uint32_t mode) {
    Mat4 m;
    gl::getMatrix(mode, &m);
    return m;
}

}  // namespace

TEST_F(MatrixStackTest, StartsWithOneIdentityPerStackInModelViewMode) {
    EXPECT_EQ(gl::currentMatrixMode(), gl::ModelView);
    for (uint32_t mode : {gl::ModelView, gl::Projection, gl::Texture}) {
        EXPECT_EQ(gl::matrixStack(mode).count(), 1u);
        EXPECT_EQ(gl::matrixStack(mode).capacity(), 30u);
        EXPECT_EQ(top(mode), Mat4::identity());
    }
}

TEST_F(MatrixStackTest, PushCopiesTheTopAndPopRestoresIt) {
    gl::translate(5, 6, 0);
    Mat4 before = top(gl::ModelView);
    gl::pushMatrix();
    // A push copies the current top, so the new top equals the old one until something changes it.
    EXPECT_EQ(top(gl::ModelView), before);
    gl::multMatrix(Mat4::scaling(2, 2, 1));
    EXPECT_NE(top(gl::ModelView), before);
    gl::popMatrix();
    EXPECT_EQ(top(gl::ModelView), before);
}

TEST_F(MatrixStackTest, PopNeverRemovesTheBaseEntry) {
    gl::translate(1, 2, 3);
    // Both pops find only the base entry and are ignored, so the translation stored in the base
    // survives.
    gl::popMatrix();
    gl::popMatrix();
    EXPECT_EQ(gl::matrixStack(gl::ModelView).count(), 1u);
    EXPECT_EQ(top(gl::ModelView), Mat4::translation(1, 2, 3));
}

TEST_F(MatrixStackTest, MultMatrixAndTranslateComposeOnTheRight) {
    // top × m: the newest transform acts first on points, as a node's local
    // transform must act before its parent's.
    gl::multMatrix(Mat4::scaling(2, 2, 1));
    gl::translate(10, 0, 0);
    // The translate acts first: (1, 1) becomes (11, 1), and then the scale by 2 gives (22, 2).
    Vec3 p = top(gl::ModelView).transformPoint({1, 1, 0});
    EXPECT_FLOAT_EQ(p.x, 22);
    EXPECT_FLOAT_EQ(p.y, 2);
}

TEST_F(MatrixStackTest, ThirtiethPushGrowsByFiftyAndKeepsEveryEntry) {
    // 29 pushes plus the base entry fill the stack to its capacity of 30, and entry i holds a
    // translation by i.
    for (int i = 1; i <= 29; ++i) {
        gl::pushMatrix();
        gl::loadMatrix(Mat4::translation(float(i), 0, 0));
    }
    // s refers to the stack object itself, so counts and entries read after the push show the
    // grown storage.
    const MatrixStack& s = gl::matrixStack(gl::ModelView);
    EXPECT_EQ(s.count(), 30u);
    EXPECT_EQ(s.capacity(), 30u);
    gl::pushMatrix();
    EXPECT_EQ(s.count(), 31u);
    // The thirtieth push finds the stack full and grows it by 50, from 30 to 80.
    EXPECT_EQ(s.capacity(), 80u);
    EXPECT_EQ(s.at(0), Mat4::identity());
    for (uint32_t i = 1; i < 30; ++i) EXPECT_EQ(s.at(i), Mat4::translation(float(i), 0, 0)) << i;
    // The push copied the top, so the new top repeats translation 29.
    EXPECT_EQ(s.top(), Mat4::translation(29, 0, 0));
    // Thirty pops bring the count back to 1, leaving only the identity base.
    for (int i = 0; i < 30; ++i) gl::popMatrix();
    EXPECT_EQ(top(gl::ModelView), Mat4::identity());
}

TEST_F(MatrixStackTest, ModesSelectIndependentStacks) {
    gl::matrixMode(gl::Projection);
    gl::loadMatrix(Mat4::orthographic(0, 160, 0, 144, -1024, 1024));
    gl::pushMatrix();
    gl::matrixMode(gl::ModelView);
    gl::translate(3, 0, 0);
    EXPECT_EQ(gl::matrixStack(gl::Projection).count(), 2u);
    EXPECT_EQ(gl::matrixStack(gl::ModelView).count(), 1u);
    EXPECT_EQ(top(gl::Projection), Mat4::orthographic(0, 160, 0, 144, -1024, 1024));
    EXPECT_EQ(top(gl::ModelView), Mat4::translation(3, 0, 0));
    EXPECT_EQ(top(gl::Texture), Mat4::identity());
    // An unknown mode is ignored and the current mode stays ModelView.
    gl::matrixMode(0x1234);  // not a matrix mode
    EXPECT_EQ(gl::currentMatrixMode(), gl::ModelView);
}

TEST_F(MatrixStackTest, FreeAllRebuildsFreshStacksOnNextUse) {
    gl::matrixMode(gl::Texture);
    gl::translate(1, 1, 1);
    gl::pushMatrix();
    gl::freeAll();
    // freeAll also puts the current mode back to ModelView.
    EXPECT_EQ(gl::currentMatrixMode(), gl::ModelView);
    EXPECT_EQ(gl::matrixStack(gl::Texture).count(), 1u);
    EXPECT_EQ(top(gl::Texture), Mat4::identity());
}
