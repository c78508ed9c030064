// The level's view: keys and frames go to the rules, and what the rules
// report becomes sprites, tiles, sounds, the trace and screen changes.
#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/CallFunc.h"
#include "engine/core/Director.h"
#include "engine/platform/input/KeyboardDispatcher.h"
#include "engine/render/LabelBMFont.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TMXLayer.h"
#include "game/ScreenFlow.h"
#include "game/Sound.h"
#include "game/Trace.h"
#include "game/level/Cave.h"

using namespace vm;

namespace {

// Per-frame delay of the use and idle animations; the ten-frame idle loop therefore lasts one
// second.
constexpr float kIdleFrameDelay = 0.1f;

// For example, Direction::Left with "drag" and 2 gives "leftdrag2.png"; an empty middle gives the
// plain walking frame, such as "left1.png".
std::string frameName(Direction d, const char* middle, int number) {
    return std::string(directionName(d)) + middle + std::to_string(number) + ".png";
}

// An animation of the named frames of the sheet.
Animation* animationOf(std::initializer_list<std::string> names, float delay, bool restoreFrameOnStop) {
    Animation* animation = Animation::create();
    SpriteFrameCache* frames = SpriteFrameCache::shared();
    // A name the frame cache does not know is skipped, so the animation can have fewer frames than
    // names, or none at all.
    for (const std::string& name : names)
        if (SpriteFrame* frame = frames->spriteFrameByName(name)) animation->addSpriteFrame(frame);
    animation->setDelayPerUnit(delay);
    // playIdle passes true here; the walk and use animations pass false.
    animation->setRestoreFrameOnStop(restoreFrameOnStop);
    return animation;
}

}  // namespace

// Asks the keyboard dispatcher whether this press is an automatic repeat; with no dispatcher the
// press counts as a fresh one. The rules fill events and may write history_, and show then turns
// the events into sprites, tiles and sounds.
void Cave::keyPressed(int32_t keyCode) {
    KeyboardDispatcher* keyboard = Director::shared()->getKeyboardDispatcher();
    const bool repeat = keyboard && keyboard->isRepeat();
    LevelEvents events;
    rules::key(state_, table_, rules::KeyEvent{keyCode, true, repeat}, events, &history_);
    show(events);
}

// A release carries no repeat flag from the dispatcher, only the key and the fact that it is up.
void Cave::keyReleased(int32_t keyCode) {
    LevelEvents events;
    rules::key(state_, table_, rules::KeyEvent{keyCode, false}, events, &history_);
    show(events);
}

// Once leaving_ is set, the rules stop advancing, so no more rule steps run behind a screen change
// that has already been asked for.
void Cave::update(float dt) {
    if (leaving_) return;
    LevelEvents events;
    rules::advance(state_, table_, dt, events, &history_);
    show(events);
}

// Coordinates outside the table are ignored. Otherwise the state cell and the map tile are cleared
// together, so the rules and the drawn map stay in step, and the removal is traced.
void Cave::removeTile(TMXLayer* layer, const Point& tile) {
    if (!table_.inside(int(tile.x), int(tile.y))) return;
    // Any layer other than lowerObjectsLayer_ is treated as Objects, both in the state and in the
    // trace text.
    const bool lower = layer == lowerObjectsLayer_;
    (lower ? state_.lower : state_.objects)[table_.cell(int(tile.x), int(tile.y))] = 0;
    layer->removeTileAt(tile);
    trace::event("tile %s %d %d 0", lower ? "LowerObjects" : "Objects", int(tile.x), int(tile.y));
}

// Events are shown in the order the rules reported them, so the sounds, tiles and screen changes
// of one step keep that order.
void Cave::show(const LevelEvents& events) {
    // Once the next screen is asked for, the rest of the frame still
    // happens here, as the old screen stays until the frame ends.
    for (const LevelEvent& event : events) showEvent(event);
    // A restarted level's state is already the new screen's.
    if (!leaving_) showSprites();
}

// Sprites and state entries are paired by index. A null sprite is skipped, and every non-null
// sprite needs an entry at the same index in state_.monsters.
void Cave::showSprites() {
    player_->setPosition(state_.position);
    for (size_t i = 0; i < monsters_.size(); ++i)
        if (monsters_[i]) monsters_[i]->setPosition(state_.monsters[i].position);
}

void Cave::showEvent(const LevelEvent& e) {
    switch (e.kind) {
        case LevelEvent::Sfx: sound::effect(soundFile(LevelEvent::Sound(e.a))); break;
        case LevelEvent::Music:
            // The song starts only when no music is playing, so a repeated Music event does not
            // restart it; for example, e.a == 3 gives "song_level3.wav", which loops.
            if (!sound::isMusicPlaying()) {
                char song[32];
                std::snprintf(song, sizeof song, "song_level%i.wav", e.a);
                sound::playMusic(song, true);
            }
            break;
        case LevelEvent::MusicStop: sound::stopMusic(); break;
        case LevelEvent::TitleOver:
            overlay_->setVisible(false);
            pausedLabel_->setVisible(true);
            break;
        case LevelEvent::Tile: {
            // A nonzero e.c selects LowerObjects, and (e.a, e.b) is the tile. Unlike removeTile,
            // this branch does not write state_.
            TMXLayer* layer = e.c ? lowerObjectsLayer_ : objectsLayer_;
            const Point tile(e.a, e.b);
            if (e.gid == 0)
                layer->removeTileAt(tile);
            else
                layer->setTileGid(e.gid, tile);
            trace::event("%s", traceText(e).c_str());
            break;
        }
        case LevelEvent::Keys:
            showKeyCount();
            trace::event("%s", traceText(e).c_str());
            break;
        case LevelEvent::Room:
            showRoomOf(state_.position);
            trace::event("%s", traceText(e).c_str());
            break;
        // The key count and the room are both redrawn from state_ after the undo.
        case LevelEvent::Undo:
            trace::event("%s", traceText(e).c_str());
            showKeyCount();
            showRoomOf(state_.position);
            break;
        case LevelEvent::Pause:
            trace::event("pause");
            // The sprites freeze; the rules keep their own time.
            pauseSubtree(mapLayer_);
            refreshPauseMenu();
            overlay_->setVisible(true);
            break;
        case LevelEvent::Resume:
            trace::event("resume");
            resumeSubtree(mapLayer_);
            refreshPauseMenu();
            overlay_->setVisible(false);
            break;
        case LevelEvent::Hurt: {
            trace::event("hurt");
            stopAllActions();
            player_->stopAllActions();
            // Facing left or down shows "damageright1.png"; facing up or right shows
            // "damageleft1.png".
            const bool right = state_.facing == Direction::Left || state_.facing == Direction::Down;
            showPlayerFrame(right ? "damageright1.png" : "damageleft1.png");
            break;
        }
        case LevelEvent::LevelEnd:
            trace::event("%s", traceText(e).c_str());
            // Storing the next level now keeps the progress if the game is
            // closed before it loads.
            if (level_ < kLastLevel) recordReached(level_ + 1);
            pauseSubtree(mapLayer_);
            break;
        case LevelEvent::Restart:
            // Once a screen change is under way, later restarts in the same batch are dropped.
            if (leaving_) break;
            // The knockback's last position, before the level is built anew.
            player_->setPosition(Point(e.x, e.y));
            restartLevel();
            break;
        case LevelEvent::NextLevel:
            // goToNextLevel sets leaving_, so a second NextLevel in the same batch is skipped.
            if (!leaving_) goToNextLevel();
            break;
        case LevelEvent::ExitToTitle:
            if (!leaving_) leaveToTitle();
            break;
        case LevelEvent::PlayerFacing: showPlayerFrame(frameName(Direction(e.a), "", 1)); break;
        case LevelEvent::PlayerWalk: {
            const Direction facing = Direction(e.a);
            // e.d is the step's length in milliseconds, and each of the two frames takes half of
            // it: 300 ms gives 0.15 s per frame. The animation plays once and ends on frame 1.
            const float duration = e.d / 1000.0f;
            Animation* animation =
                e.c ? animationOf({frameName(facing, "drag", e.b == 1 ? 3 : 2), frameName(facing, "drag", 1)},
                                  duration / 2, false)
                    : animationOf({frameName(facing, "", e.b), frameName(facing, "", 1)}, duration / 2, false);
            player_->stopAllActions();
            player_->runAction(Animate::create(animation));
            break;
        }
        case LevelEvent::PlayerStand:
            player_->stopAllActions();
            showPlayerFrame(frameName(Direction(e.a), e.b ? "drag" : "", 1));
            break;
        case LevelEvent::PlayerIdle: playIdle(Direction(e.a)); break;
        case LevelEvent::PlayerUse: {
            const Direction facing = Direction(e.a);
            // Use frame 2 is held for two units, then use frame 1, then the standing frame, for
            // 0.4 s in all.
            Animation* use = animationOf({frameName(facing, "use", 2), frameName(facing, "use", 2),
                                          frameName(facing, "use", 1), frameName(facing, "", 1)},
                                         kIdleFrameDelay, false);
            player_->stopAllActions();
            player_->runAction(Animate::create(use));
            break;
        }
        case LevelEvent::MonsterWalk: {
            Sprite* sprite = monsters_[size_t(e.a)];
            if (!sprite) break;
            const std::string name = std::string("enemy") + directionName(Direction(e.b));
            Animation* animation = Animation::create();
            SpriteFrameCache* frames = SpriteFrameCache::shared();
            for (int number : {2, 1, 3, 1})
                if (SpriteFrame* frame = frames->spriteFrameByName(name + std::to_string(number) + ".png"))
                    animation->addSpriteFrame(frame);
            // e.c is the step's length in milliseconds, spread over the four frames 2, 1, 3, 1:
            // 600 ms gives 0.15 s per frame.
            animation->setDelayPerUnit(e.c / 1000.0f / 4);
            sprite->stopAllActions();
            sprite->runAction(Animate::create(animation));
            break;
        }
        case LevelEvent::DragBlock: {
            const Point from(e.a, e.b);
            // If no sprite is at the tile on Objects, nothing slides. Otherwise the sprite moves
            // one tile towards e.c over rules::kDragSeconds.
            if (Sprite* tile = objectsLayer_->tileAt(from))
                tile->runAction(MoveTo::create(rules::kDragSeconds,
                                               offsetPosition(tile->getPosition(), tileSize_, Direction(e.c))));
            break;
        }
        case LevelEvent::Warning:
            if (e.a == LevelEvent::MissingTargets) {
                for (const TriggerIndex::MissingTarget& name : triggers_.missingAt(Point(e.c, e.d)))
                    warn("trigger object \"" + name.trigger + "\" names \"" + name.target +
                         "\", but no object of \"Abstract\" has that name");
            } else if (e.a == LevelEvent::ChainCut) {
                warn("a chain of triggers was cut short after " + std::to_string(e.b) +
                     " targets had acted at once: its wiring runs in a circle");
            } else {
                // Any warning other than MissingTargets and ChainCut reads e.b as the index of a
                // target object among the triggers.
                const TriggerIndex::Object& target = table_.triggers.object(uint32_t(e.b));
                warn("target object \"" + target.name + "\" deploys \"" + target.wiring.deployName +
                     "\", but no tile has that \"DeployName\"; the tile is cleared");
            }
            break;
        default: {
            // Other event kinds are only traced, and only when traceText gives non-empty text.
            const std::string text = traceText(e);
            if (!text.empty()) trace::event("%s", text.c_str());
        }
    }
    // This check runs after the switch, so a cursor sound both plays and redraws the pause menu.
    if (e.kind == LevelEvent::Sfx && (e.a == LevelEvent::CursorMove || e.a == LevelEvent::CursorBack))
        refreshPauseMenu();
}

void Cave::showPlayerFrame(const std::string& name) {
    // An unknown frame name leaves the player's current frame in place.
    if (SpriteFrame* frame = SpriteFrameCache::shared()->spriteFrameByName(name)) player_->setDisplayFrame(frame);
}

void Cave::playIdle(Direction facing) {
    const std::string standing = frameName(facing, "", 1);
    const std::string idle1 = frameName(facing, "idle", 1), idle2 = frameName(facing, "idle", 2);
    // Four standing frames, idle 1, four idle 2 frames and idle 1 again make one second at
    // kIdleFrameDelay, repeated until another action stops it.
    Animation* idle = animationOf({standing, standing, standing, standing, idle1, idle2, idle2, idle2, idle2, idle1},
                                  kIdleFrameDelay, true);
    player_->stopAllActions();
    player_->runAction(RepeatForever::create(Animate::create(idle)));
}

void Cave::goToNextLevel() {
    // leaving_ is set before the new screen is made, so update and the screen-change events of
    // this frame stop. For example, level_ == kLastLevel leads to the ending screen.
    leaving_ = true;
    if (level_ + 1 > kLastLevel)
        showScreen(makeEnding());
    else
        showScreen(Cave::create(level_ + 1));
}
