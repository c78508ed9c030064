// What happens on arrival (hazards, the exit, keys, plates), contact with
// monsters, being hurt, reaching the exit, and the monsters' steps.
#include <cstdlib>

#include "game/level/rules/Stepper.h"

using namespace vm;
using timeline::Actor;
namespace clip = timeline::clip;

namespace rules {
namespace {

// Contact is judged at a point this far to the right of both the player's and each monster's
// position. The same shift goes on both sides, so it changes only which tile a position rounds
// into, never the distance between them.
constexpr float kContactOffset = 6;
constexpr float kJingleDelay = 0.2f;
constexpr float kAfterJingleDelay = 1.26f;
constexpr int kLastLevel = 12;

}  // namespace

// Reads the Lower layer (layer 2). Returns true only when hurt or the exit takes over, and
// finishStep then stops at once. A tile with no known meaning returns false and toggles no plate.
// A key is taken off the map and counted, then still falls through to togglePlate like any other
// known tile.
bool Stepper::arriveOnTile(const Point& tile) {
    const TileMeaning& m = meaningAt(2, tile);
    if (!m.known) return false;
    if (m.damage) {
        hurtPlayer();
        return true;
    }
    if (m.levelEnd) {
        reachExit();
        return true;
    }
    if (m.key) {
        removeTile(2, tile);
        sound(LevelEvent::Key);
        setKeys(s.keyCount + 1);
    }
    togglePlate(tile, true);
    return false;
}

// Runs only while not blocked. Each monster standing in the player's contact cell calls
// hurtPlayer, so two monsters there at once call it twice. Each monster is then stepped with
// force, which bypasses its retry limit.
void Stepper::update() {
    if (s.blocked) return;
    const Point shift(kContactOffset, 0);
    const Point playerCell = tileOf(s.position + shift);
    // Every monster still steps in a frame where one of them hurts.
    for (size_t i = 0; i < s.monsters.size(); ++i) {
        if (tileOf(s.monsters[i].position + shift) == playerCell) hurtPlayer();
        monsterStep(i, true);
    }
}

// Stops the Level and Player clips and sets blocked and hurt, which drops keys. It then knocks the
// player back 8+4+2 = 14 units along x before RestartLevel runs. side is +1 when facing Left or
// Down and -1 otherwise, so a player facing Right is pushed 14 units left.
void Stepper::hurtPlayer() {
    emit(LevelEvent::Hurt);
    s.countdowns.stopAll(Actor::Level, 0);
    s.countdowns.stopAll(Actor::Player, 0);
    s.blocked = true;
    s.hurt = true;
    const float side = s.facing == Direction::Left || s.facing == Direction::Down ? 1 : -1;
    add(Actor::Player, 0,
        clip::sequence({clip::jumpBy(0.3f, Point(8 * side, 0), 4, 1), clip::jumpBy(0.2f, Point(4 * side, 0), 2, 1),
                        clip::moveBy(0.1f, Point(2 * side, 0)), clip::call(RestartLevel)}));
    sound(LevelEvent::Hit);
}

// Pauses the player, dragged-block, map and monster clips rather than stopping them, so they
// freeze in place. Only the Level actor's clips are stopped and replaced.
void Stepper::reachExit() {
    s.blocked = true;
    s.ended = true;
    emit(LevelEvent::LevelEnd, t.level);
    emit(LevelEvent::MusicStop);
    // Monsters, moving blocks and pending timers freeze for good.
    s.countdowns.setPaused(Actor::Player, 0, true);
    s.countdowns.setPaused(Actor::DraggedBlock, 0, true);
    s.countdowns.setPaused(Actor::Map, 0, true);
    for (size_t i = 0; i < s.monsters.size(); ++i) s.countdowns.setPaused(Actor::Monster, int32_t(i), true);
    s.countdowns.stopAll(Actor::Level, 0);
    // True from level 12 on. That level gets NextLevel after 0.2 s with no jingle. Any other level
    // plays the jingle at 0.2 s and calls NextLevel at 0.2 + 1.26 = 1.46 s.
    if (t.level + 1 > kLastLevel) {
        add(Actor::Level, 0, clip::then(clip::delay(kJingleDelay), clip::call(NextLevel)));
        return;
    }
    add(Actor::Level, 0,
        clip::sequence({clip::delay(kJingleDelay), clip::call(Jingle), clip::delay(kAfterJingleDelay),
                        clip::call(NextLevel)}));
}

// A monster already walking is left alone. When a step is blocked, retries goes up, the facing
// turns and the step is tried again unforced. The recursion ends once retries passes 3: starting
// from 0, that is at most four tries. A successful step resets retries. When nextPosition returns
// the current position, nothing is counted.
void Stepper::monsterStep(size_t i, bool force) {
    MonsterState& m = s.monsters[i];
    if (m.moving || (!force && m.retries > 3)) return;
    const Point next = nextPosition(i);
    if (next == s.monsters[i].position) return;
    if (monsterCanEnter(next)) {
        s.monsters[i].moving = true;
        s.monsters[i].retries = 0;
        monsterWalkTo(i, next);
        return;
    }
    ++s.monsters[i].retries;
    s.monsters[i].facing = turnWhenBlocked(t.monsters[i].mode, s.monsters[i].facing);
    monsterStep(i, false);
}

// In the follow modes, the axis with the larger distance is taken, and a tie is broken by a random
// draw. dx and dy are monster minus player. Example: monster at tile (2,5) and player at (5,6)
// give dx=-3, dy=-1, so the monster goes horizontal and faces Right. A FollowPlayer monster that
// doesn't follow stays put, while FollowOrRandom falls back to Random. Every call may change
// facing and draw from s.random.
Point Stepper::nextPosition(size_t i) {
    MonsterState& m = s.monsters[i];
    const MonsterSetup& setup = t.monsters[i];
    const Point tile = tileOf(m.position);
    WalkMode mode = setup.mode;
    if (mode == WalkMode::FollowPlayer || mode == WalkMode::FollowOrRandom) {
        const Point player = playerTile();
        const int dx = int(tile.x - player.x), dy = int(tile.y - player.y);
        MonsterView view;
        view.mode = mode;
        view.followDistance = setup.followDistance;
        view.ignoreRoom = setup.ignoreRoom;
        if (followsPlayer(view, dx, dy, inPlayerRoom(i))) {
            const bool horizontal =
                std::abs(dx) != std::abs(dy) ? std::abs(dx) > std::abs(dy) : s.random.below(2) == 1;
            if (horizontal)
                m.facing = dx <= 0 ? Direction::Right : Direction::Left;
            else
                m.facing = dy <= 0 ? Direction::Down : Direction::Up;
            // The next position is one tile in the new facing.
            return offsetPosition(m.position, t.geometry.tileSize, m.facing);
        }
        if (mode == WalkMode::FollowPlayer) return m.position;
        mode = WalkMode::Random;
    }
    if (mode == WalkMode::Random) {
        m.facing = Direction(s.random.below(4));
    } else {
        // Modes other than Random steer by the Meta layer's go field under the monster. A tile
        // with an empty go field keeps the current facing.
        const TileMeaning& steering = meaningAt(3, tile);
        if (!steering.go.empty()) m.facing = steerBy(steering.go, m.facing);
    }
    return offsetPosition(m.position, t.geometry.tileSize, m.facing);
}

// Unlike the player, a monster also refuses narrow floor, and it refuses the tile the dragged
// block is heading to.
bool Stepper::monsterCanEnter(const Point& position) const {
    // A step off the top of the map would truncate into the top row.
    if (!t.geometry.holds(position, t.playerHeight)) return false;
    const Point tile = tileOf(position);
    if (!t.geometry.contains(tile)) return false;
    if (gidAt(1, tile) > 0) return false;
    const TileMeaning& floor = meaningAt(0, tile);
    if (floor.collidable || floor.narrow) return false;
    return !(s.dragging && tile == s.objectToTile);
}

bool Stepper::inPlayerRoom(size_t i) const {
    // While blocked, no monster counts as sharing the player's room, whatever the rooms are.
    if (s.blocked) return false;
    return roomOf(s.monsters[i].position) == roomOf(s.position);
}

void Stepper::monsterWalkTo(size_t i, const Point& target) {
    MonsterState& m = s.monsters[i];
    const float stepTime = t.monsters[i].stepTime;
    m.leavingTile = tileOf(m.position);
    const auto index = int32_t(i);
    s.countdowns.stopAll(Actor::Monster, index);
    emit(LevelEvent::MonsterWalk, index, int32_t(m.facing), int32_t(stepTime * 1000 + 0.5f));
    // The four frames of the walk last as long as the step.
    add(Actor::Monster, index, clip::delay(4.0f * (stepTime / 4)));
    add(Actor::Monster, index, clip::then(clip::moveTo(stepTime, target), clip::call(MonsterArrive)));
    add(Actor::Monster, index, clip::then(clip::delay(stepTime / 2), clip::call(MonsterLeave)));
}

}  // namespace rules
