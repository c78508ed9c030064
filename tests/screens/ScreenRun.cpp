/*
 * Runs game screens inside the test program under manual time. SetUp switches the clock to manual,
 * points file lookup at the content folder and opens the trace in the scratch folder. Each frame
 * then advances the clock one fixed step before running the director, so frame timing is the same
 * on every run. Tests inject keys between frames and read back the drawn count, the trace lines
 * and the current screen.
 */
#include "tests/screens/ScreenRun.h"

#include <sstream>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/data/Array.h"
#include "engine/data/FileUtils.h"
#include "engine/platform/Clock.h"
#include "engine/platform/input/KeyboardDispatcher.h"
#include "engine/render/Scene.h"
#include "game/BaseLayer.h"
#include "game/Trace.h"
#include "tests/screens/GameProcess.h"
#include "tests/support/TestView.h"

namespace murk::test {

namespace {
// The game's fixed step: one frame interval of nanosecond ticks, plus one.
constexpr int64_t frameTicks = 1000000000 / 60 + 1;
}  // namespace

void ScreenRun::SetUp() {
    ScratchFolderTest::SetUp();
    vm::AutoreleasePoolStack::destroyShared();
    vm::Clock::shared().useManual(1000000000);
    // Skips the test on machines without a display.
    if (!vm::test::testView()) GTEST_SKIP() << "no display";
    vm::FileUtils::shared()->setSearchRoots({contentFolder()});
    std::string error;
    ASSERT_TRUE(trace::open(scratch.path() + "trace.txt", error)) << error;
}

void ScreenRun::TearDown() {
    if (vm::Director::exists()) {
        vm::Director::shared()->requestEnd();
        // The trace is closed only after this last frame, so anything that frame logs still
        // reaches the file.
        vm::Director::shared()->runFrame();
    }
    trace::close();
    vm::Clock::shared().useReal();
    vm::AutoreleasePoolStack::destroyShared();
    ScratchFolderTest::TearDown();
}

void ScreenRun::start(BaseLayer* screen) {
    ASSERT_NE(screen, nullptr);
    vm::Scene* scene = vm::Scene::create();
    scene->addChild(screen);
    vm::Director::shared()->runFirstScene(scene);
}

void ScreenRun::frame() {
    // Advancing before the frame means every director frame sees exactly frameTicks elapsed.
    vm::Clock::shared().advance(frameTicks);
    vm::Director::shared()->runFrame();
}

void ScreenRun::frames(int count) {
    for (int i = 0; i < count; ++i) frame();
}

void ScreenRun::key(int32_t keyCode, bool pressed) {
    vm::Director::shared()->getKeyboardDispatcher()->dispatchKey(keyCode, pressed);
}

uint32_t ScreenRun::drawn() const { return vm::Director::shared()->getTotalFrames(); }

std::vector<std::string> ScreenRun::traceLines() const {
    std::vector<std::string> lines;
    // Rereads the whole file on each call, so an empty trace gives an empty vector.
    std::istringstream text(scratch.read("trace.txt"));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

BaseLayer* ScreenRun::screen() const {
    vm::Scene* scene = vm::Director::shared()->getRunningScene();
    vm::Array* children = scene ? scene->getChildren() : nullptr;
    // Null when there is no running scene, it has no children, or its first child is not a
    // BaseLayer.
    return children && children->count() ? dynamic_cast<BaseLayer*>(children->at(0)) : nullptr;
}

}  // namespace murk::test
