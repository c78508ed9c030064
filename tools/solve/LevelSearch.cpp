#include "solve/LevelSearch.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <unordered_map>

#include "solve/EnclosureProof.h"
#include "solve/MonsterLoops.h"
#include "solve/ParkedStates.h"
#include "solve/StateSpace.h"

using namespace solve;

namespace {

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
    ParkedStates parked;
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
            if (queued.frame > nodes[queued.id].frame) {
                parked.drop(queued.slot);
                continue;
            }
            const Item item{queued.frame, queued.id, parked.take(queued.slot)};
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
        heap.push_back(Queued{item.frame, item.id, parked.park(std::move(item.state))});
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

// The search for the shortest solution with the seed's own draws, the
// looping monsters followed by the frame: its moves replay in the game.
Explorer searchedWithSeed(const LevelTable& t, unsigned seed, const MonsterLoops* loops, uint32_t maxStates) {
    Explorer seeded(t, loops, true);
    seeded.run(afterCard(t, seed), maxStates, true);
    return seeded;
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
    const Explorer ex = searchedWithSeed(table_, seed_, loops.groups().empty() ? nullptr : &loops, maxStates);
    result.states = uint32_t(ex.nodes.size());
    result.edges = ex.edgeCount;
    result.exitReachable = ex.bestExit != UINT32_MAX;
    result.boundHit = ex.boundHit;
    takeSolution(ex, result);
    return result;
}

LevelSearch::Result LevelSearch::run(uint32_t maxStates, bool whole) {
    Result result;
    // Where every drag is undone, the way to the exit is all there is to search.
    if (!whole && ReversibleProof::applies(table_)) {
        const ReversibleProof::Result undone = ReversibleProof::check(table_, afterCard(table_, seed_));
        if (undone.undone) {
            result = shortest(maxStates);
            result.reversible = undone;
            // Without a way out, every state the search went through is dead.
            if (!result.exitReachable && !result.boundHit) result.deadStates = result.states;
            return result;
        }
        result.reversible = undone;
    }
    // Without monsters the enclosures are searched apart; where they find
    // a dead state, the whole search below says which and how to reach it.
    if (!whole && EnclosureProof::applies(table_)) {
        const EnclosureProof::Result proof = EnclosureProof(table_).run(afterCard(table_, seed_), maxStates);
        result.enclosed = proof;
        if (proof.boundHit || (proof.exitReachable && proof.deadStates == 0)) {
            result.states = proof.states;
            result.edges = proof.edges;
            result.boundHit = proof.boundHit;
            const Explorer seeded = searchedWithSeed(table_, seed_, nullptr, maxStates);
            result.exitReachable = seeded.bestExit != UINT32_MAX;
            takeSolution(seeded, result);
            return result;
        }
    }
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
        takeSolution(searchedWithSeed(table_, seed_, ex.sight.loops, maxStates), result);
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
