// The frame counts of the rules' timings at the fixed step, measured by
// playing them on a level of one row.
#include "engine/platform/input/VirtualKeys.h"
#include "game/level/rules/FixedStep.h"
#include "game/level/rules/Rules.h"

namespace rules {
namespace {

// A row of open floor with a block at column 3; the player starts at 0.
LevelTable row() {
    LevelTable table;
    table.level = 1;
    table.columns = 8;
    table.rows = 1;
    table.geometry.tileSize = vm::Size(16, 16);
    table.geometry.mapSize = vm::Size(8, 1);
    table.floor.assign(8, 0);
    table.meta.assign(8, 0);
    table.lower.assign(8, 0);
    table.objects.assign(8, 0);
    table.objects[3] = 1;
    table.objectsFirst = 1;
    table.objectsEnd = 2;
    TileMeaning block;
    block.known = true;
    block.draggable = true;
    table.define(1, block);
    table.spawn = vm::Point(0, 0);
    return table;
}

struct Run {
    const LevelTable& table;
    LevelState state;
    uint32_t frame = 0;
    LevelEvents events;

    explicit Run(const LevelTable& t) : table(t), state(start(t, 1)) {}
    // Runs frames until an event of kind; the frame it came in.
    int until(LevelEvent::Kind kind) {
        for (int i = 0; i < 1000; ++i) {
            events.clear();
            ++frame;
            advance(state, table, fixedstep::delta(frame), events);
            for (const LevelEvent& e : events)
                if (e.kind == kind) return int(frame);
        }
        return -1;
    }
    void press(int32_t keyCode, bool down) { key(state, table, KeyEvent{keyCode, down}, events); }
};

}  // namespace

StepFrames stepFrames() {
    const LevelTable table = row();
    Run run(table);
    StepFrames frames{};
    frames.titleCard = run.until(LevelEvent::TitleOver);
    // Keys pressed now belong to the next frame.
    run.press(vm::VirtualKeys::Right, true);
    const int pressed = int(run.frame) + 1;
    const int first = run.until(LevelEvent::Arrive);
    frames.walkByKey = first - pressed;
    // Held on: the next step starts at the arrival, and ends against the
    // block at column 3.
    frames.walkChained = run.until(LevelEvent::Arrive) - first;
    run.press(vm::VirtualKeys::Right, false);
    run.press(vm::VirtualKeys::Space, true);
    run.press(vm::VirtualKeys::Right, true);
    const int push = int(run.frame) + 1;
    frames.dragByKey = run.until(LevelEvent::Arrive) - push;
    return frames;
}

}  // namespace rules
