// The rules' entry points, the state's equality and hash, and the frame: keys
// first, then every countdown, then contact with monsters.
#include "game/level/rules/Rules.h"

#include <cstring>

#include "game/level/rules/FixedStep.h"
#include "game/level/rules/Stepper.h"

using namespace vm;
using timeline::Actor;

namespace rules {

// Holds references into the caller's state, table and event list. Nothing lasting lives in the
// Stepper, so one is built for each call.
Stepper::Stepper(LevelState& state, const LevelTable& table, LevelEvents& out, UndoHistory* undoHistory)
    : s(state), t(table), events(out), history(undoHistory), chain(TriggerChain::budgetFor(table.triggers.links()), 32) {}

// Only the player and monsters have positions; any other actor gets null. The index must name an
// existing monster.
Point* Stepper::positionOf(Actor actor, int32_t index) {
    if (actor == Actor::Player) return &s.position;
    if (actor == Actor::Monster) return &s.monsters[size_t(index)].position;
    return nullptr;
}

// Runs a call clip when its countdown comes due. what is turned back into the Call it was made
// from.
void Stepper::run(uint8_t what, Actor, int32_t index, const timeline::Clip& clip) {
    switch (Call(what)) {
        case FinishStep: finishStep(); break;
        case ReleaseLeavingPlate: togglePlate(s.leavingTile, true); break;
        case PlayIdle: playIdle(); break;
        case RestartLevel:
            // The restart is only flagged here. The rest of the frame still runs, and advance()
            // replaces the state once the frame is over. The Restart event carries the player's
            // position in x and y.
            s.restartDue = true;
            emit(LevelEvent::Restart);
            events.back().x = s.position.x;
            events.back().y = s.position.y;
            break;
        case ReleaseDragged: togglePlate(s.objectFromTile, true); break;
        case StartLevel:
            s.blocked = false;
            s.titleCard = false;
            emit(LevelEvent::TitleOver);
            // The song number cycles through 1, 2 and 3 with the level: levels 1, 2, 3 and 4 get
            // songs 1, 2, 3 and 1.
            emit(LevelEvent::Music, (t.level + 2) % 3 + 1);
            break;
        case TimerExpired: timerExpired(clip.tile); break;
        case Tic: sound(LevelEvent::Tic); break;
        case Tac: sound(LevelEvent::Tac); break;
        case Jingle: sound(LevelEvent::Jingle); break;
        case NextLevel: emit(LevelEvent::NextLevel); break;
        // On arrival the monster reports its tile, then a plate on the lower layer there is
        // toggled. moving is cleared before monsterStep so the next step can start at once.
        case MonsterArrive: {
            const size_t i = size_t(index);
            const Point here = tileOf(s.monsters[i].position);
            emit(LevelEvent::Monster, index, int(here.x), int(here.y));
            if (gidAt(2, here) != 0) togglePlate(here, inPlayerRoom(i));
            s.monsters[i].moving = false;
            monsterStep(i, false);
            break;
        }
        case MonsterLeave: togglePlate(s.monsters[size_t(index)].leavingTile, inPlayerRoom(size_t(index))); break;
    }
}

// Layers 0 (floor) and 3 (meta) come from the table, which never changes. Layers 1 (objects) and 2
// (lower) come from the state. Any tile outside the map reads as 0.
uint32_t Stepper::gidAt(int layer, const Point& tile) const {
    const int c = int(tile.x), r = int(tile.y);
    if (!t.inside(c, r)) return 0;
    const size_t i = t.cell(c, r);
    switch (layer) {
        case 0: return t.floor[i];
        case 1: return s.objects[i];
        case 2: return s.lower[i];
        default: return t.meta[i];
    }
}

void Stepper::showRoomOf(const Point& position) {
    const Point room = roomOf(position);
    // A Room event is sent only when the room changes.
    if (room == s.shownRoom) return;
    emit(LevelEvent::Room, int(room.x), int(room.y));
    s.shownRoom = room;
}

// A press is recorded once per key code, together with the button state it came in, or -1 for a
// repeat. handleKey runs for every press, repeats included. A release runs handleKey only when the
// recorded state equals the current one, so a key pressed in the menu and let go during play is
// dropped. A release with no record does nothing.
void Stepper::key(const KeyEvent& k) {
    if (k.pressed) {
        bool found = false;
        for (const auto& held : s.keysDown) found = found || held.first == k.keyCode;
        if (!found) s.keysDown.emplace_back(k.keyCode, k.repeat ? -1 : s.buttonState);
        handleKey(k.keyCode, true);
        return;
    }
    for (size_t i = 0; i < s.keysDown.size(); ++i) {
        if (s.keysDown[i].first != k.keyCode) continue;
        const bool pressedHere = s.keysDown[i].second == s.buttonState;
        s.keysDown.erase(s.keysDown.begin() + long(i));
        if (pressedHere) handleKey(k.keyCode, false);
        return;
    }
}

void Stepper::frame(float dt) {
    ++s.frame;
    // Countdowns run before the per-frame check, so steps and timers that end this frame are
    // settled before update() looks at the state.
    s.countdowns.advance(dt, *this);
    // The level's own per-frame check stops with the pause menu.
    if (!s.paused) update();
}

// shownRoom is set to the spawn's room before any step runs, so no Room event is sent for it.
// Monsters marked walks take their first step at once. The player then idles, and StartLevel is
// queued to run after the title card's seconds. Events are kept only when shown is given.
LevelState start(const LevelTable& table, unsigned seed, LevelEvents* shown) {
    LevelState s;
    s.seed = seed;
    s.random = GnuRandom(seed);
    s.objects = table.objects;
    s.lower = table.lower;
    s.position = table.spawn;
    s.shownRoom = roomOf(table.spawn);
    LevelEvents ignored;
    Stepper stepper(s, table, shown ? *shown : ignored);
    s.monsters.resize(table.monsters.size());
    for (size_t i = 0; i < table.monsters.size(); ++i) {
        s.monsters[i].position = table.monsters[i].position;
        s.monsters[i].facing = table.monsters[i].facing;
        if (table.monsters[i].walks) stepper.monsterStep(i, false);
    }
    stepper.playIdle();
    stepper.add(Actor::TitleCard, 0,
                timeline::clip::then(timeline::clip::delay(kTitleCardSeconds), timeline::clip::call(StartLevel)));
    return s;
}

void key(LevelState& state, const LevelTable& table, const KeyEvent& k, LevelEvents& events, UndoHistory* history) {
    // The Stepper is thrown away after the call. Everything that lasts lives in state.
    Stepper(state, table, events, history).key(k);
}

void advance(LevelState& state, const LevelTable& table, float dt, LevelEvents& events, UndoHistory* history) {
    Stepper stepper(state, table, events, history);
    stepper.frame(dt);
    // The new screen of the level takes over after the frame, with nothing
    // to undo.
    if (state.restartDue) {
        // The same seed is used again, so the new screen draws the same random numbers. Its
        // start-up events are not collected, and the undo history is emptied.
        state = start(table, state.seed);
        if (history) history->entries.clear();
        return;
    }
    // An undo that is due waits until the step is over and the level is not blocked. Until then it
    // stays due for a later frame.
    if (state.undoDue && !state.moving && !state.blocked) stepper.undo();
}

void step(LevelState& state, const LevelTable& table, const std::vector<KeyEvent>& keys, float dt,
          LevelEvents& events, UndoHistory* history) {
    // All of the frame's keys are handled before time moves on.
    for (const KeyEvent& k : keys) key(state, table, k, events, history);
    advance(state, table, dt, events, history);
}

// Adds up the capacity of the entries, and for each entry the capacity of its tile writes,
// monsters and held keys, plus what its countdowns report.
size_t UndoHistory::bytes() const {
    size_t total = entries.capacity() * sizeof(Entry);
    for (const Entry& e : entries) {
        const LevelState& s = e.state;
        total += e.writes.capacity() * sizeof(TileWrite) + s.monsters.capacity() * sizeof(MonsterState) +
                 s.keysDown.capacity() * sizeof(s.keysDown[0]) + s.countdowns.bytes();
    }
    return total;
}

// True only when the player is free to act and nothing is pending: not blocked or paused, no
// movement or drag under way, no key held, and no restart or undo due.
bool isDeciding(const LevelState& s) {
    return !s.blocked && !s.paused && !s.moving && !s.dragging && !s.objectMoving && s.keysDown.empty() &&
           !s.restartDue && !s.undoDue;
}

Point playerTile(const LevelState& state, const LevelTable& table) {
    return table.geometry.tileOf(state.position, table.playerHeight);
}

}  // namespace rules

// The seed is left out as well as the frame, so states from different seeds are equal when their
// generators are.
bool LevelState::operator==(const LevelState& o) const {
    return objects == o.objects && lower == o.lower && position == o.position && upHeld == o.upHeld &&
           downHeld == o.downHeld && leftHeld == o.leftHeld && rightHeld == o.rightHeld && facing == o.facing &&
           walkFrame == o.walkFrame && keyCount == o.keyCount && moving == o.moving && dragging == o.dragging &&
           pushing == o.pushing && objectMoving == o.objectMoving && draggedGid == o.draggedGid &&
           targetTile == o.targetTile && objectFromTile == o.objectFromTile && objectToTile == o.objectToTile &&
           leavingTile == o.leavingTile && blocked == o.blocked && titleCard == o.titleCard && paused == o.paused &&
           menuIndex == o.menuIndex && hurt == o.hurt && ended == o.ended && restartDue == o.restartDue && undoDue == o.undoDue &&
           activeTimers == o.activeTimers && monsters == o.monsters && random == o.random &&
           countdowns == o.countdowns && shownRoom == o.shownRoom && keysDown == o.keysDown &&
           buttonState == o.buttonState;
}

uint64_t LevelState::hash() const {
    // Every field goes through mix: xor, multiply, then fold the high half down.
    uint64_t h = 0xcbf29ce484222325ull;
    // The fold carries the high half of each word (a point's x, a flag's
    // upper bits) into the low half, which a multiply alone never does.
    auto mix = [&h](uint64_t v) {
        h = (h ^ v) * 0x100000001b3ull;
        h ^= h >> 32;
    };
    auto point = [&](const Point& p) {
        uint32_t x, y;
        std::memcpy(&x, &p.x, 4);
        std::memcpy(&y, &p.y, 4);
        // The raw bits of x go in the high half and those of y in the low half.
        mix(uint64_t(x) << 32 | y);
    };
    // The layers are most of the state: four lanes at a time, so the
    // multiplies do not wait on one another, folded in at the end.
    auto layer = [&mix](const std::vector<uint32_t>& tiles, uint64_t salt) {
        // Each layer has its own salt, so objects and lower holding the same tiles still hash
        // apart. Cells left over after the last group of four go into lane 0: with 10 cells, cells
        // 8 and 9 go there.
        uint64_t lane[4] = {salt, salt ^ 1, salt ^ 2, salt ^ 3};
        const size_t n = tiles.size();
        size_t i = 0;
        for (; i + 4 <= n; i += 4)
            for (size_t k = 0; k < 4; ++k) lane[k] = (lane[k] ^ tiles[i + k]) * 0x9e3779b97f4a7c15ull;
        for (; i < n; ++i) lane[0] = (lane[0] ^ tiles[i]) * 0x9e3779b97f4a7c15ull;
        for (uint64_t v : lane) mix(v ^ v >> 29);
        // The cell count goes in last, so layers of different lengths hash apart.
        mix(n);
    };
    layer(objects, 0x243f6a8885a308d3ull);
    layer(lower, 0x13198a2e03707344ull);
    point(position);
    // Flags take bits 0 to 14, then facing from bit 16, walkFrame from 20, keyCount from 24,
    // activeTimers from 40 and menuIndex from 56.
    mix(uint64_t(upHeld) | uint64_t(downHeld) << 1 | uint64_t(leftHeld) << 2 | uint64_t(rightHeld) << 3 |
        uint64_t(moving) << 4 | uint64_t(dragging) << 5 | uint64_t(pushing) << 6 | uint64_t(objectMoving) << 7 |
        uint64_t(blocked) << 8 | uint64_t(titleCard) << 9 | uint64_t(paused) << 10 | uint64_t(hurt) << 11 |
        uint64_t(ended) << 12 | uint64_t(restartDue) << 13 | uint64_t(undoDue) << 14 | uint64_t(facing) << 16 | uint64_t(walkFrame) << 20 |
        uint64_t(uint32_t(keyCount)) << 24 | uint64_t(uint32_t(activeTimers)) << 40 |
        uint64_t(uint32_t(menuIndex)) << 56);
    mix(draggedGid);
    point(targetTile);
    point(objectFromTile);
    point(objectToTile);
    point(leavingTile);
    for (const MonsterState& m : monsters) {
        point(m.position);
        point(m.leavingTile);
        mix(uint64_t(m.facing) | uint64_t(m.moving) << 8 | uint64_t(uint32_t(m.retries)) << 16);
    }
    // The generator and the countdowns fold their own fields into h, in this order.
    h = random.hash(h);
    h = countdowns.hash(h);
    point(shownRoom);
    // Held keys are hashed in the order they were pressed, matching the ordered comparison in
    // operator==.
    for (const auto& k : keysDown) mix(uint64_t(uint32_t(k.first)) << 32 | uint32_t(k.second));
    mix(uint64_t(uint32_t(buttonState)));
    return h;
}
