#include "solve/ReversibleProof.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "solve/StateSpace.h"

using namespace solve;

namespace {

// Nothing a step onto it or a look at it could set off.
bool inert(const TileMeaning& m) {
    return !m.damage && !m.key && !m.door && !m.isSwitch && !m.hasTime && !m.levelEnd;
}

// Where the drag from s ends, the player deciding again; none when it ends
// the level (a pull backs the player onto the exit) or it hurts or hangs,
// as nothing in such a level should.
std::optional<LevelState> dragged(const LevelState& s, const Sight& sight, const Move& drag, bool& failed) {
    std::optional<LevelState> end;
    const Choice choice{false, {}, s.facing, -1, -1, 0, &drag};
    perform(s, sight, choice, 0, false, [&](Play& play, const Move&, Outcome outcome, bool) {
        if (outcome == Outcome::Decides)
            end = play.state;
        else if (outcome != Outcome::Exit)
            failed = true;
    });
    return end;
}

// What goes wrong with the drag towards way from s and its undoing, or
// nothing; drags counts it when it moves the block.
std::string dragFault(const LevelState& s, const LevelTable& t, const Sight& sight, Direction way, uint32_t& drags) {
    const MoveSet& moves = allMoves();
    bool failed = false;
    const std::optional<LevelState> end = dragged(s, sight, moves.drags[int(way)], failed);
    if (!failed && (!end || end->objects == s.objects)) return "";  // the level ends, or the drag is refused
    if (failed) return " hurts or hangs";
    ++drags;
    for (size_t c = 0; c < end->objects.size(); ++c)
        if (end->objects[c] != 0 && t.meaning(t.floor[c]).narrow) return " puts the block in a crawlway";
    const std::optional<LevelState> undone = dragged(*end, sight, moves.drags[int(opposite(way))], failed);
    if (failed) return " is undone by one that hurts or hangs";
    const bool same = undone && undone->objects == s.objects && undone->lower == s.lower &&
                      rules::playerTile(*undone, t) == rules::playerTile(s, t) && undone->facing == s.facing;
    return same ? "" : " is not undone";
}

}  // namespace

bool ReversibleProof::applies(const LevelTable& t) {
    if (!t.monsters.empty()) return false;
    for (size_t c = 0; c < t.floor.size(); ++c) {
        const TileMeaning& floor = t.meaning(t.floor[c]);
        if (!inert(floor) || floor.draggable) return false;
        if (t.objects[c] != 0 && !(t.meaning(t.objects[c]).draggable && inert(t.meaning(t.objects[c]))))
            return false;
        if (t.lower[c] != 0 && !t.meaning(t.lower[c]).levelEnd) return false;
    }
    return true;
}

ReversibleProof::Result ReversibleProof::check(const LevelTable& t, const LevelState& first) {
    Result result;
    result.undone = true;
    std::vector<uint32_t> blocks;  // each kind the level has
    for (const uint32_t gid : first.objects)
        if (gid != 0 && std::find(blocks.begin(), blocks.end(), gid) == blocks.end()) blocks.push_back(gid);
    const Sight sight(t, nullptr);
    auto ground = [&](const vm::Point& p) {
        return t.inside(int(p.x), int(p.y)) && !t.meaning(t.floor[t.cell(int(p.x), int(p.y))]).collidable;
    };
    for (int y = 0; y < t.rows; ++y)
        for (int x = 0; x < t.columns; ++x) {
            const vm::Point at{float(x), float(y)};
            // The player never stands on the exit: stepping there ends the level.
            if (!ground(at) || t.lower[t.cell(x, y)] != 0) continue;
            for (int d = 0; d < 4; ++d) {
                const auto facing = Direction(d);
                const vm::Point ahead = offsetTile(at, 1, facing);
                if (!ground(ahead)) continue;
                // A block lies only where it starts or where a drag puts it:
                // not in a crawlway, as the drags must show.
                const size_t under = t.cell(int(ahead.x), int(ahead.y));
                if (t.meaning(t.floor[under]).narrow && first.objects[under] == 0) continue;
                for (const uint32_t block : blocks) {
                    LevelState s = first;
                    std::fill(s.objects.begin(), s.objects.end(), 0u);
                    s.objects[under] = block;
                    standAt(s, t, at, facing);
                    for (const Direction way : {facing, opposite(facing)}) {
                        const std::string fault = dragFault(s, t, sight, way, result.drags);
                        if (fault.empty()) continue;
                        result.undone = false;
                        result.failure = "the drag " + allMoves().drags[int(way)].text + " from " +
                                         std::to_string(x) + " " + std::to_string(y) + " facing " +
                                         directionName(facing) + fault;
                        return result;
                    }
                }
            }
        }
    return result;
}
