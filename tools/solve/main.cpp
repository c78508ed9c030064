// murk-solve MAP.tmx [--verbose] [--shortest] [--whole] [--seed N] [--level N] [--max-states N]
//            [--moves FILE] [--dead-moves DIR]
//
// Searches every state of the level a player can reach (LevelSearch) and
// prints one line:
//
//   level 5 states 81234 exit yes shortest 61 steps 1789 frames dead 0
//
// --verbose adds the shortest solution and every group of dead states with
// its cause and the shortest moves into it. --moves writes the shortest
// solution as a solution file (content/levels/README.md), --dead-moves one
// file dead-K.moves per group. Exit status 0 when the exit is reachable, no
// state is dead and the search was not cut off by --max-states (default
// 16000000, some 4 GB: the game's largest search, level 6's, has under a
// million); 1 otherwise; 2 when the map or the arguments are wrong.
// A level where every move can be undone needs no search past its exit
// (ReversibleProof): its count is of the states searched for the exit. A
// level without monsters is searched one enclosure at a time
// (EnclosureProof); --whole searches it whole, as a level with monsters
// always is, and so is any level where the enclosures find a dead state.
// --shortest searches only as far as the shortest solution (with the
// seed's draws) and proves nothing about dead states: its line says
// "dead unknown", and the status is 0 when a solution was found.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "game/level/rules/GnuRandom.h"
#include "game/level/rules/LevelFiles.h"
#include "solve/LevelSearch.h"

namespace {

int usage() {
    std::fputs("usage: murk-solve MAP.tmx [--verbose] [--shortest] [--whole] [--seed N] [--level N] "
               "[--max-states N] [--moves FILE] [--dead-moves DIR]\n",
               stderr);
    return 2;
}

bool write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (out) return true;
    std::fprintf(stderr, "murk-solve: cannot write %s\n", path.c_str());
    return false;
}

std::string joined(const std::vector<std::string>& moves) {
    std::string text;
    for (const std::string& m : moves) text += (text.empty() ? "" : " ") + m;
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string mapPath = argv[1];
    int level = levelfiles::levelNumberOf(mapPath);
    unsigned seed = 1;
    uint32_t maxStates = 16000000;
    bool verbose = false, shortestOnly = false, whole = false;
    std::string movesPath, deadFolder;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--verbose" || option == "--shortest" || option == "--whole") {
            (option == "--verbose" ? verbose : option == "--shortest" ? shortestOnly : whole) = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        char* end = nullptr;
        const unsigned long number = std::strtoul(value.c_str(), &end, 10);
        const bool isNumber = end && *end == '\0' && !value.empty();
        if (option == "--seed" && isNumber)
            seed = unsigned(number);
        else if (option == "--level" && isNumber)
            level = int(number);
        else if (option == "--max-states" && isNumber && number > 0)
            maxStates = uint32_t(number);
        else if (option == "--moves")
            movesPath = value;
        else if (option == "--dead-moves")
            deadFolder = value;
        else
            return usage();
    }

    LevelTable table;
    std::string error;
    if (!table.load(mapPath, level, levelfiles::playerHeightBeside(mapPath, 16), error)) {
        std::fprintf(stderr, "murk-solve: %s\n", error.c_str());
        return 2;
    }
    table.playerHeight = levelfiles::playerHeightBeside(mapPath, table.geometry.tileSize.height);

    LevelSearch search(table, seed);
    const LevelSearch::Result r = shortestOnly ? search.shortest(maxStates) : search.run(maxStates, whole);
    std::printf("level %d states %u exit %s", level, r.states, r.exitReachable ? "yes" : "no");
    if (r.exitReachable && !r.solution.empty())
        std::printf(" shortest %u steps %u frames", r.solutionSteps, r.solutionFrames);
    else if (r.exitReachable)
        std::printf(" shortest unknown for seed %u", seed);
    if (shortestOnly)
        std::printf(" dead unknown");
    else
        std::printf(" dead %u", r.deadStates);
    if (r.boundHit) std::printf(" bound %u hit", maxStates);
    if (r.tooManyDraws) std::printf(" draws past %d in one frame", GnuRandom::kMaxChoices);
    std::printf("\n");
    if (verbose) {
        if (r.reversible && r.reversible->undone)
            std::printf("every move undone: %u drags made and undone; the states are those searched for the exit\n",
                        r.reversible->drags);
        else if (r.reversible)
            std::printf("not every move undone: %s\n", r.reversible->failure.c_str());
        if (r.enclosed)
            std::printf("enclosures %u states %u dead %u%s\n", r.enclosed->enclosures, r.enclosed->states,
                        r.enclosed->deadStates, r.enclosed->boundHit ? " bound hit" : "");
        std::printf("edges %llu\n", static_cast<unsigned long long>(r.edges));
        std::printf("doomed %u (dead, but every move ends in being hurt: the level starts again)\n",
                    r.doomedStates);
        if (r.exitReachable) std::printf("solution: %s\n", joined(r.solution).c_str());
        for (const LevelSearch::DeadGroup& g : r.dead)
            std::printf("dead %u states after: %s\n  first at frame %u by: %s\n", g.states, g.cause.c_str(), g.frame,
                        joined(g.moves).c_str());
    }
    const std::string name = "Level " + std::to_string(level);
    if (!movesPath.empty() && !r.solution.empty() &&
        !write(movesPath, LevelSearch::movesText(r.solution, name + ", shortest solution found by murk-solve.")))
        return 2;
    if (!deadFolder.empty()) {
        for (size_t k = 0; k < r.dead.size(); ++k) {
            const std::string path = deadFolder + "/dead-" + std::to_string(k + 1) + ".moves";
            if (!write(path, LevelSearch::movesText(r.dead[k].moves, name + ", dead after: " + r.dead[k].cause)))
                return 2;
        }
    }
    if (shortestOnly) return r.exitReachable && !r.boundHit ? 0 : 1;
    return r.exitReachable && r.deadStates == 0 && !r.boundHit && !r.tooManyDraws ? 0 : 1;
}
