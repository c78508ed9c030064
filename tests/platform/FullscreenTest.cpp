/*
 * Tests the view's window zoom, its switch to fullscreen and back, and how mouse clicks map to
 * pixels of the 160×144 design frame. The fixture takes the shared test view, sets the letterbox
 * colour and swaps in a TouchLog, so a click posted through the message pump can be checked as a
 * touch start in frame coordinates. Each test delivers messages, then checks the window size, the
 * GL viewport and pixels read back from the frame. TearDown returns to windowed mode at zoom 2,
 * hides the window, puts back the previous touch receiver and drains the queue.
 */
#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Director.h"
#include "engine/data/Set.h"
#include "engine/platform/input/EGLTouchDelegate.h"
#include "engine/platform/EGLView.h"
#include "engine/platform/MessagePump.h"
#include "engine/platform/input/Touch.h"
#include "engine/platform/input/VirtualKeys.h"
#include "tests/support/TestView.h"

using namespace vm;

namespace {

// Assumes the virtual function keys are numbered one after another from F1.
constexpr int32_t KeyF11 = VirtualKeys::F1 + 10;
// Letterbox colour as RGB bytes; the bar checks compare read-back pixels with it byte for byte.
const uint8_t kBar[3] = {33, 32, 16};
// Colour cleared into the design area; it differs from kBar in every channel, so a picture pixel
// can never pass as a bar pixel.
const uint8_t kPicture[3] = {255, 247, 123};

// Records only where touches begin; the tests count entries in began to see whether a click
// reached the game at all.
struct TouchLog : EGLTouchDelegate {
    std::vector<Point> began;
    void touchesBegan(Set* touches, Event*) override {
        // Each object in the set is taken as a Touch; its location is in design-frame points, as
        // the (10, 20) checks expect.
        for (Object* t : *touches) began.push_back(static_cast<Touch*>(t)->getLocation());
    }
    void touchesMoved(Set*, Event*) override {}
    void touchesEnded(Set*, Event*) override {}
    void touchesCancelled(Set*, Event*) override {}
};

// Polls the shared pump until it is empty and dispatches each message, so the view has handled
// everything before a test checks its state.
void handleAll() {
    MessagePump& pump = MessagePump::shared();
    Message m;
    while (pump.poll(m)) pump.dispatch(m);
}

// Because handleAll loops until the queue is empty, messages posted while this one is handled are
// dispatched too.
void deliver(const Message& message) {
    MessagePump::shared().post(message);
    handleAll();
}

// Alt+Return as the pump reports it: a Return key-down retagged as a system key.
Message altReturn() {
    Message m = Message::keyDown(VirtualKeys::Return);
    m.kind = Message::SysKeyDown;
    return m;
}

// Index 0 and 1 give the viewport's x and y (y counted from the bottom edge), 2 and 3 its width
// and height.
GLint viewport(int i) {
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    return v[i];
}

// Leaves the view as the other tests expect it: a 320×288 window.
struct Fullscreen : ::testing::Test {
    // Stays null when there is no display; TearDown checks for that because it still runs after a
    // skip.
    EGLView* view = nullptr;
    TouchLog touches;
    // The receiver in place before SetUp, handed back in TearDown so later tests keep their
    // routing.
    EGLTouchDelegate* receiver = nullptr;
    void SetUp() override {
        view = test::testView();
        if (!view) GTEST_SKIP() << "no display";
        view->setLetterboxColor(kBar[0], kBar[1], kBar[2]);
        receiver = view->getTouchReceiver();
        view->setTouchReceiver(&touches);
    }
    void TearDown() override {
        if (!view) return;
        // Back to a window at zoom 2, that is 160×144 times 2, the 320×288 the fixture's comment
        // promises.
        view->setFullscreen(false);
        view->setFrameZoomFactor(2);
        SDL_HideWindow(view->getWindowHandle());
        view->setTouchReceiver(receiver);
        handleAll();
    }
};

}  // namespace

// The cases expect the largest whole z with 160·z ≤ width and 144·z ≤ height, but never below 1;
// for 1280×1024, 1280/160 = 8 but 1024/144 = 7, so 7.
TEST(FittingZoom, LargestWholeFactorThatFits) {
    const struct {
        int width, height, zoom;
    } cases[] = {
        {1280, 1024, 7},  // 1120×1008
        {640, 576, 4},   {1920, 1080, 7}, {3840, 2160, 15}, {320, 288, 2},
        {319, 288, 1},   {100, 100, 1},   // never below 1
    };
    for (const auto& c : cases) EXPECT_EQ(EGLView::fittingZoom(160, 144, c.width, c.height), c.zoom) << c.width;
}

// At zoom 3 the window is 480×432 and the viewport fills it, with no bars, so window pixels divide
// straight by 3.
TEST_F(Fullscreen, ZoomOptionSizesTheWindow) {
    view->setFrameZoomFactor(3);
    int w = 0, h = 0;
    SDL_GetWindowSize(view->getWindowHandle(), &w, &h);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 432);
    EXPECT_EQ(viewport(2), 480);
    EXPECT_EQ(viewport(3), 432);
    // The mouse at window pixel (30, 60) is frame pixel (10, 20).
    deliver(Message::mouse(Message::LeftButtonDown, 30, 60, Message::MkLButton));
    deliver(Message::mouse(Message::LeftButtonUp, 30, 60, 0));
    // Only the press begins a touch; the release ends it, so one entry.
    ASSERT_EQ(touches.began.size(), 1u);
    EXPECT_EQ(touches.began[0], Point(10, 20));
}

TEST_F(Fullscreen, F11GivesTheLargestWholePictureCentredWithDarkBars) {
    SDL_Rect screen;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
    // The expected layout is worked out here from the display bounds, independently of the view.
    const int zoom = EGLView::fittingZoom(160, 144, screen.w, screen.h);
    // The spare space is halved with integer division, so an odd spare pixel goes right or below;
    // on a 1920×1080 screen zoom is 7, the picture 1120×1008, left 400 and top 36.
    const int left = (screen.w - 160 * zoom) / 2, top = (screen.h - 144 * zoom) / 2;
    // GL's viewport y is measured from the bottom edge, so the expected y is the gap below the
    // picture, which is one more than top when the spare height is odd.
    const int bottom = screen.h - top - 144 * zoom;

    // Shown, as the game's window is when a player presses F11.
    view->show();
    deliver(Message::keyDown(KeyF11));
    ASSERT_TRUE(view->isFullscreen());
    // The GL driver takes the window's new size at the next presented frame.
    view->swapBuffers();
    // The checks below come after this release and the drain it runs, so they see the view once
    // every queued message is handled.
    deliver(Message::keyUp(KeyF11));
    EXPECT_EQ(view->getFrameZoomFactor(), zoom);
    EXPECT_EQ(view->getOutputWidth(), screen.w);
    EXPECT_EQ(view->getOutputHeight(), screen.h);
    EXPECT_EQ(viewport(0), left);
    EXPECT_EQ(viewport(1), bottom);
    EXPECT_EQ(viewport(2), 160 * zoom);
    EXPECT_EQ(viewport(3), 144 * zoom);

    // A frame: black everywhere, the whole design area lit through the
    // view's scissor, then the bars as presenting paints them.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // setScissorInPoints maps design points to window pixels, so the full 160×144 design area
    // should match the viewport exactly; getScissorRect reports it back in points.
    view->setScissorInPoints(0, 0, 160, 144);
    EXPECT_EQ(view->getScissorRect(), Rect(0, 0, 160, 144));
    glClearColor(kPicture[0] / 255.0f, kPicture[1] / 255.0f, kPicture[2] / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    view->paintLetterbox();
    // pixelAt counts y from the top, unlike the viewport, which the top-based checks below rely
    // on.
    FrameCapture frame = FrameCapture::readBackBuffer(screen.w, screen.h);
    auto is = [&](int x, int y, const uint8_t* c) {
        const uint8_t* p = frame.pixelAt(x, y);
        return p[0] == c[0] && p[1] == c[1] && p[2] == c[2];
    };
    // right and lowest are the last picture column and row, both inclusive.
    const int right = left + 160 * zoom - 1, lowest = top + 144 * zoom - 1;
    // Four corners and the centre: the picture must fill its whole area, edge to edge.
    for (auto [x, y] : {std::pair{left, top}, {right, top}, {left, lowest}, {right, lowest}, {screen.w / 2, screen.h / 2}})
        EXPECT_TRUE(is(x, y, kPicture)) << "picture at " << x << "," << y;
    // A bar is checked only where the screen leaves room for it; a screen that is an exact
    // multiple of the frame has none on that side.
    if (left > 0) {
        EXPECT_TRUE(is(left - 1, screen.h / 2, kBar)) << "left bar";
        EXPECT_TRUE(is(0, 0, kBar));
    }
    if (right + 1 < screen.w) {
        EXPECT_TRUE(is(right + 1, screen.h / 2, kBar)) << "right bar";
    }
    if (top > 0) {
        EXPECT_TRUE(is(screen.w / 2, top - 1, kBar)) << "top bar";
    }
    if (lowest + 1 < screen.h) {
        EXPECT_TRUE(is(screen.w / 2, lowest + 1, kBar)) << "bottom bar";
    }
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST) == GL_FALSE) << "the bars leave the scissor as they found it";

    // Mouse positions are taken on the picture; clicks on the bars do nothing.
    deliver(Message::mouse(Message::LeftButtonDown, left + 10 * zoom, top + 20 * zoom, Message::MkLButton));
    deliver(Message::mouse(Message::LeftButtonUp, left + 10 * zoom, top + 20 * zoom, 0));
    // A click one pixel left of the picture lands on the left bar and must begin no touch.
    if (left > 0) {
        deliver(Message::mouse(Message::LeftButtonDown, left - 1, top, Message::MkLButton));
        deliver(Message::mouse(Message::LeftButtonUp, left - 1, top, 0));
    }
    ASSERT_EQ(touches.began.size(), 1u);
    EXPECT_EQ(touches.began[0], Point(10, 20));

    // Alt+Return comes back to the window at its zoom.
    deliver(altReturn());
    EXPECT_FALSE(view->isFullscreen());
    int w = 0, h = 0;
    SDL_GetWindowSize(view->getWindowHandle(), &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 288);
    EXPECT_EQ(view->getFrameZoomFactor(), 2);
    EXPECT_EQ(viewport(0), 0);
    EXPECT_EQ(viewport(1), 0);
    EXPECT_EQ(viewport(2), 320);
}

// Held keys arrive as key-downs marked repeat; only the first F11 down toggles, and a repeated
// Alt+Return must not switch back either.
TEST_F(Fullscreen, HeldKeysToggleOnlyOnce) {
    Message repeat = Message::keyDown(KeyF11);
    repeat.repeat = true;
    deliver(Message::keyDown(KeyF11));
    deliver(repeat);
    deliver(repeat);
    EXPECT_TRUE(view->isFullscreen());
    Message altRepeat = altReturn();
    altRepeat.repeat = true;
    deliver(altRepeat);
    EXPECT_TRUE(view->isFullscreen());
}
