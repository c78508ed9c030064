// What happens on arrival (hazards, the exit, keys, plates), contact with
// monsters, being hurt, and leaving the level.
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/JumpBy.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Sequence.h"
#include "engine/data/Dictionary.h"
#include "engine/data/String.h"
#include "engine/data/UserDefault.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TMXLayer.h"
#include "game/ScreenFlow.h"
#include "game/Sound.h"
#include "game/Trace.h"
#include "game/level/Cave.h"
#include "game/level/Enemy.h"
#include "game/screens/GameEnd.h"

using namespace vm;

namespace {

// Sprites touch when their points shifted this far right share a tile.
constexpr float kContactOffset = 6;
constexpr float kJingleDelay = 0.2f;
constexpr float kAfterJingleDelay = 1.26f;

}  // namespace

bool Cave::arriveOnTile(const Point& tile) {
    const uint32_t gid = gidAt(TileLayer::LowerObjects, tile);
    Dictionary* properties = gid ? propertiesOf(gid) : nullptr;
    if (!properties) return false;
    if (properties->find("Damage")) {
        hurtPlayer();
        return true;
    }
    if (properties->find("LevelEnd")) {
        reachExit();
        return true;
    }
    auto* collectable = dynamic_cast<String*>(properties->find("Collectable"));
    if (collectable && collectable->str() == "Key") {
        removeTile(lowerObjectsLayer_, tile);
        ++keyCount_;
        sound::effect("sfx_key.wav");
        showKeyCount();
    }
    togglePlate(tile, true);
    return false;
}

void Cave::update(float dt) {
    (void)dt;
    if (blocked_) return;
    const Point shift(kContactOffset, 0);
    const Point playerCell = tileOf(player_->getPosition() + shift);
    // Every monster still steps in a frame where one of them hurts.
    for (Enemy* enemy : enemies_) {
        Sprite* sprite = enemy->getSprite();
        if (sprite && tileOf(sprite->getPosition() + shift) == playerCell) hurtPlayer();
        enemy->step(true);
    }
}

void Cave::hurtPlayer() {
    trace::event("hurt");
    // Stopping the level's own actions also ends the timers' ticking.
    stopAllActions();
    player_->stopAllActions();
    blocked_ = true;
    const float side = facing_ == Direction::Left || facing_ == Direction::Down ? 1 : -1;
    showFrame(side > 0 ? "damageright1.png" : "damageleft1.png");
    player_->runAction(Sequence::create({
        JumpBy::create(0.3f, Point(8 * side, 0), 4, 1),
        JumpBy::create(0.2f, Point(4 * side, 0), 2, 1),
        MoveBy::create(0.1f, Point(2 * side, 0)),
        CallFunc::create(this, callfunc_callback(&Cave::restartLevel)),
    }));
    sound::effect("sfx_hit.wav");
}

void Cave::restartLevel() {
    // The song goes on through the restart.
    showScreen(Cave::create(level_));
}

void Cave::reachExit() {
    blocked_ = true;
    trace::event("levelend %d", level_);
    // The next level would store itself as reached when it loads; storing
    // it now keeps the progress if the game is closed before then.
    if (level_ < kLastLevel) recordReached(level_ + 1);
    sound::stopMusic();
    // Monsters, moving tiles and pending timer expiries freeze for good.
    pauseSubtree(mapLayer_);
    stopAllActions();
    if (level_ + 1 > kLastLevel) {
        runAction(Sequence::create(DelayTime::create(kJingleDelay),
                                   CallFunc::create(this, callfunc_callback(&Cave::goToNextLevel))));
        return;
    }
    runAction(Sequence::create({
        DelayTime::create(kJingleDelay),
        CallFunc::create([] { sound::effect("sfx_levelend.wav"); }),
        DelayTime::create(kAfterJingleDelay),
        CallFunc::create(this, callfunc_callback(&Cave::goToNextLevel)),
    }));
}

void Cave::recordReached(int level) {
    UserDefault* defaults = UserDefault::shared();
    if (level <= defaults->intFor("MaxLevel", 1)) return;
    if (defaults->storeInt("MaxLevel", level))
        trace::event("maxlevel %d", level);
    else
        trace::event("maxlevel %d unsaved: %s", level, defaults->problem().c_str());
}

void Cave::goToNextLevel() {
    if (level_ + 1 > kLastLevel)
        showScreen(GameEnd::create());
    else
        showScreen(Cave::create(level_ + 1));
}
