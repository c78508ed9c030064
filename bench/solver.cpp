// The solver's speed and memory: states searched per second and bytes per
// state, on levels of the built game, against the rules' own frame rate on
// the same level in the same run (a state costs a number of frames of the
// rules; the ratio shows how many). A timed run; the best of the rounds
// counts, since the machine is shared.
//
//   build/bench/bench_solver [rounds [level ...]]
//
// Each level runs in a process of its own: the peak memory of a process
// only grows, so a level run after a larger one would show none.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/level/rules/FixedStep.h"
#include "game/level/rules/LevelFiles.h"
#include "game/level/rules/Rules.h"
#include "solve/LevelSearch.h"

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Frames per second of the rules alone: the level standing after its card.
double framesPerSecond(const LevelTable& table) {
    LevelState state = rules::start(table, 1);
    LevelEvents events;
    const int frames = 200000;
    const double begin = now();
    for (int f = 1; f <= frames; ++f) {
        events.clear();
        rules::advance(state, table, fixedstep::delta(uint32_t(f)), events);
    }
    return frames / (now() - begin);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<int> levels;
    for (int i = 2; i < argc; ++i) levels.push_back(std::atoi(argv[i]));
    if (levels.empty()) levels = {1, 3, 4};
    for (int level : levels) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child < 0) {
            std::perror("bench_solver: fork");
            return 1;
        }
        if (child > 0) {
            int status = 0;
            waitpid(child, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
            continue;
        }
        const std::string map = std::string(MURK_GAME_DIR) + "/" + std::to_string(level) + ".tmx";
        LevelTable table;
        std::string problem;
        if (!table.load(map, level, levelfiles::playerHeightBeside(map, 16), problem)) {
            std::fprintf(stderr, "bench_solver: %s\n", problem.c_str());
            return 1;
        }
        double best = 1e9, frameRate = 0;
        uint32_t states = 0;
        long bytes = 0;
        for (int r = 0; r < rounds; ++r) {
            frameRate = std::max(frameRate, framesPerSecond(table));
            const long before = peakKilobytes();
            const double begin = now();
            const LevelSearch::Result result = LevelSearch(table, 1).run(4000000);
            best = std::min(best, now() - begin);
            states = result.states;
            // The peak grows only in the first round.
            if (r == 0) bytes = (peakKilobytes() - before) * 1024;
        }
        const double perSecond = states / best;
        std::printf("level %d: %u states in %.2f s: %.0f states/s, %.0f bytes/state (peak growth); rules alone "
                    "%.0f frames/s: %.0f frames of rules per state\n",
                    level, states, best, perSecond, states ? double(bytes) / states : 0.0, frameRate,
                    frameRate / perSecond);
        std::fflush(stdout);
        _exit(0);
    }
    return 0;
}
