// Dictionary, Array and Scheduler against the plain standard containers or
// loops they stand in for; compare each pair's times in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/Scheduler.h"
#include "engine/data/Array.h"
#include "engine/data/Dictionary.h"
#include "engine/data/String.h"

using namespace vm;

namespace {

// Builds n distinct keys from multiples of 7919, so lengths vary: i = 0 gives "property_0" and i =
// 2 gives "property_15838". Products grow strictly with i, so no two keys collide at the sizes
// used here.
std::vector<std::string> makeKeys(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back("property_" + std::to_string(i * 7919));
    return keys;
}

// Every key is stored against the same String, and lookups cycle through the keys in insertion
// order. Each find is therefore a hit, and the mix of key lengths is the same as in the reference.
void DictionaryFindString(benchmark::State& state) {
    auto keys = makeKeys(static_cast<int>(state.range(0)));
    auto* dict = new Dictionary();
    auto* value = new String("v");
    for (const auto& k : keys) dict->store(value, k);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dict->find(keys[i]));
        // Wraps back to the first key after the last one, so any iteration count works with any
        // table size.
        if (++i == keys.size()) i = 0;
    }
    dict->release();
    value->release();
}
BENCHMARK(DictionaryFindString)->Arg(16)->Arg(1024);

// Holds raw pointers to one stack Object with no reference counting, so only the hashing and
// probing of the lookup are left to compare.
void ReferenceUnorderedMapFind(benchmark::State& state) {
    auto keys = makeKeys(static_cast<int>(state.range(0)));
    std::unordered_map<std::string, Object*> map;
    Object value;
    for (const auto& k : keys) map[k] = &value;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(keys[i]));
        if (++i == keys.size()) i = 0;
    }
}
BENCHMARK(ReferenceUnorderedMapFind)->Arg(16)->Arg(1024);

// Each iteration creates, fills and releases a whole Array, so the timing includes its growth and
// teardown as well as the appends.
void ArrayAppend(benchmark::State& state) {
    Object value;
    for (auto _ : state) {
        auto* array = new Array();
        for (int i = 0; i < state.range(0); ++i) array->append(&value);
        array->release();
    }
}
BENCHMARK(ArrayAppend)->Arg(1024);

// Retains on every push and releases every entry afterwards, so the Object's count is back where
// it started at the end of each iteration.
void ReferenceVectorAppend(benchmark::State& state) {
    Object value;
    for (auto _ : state) {
        std::vector<Object*> vector;
        for (int i = 0; i < state.range(0); ++i) {
            value.retain();
            vector.push_back(&value);
        }
        for (Object* o : vector) o->release();
        benchmark::DoNotOptimize(vector.data());
    }
}
BENCHMARK(ReferenceVectorAppend)->Arg(1024);

// update and tick do the same addition, so the Scheduler's per-frame updates, its timers and the
// reference's direct calls all do identical work per call.
struct Counter : Object {
    void update(float dt) override { total += dt; }
    void tick(float dt) { total += dt; }
    float total = 0;
};

// One frame with n per-frame updates and n / 10 timers.
void SchedulerFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // Sized once and never resized, so the addresses handed to the Scheduler stay valid. The
    // Scheduler is released before the vector goes out of scope.
    std::vector<Counter> targets(static_cast<size_t>(n));
    auto* scheduler = new Scheduler();
    for (int i = 0; i < n; ++i) {
        // Priorities cycle through -1, 0 and 1: i = 0 gives -1, i = 1 gives 0, and i = 2 gives 1.
        scheduler->scheduleUpdate(&targets[i], i % 3 - 1, false);
        // Targets 0, 10, 20, … get a timer with interval 0, which makes 10 timers for n = 100. The
        // reference calls tick on the same targets once per pass.
        if (i % 10 == 0) scheduler->scheduleTimer(schedule_callback(&Counter::tick), &targets[i], 0, false);
    }
    for (auto _ : state) scheduler->update(1.0f / 60);
    scheduler->release();
}
BENCHMARK(SchedulerFrame)->Arg(100)->Arg(1000);

// Makes n virtual update calls through Object* plus one direct tick for every tenth target.
// ClobberMemory keeps the writes to total from being dropped.
void ReferenceVirtualCallLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<Counter> targets(static_cast<size_t>(n));
    std::vector<Object*> list;
    for (auto& t : targets) list.push_back(&t);
    for (auto _ : state) {
        for (Object* o : list) o->update(1.0f / 60);
        for (int i = 0; i < n; i += 10) targets[i].tick(1.0f / 60);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ReferenceVirtualCallLoop)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
