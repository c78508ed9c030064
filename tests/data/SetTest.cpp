/*
 * Checks Set's ownership rules. A member is retained once however often it is added, and released
 * on removal or when the set is destroyed. Iteration runs in address order, and `duplicate`
 * retains every member again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/data/Set.h"
#include "tests/support/PoolTest.h"

using namespace vm;
using vm::test::PoolTest;
using vm::test::Tracked;

namespace {
struct SetTest : PoolTest {};
}  // namespace

TEST_F(SetTest, AddingTwiceAndRemovingOnceRestoresTheCount) {
    Object obj;
    Set* set = Set::make();
    set->add(&obj);
    set->add(&obj);
    // The stack object starts with one reference, and only the first add retains it.
    EXPECT_EQ(obj.retainCount(), 2);
    EXPECT_EQ(set->count(), 1u);
    set->remove(&obj);
    EXPECT_EQ(obj.retainCount(), 1);
    EXPECT_FALSE(set->contains(&obj));
    set->remove(&obj);  // not a member: nothing
    EXPECT_EQ(obj.retainCount(), 1);
}

TEST_F(SetTest, IteratesByAddressAndReleasesMembersOnDestruction) {
    int deaths = 0;
    std::vector<Tracked*> members;
    auto* set = new Set();
    for (int i = 0; i < 4; ++i) {
        members.push_back(new Tracked(&deaths));
        set->add(members.back());
        // After this release each Tracked is held only by the set.
        members.back()->release();
    }
    std::vector<Object*> seen(set->begin(), set->end());
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end(), std::less<Object*>()));

    Set* dup = set->duplicate();
    // The duplicate takes its own reference to each member.
    EXPECT_EQ(members[0]->retainCount(), 2);
    set->release();
    EXPECT_EQ(deaths, 0) << "the duplicate still holds every member";
    dup->release();
    EXPECT_EQ(deaths, 4);
}
