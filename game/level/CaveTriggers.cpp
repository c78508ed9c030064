// Switches, levers, timed switches, pressure plates and doors: the puzzle
// wiring read from the map's tiles and the "Abstract" objects.
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/data/Dictionary.h"
#include "engine/data/String.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/render/TMXLayer.h"
#include "engine/render/TMXTiledMap.h"
#include "game/Sound.h"
#include "game/level/Cave.h"
#include "game/level/PropertyText.h"

using namespace vm;

namespace {

constexpr float kTickHalfPeriod = 0.4f;

std::string stateName(bool on) {
    return on ? "on" : "off";
}

}  // namespace

uint32_t Cave::findGidByProperty(const char* key, const char* value) const {
    return triggers_.gidWith(key, value);
}

const std::string* Cave::timeValueAt(const Point& tile) const {
    const TriggerIndex::Object* timer = triggers_.timerAt(tile);
    return timer ? &timer->time : nullptr;
}

bool Cave::useTile(const Point& tile) {
    const uint32_t gid = gidAt(TileLayer::Objects, tile);
    Dictionary* properties = gid ? propertiesOf(gid) : nullptr;
    if (!properties) return false;

    String* kind = propertyText(properties, "Switch");
    String* state = kind ? propertyText(properties, kind->text()) : nullptr;
    if (state) {
        const bool on = state->str() != "on";
        const std::string* time = nullptr;
        if (kind->str() != "Lever") {
            if (kind->str() != "Time") return false;
            // A timed switch that is on runs out by itself.
            if (!on) return false;
            time = timeValueAt(tile);
            if (!time) return false;
        }
        applyTriggers(true, on, tile);
        setTile(objectsLayer_, findGidByProperty(kind->text(), stateName(on).c_str()), tile);
        if (time) {
            const float delay = readTime(*time).milliseconds / 1000.0f;
            map_->runAction(Sequence::create(DelayTime::create(delay > 0 ? delay : 0),
                                             CallFunc::create([this, tile] { timerExpired(tile); })));
            if (activeTimers_ == 0 && !getActionByTag(kTickActionTag)) {
                Action* tick = RepeatForever::create(Sequence::create({
                    DelayTime::create(kTickHalfPeriod),
                    CallFunc::create([] { sound::effect("sfx_tic.wav"); }),
                    DelayTime::create(kTickHalfPeriod),
                    CallFunc::create([] { sound::effect("sfx_tac.wav"); }),
                }));
                tick->setTag(kTickActionTag);
                runAction(tick);
            }
            ++activeTimers_;
        }
        return true;
    }

    if (properties->find("Door") && keyCount_ > 0) {
        --keyCount_;
        removeTile(objectsLayer_, tile);
        showKeyCount();
        return true;
    }
    return false;
}

void Cave::timerExpired(const Point& tile) {
    bool on = true;
    const uint32_t gid = gidAt(TileLayer::Objects, tile);
    Dictionary* properties = gid ? propertiesOf(gid) : nullptr;
    if (String* state = properties ? propertyText(properties, "Time") : nullptr) {
        on = state->str() != "on";
        setTile(objectsLayer_, findGidByProperty("Time", stateName(on).c_str()), tile);
        sound::effect("sfx_use_trigger.wav");
        if (activeTimers_ > 0) --activeTimers_;
        if (activeTimers_ == 0) stopActionByTag(kTickActionTag);
    }
    applyTriggers(true, on, tile);
}

void Cave::togglePlate(const Point& tile, bool playSound) {
    const size_t base = chain_.size();
    pressPlate(tile, playSound);
    runTriggers(base);
}

void Cave::applyTriggers(bool playSound, bool on, const Point& switchTile) {
    const size_t base = chain_.size();
    queueTriggers(playSound, on, switchTile);
    runTriggers(base);
}

void Cave::pressPlate(const Point& tile, bool playSound) {
    const uint32_t gid = gidAt(TileLayer::LowerObjects, tile);
    Dictionary* properties = gid ? propertiesOf(gid) : nullptr;
    String* kind = properties ? propertyText(properties, "Switch") : nullptr;
    if (!kind) return;
    bool on = true;
    if (String* state = propertyText(properties, kind->text())) {
        on = state->str() != "on";
        setTile(lowerObjectsLayer_, findGidByProperty(kind->text(), stateName(on).c_str()), tile);
        if (playSound) sound::effect("sfx_use_trigger.wav");
    }
    queueTriggers(playSound, on, tile);
}

void Cave::queueTriggers(bool playSound, bool on, const Point& switchTile) {
    const std::vector<TriggerIndex::MissingTarget>& missing = triggers_.missingAt(switchTile);
    if (!missing.empty() && reportedMissing_.insert(&missing).second) {
        for (const TriggerIndex::MissingTarget& name : missing)
            warn("trigger object \"" + name.trigger + "\" names \"" + name.target +
                 "\", but no object of \"Abstract\" has that name");
    }
    chain_.push(triggers_.targetsOf(switchTile, on), on, playSound);
}

void Cave::runTriggers(size_t base) {
    // A run begun inside a target's effect (the player pushed back onto a
    // plate) finishes before that effect goes on, as a call would.
    const bool nested = base > 0;
    if (!nested || chain_.enter()) {
        for (TriggerChain::Step step; chain_.next(base, step);) applyTarget(step);
        if (nested) chain_.leave();
    }
    if (chain_.takeCut())
        warn("a chain of triggers was cut short after " + std::to_string(chain_.budget()) +
             " targets had acted at once: its wiring runs in a circle");
}

void Cave::applyTarget(const TriggerChain::Step& step) {
    const TriggerIndex::Object& target = triggers_.object(step.target);
    const bool lower = target.wiring.lower;
    TMXLayer* layer = lower ? lowerObjectsLayer_ : objectsLayer_;
    const Point at = target.tile;
    const TargetEffect effect =
        targetEffect(target.wiring, step.on, gidAt(lower ? TileLayer::LowerObjects : TileLayer::Objects, at));
    const Point playerAt = moving_ ? targetTile_ : playerTile();
    // Only the first deploy or removal of a switch's call sounds; the plates
    // it presses then change silently.
    bool playSound = step.playSound;
    auto sound = [&] {
        if (!playSound) return;
        sound::effect("sfx_deploy.wav");
        playSound = false;
        chain_.silence(step.call);
    };

    if (effect.kind == TargetEffect::Remove) {
        setTile(layer, 0, at);
        sound();
        // Something lifted off a plate releases it.
        if (!lower && !(playerAt == at)) pressPlate(at, playSound);
    } else if (effect.kind == TargetEffect::Deploy) {
        const uint32_t deployed = target.deployGid;
        if (deployed == 0)
            warn("target object \"" + target.name + "\" deploys \"" + effect.deployName +
                 "\", but no tile has that \"DeployName\"; the tile is cleared");
        setTile(layer, deployed, at);
        sound();
        const bool onPlayer = playerAt == at;
        // A hurting tile put on the player hurts, and then the player is
        // not pushed: the push-back would stop the knockback and, with it,
        // the restart.
        const bool hurts = onPlayer && hasTileProperty(deployed, "Damage");
        if (hurts) hurtPlayer();
        if (lower) {
            // A plate put under a block is pressed by it.
            if (tileHas(TileLayer::Objects, at, "Draggable")) pressPlate(at, playSound);
        } else if (!onPlayer) {
            pressPlate(at, playSound);
        } else if (!hurts && !(blocked_ && !overlay_->isVisible())) {
            // Pushed back one tile against the facing, or hurt against a
            // wall. Not once the player is hurt (or the level is over): the
            // knockback must run to its restart.
            const Point behind = tilePosition(offsetTile(playerAt, -1, facing_));
            if (canPlayerEnter(behind)) {
                player_->stopAllActions();
                player_->setPosition(behind);
                finishStep();
            } else {
                hurtPlayer();
            }
        }
    }
}
