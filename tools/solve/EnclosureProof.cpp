#include "solve/EnclosureProof.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "solve/ParkedStates.h"
#include "solve/StateSpace.h"

using namespace solve;

namespace {

// Where the player or a block can go while the gates stay as they are.
bool open(const LevelState& s, const LevelTable& t, size_t cell) {
    if (t.meaning(t.floor[cell]).collidable) return false;
    return s.objects[cell] == 0 || t.meaning(s.objects[cell]).draggable;
}

struct Enclosure {
    std::vector<uint8_t> inside;  // per cell
    std::vector<uint8_t> kept;    // per cell: tells its states apart
    std::vector<int32_t> rim;     // closed cells next to it: it is left when one opens
    uint64_t name = 0;

    // The states searched in it, by key, and per state the states of it
    // that its moves end in, whether some move leaves it and whether one
    // ends the level.
    std::unordered_map<uint64_t, uint32_t> seen;
    std::vector<std::vector<uint32_t>> next;
    std::vector<std::vector<uint32_t>> leftBy;  // ways out, indices of waysOut
    std::vector<uint8_t> ends;
    // The states that leave it, as first reached (the rest of their map is
    // that of the first state that entered), by key.
    std::unordered_map<uint64_t, uint32_t> outKeys;
    std::vector<LevelState> waysOut;
    // What a state reaches: the ways out, and whether the exit. States
    // that reach each other reach the same, so it is kept per strongly
    // connected component, found once the enclosure's search is done (a
    // searched state's moves never change; later states only add to what
    // reaches it). Components reaching the same share one Reach.
    struct Reach {
        std::vector<uint32_t> outs;
        bool ends = false;
    };
    static constexpr uint32_t kUnknown = UINT32_MAX;
    std::vector<uint32_t> component;       // per state, kUnknown until summed
    std::vector<uint32_t> reachOf;         // per component, into reaches
    std::vector<Reach> reaches;
    std::vector<uint32_t> order, lowest;   // per state: Tarjan's numbering
    uint32_t numbered = 0;
    std::vector<uint32_t> outStamp;        // per way out: the last union that took it
    uint32_t stamp = 0;

    // The states waiting to be expanded, nearest in frames first, as the
    // whole search has them: a state reached first on a long way round
    // would carry clocks counted over thousands of frames, whose times
    // differ in their last bits from the same clocks counted sooner.
    struct Waiting {
        uint32_t frame, id, slot;
        bool operator<(const Waiting& o) const { return frame > o.frame; }
    };
    std::vector<uint32_t> frame;  // per state: the earliest it is reached at
    std::vector<uint8_t> expanded;
    std::priority_queue<Waiting> queue;
    ParkedStates parked;
};

class Prover {
public:
    Prover(const LevelTable& t, const LevelState& start, uint32_t maxStates)
        : table_(t), sight_(t, nullptr), start_(start), maxStates_(maxStates), special_(t.floor.size(), 0) {
        // Switches, and what they are wired to, change or are read from afar.
        for (size_t i = 0; i < t.triggers.objectCount(); ++i) {
            const vm::Point tile = t.triggers.object(uint32_t(i)).tile;
            if (t.inside(int(tile.x), int(tile.y))) special_[t.cell(int(tile.x), int(tile.y))] = 1;
        }
        for (size_t c = 0; c < special_.size(); ++c) {
            const uint32_t object = start.objects[c];
            if (start.lower[c] != 0 || (object != 0 && !t.meaning(object).draggable)) special_[c] = 1;
        }
        auto everything = std::make_unique<Enclosure>();
        everything->inside.assign(special_.size(), 1);
        everything->kept.assign(special_.size(), 1);
        enclosures_.push_back(std::move(everything));
    }

    void run(EnclosureProof::Result& result) {
        enter(0, start_);
        result.boundHit = boundHit_;
        result.edges = edges_;
        result.enclosures = uint32_t(enclosures_.size());
        for (const auto& e : enclosures_) result.states += uint32_t(e->next.size());
        if (boundHit_) return;
        for (size_t k = 0; k < enclosures_.size(); ++k) {
            const std::vector<bool> alive = aliveIn(*enclosures_[k], k == 0);
            for (const bool a : alive) result.deadStates += a ? 0 : 1;
            if (k == 0) result.exitReachable = alive[0];
        }
    }

private:
    const LevelTable& table_;
    Sight sight_;
    const LevelState& start_;
    uint32_t maxStates_;
    std::vector<uint8_t> special_;  // per cell: kept by every enclosure
    std::vector<std::unique_ptr<Enclosure>> enclosures_;
    std::unordered_map<std::string, size_t> byCells_;
    uint32_t states_ = 0;
    uint64_t edges_ = 0;
    bool boundHit_ = false;

    // The four cells beside at; -1 past the map's left or right edge (and
    // out of range past its top or bottom).
    std::array<int32_t, 4> neighbours(int32_t at) const {
        const int32_t columns = table_.columns;
        return {at - columns, at + columns, at % columns ? at - 1 : -1, at % columns != columns - 1 ? at + 1 : -1};
    }

    // The enclosure the player stands in in s.
    size_t enclosureOf(const LevelState& s) {
        const LevelTable& t = table_;
        const vm::Point here = rules::playerTile(s, t);
        std::string inside(special_.size(), '\0');
        std::vector<int32_t> todo{int32_t(t.cell(int(here.x), int(here.y)))};
        inside[size_t(todo[0])] = 1;
        const int32_t cells = int32_t(special_.size());
        for (size_t k = 0; k < todo.size(); ++k) {
            const int32_t at = todo[k];
            for (const int32_t cell : neighbours(at)) {
                if (cell < 0 || cell >= cells || inside[size_t(cell)] || !open(s, t, size_t(cell))) continue;
                inside[size_t(cell)] = 1;
                todo.push_back(cell);
            }
        }
        auto found = byCells_.find(inside);
        if (found != byCells_.end()) return found->second;
        auto e = std::make_unique<Enclosure>();
        e->inside.assign(inside.begin(), inside.end());
        e->kept = special_;
        for (const int32_t at : todo) {
            e->kept[size_t(at)] = 1;
            for (const int32_t cell : neighbours(at)) {
                if (cell < 0 || cell >= cells || inside[size_t(cell)]) continue;
                e->kept[size_t(cell)] = 1;
                if (!t.meaning(t.floor[size_t(cell)]).collidable) e->rim.push_back(cell);
            }
        }
        std::sort(e->rim.begin(), e->rim.end());
        e->rim.erase(std::unique(e->rim.begin(), e->rim.end()), e->rim.end());
        e->name = std::hash<std::string>()(inside);
        enclosures_.push_back(std::move(e));
        return byCells_[inside] = enclosures_.size() - 1;
    }

    // s as the enclosure sees it: the tiles it does not keep as at the start.
    uint64_t keyIn(const Enclosure& e, const LevelState& s) const {
        LevelState seen = s;
        for (size_t c = 0; c < e.kept.size(); ++c)
            if (!e.kept[c]) {
                seen.objects[c] = start_.objects[c];
                seen.lower[c] = start_.lower[c];
            }
        return fingerprint(seen, sight_) ^ e.name;
    }

    bool leaves(const Enclosure& e, const LevelState& s) const {
        for (const int32_t cell : e.rim)
            if (open(s, table_, size_t(cell))) return true;
        return false;
    }

    // The state of enclosure k for s, searched with all it reaches.
    uint32_t enter(size_t k, const LevelState& s) {
        const uint32_t id = node(k, s);
        Enclosure& e = *enclosures_[k];
        while (!e.queue.empty() && !boundHit_) {
            const Enclosure::Waiting w = e.queue.top();
            e.queue.pop();
            if (e.expanded[w.id] || w.frame != e.frame[w.id]) {
                e.parked.drop(w.slot);
                continue;
            }
            e.expanded[w.id] = 1;
            const LevelState state = e.parked.take(w.slot);
            expand(k, w.id, state);
        }
        return id;
    }

    uint32_t node(size_t k, const LevelState& s) {
        Enclosure& e = *enclosures_[k];
        const uint64_t key = keyIn(e, s);
        auto found = e.seen.find(key);
        if (found != e.seen.end()) {
            const uint32_t id = found->second;
            if (!e.expanded[id] && s.frame < e.frame[id]) wait(e, id, s);
            return id;
        }
        if (++states_ > maxStates_) boundHit_ = true;
        const auto id = uint32_t(e.next.size());
        e.seen.emplace(key, id);
        e.next.emplace_back();
        e.leftBy.emplace_back();
        e.ends.push_back(0);
        e.frame.push_back(s.frame);
        e.expanded.push_back(0);
        wait(e, id, s);
        return id;
    }

    static void wait(Enclosure& e, uint32_t id, const LevelState& s) {
        e.frame[id] = s.frame;
        e.queue.push(Enclosure::Waiting{s.frame, id, e.parked.park(s)});
    }

    // An end of a move from state id of enclosure k.
    void link(size_t k, uint32_t id, const LevelState& s) {
        ++edges_;
        Enclosure& e = *enclosures_[k];
        if (k != 0 && leaves(e, s)) {
            const uint64_t key = keyIn(e, s);
            auto found = e.outKeys.find(key);
            if (found == e.outKeys.end()) {
                found = e.outKeys.emplace(key, uint32_t(e.waysOut.size())).first;
                e.waysOut.push_back(s);
            }
            e.leftBy[id].push_back(found->second);
            return;
        }
        const uint32_t to = node(k, s);
        enclosures_[k]->next[id].push_back(to);
    }

    void expand(size_t k, uint32_t id, const LevelState& s) {
        // While a clock runs gates open and close by themselves: such a
        // state is searched where it is, as the smaller enclosure would
        // soon be left again.
        const size_t inner = keptWhole(s, sight_) ? k : enclosureOf(s);
        if (inner != k) {
            // A smaller enclosure: its ways out, with the rest of this map.
            const uint32_t entered = enter(inner, s);
            if (boundHit_) return;
            const Enclosure::Reach& reach = reachedFrom(inner, entered);
            if (reach.ends) enclosures_[k]->ends[id] = 1;
            for (const uint32_t out : reach.outs) {
                LevelState joined = enclosures_[inner]->waysOut[out];
                const Enclosure& in = *enclosures_[inner];
                for (size_t c = 0; c < in.kept.size(); ++c)
                    if (!in.kept[c]) {
                        joined.objects[c] = s.objects[c];
                        joined.lower[c] = s.lower[c];
                    }
                link(k, id, joined);
            }
            return;
        }
        std::vector<Choice> choices;
        Region region;
        choicesIn(s, sight_, choices, region);
        const bool quiet = !keptWhole(s, sight_);
        for (const Choice& choice : choices) {
            bool startsTimed = false;
            // Where nothing is timed the state leaves out its place in the
            // frames' cycle: a move that starts something timed is made at
            // each of its three places.
            for (int lag = 0; lag < 3 && (lag == 0 || (quiet && startsTimed)) && !boundHit_; ++lag)
                perform(s, sight_, choice, lag, false, [&](Play& play, const Move&, Outcome outcome, bool) {
                    startsTimed = startsTimed || outcome == Outcome::Hurt || outcome == Outcome::Hang ||
                                  keptWhole(play.state, sight_);
                    if (outcome == Outcome::Exit) enclosures_[k]->ends[id] = 1;
                    if (outcome == Outcome::Decides) link(k, id, play.state);
                });
        }
    }

    // The ways out of enclosure k that its state id reaches, and whether it
    // reaches the exit.
    const Enclosure::Reach& reachedFrom(size_t k, uint32_t id) {
        Enclosure& e = *enclosures_[k];
        const size_t n = e.next.size();
        if (e.component.size() < n) {
            e.component.resize(n, Enclosure::kUnknown);
            e.order.resize(n, 0);
            e.lowest.resize(n, 0);
        }
        if (e.component[id] == Enclosure::kUnknown) summarise(e, id);
        return e.reaches[e.reachOf[e.component[id]]];
    }

    // Tarjan's components of the states id reaches that are not yet
    // summed, each summed as it is closed (its successors' first).
    static void summarise(Enclosure& e, uint32_t id) {
        struct Visit {
            uint32_t state;
            uint32_t edge;
        };
        std::vector<Visit> visits;
        std::vector<uint32_t> open;
        auto number = [&](uint32_t v) {
            e.order[v] = e.lowest[v] = ++e.numbered;
            open.push_back(v);
            visits.push_back({v, 0});
        };
        number(id);
        while (!visits.empty()) {
            Visit& top = visits.back();
            const uint32_t v = top.state;
            if (top.edge < e.next[v].size()) {
                const uint32_t w = e.next[v][top.edge++];
                if (e.component[w] != Enclosure::kUnknown) continue;
                if (e.order[w] == 0)
                    number(w);
                else
                    e.lowest[v] = std::min(e.lowest[v], e.order[w]);  // w is open: numbered in this walk
                continue;
            }
            visits.pop_back();
            if (!visits.empty()) {
                const uint32_t parent = visits.back().state;
                e.lowest[parent] = std::min(e.lowest[parent], e.lowest[v]);
            }
            if (e.lowest[v] != e.order[v]) continue;
            size_t first = open.size();
            while (open[first - 1] != v) --first;
            --first;
            close(e, std::vector<uint32_t>(open.begin() + long(first), open.end()));
            open.resize(first);
        }
    }

    // Sums the component of members: their own ways out and ends, and what
    // the components they lead to reach.
    static void close(Enclosure& e, const std::vector<uint32_t>& members) {
        const auto c = uint32_t(e.reachOf.size());
        for (const uint32_t m : members) e.component[m] = c;
        if (e.outStamp.size() < e.waysOut.size()) e.outStamp.resize(e.waysOut.size(), 0);
        const uint32_t stamp = ++e.stamp;
        Enclosure::Reach sum;
        std::vector<uint32_t> leadsTo;
        auto take = [&](uint32_t out) {
            if (e.outStamp[out] == stamp) return;
            e.outStamp[out] = stamp;
            sum.outs.push_back(out);
        };
        for (const uint32_t m : members) {
            sum.ends = sum.ends || e.ends[m];
            for (const uint32_t out : e.leftBy[m]) take(out);
            for (const uint32_t w : e.next[m])
                if (e.component[w] != c) leadsTo.push_back(e.reachOf[e.component[w]]);
        }
        std::sort(leadsTo.begin(), leadsTo.end());
        leadsTo.erase(std::unique(leadsTo.begin(), leadsTo.end()), leadsTo.end());
        // Nothing of its own and one way on: it reaches just what that reaches.
        if (leadsTo.size() == 1 && sum.outs.empty() && !sum.ends) {
            e.reachOf.push_back(leadsTo[0]);
            return;
        }
        for (const uint32_t r : leadsTo) {
            sum.ends = sum.ends || e.reaches[r].ends;
            for (const uint32_t out : e.reaches[r].outs) take(out);
        }
        // In the order the ways out were found, whatever the walk.
        std::sort(sum.outs.begin(), sum.outs.end());
        e.reachOf.push_back(uint32_t(e.reaches.size()));
        e.reaches.push_back(std::move(sum));
    }

    // Per state of e: whether it reaches the exit or, but for the level as
    // a whole, a way out.
    static std::vector<bool> aliveIn(const Enclosure& e, bool whole) {
        const size_t n = e.next.size();
        std::vector<uint32_t> start(n + 1, 0), from;
        for (size_t v = 0; v < n; ++v)
            for (const uint32_t w : e.next[v]) ++start[w + 1];
        for (size_t i = 1; i <= n; ++i) start[i] += start[i - 1];
        from.resize(start[n]);
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (size_t v = 0; v < n; ++v)
            for (const uint32_t w : e.next[v]) from[fill[w]++] = uint32_t(v);
        std::vector<bool> alive(n, false);
        std::vector<uint32_t> todo;
        for (size_t v = 0; v < n; ++v)
            if (e.ends[v] || (!whole && !e.leftBy[v].empty())) {
                alive[v] = true;
                todo.push_back(uint32_t(v));
            }
        while (!todo.empty()) {
            const uint32_t w = todo.back();
            todo.pop_back();
            for (uint32_t i = start[w]; i < start[w + 1]; ++i)
                if (!alive[from[i]]) {
                    alive[from[i]] = true;
                    todo.push_back(from[i]);
                }
        }
        return alive;
    }
};

}  // namespace

EnclosureProof::Result EnclosureProof::run(const LevelState& first, uint32_t maxStates) {
    Result result;
    Prover prover(table_, first, maxStates);
    prover.run(result);
    return result;
}
