#include "solve/ReversibleProof.h"

#include <optional>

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

std::string placeText(const vm::Point& tile, Direction facing, const Move& drag) {
    return "the drag " + drag.text + " from " + std::to_string(int(tile.x)) + " " + std::to_string(int(tile.y)) +
           " facing " + directionName(facing);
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
    uint32_t block = 0;
    for (const uint32_t gid : first.objects)
        if (gid != 0 && t.meaning(gid).draggable) block = gid;
    result.undone = true;
    if (block == 0) return result;
    const Sight sight(t, nullptr);
    const MoveSet& moves = allMoves();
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
                if (!ground(ahead) || t.meaning(t.floor[t.cell(int(ahead.x), int(ahead.y))]).narrow) continue;
                LevelState s = first;
                std::fill(s.objects.begin(), s.objects.end(), 0u);
                s.objects[t.cell(int(ahead.x), int(ahead.y))] = block;
                standAt(s, t, at, facing);
                for (const Direction way : {facing, opposite(facing)}) {
                    const Move& drag = moves.drags[int(way)];
                    const Move& back = moves.drags[int(opposite(way))];
                    bool failed = false;
                    const std::optional<LevelState> end = dragged(s, sight, drag, failed);
                    std::optional<LevelState> undone;
                    if (end && end->objects != s.objects) {
                        ++result.drags;
                        undone = dragged(*end, sight, back, failed);
                    }
                    const bool same = !undone || (undone->objects == s.objects && undone->lower == s.lower &&
                                                  rules::playerTile(*undone, t) == at && undone->facing == facing);
                    if (!failed && same) continue;
                    result.undone = false;
                    result.failure = placeText(at, facing, drag) + (failed ? " hurts or hangs" : " is not undone");
                    return result;
                }
            }
        }
    return result;
}
