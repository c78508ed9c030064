#pragma once

#include <cstdint>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "game/level/Direction.h"
#include "game/level/MonsterSteering.h"

namespace vm {
class Dictionary;
class Sprite;
}  // namespace vm

class Cave;

// A monster of a level: a controller, not a node. It owns nothing in the
// node tree but its sprite, which it puts into the level's batch; the level
// owns the Enemy (created with one reference, released by the level) and
// the node tree owns the sprite. Its steps are actions on the sprite; each
// arrival takes the next step, and the level's per-frame update pushes a
// blocked or idle monster once more (step with force).
//
//   Enemy* monster = Enemy::make(object, cave);   // the caller's reference
//   monster->step(true);                          // every frame while playing
class Enemy : public vm::Object {
public:
    // Reads the monster's object of the "Abstract" group; never fails. A
    // monster with "Walk" takes its first step at once.
    static Enemy* make(vm::Dictionary* object, Cave* cave);

    // Tries to take one step; force is set by the level's per-frame update.
    void step(bool force);
    // The position one tile ahead in the direction the monster chooses now.
    // It may turn the monster and draw from the random generator.
    vm::Point nextPosition();
    bool canEnter(const vm::Point& position) const;
    // False while the level is blocked.
    bool inPlayerRoom() const;

    virtual vm::Sprite* getSprite() const { return sprite_; }
    virtual void setSprite(vm::Sprite* sprite) { sprite_ = sprite; }

    Direction facing() const { return facing_; }
    WalkMode walkMode() const { return WalkMode(walkMode_); }
    bool isMoving() const { return moving_; }
    int32_t retries() const { return retries_; }
    float stepTime() const { return stepTime_; }

private:
    Enemy(vm::Dictionary* object, Cave* cave);
    void walkTo(const vm::Point& target);
    // Half-way and end of a step: plates left and arrived on.
    void leaveTile();
    void arrive();
    // The monster's place among the level's monsters, for the trace.
    int index() const;

    Cave* cave_;  // not retained: the level outlives its monsters
    Direction facing_ = Direction::Down;
    int32_t walkMode_ = 0;
    int32_t followDistance_ = -1;
    bool ignoreRoom_ = false;
    bool moving_ = false;
    int32_t retries_ = 0;
    float stepTime_ = 0.6f;
    vm::Point leavingTile_;
    vm::Sprite* sprite_ = nullptr;
};
