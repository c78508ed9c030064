// The credits screen through the real game: reached from the title menu,
// read back from the window, left with B.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Palette.h"
#include "tests/screens/ExpectedPicture.h"
#include "tests/screens/GameProcess.h"
#include "tests/support/PoolTest.h"

using namespace murk::test;

namespace {

// Start, down to "Credits", A: the credits are traced at this frame.
const std::string toCredits = "340 press Return\n350 press Down\n360 press Space\n";
constexpr uint32_t creditsShown = 361;

struct Placed {
    const char* text;
    float top;        // the label hangs from this line
    float height;     // the font's line height
    vm::Color3B tint;
    bool left;        // hangs from its left end at x = 7, else from its right end at x = 152
};

struct CreditsTest : vm::test::PoolTest {};

}  // namespace

TEST_F(CreditsTest, EveryLabelAtItsPlaceInItsColourOverTheMenuBackground) {
    const float big = 10, small = 7;
    const vm::Color3B heading = palette::light, name = palette::lightest;
    const std::vector<Placed> labels = {
        {"MURKHOLLOW", 139, big, name, true},
        {"Made for", 116, small, heading, false},
        {"Retro Sprint", 109, big, name, false},
        {"Programming, Graphics", 90, small, heading, false},
        {"SFX, Game Design", 82, small, heading, false},
        {"Tarrowin", 75, big, name, false},
        {"Music", 56, small, heading, false},
        {"Quelmar", 49, big, name, false},
        {"Special Thanks", 30, small, heading, false},
        {"Vesperine <3", 23, big, name, false},
        {"Dornhal", 13, big, name, false},
    };
    GameProcess game;
    ASSERT_EQ(game.runWithScreenshot(creditsShown + 2, toCredits), 0) << game.output();
    ASSERT_TRUE(game.traced(std::to_string(creditsShown) + " screen Credits"));
    ExpectedPicture picture;
    ASSERT_TRUE(picture.image("bg_menu.png"));
    const vm::FrameCapture& shot = game.frame();

    std::vector<bool> inSomeLabel(288, false);
    for (const Placed& label : labels) {
        SCOPED_TRACE(label.text);
        const PixelBox row = pixelsOfPoints(0, label.top - label.height, 160, label.height);
        for (int y = row.top; y < row.bottom; ++y) inSomeLabel[y] = true;
        const PixelBox drawn = picture.changedWithin(shot, row);
        ASSERT_FALSE(drawn.empty());
        if (label.left)
            EXPECT_NEAR(drawn.left, 14, 2) << drawn;
        else
            EXPECT_NEAR(drawn.right, 304, 4) << drawn;
        // Sharp glyphs in exactly the label's shade: a smoothed texture would
        // blend their edges with the background.
        long wrongShade = 0;
        for (int y = row.top; y < row.bottom; ++y)
            for (int x = 0; x < 320; ++x)
                if (!picture.sameAt(shot, x, y) && !sameColour(shot.pixelAt(x, y), label.tint)) ++wrongShade;
        EXPECT_EQ(wrongShade, 0);
    }
    long strays = 0;
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 320; ++x)
            if (!inSomeLabel[y] && !picture.sameAt(shot, x, y)) ++strays;
    EXPECT_EQ(strays, 0) << "pixels drawn outside every label's line";
}

TEST_F(CreditsTest, ReleasingBReturnsToANewPromptWithTheSongPlayingOn) {
    // B held (repeated presses) does nothing until it is let go.
    const std::string script = toCredits + "380 press Up\n390 press Space\n400 down Escape\n410 down Escape\n"
                                           "420 down Z\n430 up Escape\n";
    GameProcess game;
    ASSERT_EQ(game.runWithScreenshot(432, script), 0) << game.output();
    EXPECT_EQ(game.traceFrom(creditsShown + 1),
              (std::vector<std::string>{"430 sfx sfx_cursor_back.wav", "430 screen Title"}));
    EXPECT_EQ(game.screensAndMusic(),
              (std::vector<std::string>{"0 screen Splash", "325 music song_title.wav", "325 screen Title",
                                        "361 screen Credits", "430 screen Title"}))
        << "one title song throughout";
    // The new title screen shows its prompt, not the menu the player left.
    ExpectedPicture picture;
    ASSERT_TRUE(picture.image("bg_menu.png"));
    ASSERT_TRUE(picture.frame("logos.plist", "game_logo.png", vm::Point(80, 103)));
    const PixelBox labelRow = pixelsOfPoints(0, 25, 160, 10);
    EXPECT_EQ(picture.differences(game.frame(), labelRow), 0);
    const PixelBox prompt = picture.changedWithin(game.frame(), labelRow);
    ASSERT_FALSE(prompt.empty());
    long notPrompt = 0;  // "PRESS START" is the one label in the lightest shade
    for (int y = labelRow.top; y < labelRow.bottom; ++y)
        for (int x = 0; x < 320; ++x)
            if (!picture.sameAt(game.frame(), x, y) && !sameColour(game.frame().pixelAt(x, y), palette::lightest))
                ++notPrompt;
    EXPECT_EQ(notPrompt, 0);
}
