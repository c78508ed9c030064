#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/level/rules/LevelTable.h"
#include "solve/EnclosureProof.h"
#include "solve/ReversibleProof.h"

// Every state of a level a player can reach, searched with the rules
// library itself: the states are those at the moments the player decides
// (standing still, no step or drag under way), the edges every choice there,
// written as the moves of a level solution (content/levels/README.md):
// a tap of a direction (a step, or a turn against a wall), a grab with a
// push or pull of one tile, A on a lever, clock or door ahead, and a wait
// for the next thing that changes by itself. A move that gets the player
// hurt ends its path (the level starts again); a move that reaches the exit
// ends it too. A state from which no path reaches the exit is dead; it is
// a soft-lock unless it is doomed: whatever the player does there, waiting
// included, a monster or a clock hurts them before long and the level
// starts again by itself.
//
// Reductions keep the count of states down. While nothing runs by itself
// (no monster that counts, no clock, no switch animation), every place the
// player can walk to without stepping on or off anything (a plate, a key,
// spikes, the exit) is one state: walking there and back changes nothing
// else, so those states reach the same states. Its moves are then: walk to
// any tile of the region, turn if needed, and act on what borders it (a
// block, a lever, a clock, a door, a tile that is not open floor). The
// walking picture, the point of the idle loop and that of the clocks' tick
// (it only plays sounds) are left out of the state; no rule reads them, nor
// the way the player faces while nothing that can act is ahead. While
// something runs by itself, or monsters count, the state is kept whole,
// with its place in the three-frame cycle of frame times, and waiting is a
// move: until the next monster that counts arrives on a tile or the next
// tile changes by itself (a second at most while a monster counts; while
// only clocks run nothing moves until a tile changes, and a shorter wait
// would only put off the next move); other waits of the player are the
// turns and steps that take their own time. Where nothing is timed the
// state leaves out its place in that cycle, which no rule reads there; a
// move from it that starts something timed (or hurts) is made at each of
// the three places, as a player may stand a frame or two first ("wait 1",
// "wait 2" before the move in a move list).
//
// A follower standing still that does not follow the player where they
// stand (out of its distance or its room) does not count: it takes no step
// until the player comes within its reach, so the region keeps out of
// there, and stepping in is a move. No rule reads a follower's facing
// before setting it afresh, so it is left out of the state too.
//
// A monster whose walk is a loop whatever the player does (MonsterLoops)
// counts only while the player stands on or beside its walk: elsewhere no
// step of the player can meet it, so where it is on its loop is left out.
// When the player comes beside it, it may be anywhere on its loop; the
// move then has one end for every such place. After the title card the
// monsters' draws come out every way they can (a chooser stands in for
// the generator): a draw's move has one end for every outcome. The player
// chooses the move but not its end, so a state is alive when some move is
// sure to get nearer the exit whatever its end, and the states searched
// are those of every seed and every time of coming near.
//
//   LevelSearch search(table, 1);
//   LevelSearch::Result result = search.run(2000000);
//   if (!result.exitReachable || !result.dead.empty()) ...
class LevelSearch {
public:
    // One group of dead states: those whose way in went through the same
    // change (a block moved, a gate laid, a door opened ...).
    struct DeadGroup {
        std::string cause;
        uint32_t states = 0;
        std::vector<std::string> moves;  // the shortest way to the first of them
        uint32_t frame = 0;              // the frame it is reached at
    };
    struct Result {
        uint32_t states = 0;
        uint64_t edges = 0;
        bool boundHit = false;
        bool tooManyDraws = false;  // a frame drew more often than can be followed
        bool exitReachable = false;
        std::vector<std::string> solution;  // moves, without the title card
        uint32_t solutionFrames = 0;        // frame of the exit, counted from the level's first
        uint32_t solutionSteps = 0;         // steps, drags and uses; waits not counted
        std::vector<DeadGroup> dead;
        uint32_t deadStates = 0;
        // Dead states that end in the player being hurt whatever they do:
        // the level starts again by itself, so they are not soft-locks.
        uint32_t doomedStates = 0;
        // The search by enclosures, where it ran (a level without
        // monsters): the result above is its own unless it found a dead
        // state or reached the bound.
        std::optional<EnclosureProof::Result> enclosed;
        // Where every move can be undone (ReversibleProof): its check of the
        // drags. When they are all undone no state is dead, and the states
        // counted are those searched for the shortest solution.
        std::optional<ReversibleProof::Result> reversible;
    };

    LevelSearch(const LevelTable& table, unsigned seed) : table_(table), seed_(seed) {}
    // Searches up to maxStates states; past that the result says boundHit.
    // The solution is then shortest()'s, within the same bound. Unless
    // whole is set, a level where every move can be undone is proven by
    // that (ReversibleProof) and a level without monsters is searched by
    // enclosures (EnclosureProof); whole where they find a dead state:
    // that search groups the dead states and finds the ways into them.
    Result run(uint32_t maxStates, bool whole = false);
    // Searches only as far as the shortest solution with the seed's own
    // draws: the states nearer in frames than its end, one per tile and
    // facing where nothing is timed. Proves nothing about dead states; for
    // levels whose whole search is too large.
    Result shortest(uint32_t maxStates);

    // Frames of the wait move at most while a monster counts: it ends
    // earlier when a monster arrives on a tile or a tile changes by itself.
    static constexpr int kLongestWait = 60;
    // While no monster counts only a clock or a switch changes by itself,
    // and nothing else moves: the wait lasts until it does. A shorter wait
    // would only put off the next move, to the same end.
    static constexpr int kLongestQuietWait = 600;

    // The moves as the lines of a solution file, starting with the title card.
    static std::string movesText(const std::vector<std::string>& moves, const std::string& comment);
    // Steps, drags and uses among moves written in the solution format
    // ("U2" two, "A+R2" two, "A" one, waits and the card none).
    static uint32_t countSteps(const std::string& movesText);

private:
    const LevelTable& table_;
    unsigned seed_;
};
