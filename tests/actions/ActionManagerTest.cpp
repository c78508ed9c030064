#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/render/Node.h"
#include "tests/support/ActionTest.h"

using namespace vm;
using vm::test::ActionProbe;
using vm::test::ActionTest;

namespace {

using Log = std::vector<std::string>;

struct ActionManagerTest : ActionTest {
    Log log;
};

}  // namespace

TEST_F(ActionManagerTest, IntervalActionStartsAtZeroAndEndsAtOneInTheSameFrameItIsRemoved) {
    Node* node = runningNode();
    int deaths = 0;
    std::vector<float> progress;
    ActionProbe* probe = ActionProbe::create(0.25f);
    probe->deaths = &deaths;
    probe->onUpdate = [&](float t) { progress.push_back(t); };
    node->runAction(probe);
    EXPECT_EQ(probe->starts, 1);
    drain();  // the action and the node now live on the manager's references

    // Frames of exactly 1/64 s: progress 0, then 16 steps of 1/16.
    for (int i = 0; i < 16; ++i) frame(1.0f / 64);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    EXPECT_EQ(probe->stops, 0);
    frame(1.0f / 64);
    ASSERT_EQ(progress.size(), 17u);
    for (int i = 0; i < 17; ++i) EXPECT_FLOAT_EQ(progress[i], i / 16.0f) << i;
    EXPECT_EQ(deaths, 1);  // stopped and released in its last frame
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, ZeroDurationActionGetsZeroThenOne) {
    Node* node = runningNode();
    ActionProbe* probe = ActionProbe::create(0);
    probe->retain();
    EXPECT_FLOAT_EQ(probe->getDuration(), 1.1920929e-7f);
    node->runAction(probe);
    frame(1.0f / 60);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    frame(1.0f / 60);
    EXPECT_EQ(probe->progress, (std::vector<float>{0, 1}));
    EXPECT_EQ(probe->stops, 1);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    probe->release();
}

// The frame in which an action (and the callback after it in a sequence)
// lands must be the one whose accumulated frame time first reaches the
// duration. Summing frame times in float gets several of these a frame late
// (60 frames of 1/60 s sum to 0.9999997), some frame times are a little short
// as floats (50 × 1/50 s is 0.99999998 even when summed exactly), and a join
// inside a padded Spawn is reached through two more float divisions.
struct LandingCase {
    int durationMs;
    int fps;
};

class ActionLanding : public ActionTest, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(ActionLanding, MoveAndItsCallbackLandInTheFrameWhoseTimeReachesTheDuration) {
    const LandingCase c = GetParam();
    const float duration = c.durationMs / 1000.0f;
    const Point target(144, 80);

    // Two clocks: a fixed float frame time, and a microsecond counter whose
    // differences become float seconds, as the director measures them.
    auto fixedDt = [&](int) { return 1.0f / c.fps; };
    auto counterAt = [&](int frameNo) { return static_cast<int64_t>(frameNo) * 1000000 / c.fps; };
    auto clockDt = [&](int frameNo) {
        return static_cast<float>(counterAt(frameNo) - counterAt(frameNo - 1)) / 1000000.0f;
    };

    for (int clock = 0; clock < 2; ++clock) {
        SCOPED_TRACE(clock == 0 ? "fixed frame time" : "microsecond counter");
        // The step at which elapsed (time since the first step) reaches the
        // duration, computed exactly.
        int expectedStep = 1;
        if (clock == 0) {
            while (int64_t(expectedStep - 1) * 1000 < int64_t(c.durationMs) * c.fps) ++expectedStep;
        } else {
            while (counterAt(expectedStep) - counterAt(1) < int64_t(c.durationMs) * 1000) ++expectedStep;
        }

        Node* node = runningNode();
        int calls = 0;
        Point positionAtCall;
        node->runAction(Sequence::create(MoveTo::create(duration, target), CallFunc::create([&] {
                                             ++calls;
                                             positionAtCall = node->getPosition();
                                         })));
        // The same moment as a join inside a padded Spawn: a player's step
        // of twice the duration with its half-way callback.
        Node* waiter = runningNode();
        int midCalls = 0;
        waiter->runAction(Spawn::create(
            {Sequence::create(MoveTo::create(2 * duration, target), CallFunc::create([] {})),
             Sequence::create(DelayTime::create(duration), CallFunc::create([&] { ++midCalls; }))}));
        for (int step = 1; step < expectedStep; ++step) {
            frame(clock == 0 ? fixedDt(step) : clockDt(step));
            ASSERT_EQ(calls + midCalls, 0) << "step " << step << " of " << expectedStep;
            ASSERT_NE(node->getPosition(), target) << "step " << step;
        }
        frame(clock == 0 ? fixedDt(expectedStep) : clockDt(expectedStep));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(midCalls, 1);
        EXPECT_EQ(positionAtCall, target);
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
        frame(1.0f / c.fps);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(node->getPosition(), target);
        waiter->stopAllActions();
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, ActionLanding,
                         ::testing::Values(LandingCase{220, 60}, LandingCase{250, 60}, LandingCase{1000, 60},
                                           LandingCase{750, 60}, LandingCase{2000, 60}, LandingCase{1000, 50},
                                           LandingCase{100, 50}, LandingCase{200, 50}, LandingCase{500, 30},
                                           LandingCase{100, 30}, LandingCase{220, 30}, LandingCase{250, 64},
                                           LandingCase{1000, 144}, LandingCase{100, 75}),
                         [](const auto& info) {
                             return std::to_string(info.param.durationMs) + "ms_at_" +
                                    std::to_string(info.param.fps) + "fps";
                         });

TEST_F(ActionManagerTest, PausedTargetKeepsItsProgressAndResumesWithoutAJump) {
    Node* node = runningNode(Point(0, 0));
    node->runAction(MoveTo::create(1.0f, Point(100, 0)));
    frames(3, 0.25f);  // start, 0.25, 0.5
    EXPECT_EQ(node->getPosition(), Point(50, 0));

    node->onExit();  // leaving the running tree pauses its actions
    frames(10, 0.25f);
    EXPECT_EQ(node->getPosition(), Point(50, 0));

    node->onEnter();
    frame(0.25f);
    EXPECT_EQ(node->getPosition(), Point(75, 0));
    frame(0.25f);
    EXPECT_EQ(node->getPosition(), Point(100, 0));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, ActionRunOnANodeOutsideTheTreeWaitsUntilItEnters) {
    Node* node = Node::create();
    node->setActionManager(manager);
    ActionProbe* probe = ActionProbe::create(1.0f);
    node->runAction(probe);
    EXPECT_TRUE(manager->isTargetPaused(node));
    frames(3, 0.1f);
    EXPECT_TRUE(probe->progress.empty());

    node->onEnter();
    frames(2, 0.1f);
    EXPECT_EQ(probe->progress, (std::vector<float>{0, 0.1f}));

    // pause/resumeSchedulerAndActions work the same way on a running node.
    node->pauseSchedulerAndActions();
    frame(0.1f);
    node->resumeSchedulerAndActions();
    frame(0.1f);
    EXPECT_EQ(probe->progress.size(), 3u);
    EXPECT_FLOAT_EQ(probe->progress.back(), 0.2f);
}

TEST_F(ActionManagerTest, RemovingAllOfATargetsActionsDuringAStep) {
    Node* node = runningNode();
    int firstDeaths = 0, secondDeaths = 0;
    ActionProbe* first = ActionProbe::create(1.0f, &log, "first");
    ActionProbe* second = ActionProbe::create(1.0f, &log, "second");
    first->deaths = &firstDeaths;
    second->deaths = &secondDeaths;
    node->runAction(first);
    node->runAction(second);
    first->onUpdate = [&](float) {
        manager->removeActionsOfTarget(node);
        // Still alive inside its own step.
        EXPECT_EQ(firstDeaths, 0);
    };
    drain();  // only the manager holds the probes now
    log.clear();
    frame(0.1f);
    // The remover was released after its step and never stopped; the other
    // action was not stepped in that frame.
    EXPECT_EQ(log, (Log{"first update 0.000000"}));
    EXPECT_EQ(firstDeaths + secondDeaths, 2);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_FALSE(manager->isTargetPaused(node));
    frame(0.1f);  // the emptied record is gone, nothing left to step
}

TEST_F(ActionManagerTest, RemovingSingleActionsDuringAStepNeitherSkipsNorRepeats) {
    // Each case: which action (by index among a, b, c, d) b removes in its
    // first step; every remaining action must be stepped exactly once.
    struct Case {
        int removed;
        Log expected;
    };
    const Case cases[] = {
        {0, {"a", "b", "c", "d"}},  // an earlier action
        {1, {"a", "b", "c", "d"}},  // itself
        {2, {"a", "b", "d"}},       // a later one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        Node* node = runningNode();
        Log stepped;
        ActionProbe* probes[4];
        const char* names[] = {"a", "b", "c", "d"};
        for (int i = 0; i < 4; ++i) {
            probes[i] = ActionProbe::create(1.0f);
            probes[i]->onUpdate = [&stepped, name = names[i]](float) { stepped.push_back(name); };
            node->runAction(probes[i]);
        }
        probes[1]->onUpdate = [&, removed = probes[c.removed]](float) {
            stepped.push_back("b");
            node->stopAction(removed);
        };
        frame(0.1f);
        EXPECT_EQ(stepped, c.expected);
        EXPECT_EQ(node->numberOfRunningActions(), 3u);
        EXPECT_EQ(probes[c.removed]->stops, 0);
        node->stopAllActions();
    }
}

TEST_F(ActionManagerTest, ActionsAddedDuringThePassStepInTheSameFrameOnlyIfVisitedLater) {
    Node* early = runningNode();
    Node* late = runningNode();
    ActionProbe* trigger = ActionProbe::create(1.0f);
    early->runAction(trigger);
    late->runAction(ActionProbe::create(1.0f));

    ActionProbe* appended = ActionProbe::create(1.0f);    // same target, behind the trigger
    ActionProbe* laterTarget = ActionProbe::create(1.0f); // a target visited later in the pass
    ActionProbe* newTarget = ActionProbe::create(1.0f);   // a target new to the manager
    Node* fresh = runningNode();
    trigger->onUpdate = [&](float) {
        if (trigger->progress.size() != 1) return;
        early->runAction(appended);
        late->runAction(laterTarget);
        fresh->runAction(newTarget);
    };
    frame(0.1f);
    EXPECT_EQ(appended->progress.size(), 1u);
    EXPECT_EQ(laterTarget->progress.size(), 1u);
    EXPECT_EQ(newTarget->progress.size(), 1u);

    // From outside the pass (a key handler) the first step comes next frame.
    ActionProbe* outside = ActionProbe::create(1.0f);
    early->runAction(outside);
    EXPECT_TRUE(outside->progress.empty());
    frame(0.1f);
    EXPECT_EQ(outside->progress, (std::vector<float>{0}));
}

TEST_F(ActionManagerTest, ActionRemovingAnotherTargetsActions) {
    Node* a = runningNode();
    Node* b = runningNode();
    Node* c = runningNode();
    ActionProbe* onA = ActionProbe::create(1.0f);
    ActionProbe* onB = ActionProbe::create(1.0f);
    ActionProbe* onC = ActionProbe::create(1.0f);
    a->runAction(onA);
    b->runAction(onB);
    c->runAction(onC);
    // b, mid-pass, clears a (already visited) and c (still to come).
    onB->onUpdate = [&](float) {
        a->stopAllActions();
        c->stopAllActions();
    };
    frame(0.1f);
    EXPECT_EQ(onA->progress.size(), 1u);
    EXPECT_TRUE(onC->progress.empty());
    EXPECT_EQ(a->numberOfRunningActions() + c->numberOfRunningActions(), 0u);
    EXPECT_EQ(b->numberOfRunningActions(), 1u);
}

TEST_F(ActionManagerTest, TagsFindAndRemoveTheFirstActionAdded) {
    Node* node = runningNode();
    Node* other = runningNode();
    ActionProbe* first = ActionProbe::create(1.0f);
    ActionProbe* second = ActionProbe::create(1.0f);
    ActionProbe* untagged = ActionProbe::create(1.0f);
    first->setTag(7);
    second->setTag(7);
    node->runAction(untagged);
    node->runAction(first);
    node->runAction(second);

    EXPECT_EQ(node->getActionByTag(7), first);
    EXPECT_EQ(node->getActionByTag(8), nullptr);
    EXPECT_EQ(other->getActionByTag(7), nullptr);

    other->stopActionByTag(7);  // another target: nothing
    node->stopActionByTag(8);   // unknown tag: nothing
    EXPECT_EQ(node->numberOfRunningActions(), 3u);

    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), second);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    EXPECT_EQ(first->stops + second->stops, 0);  // removal never stops
}

TEST_F(ActionManagerTest, TargetIsRetainedWhileItHasActions) {
    int deaths = 0;
    struct Counted : Node {
        int* deaths;
        explicit Counted(int* d) : deaths(d) {}
        ~Counted() override { ++*deaths; }
    };
    auto* node = new Counted(&deaths);
    node->setActionManager(manager);
    node->onEnter();
    node->runAction(ActionProbe::create(0.1f));
    node->release();
    EXPECT_EQ(deaths, 0);
    frames(2, 0.1f);  // finishes: the manager lets go of the node
    EXPECT_EQ(deaths, 1);
}

TEST_F(ActionManagerTest, CleanupAndManagerChangeDropActions) {
    Node* parent = runningNode();
    Node* child = Node::create();
    child->setActionManager(manager);
    parent->addChild(child);
    ActionProbe* probe = ActionProbe::create(1.0f);
    child->runAction(probe);
    EXPECT_FALSE(manager->isTargetPaused(child));

    // Removal without cleanup keeps the action, paused.
    parent->removeChild(child, false);
    EXPECT_EQ(child->numberOfRunningActions(), 1u);
    EXPECT_TRUE(manager->isTargetPaused(child));

    parent->addChild(child);
    parent->removeChild(child, true);
    EXPECT_EQ(child->numberOfRunningActions(), 0u);
    EXPECT_EQ(probe->stops, 0);

    Node* node = runningNode();
    node->runAction(ActionProbe::create(1.0f));
    auto* other = new ActionManager();
    node->setActionManager(other);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(node), 0u);
    node->setActionManager(manager);
    other->release();
}
