// The action manager's frame and a game step's whole life, against a plain
// loop doing the same arithmetic; compare each pair's times in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Geometry.h"
#include "engine/render/Node.h"

using namespace vm;

namespace {

// One frame of n nodes, each pacing back and forth forever.
void ActionManagerFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto* manager = new ActionManager();
    std::vector<Node*> nodes;
    for (int i = 0; i < n; ++i) {
        auto* node = new Node();
        node->setActionManager(manager);
        node->onEnter();
        node->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(0.5f, Point(16, 0)), MoveBy::create(0.5f, Point(-16, 0)))));
        nodes.push_back(node);
    }
    AutoreleasePoolStack::shared().popPool();
    for (auto _ : state) manager->update(1.0f / 60);
    manager->removeAllActions();
    for (Node* node : nodes) node->release();
    manager->release();
}
BENCHMARK(ActionManagerFrame)->Arg(100)->Arg(1000);

void ReferencePlainMoveLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<Point> positions(static_cast<size_t>(n));
    std::vector<float> elapsed(static_cast<size_t>(n));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            elapsed[i] += 1.0f / 60;
            if (elapsed[i] >= 1) elapsed[i] -= 1;
            float t = elapsed[i] < 0.5f ? elapsed[i] * 2 : 2 - elapsed[i] * 2;
            positions[i] = Point(16 * t, 0);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ReferencePlainMoveLoop)->Arg(100)->Arg(1000);

// A player's step from creation to the end callback at 60 frames per
// second: a Spawn of a 0.22 s move with its end callback and a half-way
// callback, then the frame's pool drain.
void PlayerStepLife(benchmark::State& state) {
    auto* manager = new ActionManager();
    auto* node = new Node();
    node->setActionManager(manager);
    node->onEnter();
    int arrivals = 0;
    for (auto _ : state) {
        node->setPosition(Point(0, 0));
        node->runAction(Spawn::create(
            {Sequence::create(MoveTo::create(0.22f, Point(16, 0)), CallFunc::create([&] { ++arrivals; })),
             Sequence::create(DelayTime::create(0.11f), CallFunc::create([] {}))}));
        while (node->numberOfRunningActions() > 0) manager->update(1.0f / 60);
        AutoreleasePoolStack::shared().popPool();
    }
    benchmark::DoNotOptimize(arrivals);
    node->release();
    manager->release();
}
BENCHMARK(PlayerStepLife);

}  // namespace

BENCHMARK_MAIN();
