// The splash screen, seen from outside: the real game run with a virtual
// clock, its frames read back and its trace read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Palette.h"
#include "tests/screens/ExpectedPicture.h"
#include "tests/screens/GameProcess.h"
#include "tests/screens/PixelBox.h"
#include "tests/support/PoolTest.h"

using namespace murk::test;

namespace {

// Every button, pressed and held, during the whole splash.
const char* const allButtonsDuringSplash =
    "5 press Return\n10 press Space\n15 press Escape\n20 press Backspace\n25 press Up\n30 press Down\n"
    "35 press Left\n40 press Right\n50 down Return\n100 down Return\n150 down Return\n250 up Return\n"
    "300 press X\n310 press Z\n320 press Return\n324 press Return\n";

// How many window pixels differ from the logo frame drawn sharp, centred at
// (80, 72), over the dark background.
long pixelsOffTheCentredLogo(const vm::FrameCapture& shot, const std::string& frameName) {
    ExpectedPicture picture;
    picture.fill(palette::darkest);
    if (!picture.frame("logos.plist", frameName, vm::Point(80, 72))) return -1;
    return picture.differences(shot, {});
}

bool allBackground(const vm::FrameCapture& shot) {
    return boxOf(shot, {0, 0, 320, 288}, [](const uint8_t* p, int, int) { return !sameColour(p, palette::darkest); })
        .empty();
}

struct SplashScreenTest : vm::test::PoolTest {};

}  // namespace

TEST_F(SplashScreenTest, EachLogoIsCentredInItsTurnWhateverKeysArePressed) {
    struct Case {
        double seconds;
        const char* logo;
    };
    const std::vector<Case> cases = {{1.0, "sprint_logo.png"}, {4.0, "orv_logo.png"}};
    for (const char* script : {"", allButtonsDuringSplash}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.logo) + (*script ? " with keys" : ""));
            GameProcess game;
            // The frame drawn right after the actions reached that time.
            ASSERT_EQ(game.runWithScreenshot(frameAfter(0, c.seconds) + 1, script), 0) << game.output();
            EXPECT_EQ(pixelsOffTheCentredLogo(game.frame(), c.logo), 0);
        }
    }
}

TEST_F(SplashScreenTest, BothLogosWaitAboveTheScreenAndHaveLeftItBeforeTheTitle) {
    for (double seconds : {0.1, 2.69, 5.3}) {
        GameProcess game;
        ASSERT_EQ(game.runWithScreenshot(frameAfter(0, seconds) + 1), 0) << game.output();
        EXPECT_TRUE(allBackground(game.frame())) << "at " << seconds << " s";
    }
}

TEST_F(SplashScreenTest, TitleScreenFollowsAtFivePointFourSecondsWhateverKeysArePressed) {
    const std::vector<std::string> expected = {"0 screen Splash", std::to_string(titleShown) + " music song_title.wav",
                                               std::to_string(titleShown) + " screen Title"};
    for (const char* script : {"", allButtonsDuringSplash}) {
        GameProcess game;
        ASSERT_EQ(game.run(titleShown + 5, script), 0) << game.output();
        EXPECT_EQ(game.trace(), expected) << (*script ? "with keys" : "without keys");
    }
}
