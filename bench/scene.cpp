// Node tree costs per frame against the bare work they stand on: a visit of
// a screen's worth of nodes against the matrix products alone, and the lazy
// child sort after one re-order against std::stable_sort of the same list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/data/Array.h"
#include "engine/render/Mat4.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/Node.h"

using namespace vm;

namespace {

// A room of 9×9 tiles plus a few moving nodes: about what one screen holds.
Node* makeScreen(int children) {
    auto* root = new Node();
    for (int i = 0; i < children; ++i) {
        auto* n = new Node();
        n->setPosition(float(i % 9) * 16, float(i / 9) * 16);
        n->setContentSize(Size(16, 16));
        n->setAnchorPoint(Point(0.5f, 0.5f));
        root->addChild(n, i % 3 - 1);
        n->release();
    }
    return root;
}

void VisitCleanTree(benchmark::State& state) {
    Node* root = makeScreen(static_cast<int>(state.range(0)));
    for (auto _ : state) root->visit();
    root->release();
    gl::freeAll();
}
BENCHMARK(VisitCleanTree)->Arg(90);

void VisitMovingTree(benchmark::State& state) {
    Node* root = makeScreen(static_cast<int>(state.range(0)));
    float x = 0;
    for (auto _ : state) {
        x += 0.25f;
        for (uint32_t i = 0; i < root->getChildrenCount(); ++i) root->childAt(i)->setPositionX(x);
        root->visit();
    }
    root->release();
    gl::freeAll();
}
BENCHMARK(VisitMovingTree)->Arg(90);

void ReferenceMatrixProducts(benchmark::State& state) {
    std::vector<Mat4> locals(static_cast<size_t>(state.range(0)), Mat4::translation(3, 4, 0));
    Mat4 parent = Mat4::identity();
    for (auto _ : state) {
        for (const Mat4& m : locals) benchmark::DoNotOptimize(parent * m);
    }
}
BENCHMARK(ReferenceMatrixProducts)->Arg(90);

void SortAfterOneReorder(benchmark::State& state) {
    Node* root = makeScreen(static_cast<int>(state.range(0)));
    root->visit();
    uint32_t i = 0;
    for (auto _ : state) {
        root->childAt(i % root->getChildrenCount())->setZOrder(int32_t(i % 3) - 1);
        root->sortChildren();
        ++i;
    }
    root->release();
    gl::freeAll();
}
BENCHMARK(SortAfterOneReorder)->Arg(90);

void ReferenceStableSort(benchmark::State& state) {
    struct Entry {
        int z;
        uint32_t arrival;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < state.range(0); ++i) entries.push_back({i % 3 - 1, 0});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.z < b.z; });
    uint32_t i = 0;
    for (auto _ : state) {
        entries[i % entries.size()] = {int(i % 3) - 1, i + 1};
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.z < b.z || (a.z == b.z && a.arrival < b.arrival);
        });
        ++i;
    }
}
BENCHMARK(ReferenceStableSort)->Arg(90);

}  // namespace

BENCHMARK_MAIN();
