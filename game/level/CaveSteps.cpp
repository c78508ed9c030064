// The player's buttons while playing, the step routine with its blocking
// rules, dragging blocks, and the standing, idle and use animations.
#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TMXLayer.h"
#include "game/Sound.h"
#include "game/Trace.h"
#include "game/level/Cave.h"
#include "game/level/Enemy.h"

using namespace vm;

namespace {

// A quarter second into a drag, the plate the block is leaving is released.
constexpr float kDragLeavingDelay = 0.25f;
constexpr float kIdleFrameDelay = 0.1f;

std::string frameName(Direction d, const char* middle, int number) {
    return std::string(directionName(d)) + middle + std::to_string(number) + ".png";
}

// An animation of the named frames of the player's sheet.
Animation* animationOf(std::initializer_list<std::string> names, float delay, bool restoreFrameOnStop) {
    // Frames missing from the cache are skipped, so the animation may hold fewer frames than
    // names.
    Animation* animation = Animation::create();
    SpriteFrameCache* frames = SpriteFrameCache::shared();
    for (const std::string& name : names)
        if (SpriteFrame* frame = frames->spriteFrameByName(name)) animation->addSpriteFrame(frame);
    animation->setDelayPerUnit(delay);
    animation->setRestoreFrameOnStop(restoreFrameOnStop);
    return animation;
}

}  // namespace

void Cave::handleKey(int32_t keyCode, bool pressed) {
    // During the title card, a knockback and the level end every key is
    // dropped, releases too.
    if (blocked_) return;
    BaseLayer::handleKey(keyCode, pressed);
}

// While paused, the menu moves on release only, so each press moves it by one item.
void Cave::onUp(bool pressed) {
    if (paused_) {
        if (!pressed) moveMenu(-1);
        return;
    }
    pressDirection(Direction::Up, pressed);
}

void Cave::onDown(bool pressed) {
    if (paused_) {
        if (!pressed) moveMenu(1);
        return;
    }
    pressDirection(Direction::Down, pressed);
}

void Cave::onLeft(bool pressed) {
    if (!paused_) pressDirection(Direction::Left, pressed);
}

void Cave::onRight(bool pressed) {
    if (!paused_) pressDirection(Direction::Right, pressed);
}

// The array is indexed by int(direction), which relies on Direction's order being Up, Down, Left,
// Right. A press clears every other held flag, so the latest press wins.
void Cave::pressDirection(Direction direction, bool pressed) {
    bool* held[] = {&upHeld_, &downHeld_, &leftHeld_, &rightHeld_};
    if (!pressed) {
        *held[int(direction)] = false;
        return;
    }
    for (int d = 0; d < 4; ++d) *held[d] = d == int(direction);
    // A press during a step only records the direction; the step's end
    // takes it.
    if (moving_) return;
    // While dragging, a sideways press moves nothing.
    if (dragging_ && isAcross(direction, facing_)) {
        moving_ = false;
        return;
    }
    moving_ = stepRoutine();
}

// Clears flags whose button is no longer down, such as a release that handleKey dropped while play
// was blocked.
void Cave::releaseDirectionsLetGo() {
    if (!isButtonDown(Button::Up)) upHeld_ = false;
    if (!isButtonDown(Button::Down)) downHeld_ = false;
    if (!isButtonDown(Button::Left)) leftHeld_ = false;
    if (!isButtonDown(Button::Right)) rightHeld_ = false;
}

// Up wins over Down, Right and Left, in that order. With nothing held, any is false and the facing
// comes back.
Direction Cave::heldDirection(bool& any) const {
    any = true;
    if (upHeld_) return Direction::Up;
    if (downHeld_) return Direction::Down;
    if (rightHeld_) return Direction::Right;
    if (leftHeld_) return Direction::Left;
    any = false;
    return facing_;
}

// A while paused acts as Start. Otherwise a press grabs a Draggable tile ahead; the release lets
// go and then tries to use that same tile.
void Cave::onButtonA(bool pressed) {
    if (paused_) {
        onStart(pressed);
        return;
    }
    const Point ahead = tileAhead(1, facing_);
    if (pressed) {
        if (!dragging_ && hasTileProperty(gidAt(TileLayer::Objects, ahead), "Draggable")) {
            dragging_ = true;
            showStanding();
        }
        return;
    }
    if (dragging_) {
        dragging_ = false;
        showStanding();
    }
    if (moving_ || !useTile(ahead)) return;
    // useTile may run triggers that block play, such as a knockback, and then no sound or
    // animation follows.
    if (blocked_) return;
    sound::effect("sfx_use_trigger.wav");
    playUseAnimation();
}

// The check pressDirection makes, applied to the held direction when a step ends.
bool Cave::tryStep() {
    bool any = false;
    const Direction direction = heldDirection(any);
    if (dragging_ && any && isAcross(direction, facing_)) return false;
    return stepRoutine();
}

bool Cave::stepRoutine() {
    bool any = false;
    const Direction direction = heldDirection(any);
    if (!any) return false;
    const Point target = offsetPosition(player_->getPosition(), tileSize_, direction);
    // The player turns even when the step is then refused; while dragging, the facing stays toward
    // the block.
    if (!dragging_ && facing_ != direction) {
        facing_ = direction;
        showFrame(frameName(facing_, "", 1));
    }
    // Kept so that trigger effects during the step see where the player is going.
    targetTile_ = tileOf(target);
    if (dragging_) return dragStep(direction, target);
    if (!canPlayerEnter(target)) {
        showStanding();
        return false;
    }
    trace::event("step %d %d walk", int(targetTile_.x), int(targetTile_.y));
    walkTo(target, kWalkDuration);
    return true;
}

// Pushing needs the block's destination two tiles ahead, checked strictly; pulling needs the tile
// behind the player, checked loosely. For example, a player at (5,5) facing a block at (6,5): a
// push checks (7,5); a pull checks (4,5) and, strictly, (5,5), where the block will land.
bool Cave::dragStep(Direction direction, const Point& target) {
    const Point grabbed = tileAhead(1, facing_);
    // A trigger may have taken the grabbed tile away while A was held: let
    // go of it rather than drag an empty cell.
    if (gidAt(TileLayer::Objects, grabbed) == 0) {
        dragging_ = false;
        showStanding();
        return false;
    }
    pushing_ = direction == facing_;
    const bool roomForIt = pushing_ ? canEnterTile(tileAhead(2, facing_), true)
                                    : canEnterTile(tileAhead(-1, facing_), false);
    if (!roomForIt) return false;

    draggedGid_ = gidAt(TileLayer::Objects, grabbed);
    objectFromTile_ = grabbed;
    objectToTile_ = offsetTile(grabbed, 1, direction);
    Sprite* tile = objectsLayer_->tileAt(grabbed);
    const Point destination = offsetPosition(tile->getPosition(), tileSize_, direction);
    if (!pushing_ && !canEnterTile(objectToTile_, true)) return false;

    objectMoving_ = true;
    // The block moves while, in parallel, a delayed callback releases the plate it leaves.
    tile->runAction(Spawn::create(
        MoveTo::create(kDragDuration, destination),
        Sequence::create(DelayTime::create(kDragLeavingDelay),
                         CallFunc::create(this, callfunc_callback(&Cave::releaseDraggedFromPlate)))));
    trace::event("step %d %d %s", int(targetTile_.x), int(targetTile_.y), pushing_ ? "push" : "pull");
    // Player and block move for the same duration, so finishStep commits the block once both have
    // arrived.
    walkTo(target, kDragDuration);
    sound::effect("sfx_push_object.wav");
    return true;
}

// Each step shows two frames for half its duration each: a walk alternates feet (frame 2 or 3)
// before standing, and a drag shows frame 3 for a push or 2 for a pull.
void Cave::walkTo(const Point& target, float duration) {
    // Recorded before the move; the plate on it is released halfway through the step.
    leavingTile_ = playerTile();
    Animation* animation =
        dragging_ ? animationOf({frameName(facing_, "drag", pushing_ ? 3 : 2), frameName(facing_, "drag", 1)},
                                duration / 2, false)
                  : animationOf({frameName(facing_, "", walkFrame_), frameName(facing_, "", 1)}, duration / 2, false);
    player_->stopAllActions();
    player_->runAction(Spawn::create({
        Sequence::create(MoveTo::create(duration, target), CallFunc::create(this, callfunc_callback(&Cave::finishStep))),
        Animate::create(animation),
        Sequence::create(DelayTime::create(duration / 2),
                         CallFunc::create(this, callfunc_callback(&Cave::releaseLeavingPlate))),
    }));
    // Alternates the walking foot for the next step.
    walkFrame_ = walkFrame_ == 2 ? 3 : 2;
}

void Cave::releaseLeavingPlate() {
    togglePlate(leavingTile_, true);
}

void Cave::releaseDraggedFromPlate() {
    togglePlate(objectFromTile_, true);
}

void Cave::finishStep() {
    // The room view follows the player first. When arriveOnTile returns true the step ends here,
    // with moving_ and the dragged tile left as they are.
    showRoomOf(player_->getPosition());
    const Point here = playerTile();
    trace::event("arrive %d %d", int(here.x), int(here.y));
    if (arriveOnTile(here)) return;
    if (objectMoving_) {
        // The moved tile sprite goes with the removal; the tile is drawn
        // anew at its destination.
        removeTile(objectsLayer_, objectFromTile_);
        setTile(objectsLayer_, draggedGid_, objectToTile_);
        // The plate under the block's new tile is pressed by it.
        togglePlate(objectToTile_, true);
    }
    objectMoving_ = false;
    moving_ = false;
    // A direction still held chains straight into the next step; showStanding then does nothing,
    // because moving_ is set.
    if (upHeld_ || downHeld_ || leftHeld_ || rightHeld_) moving_ = tryStep();
    showStanding();
}

void Cave::showStanding() {
    // A no-op while moving, so it can never cut a step short.
    if (moving_) return;
    player_->stopAllActions();
    showFrame(frameName(facing_, dragging_ ? "drag" : "", 1));
    if (!dragging_) playIdle();
}

void Cave::playIdle() {
    const std::string standing = frameName(facing_, "", 1);
    const std::string idle1 = frameName(facing_, "idle", 1), idle2 = frameName(facing_, "idle", 2);
    // Ten frames at 0.1 s make a one-second loop: standing for 0.4 s, then the idle frames.
    Animation* idle = animationOf({standing, standing, standing, standing, idle1, idle2, idle2, idle2, idle2, idle1},
                                  kIdleFrameDelay, true);
    player_->stopAllActions();
    player_->runAction(RepeatForever::create(Animate::create(idle)));
}

void Cave::playUseAnimation() {
    // Four frames at 0.1 s, after which idling resumes.
    Animation* use = animationOf({frameName(facing_, "use", 2), frameName(facing_, "use", 2),
                                  frameName(facing_, "use", 1), frameName(facing_, "", 1)},
                                 kIdleFrameDelay, false);
    player_->stopAllActions();
    player_->runAction(
        Sequence::create(Animate::create(use), CallFunc::create(this, callfunc_callback(&Cave::playIdle))));
}

void Cave::showFrame(const std::string& name) {
    // A missing frame leaves the current frame showing.
    if (SpriteFrame* frame = SpriteFrameCache::shared()->spriteFrameByName(name)) player_->setDisplayFrame(frame);
}

bool Cave::canPlayerEnter(const Point& position) const {
    // Without the first test the player could step off the top of a map
    // whose top row is open.
    return geometry().holds(position, player_->getContentSize().height) && playerMayEnter(*this, tileOf(position));
}

// A loose check skips monsters; a strict one also refuses a tile where a monster stands or is
// heading.
bool Cave::canEnterTile(const Point& tile, bool strict) {
    if (!mapAllowsEntry(*this, tile, strict)) return false;
    if (!strict) return true;
    for (Enemy* enemy : enemies_) {
        Sprite* sprite = enemy->getSprite();
        if (!sprite) continue;
        if (tileOf(sprite->getPosition()) == tile) return false;
        if (tileOf(enemy->nextPosition()) == tile) return false;
    }
    return true;
}
