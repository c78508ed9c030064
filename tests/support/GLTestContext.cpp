/*
 * Sets up one hidden SDL window with a GL context for drawing tests and keeps it for the whole
 * process. make() runs createContext on its first call only, keeping success in ready and the
 * reason for a failure in failure, which error() returns. GLTest calls make() in each SetUp, then
 * forgets the GL state cache and resets counters before setting the 2D projection, so no test
 * inherits cached state from an earlier one. keepFrameOfFailure saves a captured frame only when
 * the running test has already failed.
 */
#include "tests/support/GLTestContext.h"

#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/platform/FileSystem.h"
#include "engine/platform/GLContextAttributes.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Mat4.h"
#include "engine/render/MatrixStack.h"

namespace vm::test {

namespace {

// Empty until createContext fails; it is set at most once and never cleared.
std::string failure;
bool ready = false;

bool createContext() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        failure = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    requestGLContextAttributes();
    SDL_Window* window = SDL_CreateWindow("tests", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          GLTestContext::PixelWidth, GLTestContext::PixelHeight,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        failure = std::string("window: ") + SDL_GetError();
        return false;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        failure = std::string("GL context: ") + SDL_GetError();
        return false;
    }
    glewExperimental = GL_TRUE;
    // glewExperimental asks GLEW to load entry points even when the driver's extension list leaves
    // them out.
    GLenum glew = glewInit();
    // GLEW may report "no GLX display" under some setups yet load everything.
    if (glew != GLEW_OK && !glCreateProgram) {
        failure = std::string("GLEW: ") + reinterpret_cast<const char*>(glewGetErrorString(glew));
        return false;
    }
    if (!GLEW_VERSION_2_0) {
        failure = "OpenGL 2.0 is not available";
        return false;
    }
    // The window and context live until the process ends.
    return true;
}

}  // namespace

bool GLTestContext::make() {
    // A failed attempt is not retried: later calls return the same false and error() keeps the
    // same reason.
    static bool attempted = false;
    if (!attempted) {
        attempted = true;
        ready = createContext();
    }
    return ready;
}

const std::string& GLTestContext::error() { return failure; }

void GLTestContext::setUp2DProjection() {
    glViewport(0, 0, PixelWidth, PixelHeight);
    glDisable(GL_DEPTH_TEST);
    gl::matrixMode(gl::Projection);
    gl::loadIdentity();
    // 160×144 points over 320×288 pixels, so one point covers 2×2 pixels.
    gl::multMatrix(Mat4::orthographic(0, PointWidth, 0, PointHeight, -1024, 1024));
    gl::matrixMode(gl::ModelView);
    gl::loadIdentity();
    gl::setProjectionDirty();
    gl::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void GLTestContext::clear() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

FrameCapture GLTestContext::read() {
    glFinish();
    return FrameCapture::readBackBuffer(PixelWidth, PixelHeight);
}

void keepFrameOfFailure(const FrameCapture& frame) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Nothing is written when no test is running, the test has not failed, or the frame is empty
    // (width 0).
    if (!test || !::testing::Test::HasFailure() || frame.width == 0) return;
    const std::string folder = MURK_FAILED_PICTURES_DIR;
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised names carry slashes.
    for (char& c : name)
        if (c == '/') c = '_';
    std::string error;
    if (!os::makeFolders(folder) || !frame.writePng(folder + "/" + name + ".png", error))
        std::fprintf(stderr, "cannot keep the failing frame in %s: %s\n", folder.c_str(), error.c_str());
}

void GLTest::SetUp() {
    PoolTest::SetUp();
    ASSERT_TRUE(GLTestContext::make()) << GLTestContext::error();
    // ASSERT_TRUE ends SetUp on failure, so the calls below only run with a current context.
    gl::invalidateStateCache();
    gl::resetStateCacheCounters();
    gl::resetDrawCalls();
    GLTestContext::setUp2DProjection();
}

void GLTest::TearDown() {
    PoolTest::TearDown();
    gl::invalidateStateCache();
}

}  // namespace vm::test
