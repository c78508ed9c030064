#include "solve/LevelSearch.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <unordered_map>

#include "engine/platform/input/VirtualKeys.h"
#include "game/level/rules/FixedStep.h"
#include "game/level/CaveRules.h"
#include "game/level/rules/Rules.h"
#include "level/Moves.h"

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

// Something runs that the frame's timing decides: a step of a monster, a
// clock, the player's use of a switch.
bool isTimed(const LevelState& s) {
    for (const timeline::Timeline::Group& g : s.countdowns.groups()) {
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
// something is timed, or there are monsters. A monster standing still
// reads the player every frame (a follower wakes when the player comes
// near, one walled in turns on the spot), so walking is never idle there.
bool keptWhole(const LevelState& s) { return isTimed(s) || !s.monsters.empty(); }

// Something changes by itself while the player waits: a monster or a clock.
bool changesAlone(const LevelState& s) {
    for (const timeline::Timeline::Group& g : s.countdowns.groups())
        if ((g.actor == Actor::Monster || g.actor == Actor::Map) && !g.clips.empty()) return true;
    return false;
}

// The tiles the player walks between without changing anything but where
// they stand and face: open floor (narrow passages too) with nothing on
// Objects or LowerObjects, joined to the player's tile. While nothing is
// timed nothing else moves, so every way of standing in it reaches every
// other by walking and back: all of them are one state of the search. The
// player on a plate, a key or the like stands in a region of one tile.
struct Region {
    std::vector<int32_t> tiles;  // cells, nearest first
    std::vector<int32_t> from;   // per cell: the cell walked from, -1 outside
    std::vector<int8_t> step;    // per cell: the direction of that walk
    int32_t least = 0;           // the lowest cell: names the region
};

vm::Point tileOfCell(const LevelTable& t, int32_t cell) {
    return vm::Point(float(cell % t.columns), float(cell / t.columns));
}

const Region& regionOf(const LevelState& s, const LevelTable& t) {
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
    if (s.lower[size_t(start)] != 0) return g;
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
            if (t.meaning(t.floor[i]).collidable || s.objects[i] != 0 || s.lower[i] != 0 || g.from[i] >= 0) continue;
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
uint64_t fingerprint(LevelState& s, const LevelTable& table) {
    s.walkFrame = 2;
    s.targetTile = s.leavingTile = s.objectFromTile = vm::Point();
    s.pushing = false;
    s.draggedGid = 0;
    if (s.monsters.empty()) s.objectToTile = vm::Point();
    s.countdowns.rewindQuietLoops(Actor::Player, 0);
    // A monster that has failed to step more than three times in a row
    // only tries again when forced; how many more times makes no difference.
    for (MonsterState& m : s.monsters) m.retries = std::min(m.retries, 4);
    if (keptWhole(s)) return finish(s.hash() ^ finish(uint64_t(s.frame % 3) + 1));
    // Untimed: one state for the whole region the player walks in.
    const vm::Point position = s.position, room = s.shownRoom;
    const Direction facing = s.facing;
    standAt(s, table, tileOfCell(table, regionOf(s, table).least), Direction::Down);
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

enum class Outcome { Decides, Exit, Hurt, WaitOver };

struct Play {
    LevelState state;
    uint32_t exitFrame = 0;
    std::string extra;  // a wait added to the move until the player decides again
};

// One frame of move on play.state, as the game's replay runs it: the keys
// of frame at of the move, then the frame. WaitOver: a wait saw something change.
Outcome frameOf(Play& play, const LevelTable& table, const Move& move, int at, LevelEvents& events) {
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
        changed = changed || e.kind == LevelEvent::Monster || e.kind == LevelEvent::Tile;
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
// on a tile or a tile changes, at most kLongestWait frames; a step that a
// trigger prolongs (pushed back, a chained plate) is waited for. With a
// chooser, every way the draws of each frame can come out is followed,
// the ways that meet again as one. each(play, move as made, outcome, drew)
// is called for every end that is not a hurt or a hang. False when a frame
// draws more often than a chooser can follow.
template <class Each>
bool performEvery(Play start, const LevelTable& table, const Move& move, bool draws, Each&& each) {
    LevelEvents events;
    std::vector<Branch> now, next;
    now.push_back(Branch{std::move(start)});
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
        met.clear();
        for (Branch& b : now) {
            const bool overtime = move.wait ? b.waited >= 0 : at >= move.frames;
            if (overtime && rules::isDeciding(b.play.state)) {
                end(b, Outcome::Decides);
                continue;
            }
            if (overtime && b.extra == 120) continue;
            std::vector<std::vector<uint8_t>> scripts(1);
            while (!scripts.empty()) {
                const std::vector<uint8_t> script = std::move(scripts.back());
                scripts.pop_back();
                // The last way of the frame may use the branch itself.
                Branch c = scripts.empty() && !draws ? std::move(b) : b;
                if (draws) c.play.state.random.choose(script.data(), int(script.size()));
                const Outcome o = frameOf(c.play, table, move, at, events);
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
                if (o == Outcome::Hurt) continue;
                if (o == Outcome::Exit) {
                    end(c, o);
                    continue;
                }
                if (overtime)
                    ++c.extra;
                else if (move.wait && (o == Outcome::WaitOver || at + 1 == LevelSearch::kLongestWait))
                    c.waited = at + 1;
                if (draws) {
                    const uint64_t key = c.play.state.hash() ^ uint64_t(c.waited + 1) << 32 ^ uint64_t(c.extra);
                    if (std::find(met.begin(), met.end(), key) != met.end()) continue;
                    met.push_back(key);
                }
                next.push_back(std::move(c));
            }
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

bool later(const Item& a, const Item& b) { return a.frame > b.frame; }

// Runs choice from s: a walk to its tile, then its move.
template <class Each>
bool perform(const LevelState& s, const LevelTable& t, const Choice& choice, bool draws, Each&& each) {
    Play play{s, 0, ""};
    if (choice.walk) {
        standAt(play.state, t, choice.stand, choice.facing);
        play.state.frame += uint32_t(choice.steps * MoveTimings::walk());
    }
    return performEvery(std::move(play), t, *choice.move, draws, each);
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
void choicesIn(const LevelState& s, const LevelTable& table, std::vector<Choice>& choices, Region& g) {
    const MoveSet& moves = allMoves();
    choices.clear();
    if (keptWhole(s)) {
        // Every tap is a choice of its own.
        for (int d = 0; d < 4; ++d) choices.push_back(Choice{false, {}, s.facing, -1, -1, 0, &moves.taps[d]});
        addActionsAt(s, table, rules::playerTile(s, table), s.facing, -1, 0, false, choices);
        if (changesAlone(s)) choices.push_back(Choice{false, {}, s.facing, -1, -1, 0, &moves.wait});
        return;
    }
    // Walk anywhere in the region, then act on what borders it.
    g = regionOf(s, table);  // a copy: fingerprints later reuse the buffer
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
struct Explorer {
    explicit Explorer(const LevelTable& t) : table(t) {}
    const LevelTable& table;
    Interned moves, changes;
    std::vector<Node> nodes;
    std::unordered_map<uint64_t, uint32_t> seen;
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    std::vector<bool> exits, timed;
    uint32_t bestExit = UINT32_MAX, bestFrom = 0;
    std::string bestMove;
    Region region;  // where the player walks in the state being expanded
    std::vector<Item> heap;
    bool boundHit = false, tooManyDraws = false, drew = false;
    uint64_t edgeCount = 0;

    void run(LevelState first, uint32_t maxStates, bool toFirstExit) {
        const bool draws = first.random.isChooser() && monstersDraw(table);
        seen.emplace(fingerprint(first, table), 0);
        nodes.push_back(Node{0, moves.id(""), first.frame, changes.id("the start")});
        exits.push_back(false);
        timed.push_back(false);
        heap.push_back(Item{first.frame, 0, std::move(first)});
        std::vector<Choice> choices;
        while (!heap.empty() && !boundHit && !tooManyDraws) {
            std::pop_heap(heap.begin(), heap.end(), later);
            Item item = std::move(heap.back());
            heap.pop_back();
            if (item.frame > nodes[item.id].frame) continue;
            if (toFirstExit && item.frame >= bestExit) break;
            const LevelState& s = item.state;
            timed[item.id] = isTimed(s);
            choicesIn(s, table, choices, region);
            for (const Choice& choice : choices) {
                tooManyDraws = !perform(s, table, choice, draws,
                                        [&](Play& play, const Move& move, Outcome outcome, bool drewHere) {
                                            drew = drew || drewHere;
                                            follow(item, choice, play, move, outcome, maxStates);
                                        });
                if (tooManyDraws || boundHit) break;
            }
        }
    }

    // The node of next, reached from item by choice.
    Node nodeOf(const Item& item, const Choice& choice, const Move& move, const Play& play, const LevelState& next) {
        const std::string text = walkText(region, choice) + move.text + (play.extra.empty() ? "" : " " + play.extra);
        return Node{item.id, moves.id(text), next.frame, changes.id(describeChange(item.state, next, table))};
    }

    void follow(const Item& item, const Choice& choice, Play& play, const Move& move, Outcome outcome,
                uint32_t maxStates) {
        if (outcome == Outcome::Hurt || boundHit) return;
        ++edgeCount;
        if (outcome == Outcome::Exit) {
            exits[item.id] = true;
            if (play.exitFrame < bestExit) {
                bestExit = play.exitFrame;
                bestFrom = item.id;
                bestMove = walkText(region, choice) + move.text;
            }
            return;
        }
        LevelState& next = play.state;
        const uint64_t key = fingerprint(next, table);
        auto found = seen.find(key);
        if (found == seen.end()) {
            if (nodes.size() >= maxStates) {
                boundHit = true;
                return;
            }
            const auto id = uint32_t(nodes.size());
            seen.emplace(key, id);
            nodes.push_back(nodeOf(item, choice, move, play, next));
            exits.push_back(false);
            timed.push_back(false);
            edges.emplace_back(item.id, id);
            push(Item{next.frame, id, std::move(next)});
            return;
        }
        const uint32_t id = found->second;
        edges.emplace_back(item.id, id);
        if (next.frame < nodes[id].frame) {
            nodes[id] = nodeOf(item, choice, move, play, next);
            push(Item{next.frame, id, std::move(next)});
        }
    }

    void push(Item item) {
        heap.push_back(std::move(item));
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

}  // namespace

LevelSearch::Result LevelSearch::shortest(uint32_t maxStates) {
    Result result;
    Explorer ex(table_);
    ex.run(afterCard(table_, seed_), maxStates, true);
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
    first.random = GnuRandom::chooser();
    Explorer ex(table_);
    ex.run(first, maxStates, false);
    const std::vector<Node>& nodes = ex.nodes;
    const auto& edges = ex.edges;
    const std::vector<bool>& exits = ex.exits;
    const std::vector<bool>& timed = ex.timed;
    result.states = uint32_t(nodes.size());
    result.edges = ex.edgeCount;
    result.boundHit = ex.boundHit;
    result.tooManyDraws = ex.tooManyDraws;

    result.exitReachable = ex.bestExit != UINT32_MAX;
    if (result.exitReachable) {
        // The shortest way may rely on how the draws came out; the seed's
        // own draws are followed to give one the game replays.
        Explorer seeded(table_);
        if (ex.drew) seeded.run(afterCard(table_, seed_), maxStates, true);
        takeSolution(ex.drew ? seeded : ex, result);
    }

    // A search cut short knows nothing of the states it has not expanded.
    if (result.boundHit || result.tooManyDraws) return result;

    // Alive: the exit can be reached; found backwards from the states it is
    // one move away from.
    std::vector<uint32_t> start(nodes.size() + 1, 0), from(edges.size());
    for (const auto& e : edges) ++start[e.second + 1];
    for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (const auto& e : edges) from[fill[e.second]++] = e.first;
    std::vector<bool> alive(exits);
    std::vector<uint32_t> queue;
    for (uint32_t i = 0; i < nodes.size(); ++i)
        if (alive[i]) queue.push_back(i);
    while (!queue.empty()) {
        const uint32_t v = queue.back();
        queue.pop_back();
        for (uint32_t k = start[v]; k < start[v + 1]; ++k) {
            if (alive[from[k]]) continue;
            alive[from[k]] = true;
            queue.push_back(from[k]);
        }
    }

    // Doomed: dead, and every move from it, waiting too, ends in the player
    // being hurt sooner or later, which starts the level again by itself; the
    // player is never left wandering there, so it is not a soft-lock. Found
    // backwards from the states where something moves by itself and every
    // move hurts. Where nothing moves by itself, standing still is safe for
    // ever: such a state is never doomed.
    std::vector<uint32_t> safeMoves(nodes.size(), 0);
    for (const auto& e : edges) ++safeMoves[e.first];
    std::vector<bool> doomed(nodes.size(), false);
    for (uint32_t i = 0; i < nodes.size(); ++i)
        if (!alive[i] && timed[i] && safeMoves[i] == 0) {
            doomed[i] = true;
            queue.push_back(i);
        }
    while (!queue.empty()) {
        const uint32_t v = queue.back();
        queue.pop_back();
        for (uint32_t k = start[v]; k < start[v + 1]; ++k) {
            const uint32_t u = from[k];
            if (alive[u] || doomed[u] || !timed[u] || --safeMoves[u] != 0) continue;
            doomed[u] = true;
            queue.push_back(u);
        }
    }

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
