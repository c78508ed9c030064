// The level's rules without a window: frames per second of level 12 with its
// monsters, the twelve committed solutions replayed headless, the size and
// the cost of a copy of a state, and the memory of an undo history of
// 10,000 steps. Each figure comes with a reference from the same run: one
// frame of the rules against one copy of the whole state.
//
//   build/bench/bench_rules
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/InputScript.h"
#include "engine/platform/input/VirtualKeys.h"
#include "game/level/rules/FixedStep.h"
#include "game/level/rules/Rules.h"

namespace {

const std::string gameDir = MURK_GAME_DIR;

// Pairs a level's table with the input script that replays its committed solution; solutions()
// keeps level n at index n - 1.
struct Solution {
    LevelTable table;
    vm::InputScript script;
};

const std::vector<Solution>& solutions() {
    // A function-local static, so the twelve maps and scripts are read on the first call only, and
    // any file that fails to load aborts the whole run.
    static std::vector<Solution> all = [] {
        std::vector<Solution> loaded(12);
        for (int level = 1; level <= 12; ++level) {
            Solution& s = loaded[size_t(level - 1)];
            std::string problem;
            if (!s.table.load(gameDir + "/" + std::to_string(level) + ".tmx", level, 16, problem)) std::abort();
            if (!vm::InputScript::load(gameDir + "/solutions/" + std::to_string(level) + ".input", s.script, problem))
                std::abort();
        }
        return loaded;
    }();
    return all;
}

// Level 12 past its title card, the player standing.
LevelState level12() {
    // Index 11 is level 12, since level n sits at index n - 1.
    const LevelTable& table = solutions()[11].table;
    LevelState state = rules::start(table, 1);
    LevelEvents events;
    // Frames 1 to 159 are advanced, frame 0 being the start itself, as in the replay below;
    // callers go on from frame 160.
    for (uint32_t f = 1; f < 160; ++f) rules::advance(state, table, fixedstep::delta(f), events);
    return state;
}

void Level12Frames(benchmark::State& bench) {
    const LevelTable& table = solutions()[11].table;
    LevelState state = level12();
    LevelEvents events;
    // Continues the frame count where level12() stopped, so fixedstep::delta sees the frames in
    // order.
    uint32_t frame = 160;
    for (auto _ : bench) {
        // Cleared each frame so the events vector does not grow across iterations.
        events.clear();
        rules::advance(state, table, fixedstep::delta(frame++), events);
        benchmark::DoNotOptimize(events.data());
    }
    // kIsRate divides the count by the elapsed time, and one iteration is one frame, so this reads
    // as frames per second.
    bench.counters["frames/s"] = benchmark::Counter(double(bench.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(Level12Frames);

void TwelveSolutionsHeadless(benchmark::State& bench) {
    int64_t frames = 0;
    for (auto _ : bench) {
        for (const Solution& s : solutions()) {
            LevelState state = rules::start(s.table, 1);
            LevelEvents events;
            bool over = false;
            // The 20,000-frame cap ends a replay whose script never reaches the exit; that case is
            // reported below.
            for (uint32_t f = 0; !over && f < 20000; ++f) {
                events.clear();
                for (const vm::InputScript::Event& e : s.script.eventsForFrame(f))
                    rules::key(state, s.table, rules::KeyEvent{e.keyCode, e.pressed}, events);
                // On frame 0 only the keys apply, with no advance; on later frames the keys go in
                // before the advance.
                if (f > 0) rules::advance(state, s.table, fixedstep::delta(f), events);
                ++frames;
                for (const LevelEvent& e : events) over = over || e.kind == LevelEvent::LevelEnd;
            }
            // Marks the benchmark as failed, so a broken solution shows up instead of a time.
            if (!over) bench.SkipWithError("a solution did not reach its exit");
        }
    }
    // Frames per pass over all twelve solutions, since frames adds up over every iteration.
    bench.counters["frames"] = benchmark::Counter(double(frames) / double(bench.iterations()));
    bench.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(TwelveSolutionsHeadless)->Unit(benchmark::kMillisecond);

void CopyState(benchmark::State& bench) {
    const LevelState state = level12();
    for (auto _ : bench) {
        LevelState copy = state;
        benchmark::DoNotOptimize(copy.objects.data());
    }
    // The heap estimate counts each vector's capacity, not its size, with objects and lower as
    // uint32_t cells; sizeof(LevelState) on the next line adds the inline part.
    size_t heap = (state.objects.capacity() + state.lower.capacity()) * sizeof(uint32_t) +
                  state.monsters.capacity() * sizeof(MonsterState) + state.countdowns.bytes();
    bench.counters["bytes"] = benchmark::Counter(double(sizeof(LevelState) + heap));
    bench.counters["monsters"] = benchmark::Counter(double(state.monsters.size()));
}
BENCHMARK(CopyState);

void HashState(benchmark::State& bench) {
    const LevelState state = level12();
    for (auto _ : bench) benchmark::DoNotOptimize(state.hash());
}
BENCHMARK(HashState);

// 10,000 steps back and forth on level 12, each recorded for undo.
void UndoHistoryOf10000Steps(benchmark::State& bench) {
    const LevelTable& table = solutions()[11].table;
    size_t bytes = 0, entries = 0;
    for (auto _ : bench) {
        LevelState state = level12();
        rules::UndoHistory history;
        LevelEvents events;
        uint32_t frame = 160;
        const int32_t keys[] = {vm::VirtualKeys::Right, vm::VirtualKeys::Left};
        // Stops at 10,000 recorded entries, or after 40,000 presses if the steps record fewer
        // entries than that.
        for (int i = 0; history.entries.size() < 10000 && i < 40000; ++i) {
            const int32_t key = keys[i % 2];
            rules::key(state, table, {key, true}, events, &history);
            rules::key(state, table, {key, false}, events, &history);
            // Each press and release is followed by 16 advanced frames, also recorded in the
            // history.
            for (int f = 0; f < 16; ++f) {
                events.clear();
                rules::advance(state, table, fixedstep::delta(frame++), events, &history);
            }
        }
        // Read from the last iteration; with Iterations(1) below there is exactly one.
        bytes = history.bytes();
        entries = history.entries.size();
    }
    bench.counters["steps"] = benchmark::Counter(double(entries));
    // Divided by 1e6, so the counter is in decimal megabytes.
    bench.counters["MB"] = benchmark::Counter(double(bytes) / 1e6);
}
BENCHMARK(UndoHistoryOf10000Steps)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
