/*
 * Tests EGLView's static helpers (the GL version check, window centring and framebuffer-function
 * binding). It also tests viewport, design-resolution and view-name arithmetic on windowless
 * PlainView objects, and the shared test view's real window, GL viewport and scissor. Tests that
 * call testView share one hidden 320x288 window with a 160x144 frame at zoom 2, so any change a
 * test makes to the shared view or the director is undone before it ends.
 */
#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/Director.h"
#include "engine/platform/EGLView.h"
#include "tests/support/TestView.h"

using namespace vm;

namespace {

using test::PlainView;

struct Box {
    int x, y, w, h;
};

}  // namespace

// Anything below 1.5 is rejected, and "1.49" counts as below it, so the minor is not read as the
// number 49. A two-digit major such as "10.0" passes. Empty strings, null, and strings that start
// with "OpenGL ES" are all rejected.
TEST(EGLView, GLVersionCheckNeedsOnePointFive) {
    const struct {
        const char* version;
        bool supported;
    } cases[] = {
        {"1.4", false},        {"1.4.0 Build 7.14", false}, {"1.49", false},        {"1.5", true},
        {"1.5.0 NVIDIA", true}, {"2.1 Mesa 22.3.6", true},  {"4.5 (Compatibility Profile) Mesa", true},
        {"10.0", true},        {"", false},                 {"OpenGL ES 3.2", false}, {nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EGLView::isGLVersionSupported(c.version), c.supported) << (c.version ? c.version : "(null)");
    }
}

// x is area.x + (area.width - width) / 2, truncated, and y works the same way. For 1280 and 326
// that is 954 / 2 = 477; for 1024 and 317 it is 707 / 2 = 353; with a 30-pixel top panel it is 30
// + 706 / 2 = 383. A negative offset gives the area's origin instead.
TEST(EGLView, CentringRule) {
    const struct {
        EGLView::IntRect area;
        int width, height;
        int x, y;
    } cases[] = {
        {{0, 0, 1280, 1024}, 326, 317, 477, 353},
        {{0, 0, 1281, 1024}, 326, 317, 477, 353},   // halves truncate
        {{0, 30, 1280, 994}, 320, 288, 480, 383},   // a panel along the top
        {{0, 0, 300, 200}, 320, 288, 0, 0},         // larger than the area
        {{100, 50, 200, 100}, 400, 300, 100, 50},   // not positive: the area's edge
        {{0, 0, 320, 288}, 320, 288, 0, 0},
    };
    for (const auto& c : cases) {
        int x = -1, y = -1;
        EGLView::centeredPosition(c.area, c.width, c.height, x, y);
        EXPECT_EQ(x, c.x) << c.area.x << "," << c.area.width << " " << c.width;
        EXPECT_EQ(y, c.y) << c.area.y << "," << c.area.height << " " << c.height;
    }
}

TEST(EGLView, ViewportArithmeticTruncatesEachValue) {
    PlainView view;
    view.setFrameSize(160, 144);
    const struct {
        float x, y, w, h, zoom;
        Box box;
    } cases[] = {
        {0, 0, 160, 144, 2, {0, 0, 320, 288}},
        {0, 0, 160, 144, 1, {0, 0, 160, 144}},
        {10.5f, 3.3f, 20.9f, 20, 2, {21, 6, 41, 40}},
        {-0.7f, 0, 1, 1, 1, {0, 0, 1, 1}},  // toward zero, not down
    };
    for (const auto& c : cases) {
        EGLViewProtocol::GLBox b = view.boxForPoints(c.x, c.y, c.w, c.h, c.zoom);
        EXPECT_EQ(b.x, c.box.x);
        EXPECT_EQ(b.y, c.box.y);
        EXPECT_EQ(b.width, c.box.w);
        EXPECT_EQ(b.height, c.box.h);
    }
}

// The frame is 480x320 and the design 240x240, so the axis scales are 2 and 4/3. NoBorder takes
// the larger scale, giving a 480x480 viewport offset by (320 - 480) / 2 = -80. ShowAll takes the
// smaller, giving 320x320 offset by 80. FixedHeight keeps the 4/3 scale and widens the design to
// 480 / (4/3) = 360. FixedWidth keeps scale 2 and shortens the design to 320 / 2 = 160.
TEST(EGLView, DesignResolutionPolicies) {
    const struct {
        int policy;
        float scaleX, scaleY;
        Rect viewport;
        Size design;
    } cases[] = {
        {EGLViewProtocol::ExactFit, 2, 320.0f / 240, Rect(0, 0, 480, 320), Size(240, 240)},
        {EGLViewProtocol::NoBorder, 2, 2, Rect(0, -80, 480, 480), Size(240, 240)},
        {EGLViewProtocol::ShowAll, 320.0f / 240, 320.0f / 240, Rect(80, 0, 320, 320), Size(240, 240)},
        {EGLViewProtocol::FixedHeight, 320.0f / 240, 320.0f / 240, Rect(0, 0, 480, 320), Size(360, 240)},
        {EGLViewProtocol::FixedWidth, 2, 2, Rect(0, 0, 480, 320), Size(240, 160)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.policy);
        PlainView view;
        view.setFrameSize(480, 320);
        view.setDesignResolution(240, 240, c.policy);
        EXPECT_FLOAT_EQ(view.getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(view.getScaleY(), c.scaleY);
        EXPECT_NEAR(view.getViewportRect().origin.x, c.viewport.origin.x, 1e-3);
        EXPECT_NEAR(view.getViewportRect().origin.y, c.viewport.origin.y, 1e-3);
        EXPECT_NEAR(view.getViewportRect().size.width, c.viewport.size.width, 1e-3);
        EXPECT_NEAR(view.getViewportRect().size.height, c.viewport.size.height, 1e-3);
        EXPECT_EQ(view.getDesignResolution(), c.design);
        EXPECT_EQ(view.getResolutionPolicy(), c.policy);
    }

    // Only the cropping policy has a visible area other than the design.
    PlainView crop;
    crop.setFrameSize(480, 320);
    crop.setDesignResolution(240, 240, EGLViewProtocol::NoBorder);
    // The visible size is the frame divided by the scale of 2, so 240x160, and its origin is
    // offset by (240 - 160) / 2 = 40 on y.
    EXPECT_EQ(crop.getVisibleSize(), Size(240, 160));
    EXPECT_EQ(crop.getVisibleOrigin(), Point(0, 40));

    // A zero width or height changes nothing.
    PlainView unchanged;
    unchanged.setFrameSize(160, 144);
    // Both calls are ignored, so the state stays as setFrameSize left it: the design equals the
    // frame, the policy is Unknown and the viewport is empty.
    unchanged.setDesignResolution(0, 100, EGLViewProtocol::ShowAll);
    unchanged.setDesignResolution(100, 0, EGLViewProtocol::ShowAll);
    EXPECT_EQ(unchanged.getDesignResolution(), Size(160, 144));
    EXPECT_EQ(unchanged.getResolutionPolicy(), EGLViewProtocol::Unknown);
    EXPECT_EQ(unchanged.getViewportRect(), Rect());
    EXPECT_EQ(unchanged.getVisibleSize(), Size(160, 144));

    // The director follows the design resolution; give it the test view's back.
    if (EGLView::exists()) Director::shared()->designResolutionChanged(EGLView::shared()->getDesignResolution());
}

// Empty and null names are ignored and keep the previous one. A 60-byte name keeps its first 49
// bytes.
TEST(EGLView, ViewNameKeepsAtMost49BytesOfWholeCharacters) {
    PlainView view;
    view.setViewName("Murkhollow");
    EXPECT_STREQ(view.getViewName(), "Murkhollow");
    view.setViewName("");
    view.setViewName(nullptr);
    EXPECT_STREQ(view.getViewName(), "Murkhollow");

    view.setViewName(std::string(60, 'a').c_str());
    EXPECT_EQ(std::strlen(view.getViewName()), 49u);
    // A two-byte character straddling the limit is left out entirely.
    std::string title = std::string(48, 'b') + "\xC3\xA9" + "c";
    // 48 bytes plus the 2-byte character would make 50, over the limit, so the character is
    // dropped and so is the "c" after it.
    view.setViewName(title.c_str());
    EXPECT_EQ(std::string(view.getViewName()), std::string(48, 'b'));
}

// The window is created with a 160x144 frame at zoom 2, has its context ready, and stays hidden.
TEST(EGLView, StartUpGivesAHiddenCentred320By288Window) {
    EGLView* view = test::testView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isContextReady());
    // Only the application's run() shows it.
    EXPECT_FALSE(view->isVisible());
    SDL_Window* window = view->getWindowHandle();
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 288);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Murkhollow");
    EXPECT_EQ(view->getFrameSize(), Size(160, 144));
    EXPECT_EQ(view->getDesignResolution(), Size(160, 144));

    SDL_Rect area;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &area), 0);
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
    int x = 0, y = 0, cx = 0, cy = 0;
    // Centring is applied to the outer size including borders within the display's usable bounds,
    // so the client origin SDL reports is that centred point shifted by the left and top borders.
    EGLView::centeredPosition({area.x, area.y, area.w, area.h}, 320 + left + right, 288 + top + bottom, cx, cy);
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, cx + left);
    EXPECT_EQ(y, cy + top);

    // The director's full-screen viewport at zoom 2.
    Director::shared()->setProjection(Director::shared()->getProjection());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 288);
}

// The window is cleared dark, and the scissor is then set in points (10, 20, 30, 40). At zoom 2
// that is pixels x 20 to 79 and y 40 to 119 counted from the bottom, and only that area is cleared
// light. The checks cover the inside corners, one pixel past each edge, and the window's own
// corners.
TEST(EGLView, ScissorInPointsCoversTheZoomedPixels) {
    EGLView* view = test::testView();
    ASSERT_NE(view, nullptr);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(33 / 255.0f, 32 / 255.0f, 16 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    view->setScissorInPoints(10, 20, 30, 40);
    EXPECT_TRUE(view->isScissorEnabled());
    EXPECT_EQ(view->getScissorRect(), Rect(10, 20, 30, 40));
    glClearColor(1, 247 / 255.0f, 123 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    EXPECT_FALSE(view->isScissorEnabled());

    FrameCapture frame = test::readTestFrame();
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 288);
    // Window pixels x 20..79, y 40..119 from the bottom: rows 168..247 from the top.
    auto isLight = [&](int x, int y) { return frame.pixelAt(x, y)[0] == 255 && frame.pixelAt(x, y)[2] == 123; };
    auto isDark = [&](int x, int y) { return frame.pixelAt(x, y)[0] == 33 && frame.pixelAt(x, y)[2] == 16; };
    EXPECT_TRUE(isLight(20, 168));
    // Counted from the top, bottom row 40 is 288 - 1 - 40 = 247 and bottom row 119 is 168.
    EXPECT_TRUE(isLight(79, 247));
    EXPECT_TRUE(isDark(19, 168));
    EXPECT_TRUE(isDark(80, 247));
    EXPECT_TRUE(isDark(20, 167));
    EXPECT_TRUE(isDark(20, 248));
    EXPECT_TRUE(isDark(0, 0));
    EXPECT_TRUE(isDark(319, 287));
}

// With GLEW's core pointers present, binding succeeds and prints nothing. The test then nulls the
// two GLEW pointers and expects binding to fill them from ARB_framebuffer_object while logging two
// lines. It skips when the driver lacks that extension.
TEST(EGLView, FramebufferFunctionsComeFromTheExtensionWhenCoreIsMissing) {
    ASSERT_NE(test::testView(), nullptr);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(EGLView::bindFramebufferFunctions());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions || !std::strstr(extensions, "ARB_framebuffer_object")) GTEST_SKIP() << "no ARB_framebuffer_object";
    PFNGLGENFRAMEBUFFERSPROC savedGen = glGenFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC savedBind = glBindFramebuffer;
    __glewGenFramebuffers = nullptr;
    __glewBindFramebuffer = nullptr;
    testing::internal::CaptureStdout();
    bool bound = EGLView::bindFramebufferFunctions();
    std::string out = testing::internal::GetCapturedStdout();
    // This is checked before the saved pointers are put back, since restoring them would hide
    // whether binding refilled them; the restore happens before any assertion so later GL tests
    // keep working pointers.
    bool restored = glGenFramebuffers != nullptr && glBindFramebuffer != nullptr;
    __glewGenFramebuffers = savedGen;
    __glewBindFramebuffer = savedBind;
    EXPECT_TRUE(bound);
    EXPECT_TRUE(restored);
    EXPECT_EQ(out,
              "OpenGL: glGenFramebuffers is NULL, try to detect an extension\n"
              "OpenGL: ARB_framebuffer_object is supported\n");
}
