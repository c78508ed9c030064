/*
 * Checks the action that flips a sprite through the frames of an Animation: when each frame
 * appears under real frame times, what is shown after finishing, stopping or removal, zero-delay
 * and empty animations, repetition, reverse and clone, how an Animation sums its delay units, and
 * the named animation cache. Frames are texture-less 16 × 16 rectangles along a strip, so the
 * frame on screen is read back from the sprite's texture rect. Each test runs a sprite and steps
 * it with the fixture's frame(); the first frame after runAction is the action's start step, at
 * elapsed time zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/actions/AnimationCache.h"
#include "engine/actions/AnimationFrame.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/data/Array.h"
#include "engine/data/Dictionary.h"
#include "engine/data/String.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "tests/support/ActionTest.h"

using namespace vm;
using vm::test::ActionTest;

namespace {

// Frame n of a strip of 16 × 16 pictures sits at x = 16 n; no texture is
// needed to tell them apart.
SpriteFrame* stripFrame(int n) { return SpriteFrame::createWithTexture(nullptr, Rect(16.0f * n, 0, 16, 16)); }

struct AnimateTest : ActionTest {
    // A running sprite showing `shown` of the strip.
    Sprite* runningSprite(int shown = 99) {
        // The default 99 is a frame no animation here contains, so a value of 99 means the
        // animation has not yet set a frame.
        Sprite* sprite = Sprite::createWithSpriteFrame(stripFrame(shown));
        sprite->setActionManager(manager);
        // Entering the running tree is needed: actions run on a node outside it stay paused and
        // never step.
        sprite->onEnter();
        sprite->retain();
        nodes.push_back(sprite);
        return sprite;
    }
    // Inverts stripFrame: a rect at x = 32 reads back as frame 2.
    static int shownFrame(const Sprite* sprite) { return static_cast<int>(sprite->getTextureRect().origin.x / 16); }

    // Frames 0, 1, ... of the strip with these delay units.
    static Animation* animation(const std::vector<float>& units, float delayPerUnit, uint32_t loops = 1) {
        Array* frames = Array::make();
        for (size_t i = 0; i < units.size(); ++i)
            frames->append(AnimationFrame::create(stripFrame(static_cast<int>(i)), units[i]));
        // Each entry's delay units times delayPerUnit is that frame's time; loops repeats the
        // whole strip.
        return Animation::create(frames, delayPerUnit, loops);
    }
};

// The frame each step shows, against one worked out exactly in integers:
// frame i starts when (units before i) × delay has passed since the first
// step, in every loop, and the last step shows the last frame.
struct SplitCase {
    const char* name;
    std::vector<int> units;
    int delayMs;
    uint32_t loops;
    int fps;
};

class AnimateSplits : public AnimateTest, public ::testing::WithParamInterface<SplitCase> {};

}  // namespace

TEST_P(AnimateSplits, FramesChangeInTheFrameWhoseTimeReachesTheirStart) {
    const SplitCase& c = GetParam();
    std::vector<float> units(c.units.begin(), c.units.end());
    int loopUnits = 0;
    for (int u : c.units) loopUnits += u;
    // All times are kept in integer milliseconds so that the expected step never depends on float
    // rounding.
    const int64_t loopMs = int64_t(loopUnits) * c.delayMs;
    const int64_t totalMs = loopMs * c.loops;

    // Step s has elapsed (s - 1)/fps seconds, so elapsed milliseconds × fps is (s - 1) × 1000. For
    // four frames of 100 ms at 60 fps each unit is 6000 in these scaled terms; step 7 gives 6000,
    // reaching frame 1's start exactly.
    auto expectedAt = [&](int step) {
        // Elapsed ms × fps = (step - 1) × 1000, compared without division.
        const int64_t scaledElapsed = int64_t(step - 1) * 1000;
        // Once the total is reached the last frame shows, even where the position within the last
        // loop would wrap to frame 0.
        if (scaledElapsed >= totalMs * c.fps) return static_cast<int>(c.units.size()) - 1;
        const int64_t loop = scaledElapsed / (loopMs * c.fps);
        // The remainder inside the current loop, still scaled by fps; every loop restarts at frame
        // 0.
        const int64_t inLoop = scaledElapsed - loop * loopMs * c.fps;
        int shown = 0, before = 0;
        for (size_t i = 0; i < c.units.size(); ++i) {
            // The last frame whose start has been reached wins, so a two-unit frame holds for two
            // units.
            if (int64_t(before) * c.delayMs * c.fps <= inLoop) shown = static_cast<int>(i);
            before += c.units[i];
        }
        return shown;
    };

    Sprite* sprite = runningSprite();
    Animate* animate = Animate::create(animation(units, c.delayMs / 1000.0f, c.loops));
    EXPECT_FLOAT_EQ(animate->getDuration(), totalMs / 1000.0f);
    sprite->runAction(animate);
    for (int step = 1;; ++step) {
        frame(1.0f / c.fps);
        ASSERT_EQ(shownFrame(sprite), expectedAt(step)) << "step " << step;
        // Uses the same test as expectedAt's end case: the action must be gone in exactly the step
        // that reaches the total.
        const bool over = int64_t(step - 1) * 1000 >= totalMs * c.fps;
        ASSERT_EQ(sprite->numberOfRunningActions(), over ? 0u : 1u) << "step " << step;
        if (over) break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Animations, AnimateSplits,
    ::testing::Values(SplitCase{"FourFramesOfATenthAt60fps", {1, 1, 1, 1}, 100, 1, 60},
                      SplitCase{"DoubleLengthFrameAt60fps", {1, 2, 1}, 100, 1, 60},
                      SplitCase{"ThreeLoopsAt50fps", {1, 1}, 100, 3, 50},
                      SplitCase{"PlayerStepAt60fps", {1, 1}, 110, 1, 60},
                      SplitCase{"UnevenUnitsAt30fps", {3, 1, 2}, 50, 2, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimateTest, RestoreFrameOnStopPutsBackTheFrameShownBeforeTheStart) {
    struct Case {
        const char* how;
        bool restore;
        int expected;
    };
    // The sprite starts on frame 7. Finishing without restore leaves the last frame (2); after two
    // steps of 0.1 s the animation shows frame 1 when interrupted.
    const Case cases[] = {
        {"finished", true, 7},
        {"finished", false, 2},
        {"stopped by its sequence", true, 7},
        {"stopped by its sequence", false, 1},
        // Removal never stops an action (the manager's rule), so nothing
        // is restored.
        {"removed", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.restore ? ", restoring" : ""));
        Sprite* sprite = runningSprite(7);
        Animation* walk = animation({1, 1, 1}, 0.1f);
        walk->setRestoreFrameOnStop(c.restore);
        Sequence* sequence = Sequence::create(Animate::create(walk), DelayTime::create(1));
        std::string how = c.how;
        if (how == "finished") {
            sprite->runAction(Animate::create(walk));
            // One start step plus three steps of 0.1 s reaches the 0.3 s end of the three frames.
            frames(1 + 3, 0.1f);
        } else {
            sprite->runAction(sequence);
            frames(1 + 1, 0.1f);  // showing frame 1
            if (how == "removed")
                sprite->stopAllActions();
            else
                sequence->stop();
        }
        EXPECT_EQ(shownFrame(sprite), c.expected);
        sprite->stopAllActions();
    }
}

TEST_F(AnimateTest, ZeroDelayAnimationEndsOnItsLastFrameAtTheSecondStep) {
    Sprite* sprite = runningSprite();
    // A zero delay gives a zero duration, which is raised to the float epsilon so the action still
    // takes a start step at progress 0 and ends at the next step.
    Animate* animate = Animate::create(animation({1, 1, 1}, 0));
    EXPECT_FLOAT_EQ(animate->getDuration(), 1.1920929e-7f);
    sprite->runAction(animate);
    frame(1.0f / 60);
    EXPECT_EQ(shownFrame(sprite), 0);
    frame(1.0f / 60);
    EXPECT_EQ(shownFrame(sprite), 2);
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);

    // No frames at all: nothing to show, and no crash.
    sprite->runAction(Animate::create(Animation::create()));
    frames(2, 1.0f / 60);
    EXPECT_EQ(shownFrame(sprite), 2);
}

TEST_F(AnimateTest, RepeatedAnimationRestartsAtItsFirstFrameEachLap) {
    Sprite* sprite = runningSprite();
    sprite->runAction(RepeatForever::create(Animate::create(animation({1, 1}, 0.1f))));
    std::vector<int> shown;
    for (int i = 0; i < 1 + 12; ++i) {
        frame(1.0f / 60);
        shown.push_back(shownFrame(sprite));
    }
    // Laps of 0.2 s: frame 1 from 0.1 s, frame 0 again from 0.2 s.
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0}));
}

TEST_F(AnimateTest, ReversePlaysCopiesBackwardsAndCloneSharesTheFrames) {
    Animation* walk = animation({1, 2}, 0.1f, 2);
    walk->setRestoreFrameOnStop(true);
    Animate* forward = Animate::create(walk);

    // Reversing copies each frame and its sprite frame in reverse order, keeping delay per unit,
    // loops and the restore flag.
    Animate* backward = forward->reverse();
    Animation* reversed = backward->getAnimation();
    ASSERT_EQ(reversed->getFrames()->count(), 2u);
    auto* first = static_cast<AnimationFrame*>(reversed->getFrames()->at(0));
    auto* original = static_cast<AnimationFrame*>(walk->getFrames()->at(1));
    EXPECT_NE(first, original);
    EXPECT_NE(first->getSpriteFrame(), original->getSpriteFrame());
    EXPECT_EQ(first->getSpriteFrame()->getRect(), original->getSpriteFrame()->getRect());
    EXPECT_FLOAT_EQ(first->getDelayUnits(), 2);
    EXPECT_FLOAT_EQ(reversed->getDelayPerUnit(), 0.1f);
    EXPECT_EQ(reversed->getLoops(), 2u);
    EXPECT_TRUE(reversed->getRestoreFrameOnStop());
    EXPECT_FLOAT_EQ(backward->getDuration(), forward->getDuration());
    // Units {1, 2} reverse to {2, 1}, so the second frame starts after 2 of 3 units.
    EXPECT_EQ(backward->getSplitTimes(), (std::vector<float>{0, 2.0f / 3}));

    Sprite* sprite = runningSprite();
    sprite->runAction(backward);
    frame(0.1f);
    // The first reversed frame is a copy of strip frame 1.
    EXPECT_EQ(shownFrame(sprite), 1);

    // A clone gets its own Animation but shares the AnimationFrame objects.
    Animate* copy = forward->clone();
    EXPECT_NE(copy->getAnimation(), walk);
    EXPECT_EQ(copy->getAnimation()->getFrames()->at(0), walk->getFrames()->at(0));
    EXPECT_TRUE(copy->getAnimation()->getRestoreFrameOnStop());
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}

TEST_F(AnimateTest, AnimationCountsUnitsAndCopiesFramesWithTheirInfo) {
    Animation* empty = Animation::create();
    EXPECT_EQ(empty->getLoops(), 1u);
    EXPECT_FLOAT_EQ(empty->getDuration(), 0);
    empty->addSpriteFrame(stripFrame(0));
    empty->addSpriteFrame(stripFrame(1));
    empty->setDelayPerUnit(0.1f);
    EXPECT_FLOAT_EQ(empty->getTotalDelayUnits(), 2);
    EXPECT_FLOAT_EQ(empty->getDuration(), 0.2f);

    Animation* uneven = animation({1, 2.5f}, 0.2f, 3);
    EXPECT_FLOAT_EQ(uneven->getTotalDelayUnits(), 3.5f);
    EXPECT_FLOAT_EQ(uneven->getDuration(), 0.7f);

    Array* notFrames = Array::make();
    notFrames->append(stripFrame(0));
    // An array holding a plain SpriteFrame instead of AnimationFrames makes no Animation.
    EXPECT_EQ(Animation::create(notFrames, 0.1f), nullptr);
    EXPECT_EQ(AnimationFrame::create(nullptr, 1), nullptr);

    Dictionary* info = Dictionary::make();
    info->store(String::make("1"), "Walk");
    AnimationFrame* frame = AnimationFrame::create(stripFrame(3), 2, info);
    // Cloning a frame copies its user-info dictionary and its sprite frame instead of sharing
    // them.
    AnimationFrame* copy = frame->clone();
    EXPECT_NE(copy->getUserInfo(), info);
    EXPECT_STREQ(copy->getUserInfo()->findString("Walk")->text(), "1");
    EXPECT_NE(copy->getSpriteFrame(), frame->getSpriteFrame());
    EXPECT_FLOAT_EQ(copy->getDelayUnits(), 2);
}

TEST_F(AnimateTest, CacheFindsReplacesAndForgetsAnimationsByName) {
    AnimationCache* cache = AnimationCache::shared();
    Animation* walk = animation({1}, 0.1f);
    Animation* run = animation({1}, 0.05f);
    cache->addAnimation(walk, "walk");
    EXPECT_EQ(cache->animationByName("walk"), walk);
    // Names match case-sensitively; adding under an existing name replaces it, and adding null
    // changes nothing.
    EXPECT_EQ(cache->animationByName("Walk"), nullptr);
    cache->addAnimation(run, "walk");
    EXPECT_EQ(cache->animationByName("walk"), run);
    cache->addAnimation(nullptr, "walk");
    EXPECT_EQ(cache->animationByName("walk"), run);
    // A sprite can show a frame of a named animation.
    Sprite* sprite = runningSprite(9);
    setDisplayFrameWithAnimationName(sprite, "walk", 0);
    EXPECT_EQ(shownFrame(sprite), 0);
    // An index past the animation's frames or an unknown name leaves the shown frame as it was.
    setDisplayFrameWithAnimationName(sprite, "walk", 1);  // past its frames
    setDisplayFrameWithAnimationName(sprite, "jump", 0);  // no such animation
    EXPECT_EQ(shownFrame(sprite), 0);

    cache->removeAnimationByName("walk");
    EXPECT_EQ(cache->animationByName("walk"), nullptr);

    cache->addAnimation(walk, "walk");
    int retained = walk->retainCount();
    AnimationCache::destroyShared();
    // Destroying the shared cache drops its one reference to each stored animation; shared() then
    // makes a fresh, empty cache.
    EXPECT_EQ(walk->retainCount(), retained - 1);
    EXPECT_EQ(AnimationCache::shared()->animationByName("walk"), nullptr);
    AnimationCache::destroyShared();
}
