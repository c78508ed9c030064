/*
 * Exercises vm::Array, a reference-counting list of Object pointers: how its slot count grows,
 * lookup by identity, ordered insert and erase, when it releases what it holds, and copying. Each
 * test runs inside PoolTest, whose drain releases what was autoreleased, so made objects survive
 * only while something retains them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/data/Array.h"
#include "engine/data/Integer.h"
#include "engine/data/String.h"
#include "tests/support/PoolTest.h"

using namespace vm;
using vm::test::PoolTest;
using vm::test::Tracked;

namespace {

struct ArrayTest : PoolTest {
    // Reads the elements back as String text in storage order, which assumes every element is a
    // String.
    static std::vector<std::string> texts(const Array& a) {
        std::vector<std::string> out;
        for (Object* o : a) out.emplace_back(static_cast<String*>(o)->text());
        return out;
    }
    using Texts = std::vector<std::string>;
};

}  // namespace

TEST_F(ArrayTest, CapacityStartsAtOneAndDoubles) {
    // A requested capacity of zero still gives one slot, so the doubling has a nonzero start.
    Array* a = Array::makeWithCapacity(0);
    EXPECT_EQ(a->capacity(), 1u);
    std::vector<uint32_t> capacities;
    for (int i = 0; i < 5; ++i) {
        a->append(Integer::make(i));
        capacities.push_back(a->capacity());
    }
    // The slot count doubles only when an append finds the array full: the first element fits the
    // single slot, the second needs 2, the third 4, the fourth fits, and the fifth needs 8.
    EXPECT_EQ(capacities, (std::vector<uint32_t>{1, 2, 4, 4, 8}));
    a->clear();
    EXPECT_EQ(a->capacity(), 8u) << "clear keeps the slots";
    // Unlike clear, reset also gives the storage back down to a single slot.
    a->reset();
    EXPECT_EQ(a->capacity(), 1u);
    EXPECT_EQ(a->count(), 0u);
    EXPECT_EQ(a->last(), nullptr);
}

TEST_F(ArrayTest, IndexOfAbsentIsAllOnes) {
    Array* a = Array::make();
    String* s = String::make("x");
    EXPECT_EQ(a->indexOf(s), 4294967295u);
    a->append(String::make("x"));
    EXPECT_EQ(a->indexOf(s), Array::npos) << "identity, not equality";
    EXPECT_FALSE(a->contains(s));
    a->append(s);
    a->append(s);
    EXPECT_EQ(a->indexOf(s), 1u) << "the first slot";
}

TEST_F(ArrayTest, InsertEraseAndReplaceKeepOrder) {
    Array* a = Array::make();
    String* b = String::make("b");
    a->append(b);
    a->insertAt(String::make("a"), 0);
    a->insertAt(String::make("d"), 2);  // at count: appends
    a->insertAt(String::make("c"), 2);
    EXPECT_EQ(texts(*a), (Texts{"a", "b", "c", "d"}));
    a->replaceAt(0, String::make("A"));
    EXPECT_EQ(texts(*a), (Texts{"A", "b", "c", "d"}));
    a->erase(b, true);
    a->erase(b, true);  // absent now: ignored
    a->eraseAt(2, true);
    EXPECT_EQ(texts(*a), (Texts{"A", "c"}));
}

TEST_F(ArrayTest, ReleasesOnlyWhenAsked) {
    int deaths = 0;
    auto* a = new Array();
    auto* kept = new Tracked(&deaths);
    a->append(kept);
    a->append((new Tracked(&deaths))->autorelease());
    a->append((new Tracked(&deaths))->autorelease());
    drain();
    // kept holds one reference from new and one from append. Removing it without release leaves
    // both, so the two releases below destroy it: the first death.
    a->eraseAt(0, false);
    EXPECT_EQ(kept->retainCount(), 2) << "erase without release hands the reference over";
    kept->release();
    kept->release();
    // The first autoreleased object is now at index 0. After drain the array is its only owner, so
    // erasing with release destroys it.
    a->eraseAt(0, true);
    EXPECT_EQ(deaths, 2);
    // Dropping the array's last reference frees the one element it still holds.
    a->release();
    EXPECT_EQ(deaths, 3);
}

TEST_F(ArrayTest, CopyCopiesEachElementAndSizesToCount) {
    Array* a = Array::makeWithCapacity(16);
    a->append(String::make("x"));
    a->append(String::make("y"));
    auto* copy = static_cast<Array*>(a->copy());
    // The copy is sized to the source's count, not its 16 slots, and holds copies rather than the
    // same pointers.
    EXPECT_EQ(copy->capacity(), 2u);
    EXPECT_EQ(texts(*copy), (Texts{"x", "y"}));
    EXPECT_NE(copy->at(0), a->at(0));
    copy->release();

    auto* emptyCopy = static_cast<Array*>(Array::make()->copy());
    // An empty source still gives a copy with one slot, the minimum capacity.
    EXPECT_EQ(emptyCopy->capacity(), 1u);
    emptyCopy->release();
}
