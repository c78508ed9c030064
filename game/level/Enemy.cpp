#include "game/level/Enemy.h"

#include <cstdlib>
#include <string>

#include "engine/data/Dictionary.h"
#include "engine/data/String.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteBatchNode.h"
#include "game/level/Cave.h"

using namespace vm;

Enemy* Enemy::make(Dictionary* object, Cave* cave) {
    return new Enemy(object, cave);
}

Enemy::Enemy(Dictionary* object, Cave* cave) : cave_(cave) {
    const std::string frame = std::string("enemy") + directionName(facing_) + "1.png";
    sprite_ = Sprite::createWithSpriteFrameName(frame);
    if (!sprite_) return;
    sprite_->setAnchorPoint(Point(0, 0));
    sprite_->setPosition(Point(std::atoi(object->findString("x")->text()), std::atoi(object->findString("y")->text())));
    cave_->batch()->addChild(sprite_);
}

void Enemy::step(bool force) {
    (void)force;
}

Point Enemy::nextPosition() {
    return sprite_ ? sprite_->getPosition() : Point();
}
