/*
 * Checks the director's statistics labels on a manual clock. The labels are built only when
 * statistics are switched on. The shown frame rate changes only after more than half a second of
 * frames. The draw-call counter is reset every frame. Each test is skipped when no test view is
 * available.
 */
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/platform/Clock.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/LabelAtlas.h"
#include "engine/render/Scene.h"
#include "tests/support/PoolTest.h"
#include "tests/support/TestView.h"

using namespace vm;

namespace {

struct DirectorStats : test::PoolTest {
    void SetUp() override {
        test::PoolTest::SetUp();
        Clock::shared().useManual(1000000, 1000000);
        // A skip in SetUp skips the test body, so director stays null and the tests never run
        // against a missing display.
        if (!test::testView()) GTEST_SKIP() << "no display";
        director = Director::shared();
    }
    void TearDown() override {
        // Requesting the end and running one frame lets the director tear itself down before the
        // clock and pools are reset.
        if (Director::exists()) {
            director->requestEnd();
            director->runFrame();
        }
        Clock::shared().useReal();
        test::PoolTest::TearDown();
    }
    Director* director = nullptr;
};

}  // namespace

TEST_F(DirectorStats, LabelsAreBuiltOnlyWhenStatisticsAreSwitchedOn) {
    EXPECT_FALSE(director->isDisplayingStats());
    EXPECT_EQ(director->getFpsLabel(), nullptr) << "a start without statistics does not build them";
    director->setDisplayStats(true);
    ASSERT_NE(director->getFpsLabel(), nullptr);
    ASSERT_NE(director->getSpfLabel(), nullptr);
    ASSERT_NE(director->getDrawsLabel(), nullptr);
    // These are the strings the labels hold before any update has happened.
    EXPECT_EQ(director->getFpsLabel()->getString(), "00.0");
    EXPECT_EQ(director->getSpfLabel()->getString(), "0.000");
    EXPECT_EQ(director->getDrawsLabel()->getString(), "000");
}

TEST_F(DirectorStats, ShownStatisticsUpdateAfterHalfASecond) {
    director->setDisplayStats(true);
    director->runFirstScene(Scene::create());
    // 29 frames of 16.667 ms: 0.483 s, not yet more than half a second.
    for (int frame = 0; frame < 29; ++frame) {
        Clock::shared().advance(16667);
        director->runFrame();
    }
    EXPECT_EQ(director->getFpsLabel()->getString(), "00.0") << "not before more than half a second";
    Clock::shared().advance(16667);
    director->runFrame();
    // Thirty steps of 16667 µs add up to 0.50001 s, which is just over half a second. Thirty
    // frames in that time gives 60.0.
    EXPECT_EQ(director->getFpsLabel()->getString(), "60.0");
    EXPECT_EQ(director->getDrawsLabel()->getString(), "   0") << "an empty scene draws nothing";
    EXPECT_EQ(gl::drawCalls(), 0u) << "the draw-call counter restarts every frame while statistics show";
}
