// Processor time per frame of a level with 20 walking monsters against the
// same level without them, in the same run and the same window, both past
// their title cards with the player standing. Two figures: the whole
// process (the software rasteriser's threads included) and the main
// thread alone (the game's rules, actions and the GL calls). Levels
// alternate in each round and the best round counts, since the machine is
// shared.
//
//   bash tools/with-display.sh build/bench/bench_monsters [rounds [frames]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/FrameBench.h"
#include "engine/data/FileUtils.h"
#include "game/RandomSeed.h"
#include "game/level/Cave.h"

using namespace vm;
using bench::frame;
using bench::processorSeconds;

namespace {

constexpr int kMonsterLevel = 1, kReferenceLevel = 2;

struct Figures {
    double process = 1e9, mainThread = 1e9;  // seconds per frame, best round
};

// Plays level past its title card, then measures frames frames.
bool measure(int level, int frames, Figures& best) {
    Cave* cave = Cave::create(level);
    if (!cave) return false;
    bench::show(cave);
    for (int i = 0; i < 160; ++i) frame();
    const double process = processorSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double thread = processorSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < frames; ++i) frame();
    best.process = std::min(best.process, (processorSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) / frames);
    best.mainThread = std::min(best.mainThread, (processorSeconds(CLOCK_THREAD_CPUTIME_ID) - thread) / frames);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 600;
    // The fixture levels first, the game's content (sprites, tileset) after.
    const char* content = std::getenv("MURK_CONTENT_DIR");
    FileUtils::shared()->setSearchRoots(
        {std::string(MURK_FIXTURES_DIR) + "/bench_monsters", content ? content : MURK_GAME_DIR});
    // Random walkers repeat their walks in every round; the saved highest
    // level goes to a scratch folder.
    setFixedRandomSeed(1);
    setenv("XDG_DATA_HOME", "/tmp/murk-bench-monsters", 1);

    if (!bench::openWindow()) return 1;

    Figures monsters, reference;
    for (int round = 0; round < rounds; ++round) {
        if (!measure(kMonsterLevel, frames, monsters) || !measure(kReferenceLevel, frames, reference)) {
            std::fprintf(stderr, "bench_monsters: the fixture levels cannot be played\n");
            return 1;
        }
    }
    std::printf("processor time per frame, best of %d rounds of %d frames:\n", rounds, frames);
    std::printf("                        process   main thread\n");
    std::printf("  20 walking monsters  %7.1f us  %7.1f us\n", monsters.process * 1e6, monsters.mainThread * 1e6);
    std::printf("  no monsters          %7.1f us  %7.1f us\n", reference.process * 1e6, reference.mainThread * 1e6);
    std::printf("  ratio                %7.2f     %7.2f\n", monsters.process / reference.process,
                monsters.mainThread / reference.mainThread);
    std::printf("  per monster          %7.2f us  %7.2f us\n", (monsters.process - reference.process) * 1e6 / 20,
                (monsters.mainThread - reference.mainThread) * 1e6 / 20);
    bench::close();
    return 0;
}
