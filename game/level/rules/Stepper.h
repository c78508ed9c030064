#pragma once

#include <optional>

#include "game/level/TriggerChain.h"
#include "game/level/rules/Rules.h"
#include "game/level/rules/Timeline.h"

// The rules at work on one state for one call: the level's behaviour, split
// by concern like the level itself (StepperSteps: buttons, steps and
// dragging; StepperTriggers: switches, plates, doors and timers;
// StepperArrivals: arrivals, contact, hurt, level end and monsters).
namespace rules {

enum Call : uint8_t {
    FinishStep, ReleaseLeavingPlate, PlayIdle, RestartLevel, ReleaseDragged, StartLevel, TimerExpired, Tic, Tac,
    Jingle, NextLevel, MonsterArrive, MonsterLeave
};

class Stepper : public timeline::Host {
public:
    Stepper(LevelState& state, const LevelTable& table, LevelEvents& events, UndoHistory* history = nullptr);

    // timeline::Host
    vm::Point* positionOf(timeline::Actor actor, int32_t index) override;
    void run(uint8_t what, timeline::Actor actor, int32_t index, const timeline::Clip& clip) override;
    bool copiesDuringCalls() const override { return history != nullptr; }

    void key(const KeyEvent& key);
    void frame(float dt);

    // Coordinates.
    vm::Point tileOf(const vm::Point& position) const { return t.geometry.tileOf(position, t.playerHeight); }
    vm::Point playerTile() const { return tileOf(s.position); }
    vm::Point tileAhead(int n, Direction d) const { return offsetTile(playerTile(), n, d); }
    uint32_t gidAt(int layer, const vm::Point& tile) const;  // 0 Floor, 1 Objects, 2 Lower, 3 Meta
    const TileMeaning& meaningAt(int layer, const vm::Point& tile) const { return t.meaning(gidAt(layer, tile)); }
    void showRoomOf(const vm::Point& position);

    // Buttons, steps and dragging.
    void handleKey(int32_t keyCode, bool pressed);
    void pressDirection(Direction direction, bool pressed);
    void onButtonA(bool pressed);
    void onStart(bool pressed);
    void onButtonB(bool pressed);
    void onSelect(bool pressed);
    Direction heldDirection(bool& any) const;
    bool stepRoutine();
    bool dragStep(Direction direction, const vm::Point& target);
    bool tryStep();
    void walkTo(const vm::Point& target, float duration);
    void finishStep();
    void showStanding();
    void playIdle();
    bool canPlayerEnter(const vm::Point& position) const;
    bool canEnterTile(const vm::Point& tile, bool strict);
    bool isButtonDown(int button) const;
    void openPauseMenu();
    void confirmMenuItem();
    void moveMenu(int by);

    // Arrivals, contact, hurt, level end.
    bool arriveOnTile(const vm::Point& tile);
    void hurtPlayer();
    void reachExit();
    void update();

    // Monsters.
    void monsterStep(size_t i, bool force);
    vm::Point nextPosition(size_t i);
    bool monsterCanEnter(const vm::Point& position) const;
    bool inPlayerRoom(size_t i) const;
    void monsterWalkTo(size_t i, const vm::Point& target);

    // Switches, plates, doors and timers.
    bool useTile(const vm::Point& tile);
    void togglePlate(const vm::Point& tile, bool playSound);
    void applyTriggers(bool playSound, bool on, const vm::Point& switchTile);
    void timerExpired(const vm::Point& tile);
    void pressPlate(const vm::Point& tile, bool playSound);
    void queueTriggers(bool playSound, bool on, const vm::Point& switchTile);
    void runTriggers(size_t base);
    void applyTarget(const TriggerChain::Step& step);
    void setTile(int layer, uint32_t gid, const vm::Point& tile);
    void removeTile(int layer, const vm::Point& tile);
    void setKeys(int32_t count);
    void noteWrite(int layer, size_t cell, uint32_t before) {
        if (history && !history->entries.empty())
            history->entries.back().writes.push_back({uint8_t(layer), uint32_t(cell), before});
    }

    // Undo.
    void recordStepStart();
    void commitStepStart();
    void undo();

    void emit(LevelEvent::Kind kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, uint32_t gid = 0, int32_t d = 0) {
        events.push_back(LevelEvent{kind, a, b, c, gid, d});
    }
    void sound(LevelEvent::Sound sfx) { emit(LevelEvent::Sfx, sfx); }
    void add(timeline::Actor actor, int32_t index, timeline::Clip clip) {
        s.countdowns.add(actor, index, std::move(clip), false, *this);
    }

    LevelState& s;
    const LevelTable& t;
    LevelEvents& events;
    UndoHistory* history;
    // The level as the step now beginning found it, kept once it begins
    // (made only then: a stepper is made for every key and frame).
    std::optional<UndoHistory::Entry> pending;
    TriggerChain chain;
    vm::Point dummy;
};

}  // namespace rules
