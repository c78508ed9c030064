/*
 * Checks the shared autorelease pool stack: the first autorelease creates a pool on its own, a
 * drain releases each queued entry newest first, and the bottom pool is drained but never removed.
 * It also checks that a destroyed object leaves no entry behind, that objects autoreleased during
 * a drain are released by that same drain, and that destroyShared drains every pool. Every
 * PoolTest case calls destroyShared before and after it runs, so each test starts with no stack at
 * all.
 */
#include <gtest/gtest.h>

#include "engine/core/AutoreleasePool.h"
#include "engine/data/Array.h"

using namespace vm;

namespace {

// Counts destructions so tests can see exactly when the pool lets go.
struct Tracked : Object {
    // The counter must outlive the object, because the destructor writes through this pointer.
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    int* deaths;
};

struct PoolTest : ::testing::Test {
    // Without this, pools and queued objects left over from an earlier test would change the
    // counts seen here.
    void SetUp() override { AutoreleasePoolStack::destroyShared(); }
    void TearDown() override { AutoreleasePoolStack::destroyShared(); }
    int deaths = 0;
};

}  // namespace

TEST_F(PoolTest, AutoreleaseBeforeAnyPoolCreatesTheFirstPool) {
    EXPECT_FALSE(AutoreleasePoolStack::exists());
    (new Tracked(&deaths))->autorelease();
    // Constructing the object does not create a pool; the autorelease call does, which is why
    // exists() was false just before it.
    EXPECT_EQ(AutoreleasePoolStack::shared().poolCount(), 1u);
    AutoreleasePoolStack::shared().popPool();
    EXPECT_EQ(deaths, 1);
}

TEST_F(PoolTest, ObjectAutoreleasedTwiceIsReleasedTwiceByOneDrain) {
    auto* obj = new Tracked(&deaths);
    obj->retain();
    obj->autorelease();
    obj->autorelease();
    // Each autorelease adds its own pool entry. The count stays at 2: one from construction and
    // one from the retain.
    EXPECT_EQ(obj->autoreleaseCount(), 2u);
    EXPECT_EQ(obj->retainCount(), 2);
    // The drain releases once for each entry, taking the count from 2 to 0, so the object is
    // destroyed exactly once.
    AutoreleasePoolStack::shared().popPool();
    EXPECT_EQ(deaths, 1);
}

TEST_F(PoolTest, RetainedObjectSurvivesTheDrainWithOneReference) {
    // autorelease returns the object through its base type, so the cast is needed to get the
    // Tracked pointer back.
    auto* obj = static_cast<Tracked*>((new Tracked(&deaths))->autorelease());
    obj->retain();
    AutoreleasePoolStack::shared().popPool();
    EXPECT_EQ(deaths, 0);
    // Construction gave 1 and the retain made it 2. The drain's one release leaves 1, with no pool
    // entry left.
    EXPECT_EQ(obj->retainCount(), 1);
    EXPECT_EQ(obj->autoreleaseCount(), 0u);
    obj->release();
    EXPECT_EQ(deaths, 1);
}

TEST_F(PoolTest, WithTwoPoolsTheFirstPopDrainsOnlyTheTopPool) {
    auto& stack = AutoreleasePoolStack::shared();
    (new Tracked(&deaths))->autorelease();  // lands in the implicit first pool
    stack.pushPool();
    (new Tracked(&deaths))->autorelease();
    stack.popPool();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(stack.poolCount(), 1u);
    stack.popPool();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(stack.poolCount(), 1u) << "the bottom pool is only drained, never removed";
}

TEST_F(PoolTest, DrainReleasesNewestFirst) {
    std::vector<int> order;
    struct Ordered : Object {
        Ordered(std::vector<int>* order, int tag) : order(order), tag(tag) {}
        ~Ordered() override { order->push_back(tag); }
        std::vector<int>* order;
        int tag;
    };
    // Tags 1, 2 and 3 are queued in that order, so the drain destroys them in the order 3, 2, 1.
    for (int tag = 1; tag <= 3; ++tag) (new Ordered(&order, tag))->autorelease();
    AutoreleasePoolStack::shared().popPool();
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

TEST_F(PoolTest, DestroyingAQueuedObjectTakesItOutOfThePool) {
    auto* obj = new Tracked(&deaths);
    obj->retain();
    obj->autorelease();
    obj->autorelease();
    // Autoreleasing moves references into the pool without changing the
    // count (2), so two releases destroy the object while it is queued twice.
    obj->release();
    obj->release();
    EXPECT_EQ(deaths, 1);
    // A count of zero shows that the destructor removed both of the object's entries, not just
    // one.
    EXPECT_EQ(AutoreleasePoolStack::shared().currentPool()->managedObjects().count(), 0u);
    AutoreleasePoolStack::shared().popPool();  // must not touch the dead object
    EXPECT_EQ(deaths, 1);
}

TEST_F(PoolTest, FailedInitialiserLeavesNothingInThePool) {
    // When the initialiser returns false, the caller gets null and the object is destroyed. It is
    // never autoreleased, so no pool is created.
    auto* made = createWith(new Tracked(&deaths), [](Tracked&) { return false; });
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(AutoreleasePoolStack::exists());
}

TEST(ObjectTest, IdsIncreaseFromConstructionOrder) {
    Object a;
    Object b;
    // This holds only because nothing else constructs an Object between a and b.
    EXPECT_EQ(b.objectId(), a.objectId() + 1);
}

TEST_F(PoolTest, PoppingTheOnlyPoolKeepsItCurrentForLaterAutoreleases) {
    auto& stack = AutoreleasePoolStack::shared();
    (new Tracked(&deaths))->autorelease();
    AutoreleasePool* pool = stack.currentPool();
    stack.popPool();
    EXPECT_EQ(deaths, 1);
    // Popping the only pool drains it but keeps the same pool in place as the current one.
    EXPECT_EQ(stack.currentPool(), pool);
    (new Tracked(&deaths))->autorelease();
    EXPECT_EQ(pool->managedObjects().count(), 1u);
    stack.popPool();
    EXPECT_EQ(deaths, 2);
}

TEST_F(PoolTest, DestroySharedDrainsEveryPoolAndALaterUseStartsAfresh) {
    auto& stack = AutoreleasePoolStack::shared();
    (new Tracked(&deaths))->autorelease();
    stack.pushPool();
    stack.pushPool();
    (new Tracked(&deaths))->autorelease();
    AutoreleasePoolStack::destroyShared();
    EXPECT_EQ(deaths, 2);
    EXPECT_FALSE(AutoreleasePoolStack::exists());
    // Calling shared() after destroyShared gives an empty stack with no pools. Only an autorelease
    // creates the first pool.
    EXPECT_EQ(AutoreleasePoolStack::shared().poolCount(), 0u);
    EXPECT_EQ(AutoreleasePoolStack::shared().currentPool(), nullptr);
}

TEST_F(PoolTest, ObjectAutoreleasedDuringADrainIsReleasedByThatDrain) {
    // A destructor that hands out fresh autoreleased objects, one of which
    // someone keeps, as a node tearing down might.
    struct Spawner : Object {
        Spawner(int* deaths, Object** kept) : deaths(deaths), kept(kept) {}
        ~Spawner() override {
            (new Tracked(deaths))->autorelease();
            *kept = (new Tracked(deaths))->autorelease();
            (*kept)->retain();
        }
        int* deaths;
        Object** kept;
    };
    Object* kept = nullptr;
    (new Spawner(&deaths, &kept))->autorelease();
    AutoreleasePoolStack::shared().popPool();
    // Only the Tracked that nobody kept is counted here; the Spawner itself is not a Tracked.
    EXPECT_EQ(deaths, 1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->retainCount(), 1);
    // The kept object was queued and then released within the same drain, so its count is back to
    // the one reference from its own retain.
    EXPECT_EQ(kept->autoreleaseCount(), 0u) << "no stale pool entry is left to remove later";
    EXPECT_EQ(AutoreleasePoolStack::shared().currentPool()->managedObjects().count(), 0u);
    kept->release();
    EXPECT_EQ(deaths, 2);
}
