// Processor time per frame of a level with 20 walking monsters against the
// same level without them, measured in the same run. Each level is played
// by the game binary with the fixed-step clock for a short and a long run;
// the difference of their processor times (the game's and its children's,
// so the software rasteriser counts) over the difference of their frames
// leaves start-up out. The best of a few rounds, since the machine is
// shared. Needs a display:
//
//   bash tools/with-display.sh build/bench/bench_monsters [rounds]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kShortRun = 200;
constexpr int kLongRun = 1400;

// Processor seconds (user and system) of one game run, or a negative
// number when it failed.
double playSeconds(int level, int frames) {
    const std::string game = "./murkhollow";
    const std::string folder = std::string(MURK_FIXTURES_DIR) + "/bench_monsters";
    const std::string levelText = std::to_string(level), framesText = std::to_string(frames);
    std::vector<const char*> argv = {game.c_str(), "--fixed-step", "--seed",  "1",
                                     "--level",    levelText.c_str(), "--frames", framesText.c_str(),
                                     "--data-dir", folder.c_str(),    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 01, 0);
    pid_t child = 0;
    const int failed =
        posix_spawn(&child, game.c_str(), &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Processor milliseconds per frame of a level, start-up left out.
double msPerFrame(int level) {
    const double brief = playSeconds(level, kShortRun), full = playSeconds(level, kLongRun);
    if (brief < 0 || full < 0) return -1;
    return (full - brief) * 1000.0 / (kLongRun - kShortRun);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    // The game reads its content from the folder it runs in and must not
    // touch the player's saved level.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("MURK_NO_MESSAGE_BOX", "1", 1);
    setenv("XDG_DATA_HOME", "/tmp/murk-bench-monsters", 1);
    if (chdir(MURK_GAME_DIR) != 0) {
        std::perror("bench_monsters: " MURK_GAME_DIR);
        return 1;
    }
    double monsters = 1e9, reference = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const double withMonsters = msPerFrame(1), without = msPerFrame(2);
        if (withMonsters < 0 || without < 0) {
            std::fprintf(stderr, "bench_monsters: the game did not run (is there a display?)\n");
            return 1;
        }
        monsters = std::min(monsters, withMonsters);
        reference = std::min(reference, without);
    }
    std::printf("processor time per frame, best of %d rounds of %d frames:\n", rounds, kLongRun - kShortRun);
    std::printf("  20 walking monsters  %.3f ms\n", monsters);
    std::printf("  no monsters          %.3f ms\n", reference);
    std::printf("  ratio                %.2f (%.1f us a monster a frame)\n", monsters / reference,
                (monsters - reference) * 1000.0 / 20);
    return 0;
}
