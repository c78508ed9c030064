/*
 * Finds the monsters whose walks do not depend on the player, and records each group's states
 * frame by frame until they repeat. The constructor runs the level from the end of the title card
 * with nobody pressing anything and marks every tile each monster covers. It keeps only monsters
 * that steer alone and whose walks stay clear of anything that can change, joins walks within two
 * tiles of each other into groups, then watches each group again until a whole moment comes back.
 * Groups whose moment never comes back within kLongestWatch frames are dropped. nearTile and
 * momentAt answer from the stored near cells and moments.
 */
#include "solve/MonsterLoops.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "game/level/rules/FixedStep.h"
#include "game/level/rules/Rules.h"

using timeline::Actor;
using timeline::Clip;

namespace {

// Contact is judged this many points right of a sprite's corner, as the
// rules judge it.
constexpr float kContactOffset = 6;
// A monster that has failed to step more than three times only tries again
// when forced: more failures are the same as four.
constexpr int32_t kRetriesThatMatter = 4;

// Only these modes may loop; any other mode (a follower, a random walk) reads the player or a
// draw.
bool steersAlone(WalkMode mode) {
    return mode == WalkMode::None || mode == WalkMode::BackAndForth || mode == WalkMode::Clockwise ||
           mode == WalkMode::CounterClockwise;
}

// One round of xor, then multiply by a fixed odd constant, folding v into h.
uint64_t mix(uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001b3ull; }

// The float's 32 bits as an integer, read through memcpy.
uint64_t bitsOf(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// A moment's hash is built from these fields and the clips' own hashes; only moments whose hashes
// agree are compared in full by sameMoment.
uint64_t hashOf(const MonsterState& m, const std::vector<Clip>& clips) {
    uint64_t h = 0xcbf29ce484222325ull;
    h = mix(h, bitsOf(m.position.x) << 32 | bitsOf(m.position.y));
    h = mix(h, bitsOf(m.leavingTile.x) << 32 | bitsOf(m.leavingTile.y));
    h = mix(h, uint64_t(m.facing) << 40 | uint64_t(m.moving) << 32 | uint32_t(m.retries));
    for (const Clip& c : clips) h = c.hash(h);
    return h;
}

// Both moments come from one group, so they hold the same number of members.
bool sameMoment(const MonsterLoops::Moment& a, const MonsterLoops::Moment& b) {
    if (a.residue != b.residue) return false;
    for (size_t k = 0; k < a.monsters.size(); ++k)
        if (!(a.monsters[k] == b.monsters[k]) || !(a.clips[k] == b.clips[k])) return false;
    return true;
}

// Frames after the title card, with nobody pressing anything; false when
// the player is hurt on the way.
template <class Each>
bool watch(const LevelTable& table, LevelState s, uint32_t frames, Each&& each) {
    // Events are cleared before every frame, so only this frame's events are checked.
    LevelEvents events;
    for (uint32_t f = 0; f < frames; ++f) {
        // each sees the state before the frame is advanced, so the first call gets afterCard
        // itself; each returning false ends the watch early, and it still counts as untouched.
        if (!each(s)) return true;
        events.clear();
        // Uses the delta for the coming frame number, so each frame follows the same cycle of
        // frame times as in play.
        rules::advance(s, table, fixedstep::delta(s.frame + 1), events);
        for (const LevelEvent& e : events)
            if (e.kind == LevelEvent::Hurt || e.kind == LevelEvent::Restart) return false;
    }
    return true;
}

// The cells marked, and those beside them.
std::vector<uint8_t> grown(const std::vector<uint8_t>& marked, const LevelTable& table) {
    // Only the four sides count, not diagonals: one marked cell grows to 5 cells, and growing
    // twice gives 13.
    std::vector<uint8_t> out = marked;
    for (int row = 0; row < table.rows; ++row)
        for (int column = 0; column < table.columns; ++column) {
            if (!marked[table.cell(column, row)]) continue;
            const int dc[4] = {0, 0, -1, 1}, dr[4] = {-1, 1, 0, 0};
            for (int d = 0; d < 4; ++d)
                if (table.inside(column + dc[d], row + dr[d])) out[table.cell(column + dc[d], row + dr[d])] = 1;
        }
    return out;
}

// Where a block could ever stand: floor it could be pushed over (neither
// rock nor a narrow passage) from where it lies or is laid, whatever gates
// and doors do.
std::vector<uint8_t> reachOfBlocks(const LevelTable& table) {
    // A flood fill that starts from each block on the map and each spot where a trigger lays a
    // block.
    std::vector<uint8_t> reach(size_t(table.columns) * size_t(table.rows), 0);
    std::vector<size_t> todo;
    for (size_t c = 0; c < reach.size(); ++c)
        if (table.meaning(table.objects[c]).draggable) todo.push_back(c);
    for (size_t i = 0; i < table.triggers.objectCount(); ++i) {
        const TriggerIndex::Object& o = table.triggers.object(uint32_t(i));
        if (table.meaning(o.deployGid).draggable && table.inside(int(o.tile.x), int(o.tile.y)))
            todo.push_back(table.cell(int(o.tile.x), int(o.tile.y)));
    }
    for (const size_t c : todo) reach[c] = 1;
    while (!todo.empty()) {
        const size_t c = todo.back();
        todo.pop_back();
        // Splits c back into its column and row, row by row.
        const int column = int(c) % table.columns, row = int(c) / table.columns;
        const int dc[4] = {0, 0, -1, 1}, dr[4] = {-1, 1, 0, 0};
        for (int d = 0; d < 4; ++d) {
            if (!table.inside(column + dc[d], row + dr[d])) continue;
            const size_t n = table.cell(column + dc[d], row + dr[d]);
            const TileMeaning& floor = table.meaning(table.floor[n]);
            // Only the floor is read here, not objects, gates or doors, so the reach can be wider
            // than where blocks really go.
            if (reach[n] || floor.collidable || floor.narrow) continue;
            reach[n] = 1;
            todo.push_back(n);
        }
    }
    return reach;
}

}  // namespace

MonsterLoops::MonsterLoops(const LevelTable& table, const LevelState& afterCard) {
    const size_t cells = size_t(table.columns) * size_t(table.rows);
    const size_t count = table.monsters.size();
    groupOf_.assign(count, -1);
    firstFrame_ = afterCard.frame;
    // With no monster that steers alone there are no groups, and nearAny_ stays empty, so nearAny
    // is false for every cell.
    if (std::none_of(table.monsters.begin(), table.monsters.end(),
                     [](const MonsterSetup& m) { return steersAlone(m.mode); }))
        return;
    const std::vector<uint8_t> blockReach = reachOfBlocks(table);

    // Where each monster walks, watched round all of its loops.
    std::vector<std::vector<uint8_t>> walked(count, std::vector<uint8_t>(cells, 0));
    auto mark = [&](size_t i, const vm::Point& tile) {
        if (table.inside(int(tile.x), int(tile.y))) walked[i][table.cell(int(tile.x), int(tile.y))] = 1;
    };
    // Marks the tile under the monster, the tile under its contact point, and the tile it is
    // leaving.
    const bool untouched = watch(table, afterCard, kLongestWatch, [&](const LevelState& s) {
        for (size_t i = 0; i < count; ++i) {
            const MonsterState& m = s.monsters[i];
            mark(i, table.geometry.tileOf(m.position, table.playerHeight));
            mark(i, table.geometry.tileOf(m.position + vm::Point(kContactOffset, 0), table.playerHeight));
            mark(i, m.leavingTile);
        }
        return true;
    });
    // If the player standing still gets hurt, no group is formed.
    if (!untouched) return;

    // Which monsters read nothing that can change.
    std::vector<uint8_t> changeable(cells, 0);
    // Changeable cells: trigger targets, any object, and anywhere a block could reach; then grown
    // by one so cells beside them count too.
    for (size_t i = 0; i < table.triggers.objectCount(); ++i) {
        const TriggerIndex::Object& o = table.triggers.object(uint32_t(i));
        if (o.targeted && table.inside(int(o.tile.x), int(o.tile.y)))
            changeable[table.cell(int(o.tile.x), int(o.tile.y))] = 1;
    }
    for (size_t c = 0; c < cells; ++c)
        if (table.objects[c] != 0 || blockReach[c]) changeable[c] = 1;
    changeable = grown(changeable, table);
    std::vector<bool> alone(count, false);
    for (size_t i = 0; i < count; ++i) {
        if (!steersAlone(table.monsters[i].mode)) continue;
        bool ok = true;
        for (size_t c = 0; c < cells && ok; ++c)
            ok = !walked[i][c] || (!changeable[c] && !table.meaning(table.lower[c]).isSwitch);
        alone[i] = ok;
    }

    // Groups: walks within two tiles of each other.
    std::vector<std::vector<uint8_t>> twoAway(count);
    for (size_t i = 0; i < count; ++i)
        if (alone[i]) twoAway[i] = grown(grown(walked[i], table), table);
    auto close = [&](size_t a, size_t b) {
        for (size_t c = 0; c < cells; ++c)
            if (twoAway[a][c] && walked[b][c]) return true;
        return false;
    };
    for (size_t i = 0; i < count; ++i) {
        if (!alone[i] || groupOf_[i] >= 0) continue;
        // The group bits must fit in the uint32_t of nearTile, so at most kMostGroups groups form;
        // monsters left over stay outside every group.
        if (groups_.size() == kMostGroups) break;
        groupOf_[i] = int(groups_.size());
        groups_.push_back(Group{{i}, {}, {}});
        Group& g = groups_.back();
        // g.members grows while this loop runs, so monsters joined by a new member are picked up
        // too.
        for (size_t k = 0; k < g.members.size(); ++k)
            for (size_t j = 0; j < count; ++j)
                if (alone[j] && groupOf_[j] < 0 && close(g.members[k], j)) {
                    groupOf_[j] = groupOf_[i];
                    g.members.push_back(j);
                }
    }

    for (size_t gi = 0; gi < groups_.size(); ++gi) {
        Group& g = groups_[gi];
        std::vector<uint8_t> walkedByGroup(cells, 0);
        for (size_t m : g.members)
            for (size_t c = 0; c < cells; ++c) walkedByGroup[c] |= walked[m][c];
        // near holds the cells walked and the cells beside them.
        g.near = grown(walkedByGroup, table);
        // Every moment of the group until one comes again.
        std::unordered_multimap<uint64_t, size_t> seen;
        bool closed = false;
        watch(table, afterCard, kLongestWatch, [&](const LevelState& s) {
            Moment now;
            now.residue = s.frame % 3;
            uint64_t h = now.residue;
            for (size_t m : g.members) {
                MonsterState state = s.monsters[m];
                // Capping retries makes states that differ only in retries past four equal, so the
                // loop can close.
                state.retries = std::min(state.retries, kRetriesThatMatter);
                now.clips.push_back(s.countdowns.clipsOf(Actor::Monster, int32_t(m)));
                now.monsters.push_back(state);
                h = mix(h, hashOf(state, now.clips.back()));
            }
            auto range = seen.equal_range(h);
            for (auto it = range.first; it != range.second; ++it)
                if (sameMoment(g.moments[it->second], now)) {
                    closed = true;
                    g.loopStart = it->second;
                    return false;
                }
            seen.emplace(h, g.moments.size());
            g.moments.push_back(std::move(now));
            return true;
        });
        // A group that never closes gives its members back to -1.
        if (!closed) {
            for (size_t m : g.members) groupOf_[m] = -1;
            g.members.clear();
            g.moments.clear();
        }
    }
    // Groups whose loop did not close are dropped.
    std::vector<Group> kept;
    for (Group& g : groups_)
        if (!g.members.empty()) {
            // Kept groups are renumbered so their bits stay consecutive.
            for (size_t m : g.members) groupOf_[m] = int(kept.size());
            kept.push_back(std::move(g));
        }
    groups_ = std::move(kept);
    nearAny_.assign(cells, 0);
    for (const Group& g : groups_)
        for (size_t c = 0; c < cells; ++c) nearAny_[c] |= g.near[c];
}

uint32_t MonsterLoops::nearPlayer(const LevelState& s, const LevelTable& table) const {
    // Player tile comes from the rules, so it matches how the rules place the player.
    return nearTile(rules::playerTile(s, table), table);
}

uint32_t MonsterLoops::nearTile(const vm::Point& here, const LevelTable& table) const {
    // A tile outside the table is near no group.
    if (!table.inside(int(here.x), int(here.y))) return 0;
    const size_t cell = table.cell(int(here.x), int(here.y));
    uint32_t bits = 0;
    // Bit g is set when the cell is near group g.
    for (size_t g = 0; g < groups_.size(); ++g)
        if (groups_[g].near[cell]) bits |= 1u << g;
    return bits;
}

void MonsterLoops::setMoment(LevelState& s, const Group& group, const Moment& moment) {
    for (size_t k = 0; k < group.members.size(); ++k) {
        const size_t m = group.members[k];
        s.monsters[m] = moment.monsters[k];
        // Clips are replaced, not added, so the monster's countdowns match the moment exactly.
        s.countdowns.replaceClips(Actor::Monster, int32_t(m), moment.clips[k]);
    }
}

const MonsterLoops::Moment& MonsterLoops::momentAt(const Group& group, uint32_t frame) const {
    // Frames before firstFrame_ map to the first moment.
    size_t at = frame > firstFrame_ ? frame - firstFrame_ : 0;
    // Example: firstFrame_ 100, ten moments, loopStart 4: frame 117 gives at 17, then 4 + 13 % 6 =
    // 5.
    if (at >= group.moments.size()) at = group.loopStart + (at - group.loopStart) % group.loopFrames();
    return group.moments[at];
}
