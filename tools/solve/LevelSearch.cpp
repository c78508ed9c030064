#include "solve/LevelSearch.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <unordered_map>

#include "engine/platform/input/VirtualKeys.h"
#include "game/level/rules/FixedStep.h"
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
    return Move{kLetters[int(d)], {{0, kCodes[int(d)], true}, {1, kCodes[int(d)], false}}, MoveTimings::kWalk};
}

// "A+R": hold A, tap the direction, let go.
Move drag(Direction d) {
    const int code = kCodes[int(d)];
    const int release = 1 + MoveTimings::kDrag;
    return Move{std::string("A+") + kLetters[int(d)],
                {{0, VirtualKeys::Space, true}, {1, code, true}, {2, code, false}, {release, VirtualKeys::Space, false}},
                release + MoveTimings::kButton - 1};
}

Move use() {
    return Move{"A", {{0, VirtualKeys::Space, true}, {1, VirtualKeys::Space, false}}, MoveTimings::kButton};
}

bool isQuietLoop(const timeline::Clip& c) {
    if (c.parts.empty() || c.parts.back().kind != timeline::Part::Repeat) return false;
    for (const timeline::Part& p : c.parts)
        if (p.kind == timeline::Part::Call) return false;
    return true;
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
            if (!isQuietLoop(c)) return true;
    }
    return false;
}

// Something changes by itself while the player waits: a monster or a clock.
bool changesAlone(const LevelState& s) {
    for (const timeline::Timeline::Group& g : s.countdowns.groups())
        if ((g.actor == Actor::Monster || g.actor == Actor::Map) && !g.clips.empty()) return true;
    return false;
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
uint64_t fingerprint(LevelState& s) {
    s.walkFrame = 2;
    s.targetTile = s.leavingTile = s.objectFromTile = vm::Point();
    s.pushing = false;
    s.draggedGid = 0;
    if (s.monsters.empty()) s.objectToTile = vm::Point();
    s.countdowns.rewindQuietLoops(Actor::Player, 0);
    uint64_t h = s.hash();
    if (isTimed(s)) h ^= finish(uint64_t(s.frame % 3) + 1);
    return finish(h);
}

enum class Outcome { Decides, Exit, Hurt, Stuck };

struct Play {
    LevelState state;
    uint32_t exitFrame = 0;
    std::string extra;  // a wait added to the move until the player decides again
};

// Runs move on play.state, frame by frame as the game's replay does (the
// frame's keys, then the frame). A wait runs until a monster arrives on a
// tile or a tile changes, at most kLongestWait frames.
Outcome perform(Play& play, const LevelTable& table, Move& move) {
    LevelState& s = play.state;
    LevelEvents events;
    auto frame = [&](int at) {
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
        if (o == Outcome::Decides && move.wait && changed) return Outcome::Stuck;  // the wait is over
        return o;
    };
    if (move.wait) {
        int n = 0;
        while (n < LevelSearch::kLongestWait) {
            const Outcome o = frame(n++);
            if (o == Outcome::Stuck) break;
            if (o != Outcome::Decides) return o;
        }
        move.frames = n;
        move.text = "wait " + std::to_string(n);
    } else {
        for (int at = 0; at < move.frames; ++at) {
            const Outcome o = frame(at);
            if (o != Outcome::Decides) return o;
        }
    }
    // A step that a trigger prolongs (pushed back, a chained plate) ends
    // later than the move's time: wait for it.
    int extra = 0;
    while (!rules::isDeciding(s)) {
        if (extra == 120) return Outcome::Stuck;
        const Outcome o = frame(move.frames + extra++);
        if (o != Outcome::Decides) return o;
    }
    play.extra = extra ? "wait " + std::to_string(extra) : "";
    return Outcome::Decides;
}

// Gets the player through the title card: the moves start at its end.
LevelState afterCard(const LevelTable& table, unsigned seed) {
    LevelState s = rules::start(table, seed);
    LevelEvents events;
    // The level's screen comes up at the end of frame 0; the frames after it count.
    for (int f = 1; f < MoveTimings::kCard; ++f) {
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

}  // namespace

LevelSearch::Result LevelSearch::run(uint32_t maxStates) {
    Result result;
    Interned moves, changes;
    std::vector<Node> nodes;
    std::unordered_map<uint64_t, uint32_t> seen;
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    std::vector<bool> exits;
    std::vector<Item> heap;

    LevelState first = afterCard(table_, seed_);
    seen.emplace(fingerprint(first), 0);
    nodes.push_back(Node{0, moves.id(""), first.frame, changes.id("the start")});
    exits.push_back(false);
    heap.push_back(Item{first.frame, 0, std::move(first)});

    uint32_t bestExit = UINT32_MAX, bestFrom = 0;
    std::string bestMove;
    std::vector<Move> choices;
    while (!heap.empty() && !result.boundHit) {
        std::pop_heap(heap.begin(), heap.end(), later);
        Item item = std::move(heap.back());
        heap.pop_back();
        if (item.frame > nodes[item.id].frame) continue;
        const LevelState& s = item.state;

        choices.clear();
        for (int d = 0; d < 4; ++d) choices.push_back(tap(Direction(d)));
        const vm::Point ahead = offsetTile(rules::playerTile(s, table_), 1, s.facing);
        if (table_.inside(int(ahead.x), int(ahead.y))) {
            const TileMeaning& m = table_.meaning(s.objects[table_.cell(int(ahead.x), int(ahead.y))]);
            if (m.draggable) {
                choices.push_back(drag(s.facing));
                choices.push_back(drag(opposite(s.facing)));
            }
            if (m.lever || (m.timed && m.hasState && !m.stateOn) || (m.door && s.keyCount > 0))
                choices.push_back(use());
        }
        if (changesAlone(s)) {
            Move wait;
            wait.wait = true;
            choices.push_back(wait);
        }

        for (Move& move : choices) {
            Play play{s, 0, ""};
            const Outcome outcome = perform(play, table_, move);
            if (outcome == Outcome::Hurt || outcome == Outcome::Stuck) continue;
            std::string text = move.text + (play.extra.empty() ? "" : " " + play.extra);
            ++result.edges;
            if (outcome == Outcome::Exit) {
                exits[item.id] = true;
                if (play.exitFrame < bestExit) {
                    bestExit = play.exitFrame;
                    bestFrom = item.id;
                    bestMove = move.text;
                }
                continue;
            }
            LevelState& next = play.state;
            const uint64_t key = fingerprint(next);
            auto found = seen.find(key);
            if (found == seen.end()) {
                if (nodes.size() >= maxStates) {
                    result.boundHit = true;
                    break;
                }
                const auto id = uint32_t(nodes.size());
                seen.emplace(key, id);
                nodes.push_back(Node{item.id, moves.id(text), next.frame, changes.id(describeChange(s, next, table_))});
                exits.push_back(false);
                edges.emplace_back(item.id, id);
                heap.push_back(Item{next.frame, id, std::move(next)});
                std::push_heap(heap.begin(), heap.end(), later);
                continue;
            }
            const uint32_t id = found->second;
            edges.emplace_back(item.id, id);
            if (next.frame < nodes[id].frame) {
                nodes[id] = Node{item.id, moves.id(text), next.frame, changes.id(describeChange(s, next, table_))};
                heap.push_back(Item{next.frame, id, std::move(next)});
                std::push_heap(heap.begin(), heap.end(), later);
            }
        }
    }
    result.states = uint32_t(nodes.size());

    auto pathTo = [&](uint32_t id) {
        std::vector<std::string> path;
        for (; id != 0; id = nodes[id].parent) path.push_back(moves.text(nodes[id].move));
        std::reverse(path.begin(), path.end());
        return path;
    };

    result.exitReachable = bestExit != UINT32_MAX;
    if (result.exitReachable) {
        result.solution = pathTo(bestFrom);
        result.solution.push_back(bestMove);
        result.solutionFrames = bestExit;
        std::string text;
        for (const std::string& m : result.solution) text += m + " ";
        result.solutionSteps = countSteps(text);
    }

    // A search cut short knows nothing of the states it has not expanded.
    if (result.boundHit) return result;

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

    // Each dead state belongs to the first dead state on its shortest way
    // in: the move into that one is what spoiled the level.
    std::vector<uint32_t> firstDead(nodes.size(), UINT32_MAX);
    std::unordered_map<uint32_t, size_t> groupOf;  // cause -> index in result.dead
    for (uint32_t v = 0; v < nodes.size(); ++v) {
        if (alive[v]) continue;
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
            result.dead.push_back(DeadGroup{changes.text(cause), 0, {}, UINT32_MAX});
        }
        DeadGroup& group = result.dead[g->second];
        ++group.states;
        if (nodes[root].frame < group.frame) {
            group.frame = nodes[root].frame;
            group.moves = pathTo(root);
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
