/*
 * Checks that the shared Director gives one ActionManager to both its Scheduler and every new
 * Node, and that the manager's update runs ahead of every other scheduled update. A probe
 * scheduled after the manager records a moving node's x on each tick. Seeing 0, 25 and 50 over
 * three 0.25 s ticks shows that each tick's move was applied before the probe ran.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/MoveTo.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/render/Node.h"
#include "tests/support/PoolTest.h"
#include "tests/support/SchedulerProbe.h"

using namespace vm;
using vm::test::PoolTest;
using vm::test::SchedulerProbe;

namespace {

struct DirectorActionsTest : PoolTest {};

}  // namespace

TEST_F(DirectorActionsTest, DirectorAdvancesActionsBeforeEveryOtherUpdate) {
    Director* director = Director::shared();
    ActionManager* manager = director->getActionManager();
    ASSERT_NE(manager, nullptr);
    Scheduler* scheduler = director->getScheduler();
    EXPECT_TRUE(scheduler->hasUpdate(manager));

    Node* node = Node::create();
    EXPECT_EQ(node->getActionManager(), manager);
    node->onEnter();
    node->runAction(MoveTo::create(0.5f, Point(50, 0)));

    // Even an update registered at the lowest priority after the manager
    // sees this frame's movement.
    std::vector<float> seen;
    SchedulerProbe early(nullptr, "early");
    early.onUpdate = [&](float) { seen.push_back(node->getPositionX()); };
    scheduler->scheduleUpdate(&early, INT32_MIN, false);
    scheduler->update(0.25f);
    scheduler->update(0.25f);
    scheduler->update(0.25f);
    EXPECT_EQ(seen, (std::vector<float>{0, 25, 50}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    // The scheduler was given the probe's address, so the probe is unscheduled before it leaves
    // scope.
    scheduler->unscheduleUpdate(&early);
    node->onExit();
    node->cleanup();
}
