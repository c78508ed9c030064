#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/ExtraAction.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/actions/TintTo.h"
#include "engine/render/Node.h"
#include "tests/support/ActionTest.h"

using namespace vm;
using vm::test::ActionProbe;
using vm::test::ActionTest;

namespace {

using Log = std::vector<std::string>;

struct CombinatorTest : ActionTest {
    Log log;
    CallFunc* note(const std::string& text) {
        return CallFunc::create([this, text] { log.push_back(text); });
    }
};

}  // namespace

TEST_F(CombinatorTest, SequenceOfZeroLengthActionsRunsEachOnceOnTheFirstStep) {
    Node* node = runningNode();
    Sequence* sequence = Sequence::create({note("a"), note("b")});
    ASSERT_NE(sequence, nullptr);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 1.1920929e-7f);
    node->runAction(sequence);
    frame(1.0f / 60);
    EXPECT_EQ(log, (Log{"a", "b"}));
    frame(1.0f / 60);
    EXPECT_EQ(log, (Log{"a", "b"}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    // A single instant action, padded with an ExtraAction.
    node->runAction(Sequence::create({note("only")}));
    frames(3, 1.0f / 60);
    EXPECT_EQ(log, (Log{"a", "b", "only"}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(CombinatorTest, DelayThenCallbackRunsOnceInTheFrameTheDelayIsReachedAndEndsThere) {
    Node* node = runningNode();
    node->runAction(Sequence::create({DelayTime::create(0.25f), note("fire")}));
    frames(15, 1.0f / 60);  // the first step, then 14/60 s
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    frame(1.0f / 60);  // 15/60 s = 0.25 s
    EXPECT_EQ(log, (Log{"fire"}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(CombinatorTest, SequenceListPlaysItsPartsOneAfterTheOther) {
    Node* node = runningNode();
    ActionProbe* a = ActionProbe::create(0.2f, &log, "a");
    ActionProbe* b = ActionProbe::create(0.2f, &log, "b");
    Sequence* sequence = Sequence::create({a, note("mid"), b, note("end")});
    ASSERT_NE(sequence, nullptr);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 0.4f);
    // Nested from the left: ((a, mid), b), end.
    EXPECT_EQ(sequence->getSecond()->getDuration(), 0);
    node->runAction(sequence);

    frames(2, 0.1f);  // 0, 0.1
    frame(0.1f);      // 0.2: a finishes, mid runs, b starts at 0
    frame(0.1f);
    frame(0.1f);  // 0.4: b finishes, end runs
    EXPECT_EQ(log, (Log{"a start", "a update 0.000000", "a update 0.500000", "a update 1.000000", "a stop",
                        "mid", "b start", "b update 0.000000", "b update 0.500000", "b update 1.000000",
                        "b stop", "end"}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(CombinatorTest, SequenceRunsAPartItSkippedOverToItsEnd) {
    // A frame longer than the first part: it still starts, gets 1 and stops
    // before the second part begins.
    Node* node = runningNode();
    ActionProbe* a = ActionProbe::create(0.1f, &log, "a");
    ActionProbe* b = ActionProbe::create(1.0f, &log, "b");
    node->runAction(Sequence::create(a, b));
    frame(0.5f);  // first step: t = 0, a starts
    log.clear();
    frame(0.5f);  // t = 0.5/1.1, past a's end
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "a update 1.000000");
    EXPECT_EQ(log[1], "a stop");
    EXPECT_EQ(log[2], "b start");
    EXPECT_NEAR(b->progress.back(), 0.4f / 1.0f, 1e-6);

    // Driven straight past the join, the first part is started there too.
    log.clear();
    ActionProbe* c = ActionProbe::create(0.1f, &log, "c");
    Node* other = runningNode();
    Sequence* s = Sequence::create(c, ActionProbe::create(0.1f, &log, "d"));
    s->startOn(other);
    s->update(0.75f);
    EXPECT_EQ(log, (Log{"c start", "c update 1.000000", "c stop", "d start", "d update 0.500000"}));
}

TEST_F(CombinatorTest, StoppingASequenceStopsOnlyItsRunningPart) {
    Node* node = runningNode();
    ActionProbe* a = ActionProbe::create(0.2f, &log, "a");
    ActionProbe* b = ActionProbe::create(0.2f, &log, "b");
    Sequence* sequence = Sequence::create(a, b);
    sequence->startOn(node);
    sequence->stop();  // nothing played yet
    EXPECT_EQ(a->stops + b->stops, 0);
    sequence->startOn(node);
    sequence->update(0.75f);
    sequence->stop();
    EXPECT_EQ(a->stops, 1);  // once, on the way to b
    EXPECT_EQ(b->stops, 1);
    EXPECT_EQ(sequence->getTarget(), nullptr);
}

TEST_F(CombinatorTest, NullPartsMakeNoCombinator) {
    ActionProbe* a = ActionProbe::create(1.0f);
    EXPECT_EQ(Sequence::create(a, nullptr), nullptr);
    EXPECT_EQ(Sequence::create(nullptr, a), nullptr);
    EXPECT_EQ(Sequence::create({}), nullptr);
    EXPECT_EQ(Sequence::create({a, nullptr, a}), nullptr);
    EXPECT_EQ(Spawn::create(a, nullptr), nullptr);
    EXPECT_EQ(Spawn::create({nullptr}), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    // The reverse of a sequence holding a part without one.
    EXPECT_EQ(Sequence::create(a, TintTo::create(1.0f, 0, 0, 0))->reverse(), nullptr);
}

TEST_F(CombinatorTest, SpawnOfUnequalDurationsPadsTheShorterOne) {
    Node* node = runningNode(Point(0, 0));
    ActionProbe* longer = ActionProbe::create(0.5f);
    Spawn* spawn = Spawn::create({MoveTo::create(0.2f, Point(40, 0)), longer, note("spawned")});
    ASSERT_NE(spawn, nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 0.5f);
    node->runAction(spawn);

    frame(0.1f);
    EXPECT_EQ(log, (Log{"spawned"}));
    frame(0.1f);
    EXPECT_EQ(node->getPosition(), Point(20, 0));
    frame(0.1f);  // 0.2 s: the move is over
    EXPECT_EQ(node->getPosition(), Point(40, 0));
    node->setPosition(Point(40, 8));  // nothing moves it any more
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(node->getPosition(), Point(40, 8));
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    frame(0.1f);  // 0.5 s
    EXPECT_FLOAT_EQ(longer->progress.back(), 1.0f);
    EXPECT_EQ(longer->stops, 1);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(log, (Log{"spawned"}));
}

TEST_F(CombinatorTest, RepeatForeverCarriesTheOvershootIntoTheNextLap) {
    Node* node = runningNode();
    ActionProbe* inner = ActionProbe::create(1.0f);
    node->runAction(RepeatForever::create(inner));
    frames(4, 0.4f);  // 0, 0.4, 0.8, then 1.2: the lap ends and restarts at 0.2
    const std::vector<float> expected{0, 0.4f, 0.8f, 1, 0, 0.2f};
    ASSERT_EQ(inner->progress.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(inner->progress[i], expected[i], 1e-6) << i;
    EXPECT_EQ(inner->starts, 2);
    EXPECT_EQ(inner->stops, 0);

    // At most one lap per frame: a frame of 2.5 s ends the lap, restarts it
    // and leaves it done, to be restarted at the next frame.
    inner->progress.clear();
    frame(2.5f);
    EXPECT_EQ(inner->progress, (std::vector<float>{1, 0, 1}));
    frame(0.1f);
    EXPECT_EQ(inner->starts, 4);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

TEST_F(CombinatorTest, RepeatForeverOfASequenceCallsBackEveryLap) {
    Node* node = runningNode(Point(0, 0));
    // A 1/4 s lap of exact 1/64 s frames: move right 16, call back.
    node->runAction(RepeatForever::create(
        Sequence::create({MoveTo::create(0.25f, Point(16, 0)), note("lap")})));
    frames(17, 1.0f / 64);
    EXPECT_EQ(log, (Log{"lap"}));
    EXPECT_EQ(node->getPosition(), Point(16, 0));
    // The next lap started in that same frame, measuring its offset there:
    // already at (16, 0), it has nothing left to move.
    frames(16, 1.0f / 64);
    EXPECT_EQ(log, (Log{"lap", "lap"}));
    EXPECT_EQ(node->getPosition(), Point(16, 0));
    // Moved back by the game during lap 3, which keeps that movement; lap 4
    // measures again and moves.
    node->setPosition(Point(0, 0));
    frames(16, 1.0f / 64);
    EXPECT_EQ(node->getPosition(), Point(0, 0));
    frames(8, 1.0f / 64);
    EXPECT_EQ(node->getPosition(), Point(8, 0));
    node->stopAllActions();
    frames(100, 1.0f / 64);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(CombinatorTest, ClonesAreUnstartedCopiesAndReversesUndo) {
    Node* node = runningNode(Point(0, 0));
    Sequence* original = Sequence::create({MoveBy::create(0.5f, Point(10, 0)), note("x"),
                                           MoveBy::create(0.5f, Point(0, 6))});
    node->runAction(original);
    frames(3, 0.25f);

    Sequence* copy = original->clone();
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->getTarget(), nullptr);
    EXPECT_FLOAT_EQ(copy->getDuration(), 1.0f);
    node->stopAllActions();
    node->setPosition(Point(0, 0));
    log.clear();

    Spawn* there = Spawn::create(copy, DelayTime::create(2.0f));
    node->runAction(Sequence::create(there, there->reverse()));
    frames(1 + 16, 0.25f);
    EXPECT_EQ(node->getPosition(), Point(0, 0));
    EXPECT_EQ(log, (Log{"x", "x"}));  // a CallFunc reverses into itself
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}
