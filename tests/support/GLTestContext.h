#pragma once

#include <string>

#include "engine/render/FrameCapture.h"
#include "tests/support/PoolTest.h"

namespace vm::test {

// A hidden 320×288 SDL window with an OpenGL 2.1 compatibility context and
// GLEW loaded, for tests that draw and read pixels back. Made once per test
// program on first use and kept current until the program exits.
//
//   ASSERT_TRUE(GLTestContext::make()) << GLTestContext::error();
//   GLTestContext::setUp2DProjection();     // 160×144 points on 320×288 pixels
//   ... draw ...
//   FrameCapture frame = GLTestContext::read();
class GLTestContext {
public:
    static constexpr int PixelWidth = 320;
    static constexpr int PixelHeight = 288;
    static constexpr float PointWidth = 160;
    static constexpr float PointHeight = 144;

    // True once a context is current; on failure error() says why.
    static bool make();
    static const std::string& error();
    // Viewport over the whole window, an orthographic projection of the
    // 160×144 design size (depth -1024..1024) and an identity model-view,
    // set through the matrix stacks; blending on with (ONE, ONE_MINUS_SRC_ALPHA).
    static void setUp2DProjection();
    // Clears the colour buffer to opaque black.
    static void clear();
    // The back buffer, top row first.
    static FrameCapture read();
};

// Saves frame as FAILED/SUITE.TEST.png when the running test has failed,
// for a look at what it drew. FAILED is tests/failed-pictures in the build
// tree, never the working folder: a run from the source tree leaves it clean.
//
//   void TearDown() override { keepFrameOfFailure(frame); GLTest::TearDown(); }
void keepFrameOfFailure(const FrameCapture& frame);

// Fixture for tests that draw: a current context, a forgotten state cache
// (so every cached call reaches GL once), zeroed counters and fresh matrix
// stacks with the 2D projection.
struct GLTest : PoolTest {
    void SetUp() override;
    void TearDown() override;
};

}  // namespace vm::test
