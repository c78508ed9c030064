#pragma once

// What the in-process frame benchmarks share: processor time, a 2x window
// on the manual clock, one frame at a time, and a screen shown in it.
#include <time.h>

#include "engine/core/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/EGLView.h"
#include "engine/render/Node.h"
#include "engine/render/Scene.h"

namespace bench {

// Seconds of processor time of the whole process, or of the calling thread
// with CLOCK_THREAD_CPUTIME_ID.
inline double processorSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
    timespec t;
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The 160x144 screen in a window at twice its size, with time standing
// still until frame() moves it. False without a display.
inline bool openWindow() {
    vm::EGLView* view = vm::EGLView::shared();
    if (!view) return false;
    view->setFrameSize(160, 144);
    view->setFrameZoomFactor(2);
    vm::Director* director = vm::Director::shared();
    director->setView(view);
    director->setProjection(vm::Director::Projection2D);
    vm::Clock::shared().useManual(1000000000);
    return true;
}

// One frame of 1/60 s.
inline void frame() {
    vm::Clock::shared().advance(1000000000 / 60 + 1);
    vm::Director::shared()->runFrame();
}

// Runs screen in a scene of its own, in place of the one running.
inline void show(vm::Node* screen) {
    vm::Scene* scene = vm::Scene::create();
    scene->addChild(screen);
    if (vm::Director::shared()->getRunningScene())
        vm::Director::shared()->replaceRunningScene(scene);
    else
        vm::Director::shared()->runFirstScene(scene);
}

// Stops the director and lets it finish its last frame.
inline void close() {
    vm::Director::shared()->requestEnd();
    frame();
}

}  // namespace bench
