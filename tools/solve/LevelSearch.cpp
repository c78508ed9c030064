#include "solve/LevelSearch.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "engine/platform/input/VirtualKeys.h"
#include "game/level/rules/FixedStep.h"
#include "game/level/CaveRules.h"
#include "game/level/rules/Rules.h"
#include "game/level/rules/Stepper.h"
#include "level/Moves.h"
#include "solve/MonsterLoops.h"

using mlevel::MoveTimings;
using timeline::Actor;
namespace VirtualKeys = vm::VirtualKeys;

namespace {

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

const char* const kLetters[] = {"U", "D", "L", "R"};
const int32_t kCodes[] = {VirtualKeys::Up, VirtualKeys::Down, VirtualKeys::Left, VirtualKeys::Right};

Direction opposite(Direction d) {
    switch (d) {
        case Direction::Up: return Direction::Down;
        case Direction::Down: return Direction::Up;
        case Direction::Left: return Direction::Right;
        case Direction::Right: return Direction::Left;
    }
    return d;
}

Move tap(Direction d) {
    return Move{kLetters[int(d)], {{0, kCodes[int(d)], true}, {1, kCodes[int(d)], false}}, MoveTimings::walk()};
}

// "A+R": hold A, tap the direction, let go.
Move drag(Direction d) {
    const int code = kCodes[int(d)];
    const int release = 1 + MoveTimings::drag();
    return Move{std::string("A+") + kLetters[int(d)],
                {{0, VirtualKeys::Space, true}, {1, code, true}, {2, code, false}, {release, VirtualKeys::Space, false}},
                release + MoveTimings::kButton - 1};
}

Move use() {
    return Move{"A", {{0, VirtualKeys::Space, true}, {1, VirtualKeys::Space, false}}, MoveTimings::kButton};
}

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
bool isTimed(const LevelState& s, const Sight& sight, uint32_t near) {
    for (const timeline::Timeline::Group& g : s.countdowns.groups()) {
        if (g.actor == Actor::Monster && !sight.counts(size_t(g.index), near)) continue;
        if (g.actor != Actor::Player) {
            if (!g.clips.empty()) return true;
            continue;
        }
        for (const timeline::Clip& c : g.clips)
            if (!c.isQuietLoop()) return true;
    }
    return false;
}

// The state is searched as it is, not as the region the player walks in:
// something is timed, or there are monsters that count. A monster standing
// still reads the player every frame (one walled in turns on the spot), so
// walking is never idle there; only a follower that does not follow the
// player where they stand is left asleep, and the region keeps out of its
// reach.
bool keptWhole(const LevelState& s, const Sight& sight) {
    const uint32_t near = sight.nearOf(s);
    return isTimed(s, sight, near) || sight.someMonsterCounts(s, near);
}

// Something that counts changes by itself while the player waits: a
// monster or a clock.
bool changesAlone(const LevelState& s, const Sight& sight) {
    const uint32_t near = sight.nearOf(s);
    for (const timeline::Timeline::Group& g : s.countdowns.groups()) {
        if (g.clips.empty()) continue;
        if (g.actor == Actor::Map || (g.actor == Actor::Monster && sight.counts(size_t(g.index), near)))
            return true;
    }
    return false;
}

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

vm::Point tileOfCell(const LevelTable& t, int32_t cell) {
    return vm::Point(float(cell % t.columns), float(cell / t.columns));
}

const Region& regionOf(const LevelState& s, const Sight& sight) {
    const LevelTable& t = sight.table;
    // Kept between calls: the search asks for a region for every state.
    static thread_local Region g;
    for (const int32_t cell : g.tiles) {
        if (size_t(cell) < g.from.size()) g.from[size_t(cell)] = -1;
    }
    g.tiles.clear();
    if (g.from.size() != size_t(t.columns) * size_t(t.rows)) {
        g.from.assign(size_t(t.columns) * size_t(t.rows), -1);
        g.step.assign(g.from.size(), -1);
    }
    const vm::Point here = rules::playerTile(s, t);
    const auto start = int32_t(t.cell(int(here.x), int(here.y)));
    g.tiles.push_back(start);
    g.from[size_t(start)] = start;
    g.least = start;
    if (s.lower[size_t(start)] != 0 || sight.timeCounts) return g;
    // Followers asleep now stay so only while the player keeps out of
    // their reach.
    std::vector<size_t> sleeping;
    for (size_t i = 0; i < s.monsters.size(); ++i)
        if (sight.sleeps(s, i, here)) sleeping.push_back(i);
    auto wakesOne = [&](int32_t cell) {
        for (const size_t i : sleeping)
            if (sight.wakesAt(s, i, tileOfCell(t, cell))) return true;
        return false;
    };
    const int32_t columns = t.columns, cells = int32_t(g.from.size());
    // Neighbours in the order of Direction: up, down, left, right.
    const int32_t offsets[4] = {-columns, columns, -1, 1};
    for (size_t k = 0; k < g.tiles.size(); ++k) {
        const int32_t at = g.tiles[k];
        for (int d = 0; d < 4; ++d) {
            if ((d == 2 && at % columns == 0) || (d == 3 && at % columns == columns - 1)) continue;
            const int32_t cell = at + offsets[d];
            if (cell < 0 || cell >= cells) continue;
            const auto i = size_t(cell);
            if (t.meaning(t.floor[i]).collidable || s.objects[i] != 0 || s.lower[i] != 0 || g.from[i] >= 0 ||
                sight.nearAny(i) || wakesOne(cell))
                continue;
            g.from[i] = at;
            g.step[i] = int8_t(d);
            g.tiles.push_back(cell);
            g.least = std::min(g.least, cell);
        }
    }
    return g;
}

// The player moved to tile, facing, as walking there leaves them.
void standAt(LevelState& s, const LevelTable& t, const vm::Point& tile, Direction facing) {
    const vm::Point here = rules::playerTile(s, t);
    s.position = vm::Point(s.position.x + (tile.x - here.x) * t.geometry.tileSize.width,
                           s.position.y - (tile.y - here.y) * t.geometry.tileSize.height);
    s.facing = facing;
    s.shownRoom = roomOf(s.position);
}

uint64_t finish(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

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
uint64_t fingerprint(LevelState& s, const Sight& sight) {
    const LevelTable& table = sight.table;
    const uint32_t near = sight.nearOf(s);
    if (sight.loops && !(sight.timeCounts && near != 0)) {
        const std::vector<MonsterLoops::Group>& groups = sight.loops->groups();
        for (size_t g = 0; g < groups.size(); ++g)
            if (!(near >> g & 1u)) MonsterLoops::setMoment(s, groups[g], groups[g].moments[0]);
    }
    s.walkFrame = 2;
    s.targetTile = s.leavingTile = s.objectFromTile = vm::Point();
    s.pushing = false;
    s.draggedGid = 0;
    if (s.monsters.empty()) s.objectToTile = vm::Point();
    s.countdowns.rewindQuietLoops(Actor::Player, 0);
    // The clocks' tick only plays sounds.
    s.countdowns.rewindLoopsCalling(Actor::Level, 0, {rules::Tic, rules::Tac});
    // A monster that has failed to step more than three times in a row
    // only tries again when forced; how many more times makes no difference.
    for (MonsterState& m : s.monsters) m.retries = std::min(m.retries, 4);
    // A follower's facing is set afresh before every step it takes, and no
    // rule reads it otherwise.
    for (size_t i = 0; i < s.monsters.size(); ++i) {
        const WalkMode mode = table.monsters[i].mode;
        if (mode == WalkMode::FollowPlayer || mode == WalkMode::FollowOrRandom) s.monsters[i].facing = Direction::Down;
    }
    if (keptWhole(s, sight)) {
        if (!sight.facingCounts(s)) s.facing = sight.plainFacing(s);
        return finish(s.hash() ^ finish(uint64_t(s.frame % 3) + 1));
    }
    // Untimed: one state for the whole region the player walks in. Where
    // the time counts the region is the player's tile, and facing what is
    // to be used next may be the quicker way on, so the facing is kept.
    const vm::Point position = s.position, room = s.shownRoom;
    const Direction facing = s.facing;
    const Direction kept = !sight.timeCounts ? Direction::Down : sight.facingCounts(s) ? facing : sight.plainFacing(s);
    standAt(s, table, tileOfCell(table, regionOf(s, sight).least), kept);
    const uint64_t h = finish(s.hash());
    s.position = position;
    s.shownRoom = room;
    s.facing = facing;
    return h;
}

// The moves, made once: a search makes millions of choices of them.
struct MoveSet {
    Move taps[4], drags[4], use, wait;
    MoveSet() {
        for (int d = 0; d < 4; ++d) {
            taps[d] = tap(Direction(d));
            drags[d] = drag(Direction(d));
        }
        use = ::use();
        wait.wait = true;
    }
};
const MoveSet& allMoves() {
    static const MoveSet moves;
    return moves;
}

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

// The moves on what stands ahead when facing each way from tile: grab and
// push or pull a block, use a lever, a clock or a door. Facing another way
// than the player arrives, a tap turns them first (against what is there).
void addActionsAt(const LevelState& s, const LevelTable& t, const vm::Point& tile, Direction arrived, int32_t cell,
                  int steps, bool walk, std::vector<Choice>& choices) {
    const MoveSet& moves = allMoves();
    for (int d = 0; d < 4; ++d) {
        const Direction facing = Direction(d);
        if (!walk && facing != arrived) continue;
        const vm::Point ahead = offsetTile(tile, 1, facing);
        if (!t.inside(int(ahead.x), int(ahead.y))) continue;
        const TileMeaning& m = t.meaning(s.objects[t.cell(int(ahead.x), int(ahead.y))]);
        const bool usable = m.lever || (m.timed && m.hasState && !m.stateOn) || (m.door && s.keyCount > 0);
        if (!m.draggable && !usable) continue;
        const auto turn = int8_t(facing != arrived ? d : -1);
        const int taps = steps + (facing != arrived ? 1 : 0);
        if (m.draggable) {
            // A drag into rock or another object is refused and changes
            // nothing: not worth a move (the rules decide all the others).
            auto walled = [&](const vm::Point& p, bool narrowToo) {
                if (!t.inside(int(p.x), int(p.y))) return true;
                const size_t i = t.cell(int(p.x), int(p.y));
                const TileMeaning& floor = t.meaning(t.floor[i]);
                return floor.collidable || (narrowToo && floor.narrow) || s.objects[i] != 0;
            };
            if (!walled(offsetTile(ahead, 1, facing), true))
                choices.push_back(Choice{walk, tile, facing, cell, turn, taps, &moves.drags[d]});
            if (!walled(offsetTile(tile, 1, opposite(facing)), false))
                choices.push_back(Choice{walk, tile, facing, cell, turn, taps, &moves.drags[int(opposite(facing))]});
        }
        if (usable) choices.push_back(Choice{walk, tile, facing, cell, turn, taps, &moves.use});
    }
}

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
Outcome frameOf(Play& play, const Sight& sight, uint32_t near, const Move& move, int at, LevelEvents& events) {
    const LevelTable& table = sight.table;
    LevelState& s = play.state;
    events.clear();
    for (const TimedKey& k : move.keys)
        if (k.at == at) rules::key(s, table, rules::KeyEvent{k.code, k.pressed}, events);
    // The frame count is the number of the frame last run.
    rules::advance(s, table, fixedstep::delta(s.frame + 1), events);
    Outcome o = Outcome::Decides;
    bool changed = false;
    for (const LevelEvent& e : events) {
        if (e.kind == LevelEvent::Hurt || e.kind == LevelEvent::Restart) return Outcome::Hurt;
        if (e.kind == LevelEvent::LevelEnd) {
            play.exitFrame = s.frame;
            o = Outcome::Exit;
        }
        changed = changed || (e.kind == LevelEvent::Monster && sight.counts(size_t(e.a), near)) ||
                  e.kind == LevelEvent::Tile;
    }
    if (o == Outcome::Decides && move.wait && changed) return Outcome::WaitOver;
    return o;
}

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
LevelState afterCard(const LevelTable& table, unsigned seed) {
    LevelState s = rules::start(table, seed);
    LevelEvents events;
    // The level's screen comes up at the end of frame 0; the frames after it count.
    for (int f = 1; f < MoveTimings::card(); ++f) {
        events.clear();
        rules::advance(s, table, fixedstep::delta(uint32_t(f)), events);
    }
    return s;
}

std::string tileText(size_t cell, int columns) {
    return std::to_string(int(cell) % columns) + " " + std::to_string(int(cell) / columns);
}

// What changed on the map from a to b, in words: the cause of a state.
std::string describeChange(const LevelState& a, const LevelState& b, const LevelTable& t) {
    std::vector<std::string> parts;
    std::vector<size_t> gone, come;
    for (size_t i = 0; i < a.objects.size(); ++i) {
        const uint32_t was = a.objects[i], now = b.objects[i];
        if (was == now) continue;
        const TileMeaning &mw = t.meaning(was), &mn = t.meaning(now);
        if (was && now && mw.isSwitch) {
            parts.push_back((mw.timed ? "clock " : "lever ") + tileText(i, t.columns) + (mn.stateOn ? " on" : " off"));
        } else if (was && !now && mw.draggable) {
            gone.push_back(i);
        } else if (!was && now && mn.draggable) {
            come.push_back(i);
        } else if (was && !now) {
            parts.push_back((mw.door ? "door " : "gate ") + tileText(i, t.columns) + (mw.door ? " opened" : " removed"));
        } else {
            parts.push_back("gate " + tileText(i, t.columns) + " laid");
        }
    }
    for (size_t k = 0; k < std::max(gone.size(), come.size()); ++k) {
        if (k < gone.size() && k < come.size())
            parts.insert(parts.begin(), "block " + tileText(gone[k], t.columns) + " to " + tileText(come[k], t.columns));
        else if (k < gone.size())
            parts.push_back("block " + tileText(gone[k], t.columns) + " gone");
        else
            parts.push_back("block laid at " + tileText(come[k], t.columns));
    }
    for (size_t i = 0; i < a.lower.size(); ++i) {
        const uint32_t was = a.lower[i], now = b.lower[i];
        if (was == now) continue;
        const TileMeaning &mw = t.meaning(was), &mn = t.meaning(now);
        if (mw.isSwitch && mn.isSwitch) continue;  // plates follow what stands on them
        if (mw.key && !now)
            parts.push_back("key " + tileText(i, t.columns) + " taken");
        else if (!was)
            parts.push_back(std::string(mn.damage ? "spikes " : "floor tile ") + tileText(i, t.columns) + " laid");
        else
            parts.push_back(std::string(mw.damage ? "spikes " : "floor tile ") + tileText(i, t.columns) + " removed");
    }
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : ", ") + p;
    if (text.empty()) {
        const vm::Point here = rules::playerTile(b, t);
        text = "player to " + std::to_string(int(here.x)) + " " + std::to_string(int(here.y));
    }
    return text;
}

class Interned {
public:
    uint32_t id(const std::string& text) {
        auto found = ids_.find(text);
        if (found != ids_.end()) return found->second;
        texts_.push_back(text);
        return ids_[text] = uint32_t(texts_.size() - 1);
    }
    const std::string& text(uint32_t id) const { return texts_[id]; }

private:
    std::unordered_map<std::string, uint32_t> ids_;
    std::vector<std::string> texts_;
};

struct Node {
    uint32_t parent;
    uint32_t move;    // interned text of the move from the parent
    uint32_t frame;   // best frame reached at
    uint32_t change;  // interned description of what the move changed
};

struct Item {
    uint32_t frame;
    uint32_t id;
    LevelState state;
};

// A state waiting in the queue: its frame and node, and where it is parked
// (states are large; the queue moves only these).
struct Queued {
    uint32_t frame;
    uint32_t id;
    uint32_t slot;
};

bool later(const Queued& a, const Queued& b) { return a.frame > b.frame; }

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
bool monstersDraw(const LevelTable& t) {
    for (const MonsterSetup& m : t.monsters)
        if (m.mode == WalkMode::FollowPlayer || m.mode == WalkMode::FollowOrRandom || m.mode == WalkMode::Random)
            return true;
    return false;
}

// The choices a player has in state s.
void choicesIn(const LevelState& s, const Sight& sight, std::vector<Choice>& choices, Region& g) {
    const LevelTable& table = sight.table;
    const MoveSet& moves = allMoves();
    choices.clear();
    if (keptWhole(s, sight)) {
        // Every tap is a choice of its own.
        for (int d = 0; d < 4; ++d) choices.push_back(Choice{false, {}, s.facing, -1, -1, 0, &moves.taps[d]});
        addActionsAt(s, table, rules::playerTile(s, table), s.facing, -1, 0, false, choices);
        if (changesAlone(s, sight)) choices.push_back(Choice{false, {}, s.facing, -1, -1, 0, &moves.wait});
        return;
    }
    // Walk anywhere in the region, then act on what borders it.
    g = regionOf(s, sight);  // a copy: fingerprints later reuse the buffer
    for (const int32_t cell : g.tiles) {
        int steps = 0;
        Direction facing = s.facing;
        for (int32_t c = cell; g.from[size_t(c)] != c; c = g.from[size_t(c)]) {
            if (c == cell) facing = Direction(g.step[size_t(c)]);
            ++steps;
        }
        const vm::Point at = tileOfCell(table, cell);
        for (int d = 0; d < 4; ++d) {
            const vm::Point n = offsetTile(at, 1, Direction(d));
            if (!table.inside(int(n.x), int(n.y))) continue;
            const size_t i = table.cell(int(n.x), int(n.y));
            const bool enterable = !table.meaning(table.floor[i]).collidable && s.objects[i] == 0;
            if (enterable && g.from[i] < 0) choices.push_back(Choice{true, at, facing, cell, -1, steps, &moves.taps[d]});
        }
        addActionsAt(s, table, at, facing, cell, steps, true, choices);
    }
}

// The taps of a choice's walk through region g and of its turn, as moves of
// a solution, each followed by a blank.
std::string walkText(const Region& g, const Choice& choice) {
    std::string path;
    if (choice.walk)
        for (int32_t c = choice.cell; g.from[size_t(c)] != c; c = g.from[size_t(c)])
            path.insert(0, std::string(kLetters[g.step[size_t(c)]]) + " ");
    if (choice.turn >= 0) path += std::string(kLetters[choice.turn]) + " ";
    return path;
}

// A search of the states from first, nearest in frames first. With
// toFirstExit it stops once no exit can come sooner than the one found.
//
// A move from a state has one end or several (a draw that can come out
// more than one way, a looping monster that comes to count and may be
// anywhere on its walk); the player cannot choose among them, so the move
// is kept whole, as a step to all its ends together.
//
// Where the time counts (the search for the earliest exit with the seed's
// own draws) a quiet state is one per tile and facing, its moves single
// steps, first reached at its earliest frame; a player standing there may
// wait for any later one. The looping
// monsters are not chosen but followed: they are where the seed's level
// has them at the frame (a function of it alone), so the moves found
// replay in the game. Far from them they are still left out of the state,
// and a move from where nothing is timed that brings them near is also
// made after every wait round their loop ("wait N" before it).
struct Explorer {
    Explorer(const LevelTable& t, const MonsterLoops* loops, bool timeCounts = false) : sight{t, loops, timeCounts} {}
    Sight sight;
    Interned moves, changes;
    std::vector<Node> nodes;
    std::unordered_map<uint64_t, uint32_t> seen;
    // The moves made: from which state, and the states they end in, the
    // ends of move k being ends[endsOf[k] .. endsOf[k + 1]).
    std::vector<uint32_t> moveFrom, endsOf{0}, ends;
    std::vector<uint8_t> moveKind;  // MoveKind bits
    std::vector<bool> timed;
    uint32_t bestExit = UINT32_MAX, bestFrom = 0;
    std::string bestMove;
    Region region;  // where the player walks in the state being expanded
    std::vector<Queued> heap;
    std::vector<LevelState> parked;
    std::vector<uint32_t> freeSlots;
    bool boundHit = false, tooManyDraws = false, stopped = false;
    uint64_t edgeCount = 0;
    // Told of every new state; true ends the search.
    std::function<bool(uint32_t id, const LevelState& state)> told;

    enum MoveKind : uint8_t { Hurts = 1, Exits = 2, Hangs = 4 };
    uint8_t kind = 0;  // of the move being made
    int lag = 0;       // frames it starts late
    bool startsTimed = false;  // some end of the choice is timed or hurts, or it drew
    int loopLags = 0;          // the frames round the loops some end of the choice comes near

    void run(LevelState first, uint32_t maxStates, bool toFirstExit) {
        const bool draws = first.random.isChooser() && monstersDraw(sight.table);
        seen.emplace(fingerprint(first, sight), 0);
        nodes.push_back(Node{0, moves.id(""), first.frame, changes.id("the start")});
        timed.push_back(false);
        push(Item{first.frame, 0, std::move(first)});
        std::vector<Choice> choices;
        while (!heap.empty() && !boundHit && !tooManyDraws && !stopped) {
            std::pop_heap(heap.begin(), heap.end(), later);
            const Queued queued = heap.back();
            heap.pop_back();
            freeSlots.push_back(queued.slot);
            if (queued.frame > nodes[queued.id].frame) continue;
            const Item item{queued.frame, queued.id, std::move(parked[queued.slot])};
            if (toFirstExit && item.frame >= bestExit) break;
            const LevelState& s = item.state;
            const uint32_t near = sight.nearOf(s);
            timed[item.id] = isTimed(s, sight, near);
            choicesIn(s, sight, choices, region);
            // Where nothing is timed the state leaves out its place in the
            // three-frame cycle, and the player may start a move at any of
            // the three by standing a frame or two first. That only makes
            // a difference when the move starts something timed.
            const bool quiet = !keptWhole(s, sight);
            for (const Choice& choice : choices) {
                startsTimed = false;
                loopLags = 0;
                for (lag = 0; lag < std::max(3, loopLags) && !tooManyDraws && !boundHit && !stopped; ++lag) {
                    if (lag > 0 && !(quiet && startsTimed)) break;
                    make(item, choice, near, draws, maxStates);
                }
                if (tooManyDraws || boundHit || stopped) break;
            }
        }
    }

    // The move of choice from item, started lag frames late.
    void make(const Item& item, const Choice& choice, uint32_t near, bool draws, uint32_t maxStates) {
        kind = 0;
        const size_t firstEnd = ends.size();
        tooManyDraws = !perform(item.state, sight, choice, lag, draws,
                                [&](Play& play, const Move& move, Outcome outcome, bool drewHere) {
                                    startsTimed = startsTimed || drewHere || outcome == Outcome::Hurt ||
                                                  outcome == Outcome::Hang || keptWhole(play.state, sight);
                                    if (sight.timeCounts && sight.loops && lag == 0)
                                        loopLags = std::max(loopLags, sight.loopFramesNear(play.state, near));
                                    follow(item, near, choice, play, move, outcome, maxStates);
                                });
        if (tooManyDraws || boundHit || stopped) return;
        // A move that only ever hurts is no way anywhere.
        if (ends.size() == firstEnd && !(kind & (Exits | Hangs))) return;
        std::sort(ends.begin() + long(firstEnd), ends.end());
        ends.erase(std::unique(ends.begin() + long(firstEnd), ends.end()), ends.end());
        moveFrom.push_back(item.id);
        endsOf.push_back(uint32_t(ends.size()));
        moveKind.push_back(kind);
    }
    // The taps of choice's walk and turn, and the frames stood after them.
    std::string leadText(const Choice& choice) const {
        return walkText(region, choice) + (lag > 0 ? "wait " + std::to_string(lag) + " " : "");
    }

    // The node of next, reached from item by choice.
    Node nodeOf(const Item& item, const Choice& choice, const Move& move, const Play& play, const LevelState& next) {
        const std::string text = leadText(choice) + move.text + (play.extra.empty() ? "" : " " + play.extra);
        return Node{item.id, moves.id(text), next.frame, changes.id(describeChange(item.state, next, table()))};
    }
    const LevelTable& table() const { return sight.table; }

    void follow(const Item& item, uint32_t near, const Choice& choice, Play& play, const Move& move,
                Outcome outcome, uint32_t maxStates) {
        if (boundHit) return;
        if (outcome == Outcome::Hurt || outcome == Outcome::Hang) {
            kind |= outcome == Outcome::Hurt ? Hurts : Hangs;
            return;
        }
        ++edgeCount;
        if (outcome == Outcome::Exit) {
            kind |= Exits;
            if (play.exitFrame < bestExit) {
                bestExit = play.exitFrame;
                bestFrom = item.id;
                bestMove = leadText(choice) + move.text;
            }
            return;
        }
        // Looping monsters the player has come near may be anywhere on
        // their walk.
        const uint32_t comeNear = sight.nearOf(play.state) & ~near;
        if (comeNear == 0 || sight.timeCounts) {
            reach(item, choice, play, move, play.state, maxStates);
            return;
        }
        const std::vector<MonsterLoops::Group>& groups = sight.loops->groups();
        std::vector<LevelState> ways{play.state};
        for (size_t g = 0; g < groups.size(); ++g) {
            if (!(comeNear >> g & 1u)) continue;
            std::vector<LevelState> more;
            for (const LevelState& way : ways)
                for (const MonsterLoops::Moment& m : groups[g].moments) {
                    if (m.residue != way.frame % 3) continue;
                    more.push_back(way);
                    MonsterLoops::setMoment(more.back(), groups[g], m);
                }
            ways = std::move(more);
        }
        for (LevelState& way : ways) reach(item, choice, play, move, way, maxStates);
    }

    // next, reached from item by choice, is one end of the move.
    void reach(const Item& item, const Choice& choice, const Play& play, const Move& move, LevelState& next,
               uint32_t maxStates) {
        if (boundHit) return;
        const uint64_t key = fingerprint(next, sight);
        auto found = seen.find(key);
        if (found == seen.end()) {
            if (nodes.size() >= maxStates) {
                boundHit = true;
                return;
            }
            const auto id = uint32_t(nodes.size());
            seen.emplace(key, id);
            nodes.push_back(nodeOf(item, choice, move, play, next));
            timed.push_back(false);
            ends.push_back(id);
            if (told && told(id, next)) stopped = true;
            push(Item{next.frame, id, std::move(next)});
            return;
        }
        const uint32_t id = found->second;
        ends.push_back(id);
        if (next.frame < nodes[id].frame) {
            nodes[id] = nodeOf(item, choice, move, play, next);
            push(Item{next.frame, id, std::move(next)});
        }
    }

    void push(Item item) {
        uint32_t slot;
        if (freeSlots.empty()) {
            slot = uint32_t(parked.size());
            parked.push_back(std::move(item.state));
        } else {
            slot = freeSlots.back();
            freeSlots.pop_back();
            parked[slot] = std::move(item.state);
        }
        heap.push_back(Queued{item.frame, item.id, slot});
        std::push_heap(heap.begin(), heap.end(), later);
    }

    std::vector<std::string> pathTo(uint32_t id) const {
        std::vector<std::string> path;
        for (; id != 0; id = nodes[id].parent) path.push_back(moves.text(nodes[id].move));
        std::reverse(path.begin(), path.end());
        return path;
    }
};

// The shortest way to the exit that search found, if any.
void takeSolution(const Explorer& search, LevelSearch::Result& result) {
    if (search.bestExit == UINT32_MAX) return;
    result.solution = search.pathTo(search.bestFrom);
    result.solution.push_back(search.bestMove);
    result.solutionFrames = search.bestExit;
    std::string text;
    for (const std::string& m : result.solution) text += m + " ";
    result.solutionSteps = LevelSearch::countSteps(text);
}

// For every state, the moves that end in it (indices of ex's moves).
struct MovesInto {
    std::vector<uint32_t> start, moves;
    explicit MovesInto(const Explorer& ex) : start(ex.nodes.size() + 1, 0), moves(ex.ends.size()) {
        for (const uint32_t v : ex.ends) ++start[v + 1];
        for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (uint32_t k = 0; k < ex.moveFrom.size(); ++k)
            for (uint32_t e = ex.endsOf[k]; e < ex.endsOf[k + 1]; ++e) moves[fill[ex.ends[e]]++] = k;
    }
};

// Alive: some move from it is sure to end, whatever its ends, in the exit
// or in states that are alive; found backwards from the moves into the exit.
std::vector<bool> aliveStates(const Explorer& ex, const MovesInto& into) {
    const size_t count = ex.moveFrom.size();
    std::vector<uint32_t> open(count);
    std::vector<bool> alive(ex.nodes.size(), false);
    std::vector<uint32_t> queue;
    auto settle = [&](uint32_t k) {
        const uint32_t v = ex.moveFrom[k];
        if (alive[v]) return;
        alive[v] = true;
        queue.push_back(v);
    };
    for (uint32_t k = 0; k < count; ++k) {
        // A move that can hurt or hang is not sure to get anywhere.
        const bool sure = !(ex.moveKind[k] & (Explorer::Hurts | Explorer::Hangs));
        open[k] = sure ? ex.endsOf[k + 1] - ex.endsOf[k] : UINT32_MAX;
        if (open[k] == 0) settle(k);
    }
    while (!queue.empty()) {
        const uint32_t v = queue.back();
        queue.pop_back();
        for (uint32_t i = into.start[v]; i < into.start[v + 1]; ++i) {
            const uint32_t k = into.moves[i];
            if (open[k] != UINT32_MAX && --open[k] == 0) settle(k);
        }
    }
    return alive;
}

// Doomed: dead, and every move from it, waiting too, ends in the player
// being hurt sooner or later, whatever its ends, which starts the level
// again by itself; the player is never left wandering there, so it is not
// a soft-lock. Found backwards from the states where something moves by
// itself and every move hurts. Where nothing moves by itself, standing
// still is safe for ever: such a state is never doomed.
std::vector<bool> doomedStates(const Explorer& ex, const MovesInto& into, const std::vector<bool>& alive) {
    const size_t count = ex.moveFrom.size();
    std::vector<uint32_t> openMoves(ex.nodes.size(), 0), open(count);
    for (uint32_t k = 0; k < count; ++k) {
        // An exit or a hang is not a hurt: such a move never dooms.
        open[k] = ex.endsOf[k + 1] - ex.endsOf[k] + ((ex.moveKind[k] & (Explorer::Exits | Explorer::Hangs)) ? 1 : 0);
        ++openMoves[ex.moveFrom[k]];
    }
    std::vector<bool> doomed(ex.nodes.size(), false);
    std::vector<uint32_t> queue;
    auto doom = [&](uint32_t v) {
        if (alive[v] || doomed[v] || !ex.timed[v] || openMoves[v] != 0) return;
        doomed[v] = true;
        queue.push_back(v);
    };
    for (uint32_t v = 0; v < ex.nodes.size(); ++v) doom(v);
    while (!queue.empty()) {
        const uint32_t v = queue.back();
        queue.pop_back();
        for (uint32_t i = into.start[v]; i < into.start[v + 1]; ++i) {
            const uint32_t k = into.moves[i];
            if (--open[k] != 0) continue;
            --openMoves[ex.moveFrom[k]];
            doom(ex.moveFrom[k]);
        }
    }
    return doomed;
}

// States a search for a replayable way into dead states goes through at most.
constexpr uint32_t kWholeWaysBound = 2000000;

// The ways into dead states found with looping monsters left out may have
// met them where they suited: the whole states, with the seed's own draws,
// give a way into each group that the game replays (the first state found
// that the search counts among the group's). A group no whole state is
// found for within the bound keeps its way, and says so.
void replayableWaysIn(const Explorer& ex, unsigned seed, const std::vector<bool>& alive,
                      const std::vector<bool>& doomed, const std::vector<uint32_t>& firstDead,
                      const std::unordered_map<uint32_t, size_t>& groupOf, LevelSearch::Result& result) {
    std::unordered_map<uint64_t, size_t> groupOfKey;
    for (const auto& [key, id] : ex.seen)
        if (!alive[id] && !doomed[id]) groupOfKey.emplace(key, groupOf.at(ex.nodes[firstDead[id]].change));
    std::vector<bool> found(result.dead.size(), false);
    size_t left = result.dead.size();
    Explorer whole(ex.table(), nullptr);
    whole.told = [&](uint32_t id, const LevelState& s) {
        LevelState seen = s;
        seen.random = GnuRandom::chooser();  // as the search had it
        auto g = groupOfKey.find(fingerprint(seen, ex.sight));
        if (g == groupOfKey.end() || found[g->second]) return false;
        found[g->second] = true;
        result.dead[g->second].moves = whole.pathTo(id);
        result.dead[g->second].frame = s.frame;
        return --left == 0;
    };
    whole.run(afterCard(ex.table(), seed), kWholeWaysBound, false);
    for (size_t k = 0; k < found.size(); ++k)
        if (!found[k]) result.dead[k].cause += " (a way the game replays was not found)";
}

}  // namespace

LevelSearch::Result LevelSearch::shortest(uint32_t maxStates) {
    Result result;
    const LevelState first = afterCard(table_, seed_);
    const MonsterLoops loops(table_, first);
    Explorer ex(table_, loops.groups().empty() ? nullptr : &loops, true);
    ex.run(first, maxStates, true);
    result.states = uint32_t(ex.nodes.size());
    result.edges = ex.edgeCount;
    result.exitReachable = ex.bestExit != UINT32_MAX;
    result.boundHit = ex.boundHit;
    takeSolution(ex, result);
    return result;
}

LevelSearch::Result LevelSearch::run(uint32_t maxStates) {
    Result result;
    // After the card the monsters' draws come out every way they can: a
    // player meets them with any seed. Before it, no rule reads the player.
    LevelState first = afterCard(table_, seed_);
    const MonsterLoops loops(table_, first);
    first.random = GnuRandom::chooser();
    Explorer ex(table_, loops.groups().empty() ? nullptr : &loops);
    ex.run(first, maxStates, false);
    const std::vector<Node>& nodes = ex.nodes;
    result.states = uint32_t(nodes.size());
    result.edges = ex.edgeCount;
    result.boundHit = ex.boundHit;
    result.tooManyDraws = ex.tooManyDraws;

    result.exitReachable = ex.bestExit != UINT32_MAX;
    if (result.exitReachable) {
        // The shortest way in frames needs states kept per tile and
        // facing; and the search above let draws come out every way and
        // met looping monsters wherever they suited. One with the seed's
        // own draws, the loops followed by the frame, gives one the game
        // replays.
        Explorer seeded(table_, ex.sight.loops, true);
        seeded.run(afterCard(table_, seed_), maxStates, true);
        takeSolution(seeded, result);
    }

    // A search cut short knows nothing of the states it has not expanded.
    if (result.boundHit || result.tooManyDraws) return result;

    const MovesInto into(ex);
    const std::vector<bool> alive = aliveStates(ex, into);
    const std::vector<bool> doomed = doomedStates(ex, into, alive);

    // Each dead state belongs to the first dead state on its shortest way
    // in: the move into that one is what spoiled the level.
    std::vector<uint32_t> firstDead(nodes.size(), UINT32_MAX);
    std::unordered_map<uint32_t, size_t> groupOf;  // cause -> index in result.dead
    for (uint32_t v = 0; v < nodes.size(); ++v) {
        if (alive[v]) continue;
        if (doomed[v]) {
            ++result.doomedStates;
            continue;
        }
        ++result.deadStates;
        std::vector<uint32_t> chain;
        uint32_t u = v;
        while (firstDead[u] == UINT32_MAX && u != 0 && !alive[nodes[u].parent]) {
            chain.push_back(u);
            u = nodes[u].parent;
        }
        const uint32_t root = firstDead[u] != UINT32_MAX ? firstDead[u] : u;
        firstDead[u] = root;
        for (uint32_t c : chain) firstDead[c] = root;
        const uint32_t cause = nodes[root].change;
        auto g = groupOf.find(cause);
        if (g == groupOf.end()) {
            g = groupOf.emplace(cause, result.dead.size()).first;
            result.dead.push_back(DeadGroup{ex.changes.text(cause), 0, {}, UINT32_MAX});
        }
        DeadGroup& group = result.dead[g->second];
        ++group.states;
        if (nodes[root].frame < group.frame) {
            group.frame = nodes[root].frame;
            group.moves = ex.pathTo(root);
        }
    }
    if (ex.sight.loops && !result.dead.empty()) replayableWaysIn(ex, seed_, alive, doomed, firstDead, groupOf, result);
    std::sort(result.dead.begin(), result.dead.end(),
              [](const DeadGroup& a, const DeadGroup& b) { return a.frame < b.frame; });
    return result;
}



std::string LevelSearch::movesText(const std::vector<std::string>& moves, const std::string& comment) {
    std::string out = comment.empty() ? "" : "# " + comment + "\n";
    out += "card\n";
    std::string line;
    for (size_t i = 0; i < moves.size();) {
        size_t run = 1;
        const bool letter = moves[i].size() == 1 && moves[i] != "A";
        while (letter && i + run < moves.size() && moves[i + run] == moves[i] && run < 999) ++run;
        const std::string word = run > 1 ? moves[i] + std::to_string(run) : moves[i];
        if (!line.empty() && line.size() + word.size() > 72) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        i += run;
    }
    if (!line.empty()) out += line + "\n";
    out += "wait 100\n";
    return out;
}

uint32_t LevelSearch::countSteps(const std::string& text) {
    uint32_t steps = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line = line.substr(0, line.find('#'));
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream words(line);
        for (std::string w; words >> w;) {
            if (w == "wait" || w == "hold" || w == "release") {
                words >> w;
                continue;
            }
            if (w == "card") continue;
            const size_t plus = w.find('+');
            if (plus != std::string::npos) w = w.substr(plus + 1);
            size_t digits = w.size();
            while (digits > 0 && std::isdigit(static_cast<unsigned char>(w[digits - 1]))) --digits;
            steps += digits < w.size() ? uint32_t(std::atoi(w.c_str() + digits)) : 1;
        }
    }
    return steps;
}
