// The player's buttons, the step routine with its blocking rules, dragging
// blocks, and the pause menu.
#include "engine/platform/input/VirtualKeys.h"
#include "game/level/rules/Stepper.h"

using namespace vm;
using timeline::Actor;
namespace clip = timeline::clip;

namespace rules {
namespace {

enum Button { None, Up, Down, Left, Right, A, B, Start, Select };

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

constexpr float kDragLeavingDelay = 0.25f;
constexpr float kIdleFrameDelay = 0.1f;

}  // namespace

bool Stepper::isButtonDown(int button) const {
    for (const auto& k : s.keysDown)
        if (buttonOf(k.first) == button) return true;
    return false;
}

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

Direction Stepper::heldDirection(bool& any) const {
    any = true;
    if (s.upHeld) return Direction::Up;
    if (s.downHeld) return Direction::Down;
    if (s.rightHeld) return Direction::Right;
    if (s.leftHeld) return Direction::Left;
    any = false;
    return s.facing;
}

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
    s.countdowns.stopAll(Actor::Player, 0);
    add(Actor::Player, 0, clip::then(clip::delay(4.0f * kIdleFrameDelay), clip::call(PlayIdle)));
}

bool Stepper::tryStep() {
    bool any = false;
    const Direction direction = heldDirection(any);
    if (s.dragging && any && isAcross(direction, s.facing)) return false;
    return stepRoutine();
}

bool Stepper::stepRoutine() {
    bool any = false;
    const Direction direction = heldDirection(any);
    if (!any) return false;
    const Point target = offsetPosition(s.position, t.geometry.tileSize, direction);
    if (!s.dragging && s.facing != direction) s.facing = direction;
    s.targetTile = tileOf(target);
    if (s.dragging) return dragStep(direction, target);
    if (!canPlayerEnter(target)) {
        showStanding();
        return false;
    }
    emit(LevelEvent::Step, int(s.targetTile.x), int(s.targetTile.y), 0);
    walkTo(target, kWalkSeconds);
    return true;
}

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
    if (!roomForIt) return false;
    s.draggedGid = gidAt(1, grabbed);
    s.objectFromTile = grabbed;
    s.objectToTile = offsetTile(grabbed, 1, direction);
    if (!s.pushing && !canEnterTile(s.objectToTile, true)) return false;

    s.objectMoving = true;
    add(Actor::DraggedBlock, 0,
        clip::together(clip::moveTo(kDragSeconds, Point()),
                       clip::then(clip::delay(kDragLeavingDelay), clip::call(ReleaseDragged))));
    emit(LevelEvent::Step, int(s.targetTile.x), int(s.targetTile.y), s.pushing ? 1 : 2);
    walkTo(target, kDragSeconds);
    sound(LevelEvent::PushObject);
    return true;
}

void Stepper::walkTo(const Point& target, float duration) {
    s.leavingTile = playerTile();
    s.countdowns.stopAll(Actor::Player, 0);
    // The two frames of the step's animation last as long as the slide.
    const float frames = 2.0f * (duration / 2);
    add(Actor::Player, 0,
        clip::spawn({clip::then(clip::moveTo(duration, target), clip::call(FinishStep)), clip::delay(frames),
                     clip::then(clip::delay(duration / 2), clip::call(ReleaseLeavingPlate))}));
    s.walkFrame = s.walkFrame == 2 ? 3 : 2;
}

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
    if (s.upHeld || s.downHeld || s.leftHeld || s.rightHeld) s.moving = tryStep();
    showStanding();
}

void Stepper::showStanding() {
    if (s.moving) return;
    s.countdowns.stopAll(Actor::Player, 0);
    if (!s.dragging) playIdle();
}

void Stepper::playIdle() {
    s.countdowns.stopAll(Actor::Player, 0);
    add(Actor::Player, 0, clip::repeat(clip::delay(10.0f * kIdleFrameDelay)));
}

bool Stepper::canPlayerEnter(const Point& position) const {
    if (!t.geometry.holds(position, t.playerHeight)) return false;
    const Point tile = tileOf(position);
    if (!t.geometry.contains(tile)) return false;
    if (meaningAt(0, tile).collidable) return false;
    return gidAt(1, tile) == 0;
}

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

void Stepper::onStart(bool pressed) {
    if (pressed) return;
    if (s.paused)
        confirmMenuItem();
    else
        openPauseMenu();
}

void Stepper::onButtonB(bool pressed) {
    if (pressed || !s.paused) return;
    sound(LevelEvent::CursorBack);
    confirmMenuItem();
}

void Stepper::onSelect(bool pressed) { (void)pressed; }

void Stepper::openPauseMenu() {
    s.paused = true;
    s.buttonState = 1;
    emit(LevelEvent::Pause);
    s.countdowns.setAllPaused(true);
    s.menuIndex = 0;
}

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
            break;
        default:
            emit(LevelEvent::MusicStop);
            emit(LevelEvent::ExitToTitle);
            break;
    }
}

void Stepper::moveMenu(int by) {
    const int wanted = s.menuIndex + by;
    s.menuIndex = wanted < 0 ? 0 : wanted > 2 ? 2 : wanted;
    if (s.menuIndex == wanted) sound(LevelEvent::CursorMove);
}

}  // namespace rules
