/*
 * Steps motion, tint and visibility actions frame by frame on nodes from the ActionTest fixture,
 * checking where each node stands after each frame. The first frame after runAction samples
 * elapsed time 0, so an action of duration d stepped by s finishes on frame d/s + 1. For example,
 * a 0.1 s MoveTo stepped by 0.05 takes three frames.
 */
#include <gtest/gtest.h>

#include "engine/actions/DelayTime.h"
#include "engine/actions/Hide.h"
#include "engine/actions/JumpBy.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/actions/TintTo.h"
#include "engine/render/NodeRGBA.h"
#include "tests/support/ActionTest.h"

using namespace vm;
using vm::test::ActionTest;

namespace {

struct MotionTest : ActionTest {};

}  // namespace

TEST_F(MotionTest, MoveToLandsExactlyOnItsTargetFromAnyStart) {
    // Starts and ends whose difference does not round-trip in float.
    const Point cases[][2] = {
        {Point(0.1f, 1000.3f), Point(100.7f, -0.3f)},
        {Point(-3.3f, 7.77f), Point(123456.7f, 0.001f)},
        {Point(16, 32), Point(32, 32)},
    };
    for (const auto& c : cases) {
        Node* node = runningNode(c[0]);
        node->runAction(MoveTo::create(0.1f, c[1]));
        frames(2, 0.05f);
        // Two frames reach elapsed 0.05, which is halfway, so the node must not be on the target
        // yet.
        EXPECT_NE(node->getPosition(), c[1]);
        frame(0.05f);
        // Compared exactly: the last frame must put the node on the target itself, not on the
        // start plus a rounded difference.
        EXPECT_EQ(node->getPosition(), c[1]);
    }
}

TEST_F(MotionTest, MovesAddUpWithOtherMovementOfTheNode) {
    Node* node = runningNode(Point(0, 0));
    node->runAction(MoveTo::create(1.0f, Point(32, 0)));
    node->runAction(MoveBy::create(0.5f, Point(0, 8)));
    frames(3, 0.25f);  // 0, 0.25, 0.5
    // At elapsed 0.5 the MoveTo has covered half of its 32 in x, while the MoveBy has finished its
    // 8 in y.
    EXPECT_EQ(node->getPosition(), Point(16, 8));
    frames(2, 0.25f);
    // The MoveTo ends 8 above where it was sent.
    EXPECT_EQ(node->getPosition(), Point(32, 8));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    // The game setting the position mid-move shifts the rest of the move.
    node->runAction(MoveBy::create(1.0f, Point(-32, 0)));
    // At elapsed 0.5 this MoveBy has moved x from 32 to 16. Shifting y from 8 to 0 then leaves the
    // last two frames to carry x on to 0 with y unchanged.
    frames(3, 0.25f);
    node->setPosition(node->getPosition() + Point(0, -8));
    frames(2, 0.25f);
    EXPECT_EQ(node->getPosition(), Point(0, 0));
}

TEST_F(MotionTest, MoveReversesAndClones) {
    Node* node = runningNode(Point(10, 10));
    MoveTo* to = MoveTo::create(1.0f, Point(30, 0));
    // Before runAction the start is unknown, so the reverse moves by nothing.
    EXPECT_EQ(to->reverse()->getPositionDelta(), Point(0, 0));  // never started
    node->runAction(to);
    // runAction alone fixes the start at (10, 10), so the reverse moves by (10 - 30, 10 - 0).
    EXPECT_EQ(to->reverse()->getPositionDelta(), Point(-20, 10));
    EXPECT_EQ(to->clone()->getEndPosition(), Point(30, 0));
    EXPECT_FLOAT_EQ(to->reverse()->getDuration(), 1.0f);
    EXPECT_EQ(MoveBy::create(1.0f, Point(3, -4))->reverse()->getPositionDelta(), Point(-3, 4));
}

TEST_F(MotionTest, JumpByHopsParabolasAndLandsOnTheOffset) {
    Node* node = runningNode(Point(100, 50));
    JumpBy* jump = JumpBy::create(1.0f, Point(32, 0), 8, 2);
    node->runAction(jump);
    struct Expect {
        float x, y;
    };
    // Two hops of 0.5 s each: x gains 8 every quarter second, while y rises 8 at the middle of
    // each hop and is back on 50 at its end.
    const Expect along[] = {{100, 50}, {108, 58}, {116, 50}, {124, 58}, {132, 50}};
    for (const Expect& e : along) {
        frame(0.25f);
        EXPECT_FLOAT_EQ(node->getPositionX(), e.x);
        EXPECT_FLOAT_EQ(node->getPositionY(), e.y);
    }
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    node->runAction(jump->reverse());
    frames(5, 0.25f);
    EXPECT_EQ(node->getPosition(), Point(100, 50));
}

TEST_F(MotionTest, TintToFadesTheColourAndLeavesColourlessNodesAlone) {
    NodeRGBA* node = NodeRGBA::create();
    // This node does not come from runningNode, so the fixture's manager and onEnter are applied
    // by hand.
    node->setActionManager(manager);
    node->onEnter();
    node->setColor(Color3B{255, 255, 255});
    TintTo* tint = TintTo::create(1.0f, 33, 32, 16);
    node->runAction(tint);
    frames(3, 0.25f);  // t = 0.5, computed in float and truncated
    // Each channel is 255 + (target - 255) * 0.5: red 255 - 111 = 144, green 255 - 111.5 = 143.5
    // truncated to 143, and blue 255 - 119.5 = 135.5 truncated to 135.
    EXPECT_EQ(node->getColor(), (Color3B{144, 143, 135}));
    frames(2, 0.25f);
    EXPECT_EQ(node->getColor(), (Color3B{33, 32, 16}));
    // Back up from a dark colour: the channels rise.
    node->runAction(TintTo::create(1.0f, 255, 247, 123));
    frames(3, 0.25f);
    // Starting from (33, 32, 16): red 33 + 111 = 144, green 32 + 107.5 = 139.5 truncated to 139,
    // and blue 16 + 53.5 = 69.5 truncated to 69.
    EXPECT_EQ(node->getColor(), (Color3B{144, 139, 69}));
    node->stopAllActions();
    EXPECT_EQ(tint->reverse(), nullptr);

    Node* plain = runningNode(Point(3, 4));
    // A plain Node has no colour, yet the tint still runs its half second and is gone after three
    // frames.
    plain->runAction(TintTo::create(0.5f, 0, 0, 0));
    frames(3, 0.25f);
    EXPECT_EQ(plain->getPosition(), Point(3, 4));
    EXPECT_EQ(plain->numberOfRunningActions(), 0u);
    node->onExit();
}

TEST_F(MotionTest, ShowAndHideSwitchVisibilityAtTheirStep) {
    Node* node = runningNode();
    node->runAction(Sequence::create({Hide::create(), DelayTime::create(0.5f), Show::create()}));
    frame(0.25f);
    EXPECT_FALSE(node->isVisible());
    // The 0.5 s delay starts at elapsed 0 together with the Hide, so the Show fires on the third
    // frame, at 0.5.
    frame(0.25f);
    EXPECT_FALSE(node->isVisible());
    frame(0.25f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_NE(dynamic_cast<Hide*>(Show::create()->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<Show*>(Hide::create()->reverse()), nullptr);
}
