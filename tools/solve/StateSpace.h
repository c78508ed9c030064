#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/level/CaveRules.h"
#include "game/level/rules/FixedStep.h"
#include "game/level/rules/LevelTable.h"
#include "game/level/rules/Rules.h"
#include "game/level/rules/Stepper.h"
#include "solve/LevelSearch.h"
#include "level/Moves.h"
#include "solve/MonsterLoops.h"

// The level as the searches see it: the states at the moments the player
// decides, what makes two of them one, the choices there and the moves
// that make them, run frame by frame with the rules themselves.
namespace solve {

using mlevel::MoveTimings;
using timeline::Actor;

struct TimedKey {
    int at;  // frames after the move starts
    int32_t code;
    bool pressed;
};

// A move of the solution format with the keys and frames it stands for
// (the same as murk-level's input script makes of it).
struct Move {
    std::string text;
    std::vector<TimedKey> keys;
    int frames = 0;
    bool wait = false;
};

// The level as the search sees it: its table, and the monsters that walk a
// loop whatever the player does, which count only while the player is near
// enough to touch them within one step. Elsewhere their walk is left out
// of the state: it cannot touch the player before they come near, and it
// comes out every way it can when they do.
struct Sight {
    Sight(const LevelTable& t, const MonsterLoops* l, bool f = false)
        : table(t), loops(l), timeCounts(f), gatesLaid(t.objects.size(), 0) {
        for (size_t i = 0; i < t.triggers.objectCount(); ++i) {
            const TriggerIndex::Object& o = t.triggers.object(uint32_t(i));
            if (o.targeted && o.wiring.deploys && !o.wiring.lower && t.inside(int(o.tile.x), int(o.tile.y)))
                gatesLaid[t.cell(int(o.tile.x), int(o.tile.y))] = 1;
        }
    }
    const LevelTable& table;
    const MonsterLoops* loops;  // null: every monster counts everywhere
    // A search for the earliest exit with the seed's own level: quiet
    // states are kept per tile and facing, and the loops are where the
    // seed's level has them at the frame, not every way they can be
    // (Explorer).
    bool timeCounts;
    std::vector<uint8_t> gatesLaid;  // per cell: a switch can put something on Objects there

    uint32_t nearOf(const LevelState& s) const { return loops ? loops->nearPlayer(s, table) : 0; }
    // Whether monster i counts for a player near the groups of near.
    bool counts(size_t i, uint32_t near) const {
        const int g = loops ? loops->groupOf(i) : -1;
        return g < 0 || (near >> g & 1u) != 0;
    }
    bool nearAny(size_t cell) const { return loops && loops->nearAny(cell); }
    // The frames round the longest loop that a player in s (or stepping
    // where s has them going, hurt on the way) has come near, past near.
    int loopFramesNear(const LevelState& s, uint32_t near) const {
        const uint32_t bits = (nearOf(s) | loops->nearTile(s.targetTile, table)) & ~near;
        size_t frames = 0;
        for (size_t g = 0; g < loops->groups().size(); ++g)
            if (bits >> g & 1u) frames = std::max(frames, loops->groups()[g].loopFrames());
        return int(frames);
    }
    bool someMonsterCounts(const LevelState& s, uint32_t near) const {
        const vm::Point here = rules::playerTile(s, table);
        for (size_t i = 0; i < s.monsters.size(); ++i)
            if (counts(i, near) && !sleeps(s, i, here)) return true;
        return false;
    }

    // A follower standing still that does not follow a player on tile:
    // it takes no step, draws nothing and reads only where the player is,
    // so until they come within its reach it changes nothing.
    bool sleeps(const LevelState& s, size_t i, const vm::Point& tile) const {
        if (table.monsters[i].mode != WalkMode::FollowPlayer || s.monsters[i].moving ||
            s.countdowns.has(Actor::Monster, int32_t(i)))
            return false;
        return !wakesAt(s, i, tile);
    }
    // Whether follower i could follow a player on tile: within its
    // distance whatever the room (a step between rooms stands in either),
    // or, with no distance, anywhere in its room.
    bool wakesAt(const LevelState& s, size_t i, const vm::Point& tile) const {
        const MonsterSetup& m = table.monsters[i];
        const vm::Point at = table.geometry.tileOf(s.monsters[i].position, table.playerHeight);
        if (m.followDistance >= 1)
            return std::abs(at.x - tile.x) <= float(m.followDistance) &&
                   std::abs(at.y - tile.y) <= float(m.followDistance);
        return m.ignoreRoom || roomOf(table.geometry.tilePosition(tile)) == roomOf(s.monsters[i].position);
    }

    // Whether the way the player faces can still matter: A uses or grabs
    // what is ahead, and a gate laid on the player pushes them back against
    // it. Facing nothing that can act, any such facing is as good as any
    // other: a step or a turn sets it afresh before anything reads it.
    bool facingCounts(const LevelState& s) const {
        if (s.dragging || laidOn(s, rules::playerTile(s, table))) return true;
        return !facesNothing(s, s.facing);
    }
    // The first facing with nothing ahead that can act.
    Direction plainFacing(const LevelState& s) const {
        for (int d = 0; d < 4; ++d)
            if (facesNothing(s, Direction(d))) return Direction(d);
        return s.facing;
    }
    bool laidOn(const LevelState& s, const vm::Point& tile) const {
        if (!table.inside(int(tile.x), int(tile.y))) return false;
        const size_t i = table.cell(int(tile.x), int(tile.y));
        return s.objects[i] != 0 || gatesLaid[i];
    }
    bool facesNothing(const LevelState& s, Direction d) const {
        return !laidOn(s, offsetTile(rules::playerTile(s, table), 1, d));
    }
};

// Something runs that the frame's timing decides: a step of a monster that
// counts, a clock, the player's use of a switch.
bool isTimed(const LevelState& s, const Sight& sight, uint32_t near);

// The state is searched as it is, not as the region the player walks in:
// something is timed, or there are monsters that count. A monster standing
// still reads the player every frame (one walled in turns on the spot), so
// walking is never idle there; only a follower that does not follow the
// player where they stand is left asleep, and the region keeps out of its
// reach.
bool keptWhole(const LevelState& s, const Sight& sight);

// Something that counts changes by itself while the player waits: a
// monster or a clock.
bool changesAlone(const LevelState& s, const Sight& sight);

// The tiles the player walks between without changing anything but where
// they stand and face: open floor (narrow passages too) with nothing on
// Objects or LowerObjects, joined to the player's tile. While nothing is
// timed nothing else moves, so every way of standing in it reaches every
// other by walking and back: all of them are one state of the search. The
// player on a plate, a key or the like stands in a region of one tile,
// and so does every player where the time counts: a tile first reached
// may be reached later on one nearer the exit. Tiles near a looping
// monster, and those from which a follower standing asleep would follow,
// are left out: stepping there is a move.
struct Region {
    std::vector<int32_t> tiles;  // cells, nearest first
    std::vector<int32_t> from;   // per cell: the cell walked from, -1 outside
    std::vector<int8_t> step;    // per cell: the direction of that walk
    int32_t least = 0;           // the lowest cell: names the region
};

vm::Point tileOfCell(const LevelTable& t, int32_t cell);
// The region of the player in s; kept until the next call.
const Region& regionOf(const LevelState& s, const Sight& sight);

// The player moved to tile, facing, as walking there leaves them.
void standAt(LevelState& s, const LevelTable& t, const vm::Point& tile, Direction facing);

// The state's identity in the search. The walking frame and the point of
// the idle loop only choose pictures, so they are left out; the frame count
// is left out by the state's own hash. The frame times alternate in a cycle
// of three (16666, 16667, 16667 microseconds), so while something is timed
// the state's place in that cycle is part of it.
// Left out too, at the moment the player decides: what the last step left
// behind (where it went, what it dragged), which the next step sets afresh
// before anything reads it. The dragged block's destination is kept when
// monsters are about: it stops them while A is held before the drag starts.
// Looping monsters that do not count are set to the start of their walk;
// where the time counts, they are kept while any loop counts, as a wait
// there for one group moves the others too.
uint64_t fingerprint(LevelState& s, const Sight& sight);

// The moves, made once: a search makes millions of choices of them.
struct MoveSet {
    Move taps[4], drags[4], use, wait;
    MoveSet();
};
const MoveSet& allMoves();

// A move made after walking (steps taps, to cell of the region, then a
// turn when turn is not -1) to stand on a tile with a facing; walk false:
// from where the player stands.
struct Choice {
    bool walk;
    vm::Point stand;
    Direction facing;
    int32_t cell;
    int8_t turn;
    int steps;
    const Move* move;
};

// Hang: a step that a trigger keeps prolonging past two seconds.
enum class Outcome { Decides, Exit, Hurt, WaitOver, Hang };

struct Play {
    LevelState state;
    uint32_t exitFrame = 0;
    std::string extra;  // a wait added to the move until the player decides again
};

// One frame of move on play.state, as the game's replay runs it: the keys
// of frame at of the move, then the frame. WaitOver: a wait saw something
// change that counts for a player near the groups of near.
Outcome frameOf(Play& play, const Sight& sight, uint32_t near, const Move& move, int at, LevelEvents& events);

// A way a move is going: its play, and where in the move it is.
struct Branch {
    Play play;
    int waited = -1;  // a wait's frames, once it is over
    int extra = 0;    // frames after the move's own
    bool drew = false;
};

// Runs move from play frame by frame. A wait runs until a monster arrives
// on a tile or a tile changes, at most kLongestWait frames while a monster
// counts, else kLongestQuietWait; a step that a
// trigger prolongs (pushed back, a chained plate) is waited for. With a
// chooser, every way the draws of each frame can come out is followed,
// the ways that meet again as one. each(play, move as made, outcome, drew)
// is called for every end. False when a frame draws more often than a
// chooser can follow.
template <class Each>
bool performEvery(Play start, const Sight& sight, const Move& move, bool draws, Each&& each) {
    LevelEvents events;
    const uint32_t near = sight.nearOf(start.state);
    const int longest =
        sight.someMonsterCounts(start.state, near) ? LevelSearch::kLongestWait : LevelSearch::kLongestQuietWait;
    std::vector<Branch> now, next;
    now.push_back(Branch{std::move(start)});
    std::optional<Branch> before;  // made only where monsters draw: a state is costly to make
    std::vector<std::vector<uint8_t>> scripts;
    std::vector<uint64_t> met;
    auto end = [&](Branch& b, Outcome o) {
        Move made = move;
        if (move.wait) {
            made.frames = b.waited;
            made.text = "wait " + std::to_string(b.waited);
        }
        b.play.extra = b.extra ? "wait " + std::to_string(b.extra) : "";
        each(b.play, made, o, b.drew);
    };
    for (int at = 0; !now.empty(); ++at) {
        next.clear();
        for (Branch& b : now) {
            const bool overtime = move.wait ? b.waited >= 0 : at >= move.frames;
            if (overtime && rules::isDeciding(b.play.state)) {
                end(b, Outcome::Decides);
                continue;
            }
            if (overtime && b.extra == 120) {
                each(b.play, move, Outcome::Hang, b.drew);
                continue;
            }
            // The first way of the frame uses the branch itself; the
            // others, found as it draws, start from a copy kept before it.
            if (draws && before)
                *before = b;
            else if (draws)
                before.emplace(b);
            scripts.clear();
            scripts.emplace_back();
            for (bool first = true; !scripts.empty(); first = false) {
                const std::vector<uint8_t> script = std::move(scripts.back());
                scripts.pop_back();
                Branch c = first ? std::move(b) : *before;
                if (draws) c.play.state.random.choose(script.data(), int(script.size()));
                const Outcome o = frameOf(c.play, sight, near, move, at, events);
                if (draws) {
                    const int made = c.play.state.random.drawsMade();
                    if (made > GnuRandom::kMaxChoices) return false;
                    for (int d = int(script.size()); d < made; ++d)
                        for (int v = 1; v < c.play.state.random.sidesOf(d); ++v) {
                            std::vector<uint8_t> other = script;
                            other.resize(size_t(d), 0);
                            other.push_back(uint8_t(v));
                            scripts.push_back(std::move(other));
                        }
                    c.drew = c.drew || made > 0;
                    c.play.state.random.choose(nullptr, 0);
                }
                if (o == Outcome::Hurt) {
                    each(c.play, move, o, c.drew);
                    continue;
                }
                if (o == Outcome::Exit) {
                    end(c, o);
                    continue;
                }
                if (overtime)
                    ++c.extra;
                else if (move.wait && (o == Outcome::WaitOver || at + 1 == longest))
                    c.waited = at + 1;
                next.push_back(std::move(c));
            }
        }
        // Ways that met again go on as one. Most frames draw nothing and
        // leave one way: hashing a whole state is the costly part.
        if (next.size() > 1) {
            met.clear();
            size_t kept = 0;
            for (Branch& c : next) {
                const uint64_t key = c.play.state.hash() ^ uint64_t(c.waited + 1) << 32 ^ uint64_t(c.extra);
                if (std::find(met.begin(), met.end(), key) != met.end()) continue;
                met.push_back(key);
                if (&next[kept] != &c) next[kept] = std::move(c);
                ++kept;
            }
            next.resize(kept);
        }
        std::swap(now, next);
    }
    return true;
}

// Gets the player through the title card: the moves start at its end.
LevelState afterCard(const LevelTable& table, unsigned seed);

// Runs choice from s: a walk to its tile, a wait of lag frames (only
// where nothing is timed), then its move. Followed by the frame, the
// looping monsters are where their walk has them when the move starts.
template <class Each>
bool perform(const LevelState& s, const Sight& sight, const Choice& choice, int lag, bool draws, Each&& each) {
    Play play{s, 0, ""};
    if (choice.walk) {
        standAt(play.state, sight.table, choice.stand, choice.facing);
        play.state.frame += uint32_t(choice.steps * MoveTimings::walk());
    }
    play.state.frame += uint32_t(lag);
    if (sight.timeCounts && sight.loops)
        for (const MonsterLoops::Group& g : sight.loops->groups())
            MonsterLoops::setMoment(play.state, g, sight.loops->momentAt(g, play.state.frame));
    return performEvery(std::move(play), sight, *choice.move, draws, each);
}

// Some monster draws from the generator: a follower choosing between two
// ways, or one walking at random.
bool monstersDraw(const LevelTable& t);

// The choices a player has in state s.
void choicesIn(const LevelState& s, const Sight& sight, std::vector<Choice>& choices, Region& g);

// The taps of a choice's walk through region g and of its turn, as moves of
// a solution, each followed by a blank.
std::string walkText(const Region& g, const Choice& choice);

}  // namespace solve
