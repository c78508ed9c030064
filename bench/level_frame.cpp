// One steady frame of level 1 (after its title card, the player standing
// and idling, no step starting) against one frame of the splash screen, in
// the same run and the same window: processor time per frame (all threads,
// the software rasteriser's included; best of a few rounds, since the
// machine is shared), draw calls per frame, and C++ heap allocations per
// level frame (goal: none; allocations inside the GL driver are not seen).
//
//   bash tools/with-display.sh build/bench/bench_level_frame [rounds [frames]]
//
// Runs in the game's content folder (build/game) unless MURK_CONTENT_DIR
// names another.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/FrameBench.h"
#include "engine/data/FileUtils.h"
#include "engine/render/GLStateCache.h"
#include "game/screens/SplashScreen.h"
#include "game/level/Cave.h"

namespace {
std::atomic<uint64_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace vm;
using bench::frame;
using bench::show;

namespace {

struct Figures {
    double secondsPerFrame = 1e9;  // best round
    double drawCalls = 0;
    double allocations = 0;
};

// Rounds of frames on the running scene; the best round's time.
Figures measure(int rounds, int frames) {
    Figures figures;
    for (int r = 0; r < rounds; ++r) {
        uint64_t calls = 0;
        const uint64_t allocatedBefore = allocations.load();
        const double start = bench::processorSeconds();
        for (int i = 0; i < frames; ++i) {
            gl::resetDrawCalls();
            frame();
            calls += gl::drawCalls();
        }
        figures.secondsPerFrame = std::min(figures.secondsPerFrame, (bench::processorSeconds() - start) / frames);
        figures.drawCalls = double(calls) / frames;
        figures.allocations = double(allocations.load() - allocatedBefore) / frames;
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;
    const char* content = std::getenv("MURK_CONTENT_DIR");
    FileUtils::shared()->setSearchRoots({content ? content : "."});

    if (!bench::openWindow()) return 1;

    show(SplashScreen::create());
    for (int i = 0; i < 30; ++i) frame();
    const Figures splash = measure(rounds, frames);

    Cave* cave = Cave::create(1);
    if (!cave) return 1;
    show(cave);
    // Past the title card; the idle animation keeps the player's frame
    // changing, as it does while a player thinks.
    for (int i = 0; i < 200; ++i) frame();
    const Figures level = measure(rounds, frames);

    std::printf("splash frame: %8.1f us processor time, %4.1f draw calls\n", splash.secondsPerFrame * 1e6,
                splash.drawCalls);
    std::printf("level frame:  %8.1f us processor time, %4.1f draw calls, %.2f heap allocations\n",
                level.secondsPerFrame * 1e6, level.drawCalls, level.allocations);
    std::printf("level / splash processor time: %.2f\n", level.secondsPerFrame / splash.secondsPerFrame);
    bench::close();
    return 0;
}
