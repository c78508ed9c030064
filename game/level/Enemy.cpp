/*
 * Builds a monster from its map object and walks it one tile at a time with actions on its sprite.
 * The constructor reads the facing, walk mode, speed, follow distance and IgnoreRoom properties,
 * puts the sprite into the level's batch and, for a walker, takes a first step. step gets the tile
 * ahead from nextPosition, which defers to chooseFacing, and checks it with canEnter; it then
 * either starts walkTo or turns by turnWhenBlocked and tries again. walkTo's actions call
 * leaveTile half-way and arrive at the end, and arrive calls step, so a walker keeps going while
 * moving_ stops two steps from overlapping.
 */
#include "game/level/Enemy.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Sequence.h"
#include "engine/data/Dictionary.h"
#include "engine/data/String.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteBatchNode.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/RandomSeed.h"
#include "game/Trace.h"
#include "game/level/Cave.h"
#include "game/level/PropertyText.h"

using namespace vm;

namespace {

std::string enemyFrame(Direction d, int number) {
    return std::string("enemy") + directionName(d) + std::to_string(number) + ".png";
}

// A missing property reads as 0.
int atoiOf(const Dictionary* object, const char* key) {
    String* value = propertyText(object, key);
    return value ? std::atoi(value->text()) : 0;
}

}  // namespace

Enemy* Enemy::make(Dictionary* object, Cave* cave) {
    return new Enemy(object, cave);
}

Enemy::Enemy(Dictionary* object, Cave* cave) : cave_(cave) {
    if (String* facing = propertyText(object, "Facing")) facing_ = facingNamed(facing->str());
    String* walk = propertyText(object, "Walk");
    if (walk) walkMode_ = int32_t(walkModeNamed(walk->str()));
    // Speed is milliseconds per step, and only a positive value replaces the 0.6 s default: "250"
    // gives 0.25 s.
    if (String* speed = propertyText(object, "Speed"); speed && std::atoi(speed->text()) > 0)
        stepTime_ = std::atoi(speed->text()) / 1000.0f;
    if (String* distance = propertyText(object, "DistanceToFollow")) followDistance_ = std::atoi(distance->text());
    // IgnoreRoom counts by its presence alone, whatever its value.
    ignoreRoom_ = object->find("IgnoreRoom") != nullptr;

    sprite_ = Sprite::createWithSpriteFrameName(enemyFrame(facing_, 1));
    // Without the frame there is no sprite, and step, nextPosition and inPlayerRoom then do
    // nothing.
    if (!sprite_) return;
    sprite_->setAnchorPoint(Point(0, 0));
    sprite_->setPosition(Point(atoiOf(object, "x"), atoiOf(object, "y")));
    cave_->batch()->addChild(sprite_);
    if (walk) step(false);
}

void Enemy::step(bool force) {
    // Starting from zero, four blocked tries in a row are made before retries_ reaches 4 and
    // unforced calls stop. A forced call then gets one more try, which leaves retries_ at 5.
    if (!sprite_ || moving_ || (!force && retries_ > 3)) return;
    const Point next = nextPosition();
    // A follower that stands gets its own position back; it takes no step and leaves retries_ as
    // it is.
    if (next == sprite_->getPosition()) return;
    if (canEnter(next)) {
        moving_ = true;
        retries_ = 0;
        walkTo(next);
        return;
    }
    ++retries_;
    // Only the three turning modes change facing here; the others retry, and nextPosition may
    // still pick a new facing, for example by a random draw.
    facing_ = turnWhenBlocked(WalkMode(walkMode_), facing_);
    step(false);
}

Point Enemy::nextPosition() {
    if (!sprite_) return Point();
    MonsterView view;
    view.mode = WalkMode(walkMode_);
    view.facing = facing_;
    view.followDistance = followDistance_;
    view.ignoreRoom = ignoreRoom_;
    view.tile = cave_->tileOf(sprite_->getPosition());
    // The level's shared random generator supplies draws, and only where chooseFacing asks for
    // one.
    const MonsterChoice choice = chooseFacing(*cave_, view, cave_->playerTile(), inPlayerRoom(), [] { return drawRandom(); });
    facing_ = choice.facing;
    if (choice.stands) return sprite_->getPosition();
    return offsetPosition(sprite_->getPosition(), cave_->tileSize(), facing_);
}

bool Enemy::canEnter(const Point& position) const {
    // A step off the top of the map would truncate into the top row.
    if (!cave_->geometry().holds(position, cave_->player()->getContentSize().height)) return false;
    const Point tile = cave_->tileOf(position);
    if (!monsterMayEnter(*cave_, tile)) return false;
    return !(cave_->isDragging() && tile == cave_->objectToTile());
}

// Rooms are compared by roomOf of both sprite positions. While the level is blocked, a follower
// that does not ignore rooms stands.
bool Enemy::inPlayerRoom() const {
    if (cave_->isBlocked() || !sprite_) return false;
    return roomOf(sprite_->getPosition()) == roomOf(cave_->player()->getPosition());
}

void Enemy::walkTo(const Point& target) {
    // The tile is recorded before moving, so leaveTile toggles the plate of the tile being left,
    // not of the target.
    leavingTile_ = cave_->tileOf(sprite_->getPosition());
    Animation* animation = Animation::create();
    SpriteFrameCache* frames = SpriteFrameCache::shared();
    for (int number : {2, 1, 3, 1})
        if (SpriteFrame* frame = frames->spriteFrameByName(enemyFrame(facing_, number)))
            animation->addSpriteFrame(frame);
    animation->setDelayPerUnit(stepTime_ / 4);
    animation->setRestoreFrameOnStop(false);

    sprite_->stopAllActions();
    sprite_->runAction(Animate::create(animation));
    // The walk animation, the move and the half-way call run side by side; arrive comes only after
    // the full stepTime_.
    sprite_->runAction(
        Sequence::create(MoveTo::create(stepTime_, target), CallFunc::create(this, callfunc_callback(&Enemy::arrive))));
    sprite_->runAction(Sequence::create(DelayTime::create(stepTime_ / 2),
                                        CallFunc::create(this, callfunc_callback(&Enemy::leaveTile))));
}

void Enemy::leaveTile() {
    cave_->togglePlate(leavingTile_, inPlayerRoom());
}

void Enemy::arrive() {
    const Point here = cave_->tileOf(sprite_->getPosition());
    trace::event("monster %d %d %d", index(), int(here.x), int(here.y));
    // A plate is toggled only where LowerObjects has a tile. moving_ is cleared before step, or
    // the next step would be refused.
    if (cave_->gidAt(TileLayer::LowerObjects, here) != 0) cave_->togglePlate(here, inPlayerRoom());
    moving_ = false;
    step(false);
}

int Enemy::index() const {
    const std::vector<Enemy*>& all = cave_->enemies();
    // While the level is being built this monster is not listed yet: it is
    // the next one.
    auto found = std::find(all.begin(), all.end(), this);
    // When the monster is not found, this gives all.size().
    return int(found - all.begin());
}
