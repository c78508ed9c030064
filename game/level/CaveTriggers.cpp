// Switches, levers, timed switches, pressure plates and doors: the puzzle
// wiring read from the map's tiles and the "Abstract" objects.
#include <cstdio>
#include <cstdlib>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/data/Array.h"
#include "engine/data/Dictionary.h"
#include "engine/data/String.h"
#include "engine/data/TMXObjectGroup.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/render/TMXLayer.h"
#include "engine/render/TMXTiledMap.h"
#include "game/Sound.h"
#include "game/level/Cave.h"
#include "game/level/PropertyText.h"
#include "game/level/TriggerTargets.h"

using namespace vm;

namespace {

constexpr float kTickHalfPeriod = 0.4f;

// Level authors read these on stderr; the game goes on as the rules say.
void warn(int level, const std::string& what) {
    std::fprintf(stderr, "murkhollow: level %d: %s\n", level, what.c_str());
}

std::string stateName(bool on) {
    return on ? "on" : "off";
}

}  // namespace

uint32_t Cave::findGidByProperty(const char* key, const char* value) const {
    return gidWithProperty(map_ ? map_->getTileProperties() : nullptr, key, value);
}

String* Cave::timeValueAt(const Point& tile) const {
    return ::timeValueAt(abstractGroup_ ? abstractGroup_->getObjects() : nullptr, geometry(), tile);
}

bool Cave::useTile(const Point& tile) {
    const uint32_t gid = gidAt(TileLayer::Objects, tile);
    Dictionary* properties = gid ? propertiesOf(gid) : nullptr;
    if (!properties) return false;

    String* kind = propertyText(properties, "Switch");
    String* state = kind ? propertyText(properties, kind->text()) : nullptr;
    if (state) {
        const bool on = state->str() != "on";
        String* time = nullptr;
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
            const int milliseconds = std::atoi(time->text());
            if (!isDecimalNumber(time->str())) {
                Dictionary* timer = timerObjectAt(abstractGroup_->getObjects(), geometry(), tile);
                warn(level_, "timer object \"" + objectName(timer) + "\" has \"Time\" \"" + time->str() +
                                 "\", not a number of milliseconds; it is read as " + std::to_string(milliseconds) +
                                 " ms");
            }
            const float delay = milliseconds / 1000.0f;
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
    applyTriggers(playSound, on, tile);
}

void Cave::applyTriggers(bool playSound, bool on, const Point& switchTile) {
    Array* objects = abstractGroup_ ? abstractGroup_->getObjects() : nullptr;
    const std::vector<std::string> names = targetNames(objects, geometry(), switchTile, on);
    for (const MissingTarget& missing : missingTargets(objects, geometry(), switchTile, on))
        warn(level_, "trigger object \"" + missing.trigger + "\" names \"" + missing.target +
                         "\", but no object of \"Abstract\" has that name");

    // The objects are collected before any of them acts: a chained trigger
    // changes tiles, never the object list.
    for (Dictionary* target : targetObjects(objects, names)) {
        const bool lower = worksOnLowerLayer(target);
        TMXLayer* layer = lower ? lowerObjectsLayer_ : objectsLayer_;
        const Point at = objectTile(target);
        const TargetEffect effect =
            targetEffect(target, on, gidAt(lower ? TileLayer::LowerObjects : TileLayer::Objects, at));
        const Point playerAt = moving_ ? targetTile_ : playerTile();

        if (effect.kind == TargetEffect::Remove) {
            setTile(layer, 0, at);
            if (playSound) {
                sound::effect("sfx_deploy.wav");
                playSound = false;
            }
            // Something lifted off a plate releases it.
            if (!lower && !(playerAt == at)) togglePlate(at, playSound);
        } else if (effect.kind == TargetEffect::Deploy) {
            const uint32_t deployed = findGidByProperty("DeployName", effect.deployName.c_str());
            if (deployed == 0)
                warn(level_, "target object \"" + objectName(target) + "\" deploys \"" + effect.deployName +
                                 "\", but no tile has that \"DeployName\"; the tile is cleared");
            setTile(layer, deployed, at);
            if (playSound) {
                sound::effect("sfx_deploy.wav");
                playSound = false;
            }
            const bool onPlayer = playerAt == at;
            // A hurting tile put on the player hurts, and then the player
            // is not pushed: the push-back would stop the knockback and,
            // with it, the restart.
            const bool hurts = onPlayer && hasTileProperty(deployed, "Damage");
            if (hurts) hurtPlayer();
            if (lower) {
                // A plate put under a block is pressed by it.
                if (tileHas(TileLayer::Objects, at, "Draggable")) togglePlate(at, playSound);
            } else if (!onPlayer) {
                togglePlate(at, playSound);
            } else if (!hurts && !(blocked_ && !overlay_->isVisible())) {
                // Pushed back one tile against the facing, or hurt against
                // a wall. Not once the player is hurt (or the level is
                // over): the knockback must run to its restart.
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
}
