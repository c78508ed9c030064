#include "solve/StateSpace.h"

#include "engine/platform/input/VirtualKeys.h"

namespace VirtualKeys = vm::VirtualKeys;

namespace solve {

namespace {

const char* const kLetters[] = {"U", "D", "L", "R"};
const int32_t kCodes[] = {VirtualKeys::Up, VirtualKeys::Down, VirtualKeys::Left, VirtualKeys::Right};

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

uint64_t finish(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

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

}  // namespace

MoveSet::MoveSet() {
    for (int d = 0; d < 4; ++d) {
        taps[d] = tap(Direction(d));
        drags[d] = drag(Direction(d));
    }
    use = solve::use();
    wait.wait = true;
}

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

bool keptWhole(const LevelState& s, const Sight& sight) {
    const uint32_t near = sight.nearOf(s);
    return isTimed(s, sight, near) || sight.someMonsterCounts(s, near);
}

bool changesAlone(const LevelState& s, const Sight& sight) {
    const uint32_t near = sight.nearOf(s);
    for (const timeline::Timeline::Group& g : s.countdowns.groups()) {
        if (g.clips.empty()) continue;
        if (g.actor == Actor::Map || (g.actor == Actor::Monster && sight.counts(size_t(g.index), near)))
            return true;
    }
    return false;
}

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

void standAt(LevelState& s, const LevelTable& t, const vm::Point& tile, Direction facing) {
    const vm::Point here = rules::playerTile(s, t);
    s.position = vm::Point(s.position.x + (tile.x - here.x) * t.geometry.tileSize.width,
                           s.position.y - (tile.y - here.y) * t.geometry.tileSize.height);
    s.facing = facing;
    s.shownRoom = roomOf(s.position);
}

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

const MoveSet& allMoves() {
    static const MoveSet moves;
    return moves;
}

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

bool monstersDraw(const LevelTable& t) {
    for (const MonsterSetup& m : t.monsters)
        if (m.mode == WalkMode::FollowPlayer || m.mode == WalkMode::FollowOrRandom || m.mode == WalkMode::Random)
            return true;
    return false;
}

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

std::string walkText(const Region& g, const Choice& choice) {
    std::string path;
    if (choice.walk)
        for (int32_t c = choice.cell; g.from[size_t(c)] != c; c = g.from[size_t(c)])
            path.insert(0, std::string(kLetters[g.step[size_t(c)]]) + " ");
    if (choice.turn >= 0) path += std::string(kLetters[choice.turn]) + " ";
    return path;
}

}  // namespace solve
