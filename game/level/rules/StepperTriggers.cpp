// Switches, levers, timed switches, pressure plates and doors: the wiring of
// the level's table acting on the state's tiles.
#include "game/level/rules/Stepper.h"

using namespace vm;
using timeline::Actor;
namespace clip = timeline::clip;

namespace rules {
namespace {

// Each half of the tick loop waits this long before its call, so Tic and Tac alternate and the
// whole loop repeats every 0.8 seconds.
constexpr float kTickHalfPeriod = 0.4f;
// Tag that marks the single tick loop on the level's countdowns, so hasTagged can find it and
// stopTagged can stop it.
constexpr int32_t kTickTag = 555;

}  // namespace

// Puts gid on layer 1 (the objects) or any other layer (the lower cells), recording the old value
// with noteWrite before the change. A Tile event goes out even when nothing changed or the tile
// lies outside the table. It carries layer - 1 and the cell's value afterwards, or 0 when outside.
// For example, a gid outside the layer's range leaves the cell as it was, and the event reports
// that old value.
void Stepper::setTile(int layer, uint32_t gid, const Point& tile) {
    const int c = int(tile.x), r = int(tile.y);
    uint32_t now = 0;
    if (t.inside(c, r)) {
        std::vector<uint32_t>& cells = layer == 1 ? s.objects : s.lower;
        const uint32_t first = layer == 1 ? t.objectsFirst : t.lowerFirst;
        const uint32_t end = layer == 1 ? t.objectsEnd : t.lowerEnd;
        uint32_t& cell = cells[t.cell(c, r)];
        // A tile its layer's tileset cannot show is not put down.
        if ((gid == 0 || (gid >= first && gid < end)) && cell != gid) {
            noteWrite(layer, t.cell(c, r), cell);
            cell = gid;
        }
        now = cell;
    }
    emit(LevelEvent::Tile, c, r, layer - 1, now);
}

// Clears the cell with no tileset range check. noteWrite is skipped when the cell was already
// empty, but the Tile event with value 0 is emitted in every case.
void Stepper::removeTile(int layer, const Point& tile) {
    const int c = int(tile.x), r = int(tile.y);
    if (t.inside(c, r)) {
        uint32_t& cell = (layer == 1 ? s.objects : s.lower)[t.cell(c, r)];
        if (cell != 0) noteWrite(layer, t.cell(c, r), cell);
        cell = 0;
    }
    emit(LevelEvent::Tile, c, r, layer - 1, 0);
}

// A Keys event goes out only when the count actually changes.
void Stepper::setKeys(int32_t count) {
    if (count == s.keyCount) return;
    s.keyCount = count;
    emit(LevelEvent::Keys, count);
}

// Acts on the upper-layer tile at tile and returns whether anything happened. A lever toggles both
// ways. Any other switch works only if it is timed, only when being turned on, and only when a
// timer object is listed at that tile. The targets are applied before the switch's own tile is
// swapped. A door is removed only when at least one key is held, and it costs one key.
bool Stepper::useTile(const Point& tile) {
    const TileMeaning& m = meaningAt(1, tile);
    if (!m.known) return false;
    if (m.isSwitch && m.hasState) {
        const bool on = !m.stateOn;
        const TriggerIndex::Object* timer = nullptr;
        if (!m.lever) {
            if (!m.timed) return false;
            // A timed switch that is on runs out by itself.
            if (!on) return false;
            timer = t.triggers.timerAt(tile);
            if (!timer) return false;
        }
        const uint32_t next = on ? m.gidIfOn : m.gidIfOff;
        applyTriggers(true, on, tile);
        setTile(1, next, tile);
        if (timer) {
            // The timer's time is in milliseconds and a negative delay is clamped to zero. For
            // example, 1500 gives an expiry 1.5 seconds later on the map's countdowns.
            const float delay = readTime(timer->time).milliseconds / 1000.0f;
            timeline::Clip expiry = clip::then(clip::delay(delay > 0 ? delay : 0), clip::call(TimerExpired));
            expiry.tile = tile;
            add(Actor::Map, 0, std::move(expiry));
            // Only one tick loop runs however many timers are active. It starts with the first
            // timer, and the counter below lets timerExpired stop it when the last timer runs out.
            if (s.activeTimers == 0 && !s.countdowns.hasTagged(Actor::Level, 0, kTickTag)) {
                timeline::Clip tick = clip::repeat(clip::sequence({clip::delay(kTickHalfPeriod), clip::call(Tic),
                                                                   clip::delay(kTickHalfPeriod), clip::call(Tac)}));
                tick.tag = kTickTag;
                add(Actor::Level, 0, std::move(tick));
            }
            ++s.activeTimers;
        }
        return true;
    }
    if (m.door && s.keyCount > 0) {
        removeTile(1, tile);
        setKeys(s.keyCount - 1);
        return true;
    }
    return false;
}

// Runs when a timer's expiry clip calls back. If the tile still carries a time meaning, it is
// flipped to the timed on or off gid, one timer comes off the count, and the tick stops when the
// count reaches zero. The targets are applied either way, with on left true when the tile no
// longer has a time meaning.
void Stepper::timerExpired(const Point& tile) {
    bool on = true;
    const TileMeaning& m = meaningAt(1, tile);
    if (m.hasTime) {
        on = !m.timeOn;
        setTile(1, on ? t.timeOnGid : t.timeOffGid, tile);
        sound(LevelEvent::UseTrigger);
        if (s.activeTimers > 0) --s.activeTimers;
        if (s.activeTimers == 0) s.countdowns.stopTagged(Actor::Level, 0, kTickTag);
    }
    applyTriggers(true, on, tile);
}

// Presses the plate and then runs only the targets that press queued, counting from the chain's
// size before it.
void Stepper::togglePlate(const Point& tile, bool playSound) {
    const size_t base = chain.size();
    pressPlate(tile, playSound);
    runTriggers(base);
}

void Stepper::applyTriggers(bool playSound, bool on, const Point& switchTile) {
    const size_t base = chain.size();
    queueTriggers(playSound, on, switchTile);
    runTriggers(base);
}

// Treats the lower-layer tile as a plate. A plate without state counts as switched on at every
// press. A plate with state flips its tile and passes on its new state. Targets are only queued
// here; the caller runs them.
void Stepper::pressPlate(const Point& tile, bool playSound) {
    const TileMeaning& m = meaningAt(2, tile);
    if (!m.isSwitch) return;
    bool on = true;
    if (m.hasState) {
        on = !m.stateOn;
        setTile(2, on ? m.gidIfOn : m.gidIfOff, tile);
        if (playSound) sound(LevelEvent::UseTrigger);
    }
    queueTriggers(playSound, on, tile);
}

void Stepper::queueTriggers(bool playSound, bool on, const Point& switchTile) {
    // When the wiring names targets that are absent, a warning is raised, yet the known targets
    // are still queued.
    if (!t.triggers.missingAt(switchTile).empty())
        emit(LevelEvent::Warning, LevelEvent::MissingTargets, 0, int(switchTile.x), 0, int(switchTile.y));
    chain.push(t.triggers.targetsOf(switchTile, on), on, playSound);
}

void Stepper::runTriggers(size_t base) {
    // A run begun inside a target's effect (the player pushed back onto a
    // plate) finishes before that effect goes on, as a call would.
    const bool nested = base > 0;
    if (!nested || chain.enter()) {
        for (TriggerChain::Step step; chain.next(base, step);) applyTarget(step);
        if (nested) chain.leave();
    }
    if (chain.takeCut()) emit(LevelEvent::Warning, LevelEvent::ChainCut, int32_t(chain.budget()));
}

// Applies one queued step to its target, on the layer its wiring names. While the player is
// moving, the player counts as standing on the destination tile.
void Stepper::applyTarget(const TriggerChain::Step& step) {
    const TriggerIndex::Object& target = t.triggers.object(step.target);
    const bool lower = target.wiring.lower;
    const int layer = lower ? 2 : 1;
    const Point at = target.tile;
    const TargetEffect effect = targetEffect(target.wiring, step.on, gidAt(layer, at));
    const Point playerAt = s.moving ? s.targetTile : playerTile();
    bool playSound = step.playSound;
    // The deploy sound plays at most once per step. After it, step.call is passed to
    // chain.silence, and any plate pressed later in this step gets no sound.
    auto deploySound = [&] {
        if (!playSound) return;
        sound(LevelEvent::Deploy);
        playSound = false;
        chain.silence(step.call);
    };

    if (effect.kind == TargetEffect::Remove) {
        setTile(layer, 0, at);
        deploySound();
        // Something lifted off a plate releases it.
        if (!lower && !(playerAt == at)) pressPlate(at, playSound);
    } else if (effect.kind == TargetEffect::Deploy) {
        const uint32_t deployed = target.deployGid;
        // A deploy target without a deploy tile warns and then empties the cell, since setTile
        // with 0 clears it.
        if (deployed == 0) emit(LevelEvent::Warning, LevelEvent::NoDeployTile, int32_t(step.target));
        setTile(layer, deployed, at);
        deploySound();
        const bool onPlayer = playerAt == at;
        // A hurting tile put on the player hurts, and then the player is not
        // pushed: the knockback must run to its restart.
        const bool hurts = onPlayer && t.meaning(deployed).damage;
        if (hurts) hurtPlayer();
        if (lower) {
            // A plate put under a block is pressed by it.
            if (meaningAt(1, at).draggable) pressPlate(at, playSound);
        } else if (!onPlayer) {
            pressPlate(at, playSound);
        } else if (!hurts && !(s.blocked && !s.titleCard)) {
            // Pushed back one tile against the facing, or hurt against a wall.
            const Point behind = t.geometry.tilePosition(offsetTile(playerAt, -1, s.facing));
            // If the tile behind can be entered, the player's clips are stopped and the step is
            // finished there; otherwise the player is hurt.
            if (canPlayerEnter(behind)) {
                s.countdowns.stopAll(Actor::Player, 0);
                s.position = behind;
                finishStep();
            } else {
                hurtPlayer();
            }
        }
    }
}

}  // namespace rules
