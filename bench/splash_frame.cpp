// The processor time of one idle frame of the splash screen against a
// trivial SDL program that clears its window and draws one full-window quad,
// both measured in this run on the same GL (software GL under Xvfb in CI).
// Frames run back to back on the fixed-step clock; the time counted is the
// whole process's (the GL driver's threads included), per frame.
// Run it from the game's folder so the splash finds its content:
//   cd build/game && ../bench/bench_splash_frame [frames]
#include <GL/glew.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "bench/FrameBench.h"
#include "engine/core/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/EGLView.h"
#include "engine/platform/GLContextAttributes.h"
#include "engine/platform/Message.h"
#include "engine/platform/MessagePump.h"
#include "game/AppDelegate.h"

using namespace vm;

namespace {

constexpr int kWarmUpFrames = 30;
constexpr int kWidth = 320;
constexpr int kHeight = 288;

// Seconds of processor time per frame of the least a frame can be: clear,
// one quad in the darkest shade, swap.
double trivialFrame(int frames) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1;
    requestGLContextAttributes();
    SDL_Window* window = SDL_CreateWindow("trivial", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) return -1;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return -1;
    SDL_GL_SetSwapInterval(0);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    double start = 0;
    for (int i = 0; i < kWarmUpFrames + frames; ++i) {
        if (i == kWarmUpFrames) start = bench::processorSeconds();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {}
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_TRIANGLE_STRIP);
        glColor3ub(33, 32, 16);
        glVertex2f(-1, 1);
        glVertex2f(-1, -1);
        glVertex2f(1, 1);
        glVertex2f(1, -1);
        glEnd();
        SDL_GL_SwapWindow(window);
    }
    glFinish();
    const double perFrame = (bench::processorSeconds() - start) / frames;
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    return perFrame;
}

// The same for the game itself on its first screen, from its own loop.
double splashFrame(int frames) {
    Clock::shared().useManual(1000000000);
    AppDelegate app;
    EGLView* view = EGLView::shared();
    if (!view) return -1;
    view->setViewName("Murkhollow splash frame");
    view->setFrameSize(160, 144);
    view->setFrameZoomFactor(2);
    double start = 0, end = 0;
    Director::shared()->setFrameDrawnObserver([&](uint32_t frame) {
        if (frame == kWarmUpFrames) start = bench::processorSeconds();
        if (frame == uint32_t(kWarmUpFrames + frames)) {
            end = bench::processorSeconds();
            MessagePump::shared().post(Message::close());
        }
    });
    app.run();
    if (app.launchFailed() || end == 0) return -1;
    return (end - start) / frames;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    if (frames <= 0) return 2;
    const double trivial = trivialFrame(frames);
    const double splash = splashFrame(frames);
    if (trivial <= 0 || splash <= 0) {
        std::fprintf(stderr, "bench_splash_frame: could not run (a display, and the game's content in this folder)\n");
        return 1;
    }
    std::printf("frames measured: %d each\n", frames);
    std::printf("trivial SDL frame (clear + one quad): %.1f us CPU\n", trivial * 1e6);
    std::printf("splash screen idle frame:             %.1f us CPU\n", splash * 1e6);
    std::printf("ratio splash / trivial:               %.2f\n", splash / trivial);
    return 0;
}
