// The player's buttons, the step routine with its blocking rules, dragging
// blocks, and the pause menu.
#include <algorithm>

#include "engine/platform/input/VirtualKeys.h"
#include "game/level/rules/Stepper.h"

using namespace vm;
using timeline::Actor;
namespace clip = timeline::clip;

namespace rules {
namespace {

enum Button { None, Up, Down, Left, Right, A, B, Start, Select };

// Maps arrows, WASD, and the letter aliases to buttons. Any other key gives None, which handleKey
// ignores.
int buttonOf(int32_t keyCode) {
    switch (keyCode) {
        case VirtualKeys::Up: case 'W': return Up;
        case VirtualKeys::Down: case 'S': return Down;
        case VirtualKeys::Left: case 'A': return Left;
        case VirtualKeys::Right: case 'D': return Right;
        case VirtualKeys::Space: case 'L': case 'X': return A;
        case VirtualKeys::Escape: case 'K': case 'Z': return B;
        case VirtualKeys::Return: return Start;
        case VirtualKeys::Backspace: return Select;
        default: return None;
    }
}

// ReleaseDragged runs at half of the 0.5 s drag.
constexpr float kDragLeavingDelay = 0.25f;
// The idle loop is 10 of these frames (1 s) and the use animation is 4 (0.4 s).
constexpr float kIdleFrameDelay = 0.1f;

}  // namespace

// Matches on the key codes in keysDown, so any alias of the button counts.
bool Stepper::isButtonDown(int button) const {
    for (const auto& k : s.keysDown)
        if (buttonOf(k.first) == button) return true;
    return false;
}

// While paused, Up and Down move the cursor on release, and Left and Right are ignored.
void Stepper::handleKey(int32_t keyCode, bool pressed) {
    // The title card, a knockback and the level end drop every key.
    if (s.blocked) return;
    switch (buttonOf(keyCode)) {
        case Up:
            if (s.paused) {
                if (!pressed) moveMenu(-1);
            } else {
                pressDirection(Direction::Up, pressed);
            }
            break;
        case Down:
            if (s.paused) {
                if (!pressed) moveMenu(1);
            } else {
                pressDirection(Direction::Down, pressed);
            }
            break;
        case Left:
            if (!s.paused) pressDirection(Direction::Left, pressed);
            break;
        case Right:
            if (!s.paused) pressDirection(Direction::Right, pressed);
            break;
        case A: onButtonA(pressed); break;
        case B: onButtonB(pressed); break;
        case Start: onStart(pressed); break;
        case Select: onSelect(pressed); break;
        default: break;
    }
}

// A release clears only its own flag. A press makes its direction the only one held, so the last
// press wins. During a step, the flag alone is set and finishStep picks it up to chain. Pressing
// across the facing while dragging starts nothing.
void Stepper::pressDirection(Direction direction, bool pressed) {
    bool* held[] = {&s.upHeld, &s.downHeld, &s.leftHeld, &s.rightHeld};
    if (!pressed) {
        *held[int(direction)] = false;
        return;
    }
    for (int d = 0; d < 4; ++d) *held[d] = d == int(direction);
    if (s.moving) return;
    if (s.dragging && isAcross(direction, s.facing)) {
        s.moving = false;
        return;
    }
    s.moving = stepRoutine();
}

// Reads held flags in the order Up, Down, Right, Left. With none held, it returns the facing and
// sets any to false.
Direction Stepper::heldDirection(bool& any) const {
    any = true;
    if (s.upHeld) return Direction::Up;
    if (s.downHeld) return Direction::Down;
    if (s.rightHeld) return Direction::Right;
    if (s.leftHeld) return Direction::Left;
    any = false;
    return s.facing;
}

// Pressing A grabs the tile ahead when its Objects meaning is draggable. Releasing A lets go and
// then tries useTile on that tile. A successful use plays the 0.4 s use animation, then PlayIdle.
// useTile can set blocked, and then no use is shown.
void Stepper::onButtonA(bool pressed) {
    if (s.paused) {
        onStart(pressed);
        return;
    }
    const Point ahead = tileAhead(1, s.facing);
    if (pressed) {
        if (!s.dragging && meaningAt(1, ahead).draggable) {
            s.dragging = true;
            showStanding();
        }
        return;
    }
    if (s.dragging) {
        s.dragging = false;
        showStanding();
    }
    if (s.moving || !useTile(ahead)) return;
    if (s.blocked) return;
    sound(LevelEvent::UseTrigger);
    emit(LevelEvent::PlayerUse, int32_t(s.facing));
    s.countdowns.stopAll(Actor::Player, 0);
    add(Actor::Player, 0, clip::then(clip::delay(4.0f * kIdleFrameDelay), clip::call(PlayIdle)));
}

// Used to chain a step at arrival, with the same across-the-drag guard that pressDirection
// applies.
bool Stepper::tryStep() {
    bool any = false;
    const Direction direction = heldDirection(any);
    if (s.dragging && any && isAcross(direction, s.facing)) return false;
    return stepRoutine();
}

// The history entry is recorded before any check. It is committed only once a walk or drag
// actually begins, so a blocked step or a turn on the spot adds no undo entry. The facing turns
// even when the step is blocked, except while dragging.
bool Stepper::stepRoutine() {
    bool any = false;
    const Direction direction = heldDirection(any);
    if (!any) return false;
    recordStepStart();
    const Point target = offsetPosition(s.position, t.geometry.tileSize, direction);
    if (!s.dragging && s.facing != direction) {
        s.facing = direction;
        emit(LevelEvent::PlayerFacing, int32_t(s.facing));
    }
    s.targetTile = tileOf(target);
    if (s.dragging) return dragStep(direction, target);
    if (!canPlayerEnter(target)) {
        showStanding();
        return false;
    }
    commitStepStart();
    emit(LevelEvent::Step, int(s.targetTile.x), int(s.targetTile.y), 0);
    walkTo(target, kWalkSeconds);
    return true;
}

// Pushing needs the tile beyond the block strictly free. Pulling needs the tile behind the player
// free in the loose sense, then the block's destination strictly free. Example: facing Right at
// x=4 with the block at 5, a push checks x=6. A pull Left checks x=3 loosely and x=4, the player's
// own tile, strictly. The map is only rewritten in finishStep.
bool Stepper::dragStep(Direction direction, const Point& target) {
    const Point grabbed = tileAhead(1, s.facing);
    // A trigger may have taken the grabbed tile away while A was held.
    if (gidAt(1, grabbed) == 0) {
        s.dragging = false;
        showStanding();
        return false;
    }
    s.pushing = direction == s.facing;
    const bool roomForIt =
        s.pushing ? canEnterTile(tileAhead(2, s.facing), true) : canEnterTile(tileAhead(-1, s.facing), false);
    // Returning here leaves pending uncommitted, and the next recordStepStart drops it.
    if (!roomForIt) return false;
    s.draggedGid = gidAt(1, grabbed);
    s.objectFromTile = grabbed;
    s.objectToTile = offsetTile(grabbed, 1, direction);
    if (!s.pushing && !canEnterTile(s.objectToTile, true)) return false;

    commitStepStart();
    emit(LevelEvent::DragBlock, int(grabbed.x), int(grabbed.y), int32_t(direction));
    s.objectMoving = true;
    add(Actor::DraggedBlock, 0,
        clip::together(clip::moveTo(kDragSeconds, Point()),
                       clip::then(clip::delay(kDragLeavingDelay), clip::call(ReleaseDragged))));
    emit(LevelEvent::Step, int(s.targetTile.x), int(s.targetTile.y), s.pushing ? 1 : 2);
    walkTo(target, kDragSeconds);
    sound(LevelEvent::PushObject);
    return true;
}

// frames equals duration, so the two-frame animation spans the slide. The walk frame sent is 1 for
// a push, 2 for a pull, otherwise walkFrame, which alternates between 2 and 3. The duration is
// rounded to ms, so 0.22 s becomes 220. The leaving plate is released at half the step.
void Stepper::walkTo(const Point& target, float duration) {
    s.leavingTile = playerTile();
    s.countdowns.stopAll(Actor::Player, 0);
    // The two frames of the step's animation last as long as the slide.
    const float frames = 2.0f * (duration / 2);
    emit(LevelEvent::PlayerWalk, int32_t(s.facing), s.dragging ? (s.pushing ? 1 : 2) : s.walkFrame,
         s.dragging ? 1 : 0, 0, int32_t(duration * 1000 + 0.5f));
    add(Actor::Player, 0,
        clip::spawn({clip::then(clip::moveTo(duration, target), clip::call(FinishStep)), clip::delay(frames),
                     clip::then(clip::delay(duration / 2), clip::call(ReleaseLeavingPlate))}));
    s.walkFrame = s.walkFrame == 2 ? 3 : 2;
}

// When the arrival hurts or ends the level, moving and objectMoving stay set. Otherwise the
// dragged block is written to the map and its plate toggled after the player's arrival. A Select
// pressed during the step sets undoDue, which stops a held direction from chaining.
void Stepper::finishStep() {
    showRoomOf(s.position);
    const Point here = playerTile();
    emit(LevelEvent::Arrive, int(here.x), int(here.y));
    if (arriveOnTile(here)) return;
    if (s.objectMoving) {
        s.countdowns.stopAll(Actor::DraggedBlock, 0);
        removeTile(1, s.objectFromTile);
        setTile(1, s.draggedGid, s.objectToTile);
        togglePlate(s.objectToTile, true);
    }
    s.objectMoving = false;
    s.moving = false;
    if ((s.upHeld || s.downHeld || s.leftHeld || s.rightHeld) && !s.undoDue) s.moving = tryStep();
    showStanding();
}

// Does nothing while moving, so a chained step isn't interrupted by a stand. Idle plays only when
// not dragging.
void Stepper::showStanding() {
    if (s.moving) return;
    s.countdowns.stopAll(Actor::Player, 0);
    emit(LevelEvent::PlayerStand, int32_t(s.facing), s.dragging ? 1 : 0);
    if (!s.dragging) playIdle();
}

// A repeating 1 s delay that replaces every other player clip.
void Stepper::playIdle() {
    emit(LevelEvent::PlayerIdle, int32_t(s.facing));
    s.countdowns.stopAll(Actor::Player, 0);
    add(Actor::Player, 0, clip::repeat(clip::delay(10.0f * kIdleFrameDelay)));
}

// The player ignores narrow floor and monsters, which canEnterTile checks in strict mode.
bool Stepper::canPlayerEnter(const Point& position) const {
    if (!t.geometry.holds(position, t.playerHeight)) return false;
    const Point tile = tileOf(position);
    if (!t.geometry.contains(tile)) return false;
    if (meaningAt(0, tile).collidable) return false;
    return gidAt(1, tile) == 0;
}

// Strict mode also rejects narrow floor and any tile a monster stands on or heads to next. Asking
// for the next tile runs nextPosition, which can turn monsters and draw from s.random.
bool Stepper::canEnterTile(const Point& tile, bool strict) {
    if (!t.geometry.contains(tile)) return false;
    const TileMeaning& floor = meaningAt(0, tile);
    if (floor.collidable || (strict && floor.narrow)) return false;
    if (gidAt(1, tile) != 0) return false;
    if (!strict) return true;
    for (size_t i = 0; i < s.monsters.size(); ++i) {
        if (tileOf(s.monsters[i].position) == tile) return false;
        if (tileOf(nextPosition(i)) == tile) return false;
    }
    return true;
}

// Acts on release: it opens the menu, or confirms the selected item while paused.
void Stepper::onStart(bool pressed) {
    if (pressed) return;
    if (s.paused)
        confirmMenuItem();
    else
        openPauseMenu();
}

// Only in the menu, on release: confirms the item under the cursor, with the back sound.
void Stepper::onButtonB(bool pressed) {
    if (pressed || !s.paused) return;
    sound(LevelEvent::CursorBack);
    confirmMenuItem();
}

void Stepper::onSelect(bool pressed) {
    if (!pressed || s.paused || !history) return;
    // A step under way ends first.
    if (s.moving) {
        s.undoDue = true;
        return;
    }
    undo();
}

// The tile layers are moved out so the copy of s skips them, then moved back. pending is cleared
// every time, so a step that never begins leaves nothing behind.
void Stepper::recordStepStart() {
    pending.reset();
    if (!history) return;
    // The tile layers stay out of the copy: the writes since record them.
    std::vector<uint32_t> objects = std::move(s.objects), lower = std::move(s.lower);
    pending = UndoHistory::Entry{s, {}};
    s.objects = std::move(objects);
    s.lower = std::move(lower);
}

// After this, noteWrite appends each tile write to this entry until the next commit.
void Stepper::commitStepStart() {
    if (!pending) return;
    history->entries.push_back(std::move(*pending));
    pending.reset();
}

// Rebuilds the layers from the current map by undoing the writes newest first, so each cell ends
// at its value before its first write. Example: writes 0→1 then 1→2 on one cell restore 1, then 0.
// Cells are deduplicated so each changed cell gets a single Tile event.
void Stepper::undo() {
    s.undoDue = false;
    if (!history || history->entries.empty()) return;
    UndoHistory::Entry entry = std::move(history->entries.back());
    history->entries.pop_back();

    LevelState restored = std::move(entry.state);
    restored.objects = s.objects;
    restored.lower = s.lower;
    std::vector<std::pair<uint32_t, uint32_t>> cells;  // (layer, cell)
    for (auto w = entry.writes.rbegin(); w != entry.writes.rend(); ++w) {
        (w->layer == 1 ? restored.objects : restored.lower)[w->cell] = w->before;
        cells.emplace_back(w->layer, w->cell);
    }
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    // Keys held are the keyboard's, not the level's.
    restored.keysDown = s.keysDown;
    restored.buttonState = s.buttonState;
    restored.frame = s.frame;
    restored.upHeld = restored.downHeld = restored.leftHeld = restored.rightHeld = false;
    restored.moving = restored.objectMoving = restored.pushing = restored.dragging = false;
    restored.undoDue = false;
    restored.countdowns.settle();

    emit(LevelEvent::Undo, int32_t(history->entries.size()));
    sound(LevelEvent::CursorBack);
    // Cell 19 with 8 columns gives tile (3,2). The layer is sent minus one, so Objects is 0 and
    // Lower is 1.
    for (const auto& [layer, cell] : cells) {
        const std::vector<uint32_t>& before = layer == 1 ? s.objects : s.lower;
        const std::vector<uint32_t>& after = layer == 1 ? restored.objects : restored.lower;
        if (before[cell] == after[cell]) continue;
        emit(LevelEvent::Tile, int32_t(cell % uint32_t(t.columns)), int32_t(cell / uint32_t(t.columns)),
             int32_t(layer) - 1, after[cell]);
    }
    if (restored.keyCount != s.keyCount) emit(LevelEvent::Keys, restored.keyCount);
    for (size_t i = 0; i < restored.monsters.size(); ++i) {
        if (restored.monsters[i].position == s.monsters[i].position) continue;
        const Point tile = tileOf(restored.monsters[i].position);
        emit(LevelEvent::Monster, int32_t(i), int(tile.x), int(tile.y));
    }
    // Keeps the shown room so that showRoomOf compares the restored position against what the view
    // currently shows.
    restored.shownRoom = s.shownRoom;
    s = std::move(restored);
    showRoomOf(s.position);
    const Point here = playerTile();
    emit(LevelEvent::Arrive, int(here.x), int(here.y));
    showStanding();
}

// Freezes every countdown and puts the cursor on the first item.
void Stepper::openPauseMenu() {
    s.paused = true;
    s.buttonState = 1;
    emit(LevelEvent::Pause);
    s.countdowns.setAllPaused(true);
    s.menuIndex = 0;
}

// Item 0 resumes the game, keeping held flags only for directions whose keys are still down. Item
// 1 requests a restart and writes the player's position into the event. Any other item stops the
// music and exits to the title.
void Stepper::confirmMenuItem() {
    switch (s.menuIndex) {
        case 0:
            s.paused = false;
            s.buttonState = 0;
            if (!isButtonDown(Up)) s.upHeld = false;
            if (!isButtonDown(Down)) s.downHeld = false;
            if (!isButtonDown(Left)) s.leftHeld = false;
            if (!isButtonDown(Right)) s.rightHeld = false;
            emit(LevelEvent::Resume);
            s.countdowns.setAllPaused(false);
            break;
        case 1:
            s.restartDue = true;
            emit(LevelEvent::Restart);
            events.back().x = s.position.x;
            events.back().y = s.position.y;
            break;
        default:
            emit(LevelEvent::MusicStop);
            emit(LevelEvent::ExitToTitle);
            break;
    }
}

// Clamps the cursor to 0..2 and plays the cursor sound only when it moved. Example: at 0, a move
// of -1 wants -1, stays at 0, and plays no sound.
void Stepper::moveMenu(int by) {
    const int wanted = s.menuIndex + by;
    s.menuIndex = wanted < 0 ? 0 : wanted > 2 ? 2 : wanted;
    if (s.menuIndex == wanted) sound(LevelEvent::CursorMove);
}

}  // namespace rules
