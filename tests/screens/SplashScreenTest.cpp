// The splash screen, seen from outside: the real game run with a virtual
// clock, its frames read back and its trace read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/Dictionary.h"
#include "engine/data/String.h"
#include "engine/render/GeometryStrings.h"
#include "game/Palette.h"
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

// How many window pixels differ from the logo frame drawn centred at
// (80, 72) over the dark background: each texel of the frame's visible part,
// moved by its trim offset, as a sharp 2×2 block (nearest-neighbour), and
// the darkest shade everywhere else. -1 when the sheet cannot be read.
long pixelsOffTheCentredLogo(const vm::FrameCapture& shot, const std::string& frameName) {
    vm::Dictionary* sheet = vm::Dictionary::makeFromFile(contentFolder() + "/logos.plist");
    auto* frames = sheet ? dynamic_cast<vm::Dictionary*>(sheet->find("frames")) : nullptr;
    auto* frame = frames ? dynamic_cast<vm::Dictionary*>(frames->find(frameName)) : nullptr;
    const vm::FrameCapture texture = readPng(contentFolder() + "/logos.png");
    if (!frame || texture.width == 0 || shot.width != 320) return -1;
    const vm::Rect rect = vm::rectFromString(frame->findString("frame")->str());
    const vm::Point offset = vm::pointFromString(frame->findString("offset")->str());
    const int w = static_cast<int>(rect.size.width), h = static_cast<int>(rect.size.height);
    const PixelBox box = pixelsOfPoints(80 + offset.x - w / 2.0f, 72 + offset.y - h / 2.0f, w, h);
    long wrong = 0;
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t* seen = shot.pixelAt(x, y);
            vm::Color3B want = palette::darkest;
            if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) {
                const uint8_t* texel = texture.pixelAt(static_cast<int>(rect.origin.x) + (x - box.left) / 2,
                                                       static_cast<int>(rect.origin.y) + (y - box.top) / 2);
                if (texel[3] == 255) want = vm::Color3B{texel[0], texel[1], texel[2]};
            }
            if (!sameColour(seen, want)) ++wrong;
        }
    return wrong;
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
